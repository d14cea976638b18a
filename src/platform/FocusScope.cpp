#include "platform/FocusScope.h"

namespace platform {

FocusScope::~FocusScope() {
  if (focused_ != nullptr) focused_->scope_ = nullptr;
}

void FocusScope::requestFocus(FocusNode& node) {
  if (focused_ == &node) return;
  if (node.scope_ != nullptr) node.scope_->focused_ = nullptr;
  if (focused_ != nullptr) focused_->scope_ = nullptr;
  focused_ = &node;
  node.scope_ = this;
}

bool FocusScope::dispatchKey(const KeyEvent& event) {
  if (focused_ == nullptr || !focused_->handler_) return false;
  // A copy, so that a handler that moves the focus (or destroys its own node) does not destroy the running handler.
  const FocusNode::KeyHandler handler = focused_->handler_;
  handler(event);
  return true;
}

}  // namespace platform
