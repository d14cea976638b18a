tv_benchmark(scene_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/scene_bench.cpp LIBS terravox_engine glm::glm)
