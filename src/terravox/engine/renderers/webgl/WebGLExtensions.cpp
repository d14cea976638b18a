#include "terravox/engine/renderers/webgl/WebGLExtensions.h"

#include <string_view>
#include <utility>

namespace terravox::engine {

namespace {

// WebGL names whose desktop drivers list them with the "GL_" prefix.
constexpr std::pair<std::string_view, std::string_view> kAliases[] = {
    {"EXT_color_buffer_float", "GL_EXT_color_buffer_float"},
    {"EXT_texture_filter_anisotropic", "GL_EXT_texture_filter_anisotropic"},
    {"EXT_color_buffer_half_float", "GL_EXT_color_buffer_half_float"},
};

}  // namespace

bool WebGLExtensions::hasForApp(const std::string& name) {
  // A driver that lists nothing is asked again at the next query.
  if (extensionNames_.empty()) {
    for (std::string& extension : gl_.getExtension(name)) extensionNames_.insert(std::move(extension));
  }
  for (const auto& [asked, listed] : kAliases) {
    if (name == asked) return extensionNames_.contains(std::string(listed));
  }
  return extensionNames_.contains(name);
}

void WebGLExtensions::init(const WebGLCapabilities&) {
  hasForApp("EXT_color_buffer_float");
  hasForApp("OES_texture_float_linear");
  hasForApp("EXT_color_buffer_half_float");
}

}  // namespace terravox::engine
