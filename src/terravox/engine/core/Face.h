#pragma once

#include <cstdint>
#include <optional>

#include "platform/Value.h"
#include "terravox/engine/math/Vector3.h"

namespace terravox::engine {

// The triangle of a mesh hit: its three vertex numbers, its unit normal in the mesh's own space (after morphing
// and skinning) and a material index that mesh picking always leaves 0. The game layer reads the normal of a
// ground or wall hit; nothing reads the rest.
struct Face {
  int64_t a = 0;
  int64_t b = 0;
  int64_t c = 0;
  std::optional<Vector3> normal;
  int64_t materialIndex = 0;

  // A face from a map with the numbers "a", "b", "c", "materialIndex" (doubles are truncated) and "normal", a
  // Vector3 handle or null. Throws std::invalid_argument naming the key when a number is missing or not a number,
  // or when "normal" is something else.
  static Face fromJSON(const platform::ValueMap& map);
};

}  // namespace terravox::engine
