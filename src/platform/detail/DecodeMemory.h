#pragma once

#include <cstddef>

namespace platform::detail {

// Counts the memory one image decode takes: every block the image library asks for through `allocate` and the
// decoded pixel buffer announced with `chargePixels`. The library's own blocks are refused (null) once they
// would pass `libraryLimit`, so a hostile file that declares a huge ancillary chunk cannot make the library
// reserve gigabytes; the pixel buffer is bounded by the size checks before it is made. Tests read `peak()` to
// see what a decode cost. One object serves one decode on one thread.
class DecodeMemory {
 public:
  explicit DecodeMemory(size_t libraryLimit) : libraryLimit_(libraryLimit) {}
  DecodeMemory(const DecodeMemory&) = delete;
  DecodeMemory& operator=(const DecodeMemory&) = delete;

  // A block of `bytes` for the image library, or null when it would pass the limit or the heap is exhausted.
  void* allocate(size_t bytes) noexcept;
  // Gives back a block from `allocate`; null is ignored.
  void release(void* block) noexcept;
  // Records that a pixel buffer of `bytes` is about to be made (made by the caller, counted here).
  void chargePixels(size_t bytes) noexcept;

  size_t libraryLimit() const { return libraryLimit_; }
  size_t libraryBytes() const { return libraryBytes_; }
  // The most the decode held at once, library blocks and pixels together.
  size_t peak() const { return peak_; }

 private:
  void notePeak() noexcept;

  size_t libraryLimit_;
  size_t libraryBytes_ = 0;
  size_t pixelBytes_ = 0;
  size_t peak_ = 0;
};

}  // namespace platform::detail
