#include "terravox/engine/renderers/shaders/UniformValue.h"

namespace terravox::engine {

double UniformValue::asDouble() const {
  if (const auto* i = std::get_if<int64_t>(&data_)) return static_cast<double>(*i);
  if (const auto* d = std::get_if<double>(&data_)) return *d;
  return 0;
}

}  // namespace terravox::engine
