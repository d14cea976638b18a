/*
 * Wraps key times and values in a NumberView: a shared list or native array is viewed directly,
 * while a vector is moved and a braced list copied into a new shared vector.
 */
#include "terravox/engine/animation/AnimationUtils.h"

#include <stdexcept>
#include <utility>

namespace terravox::engine {

NumberView AnimationUtils::convertArray(std::shared_ptr<std::vector<double>> list) {
  if (!list) throw std::invalid_argument("ENGINE.AnimationUtils.convertArray: the list is null");
  return NumberView(std::move(list));
}

NumberView AnimationUtils::convertArray(std::vector<double> list) {
  return NumberView(std::make_shared<std::vector<double>>(std::move(list)));
}

NumberView AnimationUtils::convertArray(std::initializer_list<double> list) {
  return NumberView(std::make_shared<std::vector<double>>(list));
}

NumberView AnimationUtils::convertArray(const terravox_gl::NativeArray& array) {
  return NumberView(array);
}

}  // namespace terravox::engine
