#include "terravox_gl/native_array/NativeBlock.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace terravox_gl {

namespace {

// The size of a transparent huge page on x86-64 and arm64 Linux.
constexpr size_t hugePageSize = size_t{2} << 20;

[[noreturn]] void throwNoMemory(size_t byteLength) {
  throw std::runtime_error("failed to allocate " + std::to_string(byteLength) + " bytes of native memory");
}

// Maps `mappedLength` zero bytes (a multiple of the huge page size) at an address aligned to a huge page, and asks
// the kernel to back them with huge pages. Fresh anonymous memory reads as zero, so nothing is written here.
std::byte* mapHugePages(size_t mappedLength) {
  // One huge page more than needed, then the ends cut off, leaves an aligned mapping of the wanted length.
  const size_t reserved = mappedLength + hugePageSize;
  void* raw = mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t aligned = (start + hugePageSize - 1) & ~(uintptr_t{hugePageSize} - 1);
  const size_t head = aligned - start;
  if (head != 0) munmap(raw, head);
  munmap(reinterpret_cast<void*>(aligned + mappedLength), hugePageSize - head);
  auto* bytes = reinterpret_cast<std::byte*>(aligned);
  // Where the kernel has huge pages turned off this does nothing, and the block simply uses ordinary pages.
  madvise(bytes, mappedLength, MADV_HUGEPAGE);
  return bytes;
}

}  // namespace

std::shared_ptr<NativeBlock> NativeBlock::allocate(size_t byteLength) {
  // Large blocks (the vertex arrays of big models, large pixel arrays) take whole huge pages straight from the
  // kernel. Every byte of a block is written soon after it is made, and touching fresh memory one 4 KiB page at a
  // time costs one page fault per page: where faults are dear (a virtual machine), filling a model of a hundred
  // megabytes costs as much in faults as reading its file. Huge pages cut the faults 512-fold. Rounding up wastes
  // less than one huge page per block, at most half of the smallest such block.
  if (byteLength >= hugePageSize / 2) {
    if (byteLength > SIZE_MAX - 2 * hugePageSize) throwNoMemory(byteLength);
    const size_t mappedLength = (byteLength + hugePageSize - 1) & ~(hugePageSize - 1);
    std::byte* bytes = mapHugePages(mappedLength);
    if (bytes == nullptr) throwNoMemory(byteLength);
    return std::shared_ptr<NativeBlock>(new NativeBlock(bytes, byteLength, mappedLength));
  }
  // An empty array still gets a real (one-byte) block, so its address is valid and distinct.
  void* memory = std::calloc(byteLength == 0 ? 1 : byteLength, 1);
  if (memory == nullptr) throwNoMemory(byteLength);
  return std::shared_ptr<NativeBlock>(new NativeBlock(static_cast<std::byte*>(memory), byteLength, 0));
}

NativeBlock::~NativeBlock() {
  if (mappedLength_ != 0) {
    munmap(bytes_, mappedLength_);
  } else {
    std::free(bytes_);
  }
}

}  // namespace terravox_gl
