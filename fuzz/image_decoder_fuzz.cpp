// Feeds arbitrary bytes to the image decoder (PNG and JPEG alike: the decoder tells them apart by their first
// bytes). A clean refusal is a std::runtime_error; anything else, a sanitizer report, a leak or a crash, is a
// finding.

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>

#include "platform/ImageDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const platform::DecodedImage image = platform::ImageDecoder::decode(std::span<const uint8_t>(data, size));
    // Every pixel is read, so a buffer shorter than the image shows up under AddressSanitizer.
    unsigned sum = 0;
    for (const uint8_t byte : image.pixels()) sum += byte;
    static_cast<void>(sum);
  } catch (const std::runtime_error&) {
  }
  return 0;
}
