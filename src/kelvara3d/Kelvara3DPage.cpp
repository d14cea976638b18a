/*
 * Ties the game page to its state: the state is made with the page, disposed when the page is
 * popped, and otherwise disposed by the destructor if it is still undisposed.
 */
#include "kelvara3d/Kelvara3DPage.h"

#include "platform/ui/UiShell.h"

namespace kelvara3d {

Kelvara3DPage::Kelvara3DPage() : state_(createState()) {}

Kelvara3DPage::~Kelvara3DPage() {
  if (!state_->disposed) state_->dispose();
}

std::shared_ptr<StateKelvara3D> Kelvara3DPage::createState() {
  return std::make_shared<StateKelvara3D>();
}

void Kelvara3DPage::build(platform::ui::UiShell& shell) {
  if (!popWired_) {
    popWired_ = true;
    platform::ui::Navigator* navigator = &shell.navigator();
    std::weak_ptr<StateKelvara3D> weak = state_;
    // The closure holds the state weakly and checks mounted, so it does nothing once the state is
    // gone or has left the stack.
    state_->popPage = [navigator, weak] {
      auto state = weak.lock();
      if (state && state->mounted) navigator->pop();
    };
  }
  state_->build(shell);
}

void Kelvara3DPage::popped() {
  state_->dispose();
}

}  // namespace kelvara3d
