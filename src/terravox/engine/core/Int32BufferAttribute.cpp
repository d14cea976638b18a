/*
 * Binds the Int32Array kind to the shared typed attribute base, which receives its type name.
 */
#include "terravox/engine/core/Int32BufferAttribute.h"

#include <utility>

namespace terravox::engine {

Int32BufferAttribute::Int32BufferAttribute(terravox_gl::Int32Array array, int itemSize, bool normalized)
    : TypedBufferAttribute(std::move(array), itemSize, normalized, "Int32BufferAttribute") {}

}  // namespace terravox::engine
