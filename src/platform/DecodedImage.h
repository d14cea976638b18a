#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace platform {

// A decoded picture: width, height and its pixels as 8-bit RGBA, four bytes per pixel, rows one after the other
// with no padding, in the order the decoder produced them (top row first, or bottom row first when it flipped).
// The image decoder makes these on a background worker and the texture loader copies `pixels()` into the
// texture's native byte array on the UI thread. The pixels are immutable and shared, so copies are cheap and
// may cross threads.
class DecodedImage {
 public:
  static constexpr int kChannels = 4;

  // A 0 x 0 image without pixels.
  DecodedImage() = default;
  // Takes `rgba`, which must hold exactly width * height * 4 bytes (std::invalid_argument otherwise).
  DecodedImage(int width, int height, std::vector<uint8_t> rgba);

  int width() const { return width_; }
  int height() const { return height_; }
  int channels() const { return kChannels; }
  // True when there are no pixels (a 0 x 0 image); such an image is never uploaded.
  bool empty() const { return byteLength() == 0; }
  size_t byteLength() const { return pixels_ ? pixels_->size() : 0; }
  std::span<const uint8_t> pixels() const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::shared_ptr<const std::vector<uint8_t>> pixels_;
};

}  // namespace platform
