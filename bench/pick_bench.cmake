tv_benchmark(pick_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/pick_bench.cpp LIBS terravox_engine)
