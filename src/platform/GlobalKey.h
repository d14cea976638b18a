#pragma once

#include <stdexcept>

namespace platform {

// A handle through which other code finds the state of one component, such as the game view's input adapter,
// without holding the component. It has no state until the component is built (and mounts its state on the
// key), and none again after the component is gone.
//
// The owner of the component owns the key too, and keeps the key alive for as long as the component lives.
// UI thread only. Not copyable: the component refers to it by address.
template <typename T>
class GlobalKey {
 public:
  GlobalKey() = default;
  GlobalKey(const GlobalKey&) = delete;
  GlobalKey& operator=(const GlobalKey&) = delete;

  // The mounted state, or null before the component is built.
  T* currentState() const { return state_; }

  // Called by the component when it mounts its state. Throws std::logic_error when another state is mounted on
  // the key already: one key names one component.
  void attach(T& state) {
    if (state_ != nullptr && state_ != &state) throw std::logic_error("GlobalKey: the key is already in use");
    state_ = &state;
  }
  // Called by the component when its state goes; a state that is not the mounted one changes nothing.
  void detach(const T& state) {
    if (state_ == &state) state_ = nullptr;
  }

 private:
  T* state_ = nullptr;
};

}  // namespace platform
