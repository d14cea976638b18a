/*
 * Builds an attribute over a Uint16Array by handing everything to the typed base with the kind
 * name "Uint16BufferAttribute".
 */
#include "terravox/engine/core/Uint16BufferAttribute.h"

#include <utility>

namespace terravox::engine {

Uint16BufferAttribute::Uint16BufferAttribute(terravox_gl::Uint16Array array, int itemSize, bool normalized)
    : TypedBufferAttribute(std::move(array), itemSize, normalized, "Uint16BufferAttribute") {}

}  // namespace terravox::engine
