#include "terravox/engine/loaders/ImageLoaderLoader.h"

#include <stdexcept>
#include <utility>

#include "platform/ImageDecoder.h"
#include "platform/Promise.h"
#include "platform/WorkerPool.h"
#include "terravox/engine/loaders/detail/DataUri.h"
#include "terravox/engine/loaders/detail/ResourceFetch.h"

namespace terravox::engine {

namespace {

platform::Future<platform::DecodedImage> decodeOnWorker(DecodeParam param) {
  return platform::WorkerPool::shared().run([param = std::move(param)] { return imageProcess2(param); });
}

// Futures are made before they are awaited: a temporary with a destructor inside a co_await expression is not
// handled safely by every compiler this builds with.
platform::Future<platform::DecodedImage> readAndDecode(std::string address, bool flipY) {
  platform::Future<FileLoader::Response> reading = detail::fetchResource(address, false, "ImageLoader");
  const FileLoader::Response bytes = co_await reading;
  platform::Future<platform::DecodedImage> decoding = decodeOnWorker(DecodeParam{Blob(bytes.sharedBytes(), {}), flipY});
  try {
    co_return co_await decoding;
  } catch (const std::runtime_error& failure) {
    throw std::runtime_error("ENGINE.ImageLoader: cannot decode \"" + address + "\": " + failure.what());
  }
}

}  // namespace

platform::Future<platform::DecodedImage> ImageLoaderLoader::loadImage(ImageRequest request, bool flipY) {
  // A Blob goes straight to the worker, without a file access; the worker's request is then the only holder of
  // the caller's bytes.
  if (Blob* blob = std::get_if<Blob>(&request)) return decodeOnWorker(DecodeParam{std::move(*blob), flipY});
  // So does a data: address: its bytes are in the address itself (models embed their images this way).
  if (const auto dataUri = detail::parseDataUri(std::get<std::string>(request))) {
    std::vector<uint8_t> bytes;
    if (dataUri->base64) {
      try {
        bytes = detail::decodeBase64(dataUri->data);
      } catch (const std::invalid_argument& e) {
        return platform::makeFailedFuture<platform::DecodedImage>(
            std::make_exception_ptr(std::runtime_error(std::string("ENGINE.ImageLoader: bad data: address: ") + e.what())));
      }
    } else {
      bytes.assign(dataUri->data.begin(), dataUri->data.end());
    }
    auto shared = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    return decodeOnWorker(DecodeParam{Blob(std::move(shared), {}), flipY});
  }
  return readAndDecode(std::get<std::string>(std::move(request)), flipY);
}

platform::DecodedImage imageProcess2(const DecodeParam& param) {
  return platform::ImageDecoder::decode(param.data.data(), param.flipY);
}

}  // namespace terravox::engine
