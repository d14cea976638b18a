#include "platform/ImageDecoder.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

#include "platform/detail/ImageReaders.h"

namespace platform {

ImageDecoder::Format ImageDecoder::sniff(std::span<const uint8_t> bytes) {
  static constexpr std::array<uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (bytes.size() >= kPngSignature.size() && std::equal(kPngSignature.begin(), kPngSignature.end(), bytes.begin())) {
    return Format::Png;
  }
  if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return Format::Jpeg;
  return Format::Unknown;
}

namespace {

// What libpng may hold at once for one decode besides the pixels: its row buffers and inflate state need well
// under a megabyte even for the widest image, so this only stops a file that makes it reserve a declared chunk.
constexpr size_t kLibraryMemoryLimit = size_t{16} << 20;

}  // namespace

DecodedImage ImageDecoder::decode(std::span<const uint8_t> bytes, bool flipY) {
  detail::DecodeMemory memory(kLibraryMemoryLimit);
  switch (sniff(bytes)) {
    case Format::Png:
      return detail::readPng(bytes, flipY, memory);
    case Format::Jpeg:
      return detail::readJpeg(bytes, flipY, memory);
    case Format::Unknown:
      break;
  }
  if (bytes.empty()) throw std::runtime_error("Image decoding failed: there are no bytes to decode");
  throw std::runtime_error("Image decoding failed: the data is neither a PNG nor a JPEG image");
}

namespace detail {

size_t checkedImageSize(uint64_t width, uint64_t height) {
  if (width == 0 || height == 0) {
    throw std::runtime_error("Image decoding failed: the image declares an empty size (" + std::to_string(width) +
                             " x " + std::to_string(height) + ")");
  }
  if (width > ImageDecoder::kMaxDimension || height > ImageDecoder::kMaxDimension) {
    throw std::runtime_error("Image decoding failed: the image declares " + std::to_string(width) + " x " +
                             std::to_string(height) + " pixels, more than the largest supported size of " +
                             std::to_string(ImageDecoder::kMaxDimension) + " x " +
                             std::to_string(ImageDecoder::kMaxDimension));
  }
  // Both sides are at most 2^14 here, so the product of 64-bit values cannot overflow.
  return static_cast<size_t>(width * height * DecodedImage::kChannels);
}

void checkCompressedSize(const char* format, uint64_t width, uint64_t height, uint64_t leastCompressedBytes,
                         uint64_t compressedBytes) {
  if (compressedBytes >= leastCompressedBytes) return;
  throw std::runtime_error("Image decoding failed: the " + std::string(format) + " declares " + std::to_string(width) +
                           " x " + std::to_string(height) + " pixels but holds only " +
                           std::to_string(compressedBytes) + " bytes of compressed pixel data, fewer than the " +
                           std::to_string(leastCompressedBytes) + " that so many pixels need at the least");
}

}  // namespace detail

}  // namespace platform
