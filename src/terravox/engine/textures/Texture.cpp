/*
 * Keeps one sampled image's settings and its share of a Source. Each texture counts as a user from
 * construction until dispose, copy or useNewSource moves it; the destructor gives up the count
 * without freeing pixels. Ids come from a process-wide counter starting at 0. toJSON records the
 * texture and its source in the meta, so later calls are answered from the record.
 */
#include "terravox/engine/textures/Texture.h"

#include <atomic>
#include <utility>

#include "terravox/engine/core/Event.h"
#include "terravox/engine/core/Object3dMeta.h"
#include "terravox/engine/detail/JsonCopy.h"
#include "terravox/engine/math/MathUtils.h"

namespace terravox::engine {

namespace {

int64_t nextTextureId() {
  static std::atomic<int64_t> counter{0};
  return counter++;
}

platform::ValueList pair(const Vector2& v) {
  return {v.x, v.y};
}

}  // namespace

Texture::Texture(SourceData image, std::optional<int> mapping, std::optional<int> wrapS, std::optional<int> wrapT,
                 std::optional<int> magFilter, std::optional<int> minFilter, std::optional<int> format,
                 std::optional<int> type, std::optional<int> anisotropy, std::optional<int> encoding)
    : id(nextTextureId()),
      uuid(MathUtils::generateUUID()),
      mapping(mapping.value_or(DEFAULT_MAPPING)),
      wrapS(wrapS.value_or(ClampToEdgeWrapping)),
      wrapT(wrapT.value_or(ClampToEdgeWrapping)),
      magFilter(magFilter.value_or(LinearFilter)),
      minFilter(minFilter.value_or(LinearMipmapLinearFilter)),
      anisotropy(anisotropy.value_or(1)),
      format(format.value_or(RGBAFormat)),
      type(type.value_or(UnsignedByteType)),
      encoding(encoding.value_or(LinearEncoding)),
      source_(std::make_shared<Source>(std::move(image))) {
  // The new source starts with this texture as its only user.
  source_->addUser();
}

// Only the count is dropped here; the images are not disposed, even when this was the last user.
Texture::~Texture() {
  if (usesSource_) source_->releaseUser();
}

// Raises both versions, so a re-upload follows whether the texture's version or the source's
// version is compared.
void Texture::setNeedsUpdate(bool value) {
  if (!value) return;
  ++version;
  source_->setNeedsUpdate(true);
}

void Texture::useRawDataUpload() {
  generateMipmaps = false;
  flipY = false;
  unpackAlignment = 1;
}

void Texture::updateMatrix() {
  matrix.setUvTransform(offset.x, offset.y, repeat.x, repeat.y, rotation, center.x, center.y);
}

Texture& Texture::copy(const Texture& other) {
  // The deep copy runs before any field changes, so a throw leaves this texture as it was.
  platform::ValueMap copiedUserData = detail::jsonDeepCopy(other.userData, "Texture.copy userData");
  name = other.name;
  // Re-adopt when the source differs or this texture was disposed. Example: A and B share S (2
  // users); B.copy(C), with C on T, leaves S at 1 and raises T by one. A disposed texture copying
  // its own source becomes a user again.
  if (source_ != other.source_ || !usesSource_) {
    if (usesSource_) source_->releaseUser();
    source_ = other.source_;
    source_->addUser();
    usesSource_ = true;
  }
  mapping = other.mapping;
  wrapS = other.wrapS;
  wrapT = other.wrapT;
  magFilter = other.magFilter;
  minFilter = other.minFilter;
  anisotropy = other.anisotropy;
  format = other.format;
  type = other.type;
  offset.copy(other.offset);
  repeat.copy(other.repeat);
  center.copy(other.center);
  rotation = other.rotation;
  matrixAutoUpdate = other.matrixAutoUpdate;
  matrix.copy(other.matrix);
  generateMipmaps = other.generateMipmaps;
  flipY = other.flipY;
  unpackAlignment = other.unpackAlignment;
  encoding = other.encoding;
  userData = std::move(copiedUserData);
  return *this;
}

// The new texture first owns an empty source of its own; copy releases it and shares this
// texture's source.
std::shared_ptr<Texture> Texture::clone() const {
  auto texture = std::make_shared<Texture>();
  texture->copy(*this);
  return texture;
}

void Texture::useNewSource(SourceData data) {
  auto source = std::make_shared<Source>(std::move(data));
  // Only the count is given up: the old source's images may be the ones the new source holds.
  if (usesSource_) source_->releaseUser();
  source_ = std::move(source);
  source_->addUser();
  usesSource_ = true;
}

// The event goes out on every call. Only the first call gives up the source, and the images are
// disposed when that leaves the count at 0.
void Texture::dispose() {
  dispatchEvent(Event("dispose"));
  if (!usesSource_) return;
  usesSource_ = false;
  if (source_->releaseUser()) source_->disposeImages();
}

// Only the source's uuid goes into the texture record, while the source's own description lands in
// the meta's image record.
platform::ValueMap Texture::toJSON(Object3dMeta* meta) const {
  if (meta != nullptr) {
    if (const platform::Value* known = meta->textures.find(uuid)) return known->asMap();
  }
  platform::ValueMap description{
      {"metadata", platform::ValueMap{{"version", 4.5}, {"type", "Texture"}, {"generator", "Texture.toJSON"}}},
      {"uuid", uuid},
      {"name", name},
      {"image", source_->toJSON(meta).at("uuid")},
      {"mapping", mapping},
      {"repeat", pair(repeat)},
      {"offset", pair(offset)},
      {"center", pair(center)},
      {"rotation", rotation},
      {"wrap", platform::ValueList{wrapS, wrapT}},
      {"format", format},
      {"type", type},
      {"encoding", encoding},
      {"minFilter", minFilter},
      {"magFilter", magFilter},
      {"anisotropy", anisotropy},
      {"flipY", flipY},
      {"premultiplyAlpha", premultiplyAlpha},
      {"unpackAlignment", unpackAlignment},
  };
  if (!userData.empty()) description.set("userData", platform::Value(userData));
  if (meta != nullptr) meta->textures.set(uuid, description);
  return description;
}

}  // namespace terravox::engine
