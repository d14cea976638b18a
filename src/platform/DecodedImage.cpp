/*
 * Checks a width, height and RGBA buffer before holding the bytes as shared immutable pixels; an
 * image from the default constructor has no buffer and gives an empty span.
 */
#include "platform/DecodedImage.h"

#include <stdexcept>
#include <string>

namespace platform {

DecodedImage::DecodedImage(int width, int height, std::vector<uint8_t> rgba) : width_(width), height_(height) {
  if (width < 0 || height < 0) throw std::invalid_argument("DecodedImage: negative size");
  // Multiplied in 64 bits so large sizes cannot overflow int: 3 x 2 needs 3 * 2 * 4 = 24 bytes.
  const uint64_t expected = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * kChannels;
  if (rgba.size() != expected) {
    throw std::invalid_argument("DecodedImage: " + std::to_string(width) + " x " + std::to_string(height) +
                                " RGBA needs " + std::to_string(expected) + " bytes, got " +
                                std::to_string(rgba.size()));
  }
  pixels_ = std::make_shared<const std::vector<uint8_t>>(std::move(rgba));
}

std::span<const uint8_t> DecodedImage::pixels() const {
  if (!pixels_) return {};
  return {pixels_->data(), pixels_->size()};
}

}  // namespace platform
