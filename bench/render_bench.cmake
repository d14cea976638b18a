tv_benchmark(render_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/render_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/CountingGl.cpp
  LIBS terravox_engine)
