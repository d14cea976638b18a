#pragma once

#include <initializer_list>
#include <memory>
#include <vector>

#include "terravox_gl/native_array/NativeArray.h"

namespace terravox::engine {

// Turns the key times and values handed to a keyframe track into the shared number list the track and its
// interpolants read. The glTF loader passes the native arrays its accessors were decoded into.
class AnimationUtils {
 public:
  AnimationUtils() = delete;

  // A shared list is kept as it is (no copy: later writes through either holder are seen by both). Null throws
  // std::invalid_argument.
  static std::shared_ptr<std::vector<double>> convertArray(std::shared_ptr<std::vector<double>> list);
  // Other lists and native arrays are copied into a new list of doubles. Interpolants work on doubles, while a
  // native array holds 32-bit floats or integers, so its elements are widened once here.
  static std::shared_ptr<std::vector<double>> convertArray(std::vector<double> list);
  static std::shared_ptr<std::vector<double>> convertArray(std::initializer_list<double> list);
  static std::shared_ptr<std::vector<double>> convertArray(const terravox_gl::NativeArray& array);
};

}  // namespace terravox::engine
