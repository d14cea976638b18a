/*
 * Implements the kind-independent part of the native arrays. Constructors allocate or adopt a
 * NativeBlock after checking that the element count fits. Every access passes liveBytes (the
 * dispose check) and, when indexed, elementBytes (the bounds check) before memcpy touches the
 * bytes. numberAt and setNumberAt switch on the kind: they widen elements to doubles, or narrow
 * doubles through toFloat32, or through toInteger then wrapInteger. copy is built on these two.
 */
#include "terravox_gl/native_array/NativeArray.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

#include "terravox_gl/native_array/detail/ElementConversion.h"

namespace terravox_gl {

namespace {

// The final return 1 covers a kind value outside the listed cases, so the width is never 0; the
// constructors divide SIZE_MAX and the block length by it.
size_t bytesPerElement(NativeArray::Kind kind) {
  switch (kind) {
    case NativeArray::Kind::Float32:
    case NativeArray::Kind::Uint32:
    case NativeArray::Kind::Int32:
      return 4;
    case NativeArray::Kind::Uint16:
    case NativeArray::Kind::Int16:
      return 2;
    case NativeArray::Kind::Uint8:
    case NativeArray::Kind::Int8:
      return 1;
  }
  return 1;
}

// Reads through memcpy, so element bytes are never accessed through a mistyped pointer and
// alignment is not assumed.
template <typename T>
T load(const std::byte* bytes) {
  T value;
  std::memcpy(&value, bytes, sizeof(T));
  return value;
}

template <typename T>
void store(std::byte* bytes, T value) {
  std::memcpy(bytes, &value, sizeof(T));
}

// A double as a 64-bit integer for the integer kinds' low-bit stores.
int64_t toInteger(double value) {
  // Truncation goes towards zero: 3.7 gives 3 and -3.7 gives -3.
  const double truncated = std::trunc(value);
  // 2^63 is exactly representable; every finite double below it in magnitude fits int64_t.
  if (!std::isfinite(truncated) || truncated >= 0x1p63 || truncated < -0x1p63) {
    throw std::invalid_argument("cannot store " + std::to_string(value) + " into an integer native array");
  }
  return static_cast<int64_t>(truncated);
}

}  // namespace

NativeArray::NativeArray(Kind kind, size_t length) : kind_(kind), size_(length), oneByteSize_(bytesPerElement(kind)) {
  // Guards length * oneByteSize_ against wrapping: with a 64-bit size_t, a Float32 length above
  // SIZE_MAX/4 would otherwise produce a tiny block.
  if (length > SIZE_MAX / oneByteSize_) {
    throw std::runtime_error("failed to allocate " + std::to_string(length) + " elements of " +
                             std::to_string(oneByteSize_) + " bytes of native memory");
  }
  block_ = NativeBlock::allocate(length * oneByteSize_);
}

NativeArray::NativeArray(Kind kind, std::shared_ptr<NativeBlock> block, size_t length)
    : kind_(kind), size_(length), oneByteSize_(bytesPerElement(kind)), block_(std::move(block)) {
  if (block_ == nullptr) throw std::invalid_argument("a native array view needs a live block");
  // Dividing instead of multiplying cannot overflow; a 10-byte block fits at most 2 Float32
  // elements (10/4 = 2).
  if (length > block_->byteLength() / oneByteSize_) {
    throw std::out_of_range("a view of " + std::to_string(length) + " elements of " + std::to_string(oneByteSize_) +
                            " bytes does not fit a block of " + std::to_string(block_->byteLength()) + " bytes");
  }
}

void* NativeArray::data() {
  return liveBytes();
}

const void* NativeArray::data() const {
  return liveBytes();
}

std::byte* NativeArray::liveBytes() const {
  if (block_ == nullptr) throwDisposed();
  return block_->bytes();
}

std::byte* NativeArray::elementBytes(size_t index) const {
  // Liveness is checked before the index, so a disposed array reports dispose even for an index
  // that is out of range.
  std::byte* bytes = liveBytes();
  if (index >= size_) throwIndex(index);
  return bytes + index * oneByteSize_;
}

void NativeArray::throwDisposed() const {
  throw std::runtime_error(typeName() + " was used after dispose");
}

void NativeArray::throwIndex(size_t index) const {
  throw std::out_of_range("index " + std::to_string(index) + " is out of range for " + typeName() + " of length " +
                          std::to_string(size_));
}

// Each kind widens to a double exactly, because every 32-bit integer and every float is
// representable as one.
double NativeArray::numberAt(size_t index) const {
  const std::byte* bytes = elementBytes(index);
  switch (kind_) {
    case Kind::Float32:
      return load<float>(bytes);
    case Kind::Uint8:
      return load<uint8_t>(bytes);
    case Kind::Uint16:
      return load<uint16_t>(bytes);
    case Kind::Uint32:
      return load<uint32_t>(bytes);
    case Kind::Int8:
      return load<int8_t>(bytes);
    case Kind::Int16:
      return load<int16_t>(bytes);
    case Kind::Int32:
      return load<int32_t>(bytes);
  }
  return 0;
}

void NativeArray::setNumberAt(size_t index, double value) {
  std::byte* bytes = elementBytes(index);
  // The float kind returns before toInteger runs, so NaN and infinities can be stored in a
  // Float32Array without throwing.
  if (kind_ == Kind::Float32) {
    store(bytes, detail::toFloat32(value));
    return;
  }
  // Example: storing -1.5 into a Uint8 element truncates to -1, and the wrap then stores 255.
  const int64_t integer = toInteger(value);
  switch (kind_) {
    case Kind::Uint8:
      store(bytes, detail::wrapInteger<uint8_t>(integer));
      break;
    case Kind::Uint16:
      store(bytes, detail::wrapInteger<uint16_t>(integer));
      break;
    case Kind::Uint32:
      store(bytes, detail::wrapInteger<uint32_t>(integer));
      break;
    case Kind::Int8:
      store(bytes, detail::wrapInteger<int8_t>(integer));
      break;
    case Kind::Int16:
      store(bytes, detail::wrapInteger<int16_t>(integer));
      break;
    case Kind::Int32:
      store(bytes, detail::wrapInteger<int32_t>(integer));
      break;
    // Listed only to keep the switch exhaustive; Float32 has already returned above.
    case Kind::Float32:
      break;
  }
}

void NativeArray::copy(const NativeArray& other) {
  // Example: an Int32Array copies into a Uint8Array with its values wrapped, while a Float32Array
  // into an Int32Array throws.
  if (other.isFloat() != isFloat()) {
    throw std::invalid_argument("cannot copy " + other.typeName() + " into " + typeName() +
                                ": the element families differ");
  }
  const size_t count = std::min(size_, other.size_);
  // Both liveness checks run here, so a disposed array throws even when count is 0 and the loops
  // below never run.
  liveBytes();
  other.liveBytes();
  // Both element families hold values that a double represents exactly, so going through doubles loses nothing;
  // reading everything first keeps the copy right when both arrays view one block.
  std::vector<double> values(count);
  for (size_t i = 0; i < count; ++i) values[i] = other.numberAt(i);
  for (size_t i = 0; i < count; ++i) setNumberAt(i, values[i]);
}

}  // namespace terravox_gl
