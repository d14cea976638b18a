tv_benchmark(first_frame_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/first_frame_bench.cpp LIBS terravox_bench_game)
# The page loads the asset pack beside the program and the GL plug-in at run time.
add_dependencies(first_frame_bench terravox_gl_plugin asset_pack)
