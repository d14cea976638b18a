/*
 * Builds, reads and slices the shared byte view declared in the header. A slice copies the shared
 * pointer and adds offsets, so any number of views index one vector from its start.
 */
#include "terravox/addons/loaders/gltf/GLTFByteBuffer.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace terravox::addons {

GLTFByteBuffer::GLTFByteBuffer(std::shared_ptr<const std::vector<uint8_t>> storage)
    : storage_(std::move(storage)), length_(storage_ ? storage_->size() : 0) {}

const uint8_t* GLTFByteBuffer::data() const {
  return storage_ ? storage_->data() + offset_ : nullptr;
}

GLTFByteBuffer GLTFByteBuffer::slice(uint64_t offset, uint64_t length) const {
  // Checks `offset` first, then compares `length` with what remains, so a huge offset plus length
  // cannot wrap. With length_ 10, offset 8 and length 3, the call throws because 3 > 2.
  if (offset > length_ || length > length_ - offset) {
    throw std::out_of_range("byte range " + std::to_string(offset) + " + " + std::to_string(length) +
                            " passes the end of " + std::to_string(length_) + " bytes");
  }
  GLTFByteBuffer view;
  view.storage_ = storage_;
  // Offsets accumulate, so a slice of a slice still points into the original storage.
  view.offset_ = offset_ + static_cast<size_t>(offset);
  view.length_ = static_cast<size_t>(length);
  return view;
}

}  // namespace terravox::addons
