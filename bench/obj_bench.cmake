# The OBJ loader against tinyobjloader on a generated 1,000,000-triangle file and the Wuson sample of Debian's
# assimp-testmodels package (skipped when the package is missing).
find_package(tinyobjloader REQUIRED)
include(${CMAKE_SOURCE_DIR}/cmake/AssimpTestModels.cmake)
tv_benchmark(obj_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/obj_bench.cpp LIBS terravox_addons tinyobjloader::tinyobjloader)
tv_use_assimp_models(obj_bench)
