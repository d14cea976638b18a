#pragma once

#include <cstddef>
#include <memory>

namespace terravox_gl {

// One zero-filled block of native memory, the storage behind every native array. It is reference-counted through
// std::shared_ptr: each array holds the block it was made with, and every view (toTypedList), clone of a holder,
// keyframe track or texture source that wants the same bytes keeps its own reference, so the memory is freed
// exactly once, when the last holder goes. The address never changes during the block's life, so GL may be
// given it directly.
class NativeBlock {
 public:
  // Takes `byteLength` zero bytes from the native heap; throws std::runtime_error naming the byte count when
  // the heap cannot give them.
  static std::shared_ptr<NativeBlock> allocate(size_t byteLength);

  ~NativeBlock();
  NativeBlock(const NativeBlock&) = delete;
  NativeBlock& operator=(const NativeBlock&) = delete;

  std::byte* bytes() const { return bytes_; }
  size_t byteLength() const { return byteLength_; }

 private:
  NativeBlock(std::byte* bytes, size_t byteLength, size_t mappedLength)
      : bytes_(bytes), byteLength_(byteLength), mappedLength_(mappedLength) {}

  std::byte* bytes_;
  size_t byteLength_;
  // The length of the block's own memory mapping (large blocks), or 0 for a block from the heap.
  size_t mappedLength_;
};

}  // namespace terravox_gl
