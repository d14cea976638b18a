#include "terravox/engine/renderers/webgl/WebGLUniformsHelper.h"

namespace terravox::engine {

bool WebGLUniformsHelper::arraysEqual(std::span<const double> values) const {
  if (cache.size() != values.size()) return false;
  // From the end: a per-draw matrix mostly differs from the last one in its translation, its last column.
  for (size_t i = values.size(); i-- > 0;) {
    const double* cached = std::get_if<double>(&cache[i]);
    if (!cached || *cached != values[i]) return false;
  }
  return true;
}

void WebGLUniformsHelper::copyArray(std::span<const double> values) {
  if (cache.size() < values.size()) cache.resize(values.size(), CachedValue(0.0));
  for (size_t i = 0; i < values.size(); ++i) {
    if (double* cached = std::get_if<double>(&cache[i])) {
      *cached = values[i];
    } else {
      cache[i] = values[i];
    }
  }
}

std::string toString(const UniformId& id) {
  if (const std::string* name = std::get_if<std::string>(&id)) return *name;
  return std::to_string(std::get<int>(id));
}

}  // namespace terravox::engine
