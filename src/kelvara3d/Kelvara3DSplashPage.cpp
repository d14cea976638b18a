/*
 * Draws the splash screen as one borderless, immovable window over the whole shell: the background
 * picture cropped to fill it, then a column of title box, gradient panel, story box and Begin
 * button, centred both ways. Every size is measured from the fonts before anything is drawn, so
 * the column's total height can be centred; y then walks down the column in window coordinates.
 */
#include "kelvara3d/Kelvara3DSplashPage.h"

#include <imgui.h>

#include <memory>

#include "kelvara3d/Kelvara3DPage.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Pictures.h"
#include "platform/ui/UiShell.h"
#include "platform/ui/Widgets.h"

namespace kelvara3d {

using platform::ui::Widgets;

const std::vector<std::string>& Kelvara3DSplashPage::storyLines() {
  static const std::vector<std::string> lines = {
      "Welcome to Marenta in the southern Greek island of Kelvara.",
      "Its 1522 and theres going to be an invasion",
      "with the Ottaman Empires Vashtar and his huge army.",
      "There are spies in Marenta giving details on our defences.",
      "We need help uncovering them",
      "to save us from obliteration",
  };
  return lines;
}

namespace {

// A box of `size` centred horizontally at the cursor's height; `fill` and `border` as ImGui colours.
void centredBox(float width, float height, ImU32 fill, ImU32 border, float rounding, float borderWidth) {
  // The box's top comes from the cursor in screen space and its left from the window position plus
  // the centring offset, so it is drawn in screen coordinates while callers move the cursor in
  // window ones.
  ImDrawList* draw = ImGui::GetWindowDrawList();
  const ImVec2 cursor = ImGui::GetCursorScreenPos();
  const float left = (ImGui::GetWindowWidth() - width) / 2;
  const ImVec2 min(ImGui::GetWindowPos().x + left, cursor.y);
  const ImVec2 max(min.x + width, min.y + height);
  draw->AddRectFilled(min, max, fill, rounding);
  if (borderWidth > 0) draw->AddRect(min, max, border, rounding, 0, borderWidth);
}

// The window-local x, for SetCursorPos, that centres something this wide.
float centredX(float width) {
  return (ImGui::GetWindowWidth() - width) / 2;
}

}  // namespace

void Kelvara3DSplashPage::build(platform::ui::UiShell& shell) {
  const float width = static_cast<float>(shell.width());
  const float height = static_cast<float>(shell.height());
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImVec2(width, height));
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings |
                                 ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoMove;
  // The colour is read when Begin makes the window, so it can be popped straight after.
  ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(0x12, 0x12, 0x12, 0xFF));
  ImGui::Begin("##splash", nullptr, flags);
  ImGui::PopStyleColor();

  // The background picture covers the whole page: scaled to fill it, its overflow cut evenly on both sides.
  int pictureWidth = 0;
  int pictureHeight = 0;
  if (void* picture = platform::ui::Pictures::texture(background, &pictureWidth, &pictureHeight)) {
    const float pageAspect = width / height;
    const float pictureAspect = static_cast<float>(pictureWidth) / static_cast<float>(pictureHeight);
    ImVec2 uv0(0, 0);
    ImVec2 uv1(1, 1);
    // The wider proportion is cropped: a 1440 x 900 page (1.6) with a 2000 x 1000 picture (2.0)
    // shows 0.8 of the width, u from 0.1 to 0.9; a narrower picture loses its top and bottom
    // instead.
    if (pictureAspect > pageAspect) {
      const float visible = pageAspect / pictureAspect;
      uv0.x = (1 - visible) / 2;
      uv1.x = 1 - uv0.x;
    } else {
      const float visible = pictureAspect / pageAspect;
      uv0.y = (1 - visible) / 2;
      uv1.y = 1 - uv0.y;
    }
    ImGui::GetWindowDrawList()->AddImage(picture, ImVec2(0, 0), ImVec2(width, height), uv0, uv1);
  }

  // Measure the column first, so it can be centred vertically.
  ImFont* titleFont = platform::ui::Fonts::get(30, true);
  ImFont* storyFont = platform::ui::Fonts::get(17, true);
  ImFont* buttonFont = platform::ui::Fonts::get(20, true);
  std::string story;
  for (const std::string& line : storyLines()) story += (story.empty() ? "" : "\n") + line;
  // A wrap width of FLT_MAX means no wrapping, so for the joined story this gives the widest line
  // and the height of all the lines.
  const ImVec2 titleSize = titleFont->CalcTextSizeA(titleFont->FontSize, FLT_MAX, 0, title);
  const ImVec2 storySize = storyFont->CalcTextSizeA(storyFont->FontSize, FLT_MAX, 0, story.c_str());
  const ImVec2 beginSize = buttonFont->CalcTextSizeA(buttonFont->FontSize, FLT_MAX, 0, beginLabel);
  const float pad = 10;
  const float titleBoxHeight = titleSize.y + 2 * pad;
  const float storyBoxHeight = storySize.y + 2 * pad;
  const float buttonHeight = beginSize.y + 2 * pad;
  // Inside the panel: 2 pad above the story box, 20 between story and button, and 2 pad below the
  // button.
  const float panelHeight = storyBoxHeight + 20 + buttonHeight + 4 * pad;
  const float columnHeight = titleBoxHeight + 20 + panelHeight;
  // On a page shorter than the column this is negative, and the column starts above the top edge.
  float y = (height - columnHeight) / 2;

  // Title box: black, white border, corners of radius 6.
  ImGui::SetCursorPosY(y);
  centredBox(titleSize.x + 4 * pad, titleBoxHeight, IM_COL32(0, 0, 0, 255), IM_COL32(255, 255, 255, 255), 6, 1);
  ImGui::SetCursorPos(ImVec2(centredX(titleSize.x), y + pad));
  Widgets::text(title, 30, true);
  y += titleBoxHeight + 20;

  // The panel: half-transparent blue-to-white diagonal gradient, corners of radius 30.
  const float panelWidth = storySize.x + 8 * pad;
  {
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImVec2 min(ImGui::GetWindowPos().x + centredX(panelWidth), ImGui::GetWindowPos().y + y);
    const ImVec2 max(min.x + panelWidth, min.y + panelHeight);
    const ImU32 blue = IM_COL32(0x21, 0x96, 0xF3, 0x80);
    const ImU32 white = IM_COL32(0xFF, 0xFF, 0xFF, 0x80);
    draw->AddRectFilled(min, max, IM_COL32(0, 0, 0, 0), 30);
    // The gradient's corners run upper-left, upper-right, lower-right, lower-left: blue to white
    // along the diagonal, with a paler blue at the other two. It is inset 15 on each side, so the
    // 30-wide rounded caps below, in the matching end colours, overlap it and give the panel round
    // ends.
    draw->AddRectFilledMultiColor(ImVec2(min.x + 15, min.y), ImVec2(max.x - 15, max.y), blue,
                                  IM_COL32(0x90, 0xC8, 0xF9, 0x80), white, IM_COL32(0x90, 0xC8, 0xF9, 0x80));
    draw->AddRectFilled(min, ImVec2(min.x + 30, max.y), blue, 30, ImDrawFlags_RoundCornersLeft);
    draw->AddRectFilled(ImVec2(max.x - 30, min.y), max, white, 30, ImDrawFlags_RoundCornersRight);
  }
  y += 2 * pad;

  // The story box: half-transparent black, corners of radius 10, the lines centred.
  ImGui::SetCursorPosY(y);
  centredBox(storySize.x + 4 * pad, storyBoxHeight, IM_COL32(0, 0, 0, 128), 0, 10, 0);
  float lineY = y + pad;
  // Each line is measured and centred on its own, so lines of different length share one centre
  // rather than one left edge.
  for (const std::string& line : storyLines()) {
    const ImVec2 lineSize = storyFont->CalcTextSizeA(storyFont->FontSize, FLT_MAX, 0, line.c_str());
    ImGui::SetCursorPos(ImVec2(centredX(lineSize.x), lineY));
    Widgets::text(line, 17, true);
    lineY += lineSize.y;
  }
  y += storyBoxHeight + 20;

  // "Begin": black, white border 3 wide, white bold label at size 20.
  platform::ui::ButtonStyle style;
  style.borderWidth = 3;
  style.fontSize = 20;
  style.bold = true;
  // The button's width is taken as its label plus the frame padding on both sides; the border
  // width is not counted in the centring.
  ImGui::SetCursorPos(ImVec2(centredX(beginSize.x + 2 * ImGui::GetStyle().FramePadding.x), y));
  if (Widgets::button(beginLabel, style)) start(shell);

  ImGui::End();
}

void Kelvara3DSplashPage::start(platform::ui::UiShell& shell) {
  shell.navigator().push(std::make_shared<Kelvara3DPage>());
}

}  // namespace kelvara3d
