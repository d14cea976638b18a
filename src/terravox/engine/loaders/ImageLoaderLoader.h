#pragma once

#include <string>
#include <variant>

#include "platform/DecodedImage.h"
#include "platform/Future.h"
#include "terravox/engine/extra/Blob.h"
#include "terravox/engine/loaders/DecodeParam.h"

namespace terravox::engine {

// What an image load names: an address (text) or the bytes themselves (a Blob the glTF loader made).
using ImageRequest = std::variant<std::string, Blob>;

// Reads an image file's bytes and has a background worker decode them, one worker request per image, so the UI
// thread never stalls on a large JPEG or PNG. Used by ImageLoader (and through it the texture loader).
class ImageLoaderLoader {
 public:
  // The decoded image (8-bit RGBA, flipped top to bottom with `flipY`). The bytes come from the Blob itself, from
  // a data: address (base64 or plain), or from the address like FileLoader's: an HTTP GET ("http..."; a status other than 200 fails with
  // HttpStatusError), the asset bundle ("assets..." or "packages...") or a local file in the allowed folders.
  // A read or decoding failure fails the future with an error naming the address; no cache is kept.
  static platform::Future<platform::DecodedImage> loadImage(ImageRequest request, bool flipY);
};

// The decoding that runs on the background worker: the request's bytes decoded to RGBA, flipped when asked.
// Touches no engine object. Throws std::runtime_error for bytes that are no decodable image.
platform::DecodedImage imageProcess2(const DecodeParam& param);

}  // namespace terravox::engine
