/*
 * Wraps Dear ImGui buttons and text so that each widget drawn in the current frame is recorded,
 * with its kind, label, tooltip and box, in the shell whose frame is being built. Items that have
 * an ImGui id also become controls of that shell's view host. Every entry point looks up the
 * building shell and throws std::logic_error outside a frame. Style pushes are popped right after
 * the ImGui call, so the tooltip check and the record still see the widget as ImGui's last item.
 */
#include "platform/ui/Widgets.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <stdexcept>
#include <utility>

#include "platform/ui/Fonts.h"
#include "platform/ui/UiShell.h"

namespace platform::ui {

namespace {

UiShell& shell() {
  UiShell* current = UiShell::building();
  if (current == nullptr) throw std::logic_error("Widgets: used outside a UI frame");
  return *current;
}

ImVec4 vec4(uint32_t argb) {
  return ImGui::ColorConvertU32ToFloat4(imguiColor(argb));
}

}  // namespace

// Moves the channels from 0xAARRGGBB into IM_COL32's packing; for example, 0xFF102030 gives r
// 0x10, g 0x20, b 0x30 and a 0xFF.
uint32_t imguiColor(uint32_t argb) {
  const uint32_t a = (argb >> 24) & 0xFF;
  const uint32_t r = (argb >> 16) & 0xFF;
  const uint32_t g = (argb >> 8) & 0xFF;
  const uint32_t b = argb & 0xFF;
  return IM_COL32(r, g, b, a);
}

bool Widgets::button(const std::string& label, const ButtonStyle& style, const std::string& tooltip) {
  // Called only for its throw, before any push, so a call outside a frame leaves no ImGui style
  // stack unbalanced.
  shell();
  ImGui::PushFont(Fonts::get(style.fontSize, style.bold));
  ImGui::PushStyleColor(ImGuiCol_Button, vec4(style.background));
  // OR-ing sets bits in each colour channel to lighten it. A background of 0xFF000000 hovers as
  // 0xFF303030 and presses as 0xFF505050, while a channel that already has those bits set stays
  // the same.
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, vec4(style.background | 0x00303030));
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, vec4(style.background | 0x00505050));
  ImGui::PushStyleColor(ImGuiCol_Text, vec4(style.textColor));
  ImGui::PushStyleColor(ImGuiCol_Border, vec4(style.borderColor));
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, style.borderWidth);
  ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, style.rounding);
  const bool clicked = ImGui::Button(label.c_str());
  // The pop counts must match the two style variables and the five colours pushed above.
  ImGui::PopStyleVar(2);
  ImGui::PopStyleColor(5);
  ImGui::PopFont();
  if (!tooltip.empty() && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", tooltip.c_str());
  recordLastItem("button", label, tooltip);
  return clicked;
}

void Widgets::text(const std::string& text, float fontSize, bool bold, uint32_t color) {
  shell();
  ImGui::PushFont(Fonts::get(fontSize, bold));
  ImGui::PushStyleColor(ImGuiCol_Text, vec4(color));
  ImGui::TextUnformatted(text.c_str());
  ImGui::PopStyleColor();
  ImGui::PopFont();
  recordLastItem("text", text);
}

void Widgets::recordLastItem(const std::string& kind, const std::string& label, const std::string& tooltip) {
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 max = ImGui::GetItemRectMax();
  // Turns ImGui's corner pair into x, y, width and height.
  const Rect box{min.x, min.y, max.x - min.x, max.y - min.y};
  // Items that ImGui identifies are the ones that take the pointer; texts, pictures and spacers have no id.
  if (ImGui::GetItemID() != 0) shell().viewHost().addControl(box);
  record({kind, label, tooltip, box});
}

void Widgets::record(WidgetRecord record) {
  shell().recordWidget(std::move(record));
}

}  // namespace platform::ui
