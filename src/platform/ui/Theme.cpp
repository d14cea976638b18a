/*
 * Turns the theme's ARGB constants into ImGui style colours for the current context. It starts
 * from ImGui's dark preset, so any slot not set here keeps the preset's value. It then overwrites
 * the text, window, frame, title, button, header and accent slots.
 */
#include "platform/ui/Theme.h"

#include <imgui.h>

#include "platform/ui/Widgets.h"

namespace platform::ui {

namespace {

// Converts through `imguiColor` and then scales only the alpha: 0.5 halves the converted alpha,
// and 0.0 makes the child background fully transparent, so the parent's background shows through.
ImVec4 color(uint32_t argb, float alpha = 1.0f) {
  ImVec4 value = ImGui::ColorConvertU32ToFloat4(imguiColor(argb));
  value.w *= alpha;
  return value;
}

}  // namespace

void Theme::apply() {
  ImGui::StyleColorsDark();
  ImGuiStyle& style = ImGui::GetStyle();
  ImVec4* colors = style.Colors;
  colors[ImGuiCol_Text] = color(onSurface);
  colors[ImGuiCol_WindowBg] = color(background);
  colors[ImGuiCol_ChildBg] = color(surface, 0.0f);
  colors[ImGuiCol_PopupBg] = color(surface, 0.95f);
  colors[ImGuiCol_Border] = color(primary, 0.5f);
  colors[ImGuiCol_FrameBg] = color(0xFF2A2A2A);
  colors[ImGuiCol_FrameBgHovered] = color(0xFF3A3A3A);
  colors[ImGuiCol_FrameBgActive] = color(0xFF4A4A4A);
  colors[ImGuiCol_TitleBg] = color(surface);
  colors[ImGuiCol_TitleBgActive] = color(0xFF1E1E1E);
  colors[ImGuiCol_Button] = color(0xFF000000);
  colors[ImGuiCol_ButtonHovered] = color(0xFF303030);
  colors[ImGuiCol_ButtonActive] = color(0xFF505050);
  colors[ImGuiCol_CheckMark] = color(secondary);
  colors[ImGuiCol_SliderGrab] = color(secondary);
  colors[ImGuiCol_SliderGrabActive] = color(secondary);
  colors[ImGuiCol_Header] = color(secondary, 0.3f);
  colors[ImGuiCol_HeaderHovered] = color(secondary, 0.5f);
  colors[ImGuiCol_HeaderActive] = color(secondary, 0.7f);
  colors[ImGuiCol_ModalWindowDimBg] = color(0xFF000000, 0.5f);
  colors[ImGuiCol_PlotLinesHovered] = color(error);
  colors[ImGuiCol_PlotHistogramHovered] = color(error);
}

}  // namespace platform::ui
