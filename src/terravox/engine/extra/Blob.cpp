/*
 * Builds Blob views over a shared byte buffer. The whole-buffer constructor delegates with offset
 * 0 and the buffer's size. The ranged one rejects a null buffer or a range outside the buffer,
 * then points data_ into the buffer it keeps alive.
 */
#include "terravox/engine/extra/Blob.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace terravox::engine {

namespace {

const std::vector<uint8_t>& checkedBuffer(const std::shared_ptr<const std::vector<uint8_t>>& buffer) {
  if (!buffer) throw std::invalid_argument("ENGINE.Blob: buffer is null");
  return *buffer;
}

}  // namespace

Blob::Blob(std::shared_ptr<const std::vector<uint8_t>> buffer, platform::ValueMap options)
    : Blob(buffer, 0, checkedBuffer(buffer).size(), std::move(options)) {}

Blob::Blob(std::shared_ptr<const std::vector<uint8_t>> buffer, size_t offset, size_t length, platform::ValueMap options)
    : buffer_(std::move(buffer)), options_(std::move(options)) {
  // Example of the test below: size 12, offset 10, length 5 throws, since 5 > 12 - 10; offset 12,
  // length 0 gives an empty view.
  const size_t size = checkedBuffer(buffer_).size();
  // Written without adding offset and length, which could wrap round.
  if (offset > size || length > size - offset) {
    throw std::out_of_range("ENGINE.Blob: bytes " + std::to_string(offset) + " + " + std::to_string(length) +
                            " lie outside a buffer of " + std::to_string(size) + " bytes");
  }
  data_ = std::span<const uint8_t>(buffer_->data() + offset, length);
}

}  // namespace terravox::engine
