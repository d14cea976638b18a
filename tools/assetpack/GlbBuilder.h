#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "Numbers.h"

namespace assetpack {

// Collects the binary chunk and the JSON of one GLB file. Each add* call appends its own 4-byte aligned buffer
// view and accessor and returns the accessor (or image) index; the caller fills nodes, meshes, materials, skins
// and animations into json() itself. bytes() gives the finished file.
class GlbBuilder {
 public:
  static constexpr int kArrayBuffer = 34962;
  static constexpr int kElementArrayBuffer = 34963;

  GlbBuilder();

  // Float accessor of the given type ("SCALAR", "VEC2", "VEC3", "VEC4", "MAT4"); min and max written when asked
  // (positions and animation times must carry them).
  int addFloats(std::span<const float> values, const std::string& type, int target, bool withBounds);
  int addIndices(std::span<const std::uint16_t> indices);
  int addJoints(std::span<const std::uint8_t> joints);
  // An image stored in the binary chunk; returns the image index.
  int addImage(std::span<const std::uint8_t> bytes, const std::string& mimeType);

  Json& json() { return json_; }
  std::vector<std::uint8_t> bytes() const;

 private:
  int addView(std::span<const std::uint8_t> bytes, int target);

  Json json_;
  std::vector<std::uint8_t> binary_;
};

}  // namespace assetpack
