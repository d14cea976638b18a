#pragma once

// UI frames without a window: a `platform::ui::UiShell` with its ImGui context, display size and font atlas but no
// renderer. Widgets are found in the shell's records by label or tooltip; clicks and typing are handed to the shell
// as SDL event records, so they take the path of a real window's events (ImGui and the view's listeners alike).

#include <SDL_events.h>

#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ui/UiShell.h"
#include "support/SdlEvents.h"

namespace terravox_test {

class UiDriver {
 public:
  UiDriver(double width = 1440, double height = 900, double devicePixelRatio = 1.0)
      : shell(width, height, devicePixelRatio) {}

  // Builds `count` UI frames.
  void frames(int count = 1) {
    for (int i = 0; i < count; ++i) shell.frame();
  }

  // The last frame's widget whose label is `label`, or whose tooltip is, when no label matches.
  std::optional<platform::ui::WidgetRecord> find(const std::string& labelOrTooltip) const {
    for (const auto& record : shell.widgets()) {
      if (record.label == labelOrTooltip) return record;
    }
    for (const auto& record : shell.widgets()) {
      if (!record.tooltip.empty() && record.tooltip == labelOrTooltip) return record;
    }
    return std::nullopt;
  }
  bool shows(const std::string& labelOrTooltip) const { return find(labelOrTooltip).has_value(); }

  // Moves the mouse to the widget's centre, presses and releases it with a frame after each step, as a real
  // click spread over frames arrives. Throws std::runtime_error when the last frame has no such widget.
  void click(const std::string& labelOrTooltip) {
    const auto record = find(labelOrTooltip);
    if (!record) throw std::runtime_error("UiDriver: no widget \"" + labelOrTooltip + "\" in the last frame");
    clickAt(static_cast<int>(record->box.left + record->box.width / 2),
            static_cast<int>(record->box.top + record->box.height / 2));
  }

  void clickAt(int x, int y) {
    send(mouseMotion(x, y));
    frames();
    send(mouseDown(SDL_BUTTON_LEFT, x, y));
    frames();
    send(mouseUp(SDL_BUTTON_LEFT, x, y));
    frames();
  }

  // Types `text` into whatever holds ImGui's keyboard focus.
  void type(const std::string& text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::strncpy(event.text.text, text.c_str(), sizeof event.text.text - 1);
    send(event);
    frames();
  }

  void send(const SDL_Event& event) { shell.handleEvent(event); }

  platform::ui::UiShell shell;
};

}  // namespace terravox_test
