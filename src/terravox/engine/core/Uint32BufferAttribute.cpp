/*
 * Builds an attribute over a Uint32Array by handing everything to the typed base with the kind
 * name "Uint32BufferAttribute".
 */
#include "terravox/engine/core/Uint32BufferAttribute.h"

#include <utility>

namespace terravox::engine {

Uint32BufferAttribute::Uint32BufferAttribute(terravox_gl::Uint32Array array, int itemSize, bool normalized)
    : TypedBufferAttribute(std::move(array), itemSize, normalized, "Uint32BufferAttribute") {}

}  // namespace terravox::engine
