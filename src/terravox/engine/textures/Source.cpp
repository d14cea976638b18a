/*
 * Holds a texture's pixel data under a fresh UUID, reports which variant it holds and serialises
 * only its identity. It disposes its images when Texture finds the last user gone.
 */
#include "terravox/engine/textures/Source.h"

#include <utility>

#include "terravox/engine/core/Object3dMeta.h"
#include "terravox/engine/math/MathUtils.h"

namespace terravox::engine {

Source::Source(SourceData data) : uuid(MathUtils::generateUUID()), data(std::move(data)) {}

std::shared_ptr<ImageElement> Source::image() const {
  if (const auto* single = std::get_if<std::shared_ptr<ImageElement>>(&data)) return *single;
  return nullptr;
}

// A null single image and an empty source report false; any list reports true, even an empty one.
bool Source::hasData() const {
  if (const auto* single = std::get_if<std::shared_ptr<ImageElement>>(&data)) return *single != nullptr;
  return std::holds_alternative<ImageList>(data);
}

platform::ValueMap Source::toJSON(Object3dMeta* meta) const {
  if (meta != nullptr) {
    // A source already in the meta's record returns the stored map, so a shared source is written
    // once.
    if (const platform::Value* known = meta->images.find(uuid)) return known->asMap();
  }
  platform::ValueMap description{{"uuid", uuid}, {"url", ""}};
  if (meta != nullptr) meta->images.set(uuid, description);
  return description;
}

void Source::disposeImages() {
  if (const auto* list = images()) {
    for (const auto& image : *list) {
      if (image) image->dispose();
    }
  } else if (const auto single = image()) {
    single->dispose();
  }
}

}  // namespace terravox::engine
