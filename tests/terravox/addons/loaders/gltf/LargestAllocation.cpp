// The test executable's replacement of the global operator new and delete that records the largest allocation.
// It is compiled on its own, outside the unity batches: inlined into a batch's other tests, its free() meets
// allocations the compiler sees come from operator new and reports them as mismatched.

#include "LargestAllocation.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<size_t> largest{0};
}  // namespace

namespace terravox::addons::gltf_test {

void resetLargestAllocation() {
  largest.store(0, std::memory_order_relaxed);
}

size_t largestAllocation() {
  return largest.load(std::memory_order_relaxed);
}

}  // namespace terravox::addons::gltf_test

void* operator new(size_t size) {
  size_t seen = largest.load(std::memory_order_relaxed);
  while (size > seen && !largest.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
  }
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
void operator delete(void* memory) noexcept {
  std::free(memory);
}
void operator delete(void* memory, size_t) noexcept {
  std::free(memory);
}
