tv_benchmark(space_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/space_bench.cpp LIBS terravox)
