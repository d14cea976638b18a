#pragma once

#include <functional>

#include "platform/KeyEvent.h"

namespace platform {

class FocusScope;

// Something that can hold a window's keyboard focus and then receives the window's key events: the game view's
// input adapter, a dialog's text field. Its owner (the component that listens for keys) keeps it for as long as it
// listens; it joins a `FocusScope` when it first asks that scope for focus. Destroying the focused node leaves the
// scope without a focused node.
//
// UI thread only. Not copyable: the scope refers to it by address.
class FocusNode {
 public:
  using KeyHandler = std::function<void(const KeyEvent&)>;

  explicit FocusNode(KeyHandler handler = {});
  ~FocusNode();
  FocusNode(const FocusNode&) = delete;
  FocusNode& operator=(const FocusNode&) = delete;

  // Replaces what the node does with the key events it receives.
  void setKeyHandler(KeyHandler handler);
  bool hasFocus() const;

 private:
  friend class FocusScope;
  KeyHandler handler_;
  // The scope that holds this node as its focused node, if any.
  FocusScope* scope_ = nullptr;
};

}  // namespace platform
