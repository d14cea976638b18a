#pragma once

#include <initializer_list>
#include <memory>
#include <vector>

#include "terravox/engine/math/NumberView.h"
#include "terravox_gl/native_array/NativeArray.h"

namespace terravox::engine {

// Turns the key times and values handed to a keyframe track into the shared number list the track and its
// interpolants read. The glTF loader passes the native arrays its accessors were decoded into.
class AnimationUtils {
 public:
  AnimationUtils() = delete;

  // A shared list or a native array is viewed as it is (no copy: later writes through either holder are seen by
  // both; a native array's elements are widened to doubles as they are read). Null or a disposed array throws
  // std::invalid_argument.
  static NumberView convertArray(std::shared_ptr<std::vector<double>> list);
  static NumberView convertArray(const terravox_gl::NativeArray& array);
  // Other lists become a new shared list.
  static NumberView convertArray(std::vector<double> list);
  static NumberView convertArray(std::initializer_list<double> list);
};

}  // namespace terravox::engine
