#include "terravox/Maps.h"

#include <exception>
#include <string>
#include <utility>

#include "platform/AssetBundle.h"
#include "platform/Console.h"
#include "platform/ImageDecoder.h"
#include "platform/Promise.h"
#include "platform/WorkerPool.h"

namespace terravox {

// Named rather than anonymous: a unity batch includes this file like a header, and there GCC warns when a
// coroutine frame or lambda holds a type of an anonymous namespace, or a local type (which has no linkage).
namespace maps_detail {

struct PictureSize {
  int width = 0;
  int height = 0;
};

// Reads and decodes one picture on a worker; the future fails when the file is missing or refused, or when the
// bytes are no picture.
platform::Future<PictureSize> readPictureSize(const std::string& filename) {
  try {
    auto bundle = platform::AssetBundle::shared();
    return platform::WorkerPool::shared().run([bundle = std::move(bundle), filename] {
      const platform::DecodedImage image = platform::ImageDecoder::decode(bundle->load(filename));
      return PictureSize{image.width(), image.height()};
    });
  } catch (...) {
    return platform::makeFailedFuture<PictureSize>(std::current_exception());
  }
}

}  // namespace maps_detail
using namespace maps_detail;

platform::Future<void> Maps::init(std::vector<std::shared_ptr<MapItem>> items) {
  maplist = items;
  // The loop holds its own copies of the items, so a reset while pictures are still being read leaves the new
  // list alone.
  for (const auto& item : items) {
    std::string problem;
    try {
      const PictureSize size = co_await readPictureSize(item->filename);
      item->width = size.width;
      item->height = size.height;
      continue;
    } catch (const std::exception& error) {
      problem = error.what();
    }
    item->width = 0;
    item->height = 0;
    platform::Console::print("Maps: cannot read the map picture " + item->filename + ": " + problem);
  }
}

std::optional<Maps::Hit> Maps::getMapFromWorldcoords(double x, double y) {
  for (auto item = maplist.rbegin(); item != maplist.rend(); ++item) {
    const auto position = (*item)->getImageCoordsFromWorldCoords(x, y);
    if (position[0] >= 0 && position[0] < (*item)->width && position[1] >= 0 && position[1] < (*item)->height) {
      return Hit{position, *item};
    }
  }
  return std::nullopt;
}

void Maps::reset() {
  maplist.clear();
}

}  // namespace terravox
