/*
 * Builds a NumberView from a shared list or a native array, and implements its checked reads,
 * writes and sharing test. A native view caches the holder's byte pointer, length, element size
 * and kind once, at construction. Later reads through [] then decode that memory directly instead
 * of asking the array.
 */
#include "terravox/engine/math/NumberView.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace terravox::engine {

namespace {

const char* const nullMessage = "NumberView: the list is null";

}  // namespace

NumberView::NumberView(std::shared_ptr<std::vector<double>> list) {
  if (!list) throw std::invalid_argument(nullMessage);
  // The raw writable pointer is taken before the move, because the move leaves list empty. list_
  // keeps the vector alive for as long as that pointer is used.
  writableList_ = list.get();
  list_ = std::move(list);
}

NumberView::NumberView(std::shared_ptr<const std::vector<double>> list) : list_(std::move(list)) {
  if (!list_) throw std::invalid_argument(nullMessage);
}

// A literal nullptr converts to both shared_ptr parameter types, so it would be ambiguous. This
// overload catches it so that it is rejected like any null list.
NumberView::NumberView(std::nullptr_t) {
  throw std::invalid_argument(nullMessage);
}

NumberView::NumberView(const terravox_gl::NativeArray& array) {
  if (array.disposed()) throw std::invalid_argument("NumberView: the native array is disposed");
  array_ = array.viewArray();
  bytes_ = static_cast<const std::byte*>(std::as_const(*array_).data());
  length_ = array_->length();
  elementSize_ = array_->oneByteSize();
  kind_ = array_->kind();
}

double NumberView::at(size_t index) const {
  if (index >= size()) {
    throw std::out_of_range("NumberView: index " + std::to_string(index) + " outside " + std::to_string(size()) +
                            " numbers");
  }
  return (*this)[index];
}

void NumberView::set(size_t index, double value) {
  if (index >= size()) {
    throw std::out_of_range("NumberView: index " + std::to_string(index) + " outside " + std::to_string(size()) +
                            " numbers");
  }
  // A native array is written through its holder rather than through bytes_, so the array's own
  // conversion rules apply to the value.
  if (array_) {
    array_->setNumberAt(index, value);
  } else if (writableList_) {
    (*writableList_)[index] = value;
  } else {
    throw std::logic_error("NumberView: the list is read-only");
  }
}

bool NumberView::sharesWith(const NumberView& other) const {
  if (list_) return list_ == other.list_;
  // A list view matches only the same list object. A native view matches another native view over
  // the same block that starts at the same byte. List views and native views never match each
  // other.
  return other.array_ && array_->block() == other.array_->block() && bytes_ == other.bytes_;
}

std::vector<double> NumberView::toVector() const {
  std::vector<double> result(size());
  for (size_t i = 0; i < result.size(); ++i) result[i] = (*this)[i];
  return result;
}

}  // namespace terravox::engine
