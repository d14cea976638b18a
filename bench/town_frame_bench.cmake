tv_benchmark(town_frame_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/town_frame_bench.cpp
  LIBS terravox_bench_game terravox_bench_counting_gl)
# The page loads the asset pack beside the program and the GL plug-in at run time.
add_dependencies(town_frame_bench terravox_gl_plugin asset_pack)
