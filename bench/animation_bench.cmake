tv_benchmark(animation_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/animation_bench.cpp LIBS terravox_engine)
