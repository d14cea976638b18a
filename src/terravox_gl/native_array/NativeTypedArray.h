#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <ranges>
#include <span>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "terravox_gl/native_array/NativeArray.h"
#include "terravox_gl/native_array/detail/ElementConversion.h"

namespace terravox_gl {

// Typed element access shared by the seven native array kinds. `Element` is the stored type (float, uint8_t, ...),
// `Self` the concrete kind that views and `from` produce, `CloneResult` the kind that `clone` produces.
//
// Reading an element gives a `Number`: a double for the float kind, a 64-bit integer for the integer kinds.
// Storing converts: the nearest 32-bit float (infinity beyond the float range), or the integer's low bits
// (storing 256 into a Uint8Array gives 0, -1 gives 255). The integer kinds take only integers at compile time.
template <typename ElementType, typename Self, typename CloneResult = Self>
class NativeTypedArray : public NativeArray {
 public:
  using Element = ElementType;
  using Number = std::conditional_t<std::is_floating_point_v<Element>, double, int64_t>;

  // Values a store accepts: any number for the float kind, integers only for the integer kinds.
  template <typename V>
  static constexpr bool storable = std::is_arithmetic_v<V> && !std::is_same_v<V, bool> &&
                                   (std::is_floating_point_v<Element> || std::is_integral_v<V>);

  // Writable element of a non-const array: reads as a Number, converts on assignment.
  class Reference {
   public:
    operator Number() const { return array_->get(index_); }
    template <typename V>
    requires storable<V> Reference& operator=(V value) {
      array_->put(index_, value);
      return *this;
    }
    Reference& operator=(const Reference& other) { return *this = static_cast<Number>(other); }

   private:
    friend class NativeTypedArray;
    Reference(NativeTypedArray* array, size_t index) : array_(array), index_(index) {}
    NativeTypedArray* array_;
    size_t index_;
  };

  // A new array of `length` zero elements.
  explicit NativeTypedArray(size_t length) : NativeArray(kindOf(), length) {}
  // A new holder of an existing block (of at least length elements); it shares the memory with every other holder.
  NativeTypedArray(std::shared_ptr<NativeBlock> block, size_t length)
      : NativeArray(kindOf(), std::move(block), length) {}

  // A new array of the list's length holding its items, converted as stores are.
  template <std::ranges::sized_range List>
  requires storable<std::ranges::range_value_t<List>>
  static Self from(const List& list) {
    Self array(std::ranges::size(list));
    array.set(list);
    return array;
  }
  static Self from(std::initializer_list<Number> list) { return from<std::initializer_list<Number>>(list); }

  Number operator[](size_t index) const { return get(index); }
  Reference operator[](size_t index) { return Reference(this, index); }

  // Copies the list's first min(list length, array length) items into elements offset.. onwards. A range that
  // would pass the end throws std::out_of_range before anything is written. Returns the array.
  template <std::ranges::sized_range List>
  requires storable<std::ranges::range_value_t<List>> Self& set(const List& list, size_t offset = 0) {
    const size_t count = std::min(static_cast<size_t>(std::ranges::size(list)), length());
    checkRange(offset, count);
    Element* elements = typedElements();
    if constexpr (std::ranges::contiguous_range<List>) {
      // A list viewing this array's own memory (span() of itself or of a view) is read before anything is written,
      // so that a shifted copy does not read elements it has already overwritten.
      using Item = std::ranges::range_value_t<List>;
      const auto first = reinterpret_cast<std::uintptr_t>(std::ranges::data(list));
      const auto target = reinterpret_cast<std::uintptr_t>(elements + offset);
      if (count > 0 && first < target + count * sizeof(Element) && target < first + count * sizeof(Item)) {
        const std::vector<Item> items(std::ranges::begin(list), std::ranges::begin(list) + count);
        return set(items, offset);
      }
    }
    size_t i = 0;
    for (const auto& item : list) {
      if (i == count) break;
      elements[offset + i] = convert(item);
      ++i;
    }
    return static_cast<Self&>(*this);
  }
  Self& set(std::initializer_list<Number> list, size_t offset = 0) {
    return set<std::initializer_list<Number>>(list, offset);
  }
  // The same from another native array of this element family (the other array may view this one's block).
  Self& set(const NativeArray& other, size_t offset = 0) {
    const size_t count = std::min(other.length(), length());
    checkRange(offset, count);
    if (other.isFloat() != this->isFloat()) {
      throw std::invalid_argument("cannot set " + other.typeName() + " into " + typeName() +
                                  ": the element families differ");
    }
    std::vector<Number> values(count);
    for (size_t i = 0; i < count; ++i) values[i] = static_cast<Number>(other.numberAt(i));
    return set(values, offset);
  }

  // Copies of the elements start..end-1 as an ordinary list.
  std::vector<Number> sublist(size_t start) const { return sublist(start, length()); }
  std::vector<Number> sublist(size_t start, size_t end) const {
    if (start > end || end > length()) {
      throw std::out_of_range("sublist " + std::to_string(start) + ".." + std::to_string(end) +
                              " is out of range for " + typeName() + " of length " + std::to_string(length()));
    }
    const Element* elements = typedElements();
    return std::vector<Number>(elements + start, elements + end);
  }

  // Another holder of this array's block: no copy, and writes through either are seen by both.
  Self toTypedList() const { return Self(liveBlock(), length()); }
  // The JSON form of an array is its element list: the same live view as toTypedList.
  Self toJson() const { return toTypedList(); }

  // A new array with the same values that shares no memory with this one.
  CloneResult clone() const {
    CloneResult copy(length());
    std::memcpy(copy.data(), data(), lengthInBytes());
    return copy;
  }

  // Unchecked element access for hot loops, after the one check that the array is live.
  std::span<Element> span() { return {typedElements(), length()}; }
  std::span<const Element> span() const { return {typedElements(), length()}; }

  std::unique_ptr<NativeArray> cloneArray() const override { return std::make_unique<CloneResult>(clone()); }
  std::unique_ptr<NativeArray> viewArray() const override { return std::make_unique<Self>(toTypedList()); }

 private:
  static constexpr Kind kindOf() {
    if constexpr (std::is_same_v<Element, float>) return Kind::Float32;
    if constexpr (std::is_same_v<Element, uint8_t>) return Kind::Uint8;
    if constexpr (std::is_same_v<Element, uint16_t>) return Kind::Uint16;
    if constexpr (std::is_same_v<Element, uint32_t>) return Kind::Uint32;
    if constexpr (std::is_same_v<Element, int8_t>) return Kind::Int8;
    if constexpr (std::is_same_v<Element, int16_t>) return Kind::Int16;
    if constexpr (std::is_same_v<Element, int32_t>) return Kind::Int32;
  }

  template <typename V>
  static Element convert(V value) {
    if constexpr (std::is_floating_point_v<Element>) {
      return detail::toFloat32(static_cast<double>(value));
    } else {
      return detail::wrapInteger<Element>(static_cast<int64_t>(value));
    }
  }

  Element* typedElements() const { return reinterpret_cast<Element*>(liveBytes()); }

  std::shared_ptr<NativeBlock> liveBlock() const {
    liveBytes();
    return block();
  }

  Number get(size_t index) const {
    Element value;
    std::memcpy(&value, elementBytes(index), sizeof(Element));
    return static_cast<Number>(value);
  }

  template <typename V>
  void put(size_t index, V value) {
    const Element converted = convert(value);
    std::memcpy(elementBytes(index), &converted, sizeof(Element));
  }

  void checkRange(size_t offset, size_t count) const {
    liveBytes();
    if (offset > length() || count > length() - offset) {
      throw std::out_of_range("set of " + std::to_string(count) + " elements at offset " + std::to_string(offset) +
                              " passes the end of " + typeName() + " of length " + std::to_string(length()));
    }
  }
};

}  // namespace terravox_gl
