# The glTF loader against tinygltf (Debian's shared build) on a generated 50 MB GLB and the 2CylinderEngine GLB of
# Debian's assimp-testmodels package (skipped when the package is missing).
find_package(TinyGLTF REQUIRED)
include(${CMAKE_SOURCE_DIR}/cmake/AssimpTestModels.cmake)
tv_benchmark(gltf_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/gltf_bench.cpp LIBS terravox_addons TinyGLTF::TinyGLTF)
tv_use_assimp_models(gltf_bench)
