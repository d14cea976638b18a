/*
 * Keeps a node's key handler and its link to the scope focusing it; destroying the node clears
 * that scope's pointer so it never dangles.
 */
#include "platform/FocusNode.h"

#include <utility>

#include "platform/FocusScope.h"

namespace platform {

FocusNode::FocusNode(KeyHandler handler) : handler_(std::move(handler)) {}

FocusNode::~FocusNode() {
  if (scope_ != nullptr) scope_->focused_ = nullptr;
}

void FocusNode::setKeyHandler(KeyHandler handler) {
  handler_ = std::move(handler);
}

bool FocusNode::hasFocus() const {
  return scope_ != nullptr;
}

}  // namespace platform
