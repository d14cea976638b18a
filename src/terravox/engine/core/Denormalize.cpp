/*
 * Scales a morph-target value read from a normalized signed integer attribute by the largest
 * positive value of its integer kind, bringing it back near the float range.
 */
#include "terravox/engine/math/Denormalize.h"

#include "platform/Console.h"
#include "terravox/engine/core/BaseBufferAttribute.h"
#include "terravox/engine/math/Vector4.h"
#include "terravox_gl/native_array/NativeArray.h"

namespace terravox::engine {

Vector4& denormalize(Vector4& morph, const BaseBufferAttribute& attribute) {
  const terravox_gl::NativeArray& array = attribute.array();
  double denominator = 1;
  switch (array.kind()) {
    case terravox_gl::NativeArray::Kind::Int8:
      denominator = 127;
      break;
    case terravox_gl::NativeArray::Kind::Int16:
      // For example, an Int16 component of 16384 becomes about 0.5.
      denominator = 32767;
      break;
    case terravox_gl::NativeArray::Kind::Int32:
      denominator = 2147483647;
      break;
    // Other kinds print a warning and keep the denominator 1, so the value passes through
    // unscaled.
    default:
      platform::Console::print("ENGINE.WebGLMorphtargets: Unsupported morph attribute data type: " + array.typeName());
  }
  return morph.divideScalar(denominator);
}

}  // namespace terravox::engine
