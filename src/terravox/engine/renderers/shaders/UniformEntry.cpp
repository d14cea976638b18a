#include "terravox/engine/renderers/shaders/UniformEntry.h"

namespace terravox::engine {

const UniformValue& UniformEntry::value() const {
  static const UniformValue none;
  return value_ ? *value_ : none;
}

UniformValue& UniformEntry::value() {
  if (!value_) value_.emplace();
  return *value_;
}

}  // namespace terravox::engine
