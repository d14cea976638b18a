/*
 * Counts the heap use of one decode. Each allocated block carries a kHeader-byte prefix holding
 * its requested size, so release can subtract exactly what allocate added. chargePixels only ever
 * adds, and both allocate and chargePixels raise the peak when the total passes it.
 */
#include "platform/detail/DecodeMemory.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace platform::detail {

namespace {

// Each block starts with its size, so a release can be counted; the header keeps the largest alignment.
constexpr size_t kHeader = alignof(std::max_align_t);

}  // namespace

void* DecodeMemory::allocate(size_t bytes) noexcept {
  // Subtracting instead of adding keeps the test from overflowing: with a limit of 100 and 60
  // held, 40 is accepted and 41 refused. The second test keeps bytes + kHeader from wrapping.
  if (bytes > libraryLimit_ - libraryBytes_ || bytes > SIZE_MAX - kHeader) return nullptr;
  auto* block = static_cast<unsigned char*>(std::malloc(bytes + kHeader));
  if (block == nullptr) return nullptr;
  std::memcpy(block, &bytes, sizeof bytes);
  libraryBytes_ += bytes;
  notePeak();
  // The caller gets the address past the header, and release steps back by the same kHeader.
  return block + kHeader;
}

void DecodeMemory::release(void* block) noexcept {
  if (block == nullptr) return;
  auto* start = static_cast<unsigned char*>(block) - kHeader;
  size_t bytes = 0;
  std::memcpy(&bytes, start, sizeof bytes);
  libraryBytes_ -= bytes;
  std::free(start);
}

void DecodeMemory::chargePixels(size_t bytes) noexcept {
  pixelBytes_ += bytes;
  notePeak();
}

void DecodeMemory::notePeak() noexcept {
  if (libraryBytes_ + pixelBytes_ > peak_) peak_ = libraryBytes_ + pixelBytes_;
}

}  // namespace platform::detail
