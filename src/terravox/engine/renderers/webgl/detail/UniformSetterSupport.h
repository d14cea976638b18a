#pragma once

#include <optional>
#include <span>
#include <vector>

#include "terravox/engine/renderers/shaders/UniformValue.h"

namespace terravox::engine {
class Texture;
class WebGLTextures;
}

namespace terravox::engine::detail {

// The four sampler kinds, each bound through its own texture-manager call with its own placeholder.
enum class SamplerKind { Texture2D, Texture3D, Cube, Array2D };

// The sampler kind of a GL uniform type, or none for a non-sampler type.
std::optional<SamplerKind> samplerKindOf(int glType);

// Binds `texture` (or the kind's placeholder when null) to `unit`.
void bindSampler(WebGLTextures& textures, SamplerKind kind, Texture* texture, int unit);

// The numbers of a value's components: a vector's, a colour's r, g, b, a matrix's elements, or a list's numbers
// (non-numbers read as 0). Empty for anything else.
std::vector<double> componentsOf(const UniformValue& value);

// Packs up to `blocks` items of a list, `blockSize` numbers each, into a float array reused per total length; a
// list of plain numbers is packed whole. Never reads past the list: a shorter list packs fewer items, and the
// returned span covers only what was written.
std::span<const float> flatten(const UniformList& list, int blocks, int blockSize);

// `count` texture units taken from the manager, in a list reused per count.
const std::vector<int>& allocTexUnits(WebGLTextures& textures, size_t count);

}  // namespace terravox::engine::detail
