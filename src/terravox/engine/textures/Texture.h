#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Value.h"
#include "terravox/engine/WeakMapKey.h"
#include "terravox/engine/constants.h"
#include "terravox/engine/core/EventDispatcher.h"
#include "terravox/engine/math/Matrix3.h"
#include "terravox/engine/math/Vector2.h"
#include "terravox/engine/textures/Source.h"

namespace terravox::engine {

struct Object3dMeta;

// How one image is sampled on the GPU: wrapping, filtering, pixel format and type, colour encoding, mipmap and
// unpacking switches, and a uv transform (offset, repeat, rotation about a centre). The pixels live in a Source
// that clones and copies share. The texture manager uploads a texture whenever its `version` or its source's
// version changed; the uniform refresh reads the uv transform; materials and uniform maps refer to textures, and
// render targets own theirs. Held by std::shared_ptr; "dispose" tells the renderer to free the GL texture.
class Texture : public EventDispatcher, public WeakMapKey {
 public:
  static constexpr int DEFAULT_MAPPING = UVMapping;

  // Each argument left out takes its default: mapping 300, wraps 1001, filters 1006 and 1008, format 1023 (RGBA),
  // type 1009 (unsigned byte), anisotropy 1, encoding 3000 (linear). The image becomes the data of a new source.
  explicit Texture(SourceData image = {}, std::optional<int> mapping = std::nullopt,
                   std::optional<int> wrapS = std::nullopt, std::optional<int> wrapT = std::nullopt,
                   std::optional<int> magFilter = std::nullopt, std::optional<int> minFilter = std::nullopt,
                   std::optional<int> format = std::nullopt, std::optional<int> type = std::nullopt,
                   std::optional<int> anisotropy = std::nullopt, std::optional<int> encoding = std::nullopt);
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;
  ~Texture() override;

  // The kind's class name: "Texture", "DataTexture", "DataArrayTexture", "Data3DTexture", "CubeTexture".
  virtual std::string_view className() const { return "Texture"; }

  // Set true by render targets for their colour attachments.
  bool isRenderTargetTexture = false;
  // Read and cleared by the prefiltered environment map cache.
  bool needsPMREMUpdate = false;
  const int64_t id;
  std::string uuid;
  std::string name;
  int mapping;
  int wrapS;
  int wrapT;
  int wrapR = ClampToEdgeWrapping;
  int magFilter;
  int minFilter;
  int anisotropy;
  int format;
  // GL internal format override; nothing sets it.
  const std::optional<int> internalFormat;
  // Pixel component type.
  int type;
  Vector2 offset{0, 0};
  Vector2 repeat{1, 1};
  Vector2 center{0, 0};
  double rotation = 0;
  bool matrixAutoUpdate = true;
  Matrix3 matrix;
  bool generateMipmaps = true;
  // Unpack with premultiplied alpha; nothing sets it.
  const bool premultiplyAlpha = false;
  bool flipY = true;
  int unpackAlignment = 4;
  int encoding;
  platform::ValueMap userData;
  int64_t version = 0;
  // Mipmap images given by the program, uploaded instead of generated mipmaps when present.
  ImageList mipmaps;

  const std::shared_ptr<Source>& source() const { return source_; }
  // The source's data.
  const SourceData& image() const { return source_->data; }

  // True raises `version` and the source's version by one; false changes nothing.
  void setNeedsUpdate(bool value);

  // Sets `matrix` to the uv transform of offset, repeat, rotation and center.
  void updateMatrix();

  // Takes the sampling settings, the transform and a deep copy of `userData` from `source`, and shares its Source.
  // Leaves id, uuid, version, wrapR, mipmaps and the render-target flags alone. Throws std::invalid_argument, having
  // changed nothing, when `userData` holds an engine object (it cannot be encoded as JSON).
  Texture& copy(const Texture& source);
  // A new plain Texture with this one's settings and source.
  std::shared_ptr<Texture> clone() const;
  // Gives the texture a Source of its own over `data` (a fresh identifier, version 0), leaving the old source and
  // its pixels to the textures still using it; copies of render targets use it so that each copy gets its own GL
  // texture.
  void useNewSource(SourceData data);

  // Dispatches "dispose" (the renderer frees the GL texture). The first dispose of a texture also gives up its use
  // of the source; the source's pixels are freed when no texture using it is left undisposed.
  void dispose();

  // The description in the serialisation format, stored in and answered from the meta's texture record when one
  // is given; the source goes into the meta's image record.
  platform::ValueMap toJSON(Object3dMeta* meta = nullptr) const;

 protected:
  // The upload settings of textures over raw pixel data: no generated mipmaps, no flip, byte row alignment.
  void useRawDataUpload();

 private:
  std::shared_ptr<Source> source_;
  // Whether this texture counts as a live user of source_.
  bool usesSource_ = true;
};

}  // namespace terravox::engine
