#pragma once

#include <memory>
#include <utility>

#include "platform/Value.h"

namespace terravox::engine {

// A live reference to a value (a vector, a quaternion, a matrix, a list of morph weights) carried inside a
// platform::Value. The access-by-name operations of nodes hand these out so that the animation system and the
// uniform code can write into the node's own value, not into a copy; the handle keeps the value's owner alive.
// A handle may also own a free-standing value, which is how a caller passes a quaternion to setProperty.
template <typename T>
class PropertyHandle final : public platform::DynamicObject {
 public:
  explicit PropertyHandle(std::shared_ptr<T> target) : target_(std::move(target)) {}

  // A Value holding a handle to a new value of its own.
  static platform::Value of(T value) {
    return platform::Value(std::make_shared<PropertyHandle>(std::make_shared<T>(std::move(value))));
  }
  // A Value holding a handle to `member`, which lives inside the object that `owner` holds (or inside an object
  // that no shared pointer holds, when `owner` is empty: then the handle must not outlive that object).
  static platform::Value inside(const std::shared_ptr<const void>& owner, T& member) {
    return platform::Value(std::make_shared<PropertyHandle>(std::shared_ptr<T>(owner, &member)));
  }
  // The handled value of `value`, or null when it holds no handle of this type.
  static T* in(const platform::Value& value) {
    const auto handle = value.asObject<PropertyHandle>();
    return handle ? handle->target_.get() : nullptr;
  }

  T& value() const { return *target_; }

 private:
  std::shared_ptr<T> target_;
};

}  // namespace terravox::engine
