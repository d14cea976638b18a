#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/Value.h"

namespace terravox::engine {

// The bytes of a file embedded in a loaded buffer, with their MIME type: the glTF loader wraps an image stored in
// a buffer view in a Blob and hands it to the texture loader, which decodes `data()`. The bytes are a view on the
// loaded buffer, not a copy; the Blob shares ownership of that buffer so the view stays valid wherever the Blob
// goes (the decoder runs on a background worker).
class Blob {
 public:
  // A view on the whole buffer. Throws std::invalid_argument for a null buffer.
  Blob(std::shared_ptr<const std::vector<uint8_t>> buffer, platform::ValueMap options);
  // A view on `length` bytes from `offset`. The range usually comes from a model file, so it is checked: one
  // that does not lie inside the buffer throws std::out_of_range.
  Blob(std::shared_ptr<const std::vector<uint8_t>> buffer, size_t offset, size_t length, platform::ValueMap options);

  std::span<const uint8_t> data() const { return data_; }
  // {"type": the MIME type of the bytes}.
  const platform::ValueMap& options() const { return options_; }

 private:
  std::shared_ptr<const std::vector<uint8_t>> buffer_;
  std::span<const uint8_t> data_;
  platform::ValueMap options_;
};

}  // namespace terravox::engine
