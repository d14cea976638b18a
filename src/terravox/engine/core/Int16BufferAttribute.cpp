/*
 * Binds the Int16Array kind to the shared typed attribute base, which receives its type name.
 */
#include "terravox/engine/core/Int16BufferAttribute.h"

#include <utility>

namespace terravox::engine {

Int16BufferAttribute::Int16BufferAttribute(terravox_gl::Int16Array array, int itemSize, bool normalized)
    : TypedBufferAttribute(std::move(array), itemSize, normalized, "Int16BufferAttribute") {}

}  // namespace terravox::engine
