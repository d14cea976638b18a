/*
 * Helpers for uploading shader uniforms: they map GL type codes to sampler kinds, bind a texture
 * or a per-kind placeholder to a unit, and turn uniform values into float or unit arrays.
 * componentsOf feeds flatten. flatten and allocTexUnits return storage held in function-level
 * static maps keyed by length, so a result stays valid only until the next call with the same
 * length.
 */
#include "terravox/engine/renderers/webgl/detail/UniformSetterSupport.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "terravox/engine/textures/CubeTexture.h"
#include "terravox/engine/textures/Data3DTexture.h"
#include "terravox/engine/textures/DataArrayTexture.h"
#include "terravox/engine/textures/Texture.h"
#include "terravox/engine/renderers/webgl/WebGLTextures.h"

namespace terravox::engine::detail {

// Several codes map to each kind, and any code not listed returns nullopt.
std::optional<SamplerKind> samplerKindOf(int glType) {
  switch (glType) {
    case 35678:
    case 35682:
    case 36198:
    case 36298:
    case 36306:
      return SamplerKind::Texture2D;
    case 35679:
    case 36299:
    case 36307:
      return SamplerKind::Texture3D;
    case 35680:
    case 36293:
    case 36300:
    case 36308:
      return SamplerKind::Cube;
    case 36289:
    case 36292:
    case 36303:
    case 36311:
      return SamplerKind::Array2D;
    default:
      return std::nullopt;
  }
}

// The placeholders are made on the first call and shared by every later call; a null texture binds
// the one for its kind, so a 3D sampler never gets the 2D placeholder.
void bindSampler(WebGLTextures& textures, SamplerKind kind, Texture* texture, int unit) {
  // Placeholders stand for a null value, so the unit never keeps a texture of an earlier draw.
  static const auto emptyTexture = std::make_shared<Texture>();
  static const auto emptyArrayTexture = std::make_shared<DataArrayTexture>();
  static const auto empty3dTexture = std::make_shared<Data3DTexture>();
  static const auto emptyCubeTexture = std::make_shared<CubeTexture>();
  switch (kind) {
    case SamplerKind::Texture2D:
      textures.setTexture2D(texture ? *texture : *emptyTexture, unit);
      break;
    case SamplerKind::Texture3D:
      textures.setTexture3D(texture ? *texture : *empty3dTexture, unit);
      break;
    case SamplerKind::Cube:
      textures.setTextureCube(texture ? *texture : *emptyCubeTexture, unit);
      break;
    case SamplerKind::Array2D:
      textures.setTexture2DArray(texture ? *texture : *emptyArrayTexture, unit);
      break;
  }
}

std::vector<double> componentsOf(const UniformValue& value) {
  switch (value.kind()) {
    case UniformValue::Kind::Vector2: {
      const auto& v = *value.vector2();
      return {v.x, v.y};
    }
    case UniformValue::Kind::Vector3: {
      const auto& v = *value.vector3();
      return {v.x, v.y, v.z};
    }
    case UniformValue::Kind::Vector4: {
      const auto& v = *value.vector4();
      return {v.x.toDouble(), v.y.toDouble(), v.z.toDouble(), v.w.toDouble()};
    }
    case UniformValue::Kind::Color: {
      const auto& c = *value.color();
      return {c.r, c.g, c.b};
    }
    case UniformValue::Kind::Matrix3: {
      const auto& e = value.matrix3()->elements;
      return std::vector<double>(e.begin(), e.end());
    }
    case UniformValue::Kind::Matrix4: {
      const auto& e = value.matrix4()->elements;
      return std::vector<double>(e.begin(), e.end());
    }
    case UniformValue::Kind::List: {
      std::vector<double> out;
      // Bool items become 1 or 0, and every other item is read with asDouble.
      for (const UniformValue& item : *value.list()) out.push_back(item.kind() == UniformValue::Kind::Bool ? (item.asBool() ? 1 : 0) : item.asDouble());
      return out;
    }
    default:
      return {};
  }
}

std::span<const float> flatten(const UniformList& list, int blocks, int blockSize) {
  static std::unordered_map<size_t, std::vector<float>> arrayCacheF32;
  if (list.empty()) return {};
  // When the first item is a number, the whole list is converted one to one and blocks and
  // blockSize are ignored.
  if (list.front().isNumber()) {
    std::vector<float>& scratch = arrayCacheF32[list.size()];
    scratch.resize(list.size());
    for (size_t i = 0; i < list.size(); ++i) scratch[i] = static_cast<float>(list[i].asDouble());
    return scratch;
  }
  // Negative blocks or blockSize count as 0. Example: blocks 2, blockSize 3 and three vectors give
  // count 2 and six floats; a list of one item gives count 1 and a span of 3.
  const size_t count = std::min(list.size(), static_cast<size_t>(std::max(blocks, 0)));
  const size_t block = static_cast<size_t>(std::max(blockSize, 0));
  // Keyed by blocks times blockSize, so calls with equal totals write into one shared buffer.
  std::vector<float>& scratch = arrayCacheF32[static_cast<size_t>(std::max(blocks, 0)) * block];
  scratch.resize(static_cast<size_t>(std::max(blocks, 0)) * block);
  for (size_t i = 0; i < count; ++i) {
    const std::vector<double> components = componentsOf(list[i]);
    const size_t n = std::min(components.size(), block);
    for (size_t j = 0; j < n; ++j) scratch[i * block + j] = static_cast<float>(components[j]);
    // Items with fewer components than the block are zero-padded, so a Vector2 in a 3-wide block
    // writes x, y, 0; extra components are dropped.
    for (size_t j = n; j < block; ++j) scratch[i * block + j] = 0;
  }
  return std::span<const float>(scratch.data(), count * block);
}

// Each call takes count fresh units from the manager and overwrites the cached list for that
// count; a count of 0 gives an empty list.
const std::vector<int>& allocTexUnits(WebGLTextures& textures, size_t count) {
  static std::unordered_map<size_t, std::vector<int>> arrayCacheI32;
  std::vector<int>& units = arrayCacheI32[count];
  units.resize(count);
  for (size_t i = 0; i < count; ++i) units[i] = textures.allocateTextureUnit();
  return units;
}

}  // namespace terravox::engine::detail
