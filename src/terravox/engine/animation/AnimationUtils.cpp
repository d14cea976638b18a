#include "terravox/engine/animation/AnimationUtils.h"

#include <stdexcept>
#include <utility>

namespace terravox::engine {

std::shared_ptr<std::vector<double>> AnimationUtils::convertArray(std::shared_ptr<std::vector<double>> list) {
  if (!list) throw std::invalid_argument("ENGINE.AnimationUtils.convertArray: the list is null");
  return list;
}

std::shared_ptr<std::vector<double>> AnimationUtils::convertArray(std::vector<double> list) {
  return std::make_shared<std::vector<double>>(std::move(list));
}

std::shared_ptr<std::vector<double>> AnimationUtils::convertArray(std::initializer_list<double> list) {
  return std::make_shared<std::vector<double>>(list);
}

std::shared_ptr<std::vector<double>> AnimationUtils::convertArray(const terravox_gl::NativeArray& array) {
  auto list = std::make_shared<std::vector<double>>(array.length());
  for (size_t i = 0; i < array.length(); ++i) (*list)[i] = array.numberAt(i);
  return list;
}

}  // namespace terravox::engine
