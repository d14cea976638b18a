tv_benchmark(world_restart_rss SOURCES ${CMAKE_CURRENT_LIST_DIR}/world_restart_rss.cpp LIBS terravox_bench_game)
# The page loads the asset pack beside the program and the GL plug-in at run time.
add_dependencies(world_restart_rss terravox_gl_plugin asset_pack)
