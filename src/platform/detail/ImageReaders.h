#pragma once

// The format readers behind ImageDecoder. Each returns 8-bit RGBA or throws std::runtime_error with a message
// beginning "Image decoding failed: ".

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/DecodedImage.h"
#include "platform/detail/DecodeMemory.h"

namespace platform::detail {

// `memory` counts (and for libpng, limits) what the decode takes from the heap.
DecodedImage readPng(std::span<const uint8_t> bytes, bool flipY, DecodeMemory& memory);
DecodedImage readJpeg(std::span<const uint8_t> bytes, bool flipY, DecodeMemory& memory);

// The RGBA byte count of a width x height image, computed in 64 bits; throws when a side is 0 or larger than
// ImageDecoder::kMaxDimension. Called with the header's size before any pixel memory is allocated.
size_t checkedImageSize(uint64_t width, uint64_t height);

// Refuses, with a clear message, an image whose pixel data could not fit in `compressedBytes` whatever the
// encoder did: `leastCompressedBytes` is the fewest bytes the format can code the declared pixels in.
void checkCompressedSize(const char* format, uint64_t width, uint64_t height, uint64_t leastCompressedBytes,
                         uint64_t compressedBytes);

}  // namespace platform::detail
