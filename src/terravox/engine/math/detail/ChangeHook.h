#pragma once

namespace terravox::engine::detail {

// The change callback of Quaternion and Euler: a plain function pointer and its context, so that a call costs one
// indirect call and nothing is allocated. Without a function nothing is called.
struct ChangeHook {
  using Function = void (*)(void* context);

  Function function = nullptr;
  void* context = nullptr;

  void notify() const {
    if (function != nullptr) function(context);
  }
};

}  // namespace terravox::engine::detail
