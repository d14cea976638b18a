#pragma once

#include <cstdint>
#include <span>

#include "platform/DecodedImage.h"

namespace platform {

// Decodes PNG and JPEG files to 8-bit RGBA, the one pixel layout the texture loader and the renderer use.
// Every input kind is converted: grey, grey with alpha, palette (with its transparency chunk), 16-bit channels
// (scaled to 8 bits), RGB (alpha 255) and CMYK JPEG, plain or inverted as Adobe writes it. The format is told
// from the bytes, not from a file name. Runs on the background worker, one call per image; calls on different
// threads do not interfere.
//
// The input is untrusted (it may come over HTTP), so everything is checked: bytes that are no PNG or JPEG,
// corrupt or truncated data and images larger than kMaxDimension on a side throw std::runtime_error with a
// message beginning "Image decoding failed: ". The size check happens before any pixel memory is allocated.
class ImageDecoder {
 public:
  // The largest width or height accepted: the largest texture size GL implementations commonly support.
  static constexpr uint32_t kMaxDimension = 16384;

  enum class Format { Unknown, Png, Jpeg };

  // The format the bytes start with.
  static Format sniff(std::span<const uint8_t> bytes);

  // Decodes `bytes`; with `flipY` the rows come out bottom row first.
  static DecodedImage decode(std::span<const uint8_t> bytes, bool flipY = false);
};

}  // namespace platform
