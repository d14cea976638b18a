#pragma once

#include <string_view>

namespace terravox::engine::detail {

// The GLSL bodies of the material that paints an equirectangular texture ("tEquirect") onto the inside of a box
// around a cube camera: each fragment samples the texture in its world direction from the box's centre.
std::string_view cubemapFromEquirectVertexShader();
std::string_view cubemapFromEquirectFragmentShader();

}  // namespace terravox::engine::detail
