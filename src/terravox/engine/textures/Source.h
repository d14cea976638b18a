#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/Value.h"
#include "terravox/engine/WeakMapKey.h"
#include "terravox/engine/textures/ImageElement.h"

namespace terravox::engine {

struct Object3dMeta;

using ImageList = std::vector<std::shared_ptr<ImageElement>>;
// What a source holds: nothing, one image, or the list of a cube texture's face images.
using SourceData = std::variant<std::monostate, std::shared_ptr<ImageElement>, ImageList>;

// The pixel data behind one or more textures. A texture and its clones and copies share one source, so the
// renderer uploads the pixels once per source (it keys its GL textures by the source's `uniqueId`) and re-uploads
// them when `version` passes the version it recorded in `uploadedVersion`.
//
// The source also counts the textures that use it and have not been disposed: the pixels are freed when the last of
// them is disposed, so disposing one texture never takes the pixels from its clones.
class Source : public WeakMapKey {
 public:
  explicit Source(SourceData data = {});
  Source(const Source&) = delete;
  Source& operator=(const Source&) = delete;

  std::string uuid;
  SourceData data;
  int64_t version = 0;
  // The source version the texture manager last uploaded.
  int64_t uploadedVersion = 0;

  // True raises `version` by one; false changes nothing.
  void setNeedsUpdate(bool value) {
    if (value) ++version;
  }

  // The single image, or null when the source holds none or a list.
  std::shared_ptr<ImageElement> image() const;
  // The image list of a cube texture, or null when the source holds no list.
  const ImageList* images() const { return std::get_if<ImageList>(&data); }
  bool hasData() const;

  // {"uuid", "url": ""}, stored in and answered from the meta's image record when one is given. Pixels are never
  // serialised, so a source with an image is described the same way.
  platform::ValueMap toJSON(Object3dMeta* meta = nullptr) const;

  // Number of live (not disposed) textures sharing this source.
  int users() const { return users_; }

 private:
  friend class Texture;

  void addUser() { ++users_; }
  // Returns true when this was the last live user.
  bool releaseUser() { return --users_ == 0; }
  // Disposes every image the source holds.
  void disposeImages();

  int users_ = 0;
};

}  // namespace terravox::engine
