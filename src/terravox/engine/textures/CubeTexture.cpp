/*
 * Wraps the face-image list in a new source through the base constructor and turns flip off. The
 * list is read back from the source, with a shared empty list when the source holds something
 * else.
 */
#include "terravox/engine/textures/CubeTexture.h"

#include <utility>

namespace terravox::engine {

CubeTexture::CubeTexture(ImageList images, std::optional<int> mapping, std::optional<int> wrapS,
                         std::optional<int> wrapT, std::optional<int> magFilter, std::optional<int> minFilter,
                         std::optional<int> format, std::optional<int> type, std::optional<int> anisotropy,
                         std::optional<int> encoding)
    : Texture(SourceData(std::move(images)), mapping, wrapS, wrapT, magFilter, minFilter, format, type, anisotropy,
              encoding) {
  flipY = false;
}

const ImageList& CubeTexture::images() const {
  // Static so the returned reference outlives the call when the source's data is a single image or
  // nothing.
  static const ImageList none;
  const ImageList* list = source()->images();
  return list != nullptr ? *list : none;
}

}  // namespace terravox::engine
