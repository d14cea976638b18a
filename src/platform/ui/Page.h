#pragma once

namespace platform::ui {

class UiShell;

// One screen of the application (the splash page, the game page), shown while it is the top of the shell's page
// stack. The shell builds the top page once per UI frame: the page issues its Dear ImGui calls, registers its
// pointer listeners with the shell's view host and records its widgets (`Widgets`). The navigator owns the page
// from its push until it is popped. UI thread only; what `build` throws leaves the shell's `frame`.
class Page {
 public:
  virtual ~Page() = default;
  virtual void build(UiShell& shell) = 0;
  // Called once when the page leaves the stack, before it is destroyed.
  virtual void popped() {}
};

}  // namespace platform::ui
