#pragma once

// The format readers behind ImageDecoder. Each returns 8-bit RGBA or throws std::runtime_error with a message
// beginning "Image decoding failed: ".

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/DecodedImage.h"

namespace platform::detail {

DecodedImage readPng(std::span<const uint8_t> bytes, bool flipY);
DecodedImage readJpeg(std::span<const uint8_t> bytes, bool flipY);

// The RGBA byte count of a width x height image, computed in 64 bits; throws when a side is 0 or larger than
// ImageDecoder::kMaxDimension. Called with the header's size before any pixel memory is allocated.
size_t checkedImageSize(uint64_t width, uint64_t height);

}  // namespace platform::detail
