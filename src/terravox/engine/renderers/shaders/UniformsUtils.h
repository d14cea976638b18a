#pragma once

#include <memory>
#include <vector>

#include "terravox/engine/renderers/shaders/UniformsMap.h"

namespace terravox::engine {

// The two operations on uniform maps. Library maps are never handed out for change: the program cache clones its
// kind's map for every material, shader materials clone on copy, and the effects clone or merge their shader
// definitions' maps.

// A new map with a new entry per uniform, in the same order. Of each entry's keys, colours, vectors and matrices are
// cloned, a plain Texture is cloned unless it is a render target's texture, lists become new lists of the same
// elements, and everything else (numbers, truth values, null, records, the other texture kinds and render-target
// textures) is shared. An entry without a value stays without one.
std::shared_ptr<UniformsMap> cloneUniforms(const UniformsMap& source);

// A new map holding a clone of every entry of the given maps, in order: a later entry of an existing name replaces
// the earlier one at the earlier one's position. Throws std::invalid_argument for a null map.
std::shared_ptr<UniformsMap> mergeUniforms(const std::vector<const UniformsMap*>& maps);

}  // namespace terravox::engine
