/*
 * Binds the Float32Array kind to the shared typed attribute base, which receives its type name.
 */
#include "terravox/engine/core/Float32BufferAttribute.h"

#include <utility>

namespace terravox::engine {

Float32BufferAttribute::Float32BufferAttribute(terravox_gl::Float32Array array, int itemSize, bool normalized)
    : TypedBufferAttribute(std::move(array), itemSize, normalized, "Float32BufferAttribute") {}

}  // namespace terravox::engine
