# The OBJ loader against tinyobjloader on a generated 1,000,000-triangle file and the Wuson sample of Debian's
# assimp-testmodels package (skipped when the package is missing).
find_package(tinyobjloader REQUIRED)
find_path(TV_BENCH_ASSIMP_MODELS OBJ/WusonOBJ.obj PATHS /usr/share/assimp/models NO_DEFAULT_PATH)
if(NOT TV_BENCH_ASSIMP_MODELS)
  set(TV_BENCH_ASSIMP_MODELS "")
endif()
tv_benchmark(obj_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/obj_bench.cpp LIBS terravox_addons tinyobjloader::tinyobjloader)
target_compile_definitions(obj_bench PRIVATE TV_ASSIMP_TEST_MODELS="${TV_BENCH_ASSIMP_MODELS}")
