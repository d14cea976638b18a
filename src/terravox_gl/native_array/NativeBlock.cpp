#include "terravox_gl/native_array/NativeBlock.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace terravox_gl {

std::shared_ptr<NativeBlock> NativeBlock::allocate(size_t byteLength) {
  // An empty array still gets a real (one-byte) block, so its address is valid and distinct.
  void* memory = std::calloc(byteLength == 0 ? 1 : byteLength, 1);
  if (memory == nullptr) {
    throw std::runtime_error("failed to allocate " + std::to_string(byteLength) + " bytes of native memory");
  }
  return std::shared_ptr<NativeBlock>(new NativeBlock(static_cast<std::byte*>(memory), byteLength));
}

NativeBlock::~NativeBlock() {
  std::free(bytes_);
}

}  // namespace terravox_gl
