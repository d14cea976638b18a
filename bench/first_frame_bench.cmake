tv_benchmark(first_frame_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/first_frame_bench.cpp LIBS kelvara3d)
# The shared page of the benchmarks beside it, and the tests' support headers it uses.
target_include_directories(first_frame_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_SOURCE_DIR}/tests)
# The page loads the asset pack beside the program and the GL plug-in at run time.
add_dependencies(first_frame_bench terravox_gl_plugin asset_pack)
