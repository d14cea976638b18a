#pragma once

#include "platform/FocusNode.h"
#include "platform/KeyEvent.h"

namespace platform {

// The keyboard focus of one window: at most one `FocusNode` holds it, and only that node receives the window's
// key events. The window's `ViewHost` owns the scope; components ask it for focus for their nodes (the input
// adapter after every frame, a dialog's text field when it opens).
//
// UI thread only. Not copyable. A node's handler that throws lets the exception out of `dispatchKey`.
class FocusScope {
 public:
  FocusScope() = default;
  ~FocusScope();
  FocusScope(const FocusScope&) = delete;
  FocusScope& operator=(const FocusScope&) = delete;

  // Gives the focus to `node`, taking it from the node that held it.
  void requestFocus(FocusNode& node);
  // The node that holds the focus, or null.
  FocusNode* focusedNode() const { return focused_; }
  // Hands `event` to the focused node; false when no node holds the focus or it has no handler.
  bool dispatchKey(const KeyEvent& event);

 private:
  friend class FocusNode;
  FocusNode* focused_ = nullptr;
};

}  // namespace platform
