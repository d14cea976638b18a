/*
 * Binds the Int8Array kind to the shared typed attribute base, which receives its type name.
 */
#include "terravox/engine/core/Int8BufferAttribute.h"

#include <utility>

namespace terravox::engine {

Int8BufferAttribute::Int8BufferAttribute(terravox_gl::Int8Array array, int itemSize, bool normalized)
    : TypedBufferAttribute(std::move(array), itemSize, normalized, "Int8BufferAttribute") {}

}  // namespace terravox::engine
