#pragma once

#include <string_view>

namespace terravox::detail {

// The text of the effect shader file <name>.glsl of src/terravox/objects/, embedded at build time. Throws
// std::out_of_range for a name that has no file.
std::string_view effectShaderText(std::string_view name);

}  // namespace terravox::detail
