tv_benchmark(pool_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/pool_bench.cpp LIBS terravox)
