/*
 * Gives value() one shared static null to return when the entry has no value.
 */
#include "terravox/engine/renderers/shaders/UniformEntry.h"

namespace terravox::engine {

const UniformValue& UniformEntry::value() const {
  static const UniformValue none;
  return value_ ? *value_ : none;
}

}  // namespace terravox::engine
