/*
 * Holds the vertex records that several attributes share. Both constructors end in the pointer
 * one, which checks the array and the stride, gives the buffer a fresh uuid and fixes the record
 * count once from the array length. `version` counts upload requests, and clone copies the records
 * into a separate buffer.
 */
#include "terravox/engine/core/InterleavedBuffer.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "terravox/engine/math/MathUtils.h"

namespace terravox::engine {

// Wraps the typed array in a NativeArray pointer so that the checks are kept in one constructor.
InterleavedBuffer::InterleavedBuffer(terravox_gl::Float32Array array, int stride)
    : InterleavedBuffer(std::make_unique<terravox_gl::Float32Array>(std::move(array)), stride) {}

InterleavedBuffer::InterleavedBuffer(std::unique_ptr<terravox_gl::NativeArray> array, int stride)
    : uuid(MathUtils::generateUUID()), array_(std::move(array)), stride_(stride) {
  if (!array_) throw std::invalid_argument("InterleavedBuffer: the array is null");
  if (stride < 1)
    throw std::invalid_argument("InterleavedBuffer: stride must be at least 1, not " + std::to_string(stride));
  // The count is fixed here. For example, 10 elements with stride 5 give 2 records, and 11
  // elements also give 2, because the leftover element is never addressed.
  count_ = array_->length() / static_cast<size_t>(stride);
}

void InterleavedBuffer::setNeedsUpdate(bool) {
  ++version;
}

std::shared_ptr<InterleavedBuffer> InterleavedBuffer::clone() const {
  // The new buffer is built through the constructor, so its version starts at its default and its
  // uuid is new; only usage is copied across.
  auto copy = std::make_shared<InterleavedBuffer>(array_->cloneArray(), stride_);
  copy->usage = usage;
  return copy;
}

}  // namespace terravox::engine
