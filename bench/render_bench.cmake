# The counting gl object is the tests' fake gl object (tests/support/FakeGl) in its counting kind.
tv_benchmark(render_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/render_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/CountingGl.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/FakeGl.cpp LIBS terravox_engine)
target_include_directories(render_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests)
