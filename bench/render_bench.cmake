tv_benchmark(render_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/render_bench.cpp
  LIBS terravox_engine terravox_bench_counting_gl)
