#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Rect.h"

namespace platform::ui {

// What one drawn widget was, for tests and tours to find it again: its kind ("button", "text", "image",
// "checkbox", ...), its label (the text it shows, or the picture's asset path), its tooltip and its box in the
// window's logical pixels.
struct WidgetRecord {
  std::string kind;
  std::string label;
  std::string tooltip;
  Rect box;
};

// The look of a text button: colours as 0xAARRGGBB, border width 0 for none, font size and weight.
struct ButtonStyle {
  uint32_t background = 0xFF000000;
  uint32_t textColor = 0xFFFFFFFF;
  uint32_t borderColor = 0xFFFFFFFF;
  float borderWidth = 0;
  float rounding = 0;
  float fontSize = 17;
  bool bold = false;
};

// The shell's widgets: thin wrappers over Dear ImGui calls that also record each widget drawn in the current
// frame, so that tests (tests/support/UiDriver) and the guided tour find widgets by label or tooltip. Call them
// only inside a page's build. `recordLastItem` records a widget drawn with plain ImGui calls; when that item takes
// the pointer (it has an ImGui id: buttons, selectables, fields) its box also becomes a control of the window's
// `ViewHost`, so a click on it reaches no listener round the view under it.
//
// UI thread only; outside a shell's frame the calls throw std::logic_error.
class Widgets {
 public:
  // A text button; true on the frame it is clicked. The tooltip shows while the pointer is over it.
  static bool button(const std::string& label, const ButtonStyle& style = {}, const std::string& tooltip = "");
  // A line of text in the given size and weight; colour 0xAARRGGBB.
  static void text(const std::string& text, float fontSize = 17, bool bold = false, uint32_t color = 0xFFFFFFFF);
  // Records ImGui's last item under `kind`, `label` and `tooltip`.
  static void recordLastItem(const std::string& kind, const std::string& label, const std::string& tooltip = "");
  // Records a widget whose box is known.
  static void record(WidgetRecord record);
};

// ImGui's colour from 0xAARRGGBB.
uint32_t imguiColor(uint32_t argb);

}  // namespace platform::ui
