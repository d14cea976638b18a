#pragma once

#include <string_view>

namespace terravox::engine::detail {

// The GLSL bodies of the environment-map generator's three materials. They share one vertex shader, which turns
// the level planes' face index and uv into the output direction of each texel.
std::string_view pmremVertexShader();
// Samples an equirectangular "envMap" (2D) in the output direction.
std::string_view equirectangularToCubeUVFragmentShader();
// Samples a cube "envMap" in the output direction with its x flipped by "flipEnvMap".
std::string_view cubemapToCubeUVFragmentShader();
// One half (latitudinal or longitudinal) of a Gaussian blur on the sphere, reading a level of a cube-UV "envMap".
std::string_view sphericalGaussianBlurFragmentShader();

}  // namespace terravox::engine::detail
