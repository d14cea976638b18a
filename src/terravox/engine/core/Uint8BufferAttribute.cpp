/*
 * Builds an attribute over a Uint8Array by handing everything to the typed base with the kind name
 * "Uint8BufferAttribute".
 */
#include "terravox/engine/core/Uint8BufferAttribute.h"

#include <utility>

namespace terravox::engine {

Uint8BufferAttribute::Uint8BufferAttribute(terravox_gl::Uint8Array array, int itemSize, bool normalized)
    : TypedBufferAttribute(std::move(array), itemSize, normalized, "Uint8BufferAttribute") {}

}  // namespace terravox::engine
