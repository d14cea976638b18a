// The heads-up display (`_build`): from bottom to top the 3D view or the loading screen, the pop-up panel, the
// inventory row, the map, the strip of controls and panels, the guided tour and the open dialog.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "kelvara3d/GuidanceController.h"
#include "kelvara3d/InventoryButton.h"
#include "kelvara3d/StateKelvara3D.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Pictures.h"
#include "platform/ui/UiShell.h"
#include "platform/ui/Widgets.h"
#include "terravox/BaseObject.h"
#include "terravox/Camera.h"
#include "terravox/ColorLib.h"
#include "terravox/ObjectExtra.h"
#include "terravox/TouchTrigger.h"
#include "terravox/You.h"

namespace kelvara3d {

using platform::ui::Pictures;
using platform::ui::Widgets;

// One control of the top bar: its size, known before anything is drawn so that the bar can wrap, and what draws it
// at the cursor.
struct StateKelvara3D::BarItem {
  ImVec2 size;
  std::function<void()> draw;
};

namespace {

// Font Awesome glyphs of the controls, as UTF-8.
constexpr const char* kThumbsUp = "\xef\x85\xa4";    // U+F164
constexpr const char* kCross = "\xef\x81\xa7";       // U+F067
constexpr const char* kRestart = "\xef\x80\xa1";     // U+F021
constexpr const char* kLink = "\xef\x83\x81";        // U+F0C1
constexpr const char* kMapPin = "\xef\x89\xb6";      // U+F276
constexpr const char* kPeople = "\xef\x83\x80";      // U+F0C0
constexpr const char* kBullhorn = "\xef\x82\xa1";    // U+F0A1
constexpr const char* kWave = "\xef\x89\x96";        // U+F256
constexpr const char* kBrokenLink = "\xef\x84\xa7";  // U+F127
constexpr const char* kGear = "\xef\x80\x93";        // U+F013
constexpr const char* kHelp = "\xef\x81\x99";        // U+F059
constexpr const char* kClose = "\xef\x80\x8d";       // U+F00D
constexpr const char* kExpand = "\xef\x81\xa5";      // U+F065
constexpr const char* kCompress = "\xef\x81\xa6";    // U+F066

constexpr uint32_t kDisc = 0x33000000;         // black at 20 %
constexpr uint32_t kConnectDisc = 0x664CAF50;  // green at 40 %
constexpr uint32_t kDisconnectDisc = 0x66F44336;
constexpr uint32_t kPanelDisc = 0x664CAF50;  // green at alpha 102

const ImGuiWindowFlags kLayerFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings |
                                     ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoBackground |
                                     ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoFocusOnAppearing;

// A picture of the pack as the display uses it: ImGui's id for it (null when it cannot be shown) and its size.
struct Picture {
  void* id = nullptr;
  int width = 0;
  int height = 0;
  bool ok() const { return id != nullptr && width > 0 && height > 0; }
};

Picture picture(const std::string& path) {
  Picture found;
  found.id = Pictures::texture(path, &found.width, &found.height);
  return found;
}

// Draws the picture at the cursor in a box of width x height (an empty box when it cannot be shown), recorded as
// an "image" labelled with its path.
void image(const std::string& path, float width, float height) {
  const Picture shown = picture(path);
  if (shown.ok()) {
    ImGui::Image(shown.id, ImVec2(width, height));
  } else {
    ImGui::Dummy(ImVec2(width, height));
  }
  Widgets::recordLastItem("image", path);
}

ImU32 color(uint32_t argb) {
  return platform::ui::imguiColor(argb);
}

// How far a pulsing control swells and shrinks, as a share of its size.
constexpr float kPulseSwing = 0.15f;

// A size factor that swells and shrinks once a second.
float pulse() {
  return 1.0f + kPulseSwing * static_cast<float>(std::sin(ImGui::GetTime() * 2 * std::numbers::pi));
}

void tooltipOnHover(const std::string& tooltip) {
  if (!tooltip.empty() && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", tooltip.c_str());
}

// The side of the square an icon button takes: a pulsing one keeps the room of its largest size.
float iconRoom(float iconSize, bool pulsing) {
  return (iconSize + 20) * (pulsing ? 1 + kPulseSwing : 1.0f);
}

// A circular icon button: a white glyph of `iconSize` on a disc; true on the frame it is clicked.
// A pulsing button keeps the room of its largest size, so that the controls beside it and the bar holding it do
// not move with the pulse.
bool iconButton(const char* glyph, const std::string& tooltip, uint32_t disc = kDisc, float iconSize = 20,
                bool pulsing = false) {
  const float scale = pulsing ? pulse() : 1.0f;
  const float room = iconRoom(iconSize, pulsing);
  const float diameter = (iconSize + 20) * scale;
  ImGui::PushID(tooltip.c_str());
  const bool clicked = ImGui::InvisibleButton("##icon", ImVec2(room, room));
  ImGui::PopID();
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 centre(min.x + room / 2, min.y + room / 2);
  ImDrawList* draw = ImGui::GetWindowDrawList();
  draw->AddCircleFilled(centre, diameter / 2, color(disc));
  ImFont* font = platform::ui::Fonts::get(iconSize);
  const float size = iconSize * scale;
  const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0, glyph);
  draw->AddText(font, size, ImVec2(centre.x - extent.x / 2, centre.y - extent.y / 2), IM_COL32_WHITE, glyph);
  tooltipOnHover(tooltip);
  Widgets::recordLastItem("button", "", tooltip);
  return clicked;
}

// A pressable picture of width x height (an empty box when the picture is missing), labelled with its path.
bool pictureButton(const std::string& path, float width, float height, const std::string& tooltip) {
  ImGui::PushID(path.c_str());
  const bool clicked = ImGui::InvisibleButton("##picture", ImVec2(width, height));
  ImGui::PopID();
  const Picture shown = picture(path);
  if (shown.ok()) ImGui::GetWindowDrawList()->AddImage(shown.id, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  tooltipOnHover(tooltip);
  Widgets::recordLastItem("button", path, tooltip);
  return clicked;
}

// The width of a picture shown `height` high, keeping its shape (square when it is missing).
float widthAtHeight(const std::string& path, float height) {
  const Picture shown = picture(path);
  return shown.ok() ? height * static_cast<float>(shown.width) / static_cast<float>(shown.height) : height;
}

float heightAtWidth(const std::string& path, float width) {
  const Picture shown = picture(path);
  return shown.ok() ? width * static_cast<float>(shown.height) / static_cast<float>(shown.width) : width;
}

// The glyph of an icon name the scripts use: a hand for reading and wielding, an arrow down for dropping, a tray
// for taking; any other text is taken as the glyph itself.
std::string menuGlyph(const std::string& icon) {
  if (icon == "pan_tool") return "\xef\x89\x96";       // U+F256
  if (icon == "download") return "\xef\x80\x99";       // U+F019
  if (icon == "move_to_inbox") return "\xef\x80\x9c";  // U+F01C
  return icon;
}

std::string text(const MenuEntry& entry, const char* key) {
  const platform::Value* value = entry.find(key);
  return value != nullptr && value->isString() ? value->asString() : std::string();
}

bool has(const MenuEntry& entry, const char* key) {
  const platform::Value* value = entry.find(key);
  return value != nullptr && !value->isNull();
}

platform::Value valueOf(const MenuEntry& entry, const char* key) {
  const platform::Value* value = entry.find(key);
  return value != nullptr ? *value : platform::Value();
}

// The least width of the layer at the top right that holds the top bar, the online rows and the status line, when
// the window leaves that much room beside the controls at the top left.
constexpr float kRightLayerWidth = 400;
// Where the attack button stands, and how high it is.
constexpr float kAttackLeft = 200;
constexpr float kAttackHeight = 60;

// The size a line of the HUD's text takes (see `hudText`).
ImVec2 textSize(const std::string& line, float fontSize = 17, bool bold = false) {
  ImFont* font = platform::ui::Fonts::get(fontSize, bold);
  return font->CalcTextSizeA(font->FontSize, FLT_MAX, 0, line.c_str());
}

// A line of the HUD's text at the cursor, recorded as "text": the figures drawn over a dark outline one pixel wide,
// so that they read over a bright sky or a white wall as over the night.
void hudText(const std::string& line, float fontSize = 17, bool bold = false, uint32_t argb = 0xFFFFFFFF) {
  ImFont* font = platform::ui::Fonts::get(fontSize, bold);
  ImGui::Dummy(textSize(line, fontSize, bold));
  const ImVec2 at = ImGui::GetItemRectMin();
  ImDrawList* draw = ImGui::GetWindowDrawList();
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      if (dx == 0 && dy == 0) continue;
      draw->AddText(font, font->FontSize, ImVec2(at.x + static_cast<float>(dx), at.y + static_cast<float>(dy)),
                    IM_COL32(0, 0, 0, 160), line.c_str());
    }
  }
  draw->AddText(font, font->FontSize, at, color(argb), line.c_str());
  Widgets::recordLastItem("text", line);
}

// A row of the top bar: the items [begin, end) side by side, `top` down from the bar's top.
struct BarRow {
  size_t begin;
  size_t end;
  float top;
  float width;
  float height;
};

// Breaks a bar of controls of the given sizes into rows no wider than `room`, filled from its end: the first row,
// at the top right, holds the last controls (Exit game, Info, Settings...), and each row below holds the ones
// before. A control wider than the room alone takes a row of its own.
std::vector<BarRow> wrapBar(const std::vector<ImVec2>& sizes, float room, ImVec2 spacing) {
  std::vector<BarRow> rows;
  size_t end = sizes.size();
  float top = 0;
  while (end > 0) {
    BarRow row{end - 1, end, top, sizes[end - 1].x, sizes[end - 1].y};
    while (row.begin > 0 && row.width + spacing.x + sizes[row.begin - 1].x <= room) {
      --row.begin;
      row.width += spacing.x + sizes[row.begin].x;
      row.height = std::max(row.height, sizes[row.begin].y);
    }
    rows.push_back(row);
    top += row.height + spacing.y;
    end = row.begin;
  }
  return rows;
}

bool beginLayer(const char* name, ImVec2 position, ImVec2 pivot = ImVec2(0, 0), ImGuiWindowFlags extra = 0) {
  ImGui::SetNextWindowPos(position, ImGuiCond_Always, pivot);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  const bool open = ImGui::Begin(name, nullptr, kLayerFlags | ImGuiWindowFlags_AlwaysAutoResize | extra);
  ImGui::PopStyleVar();
  return open;
}

}  // namespace

std::string StateKelvara3D::productPageAddress() {
#ifdef TV_PRODUCT_PAGE
  return TV_PRODUCT_PAGE;
#else
  return "";
#endif
}

void StateKelvara3D::_build(platform::ui::UiShell& shell) {
  shell_ = &shell;
  // The tour starts on the frame after the one that placed its anchors.
  if (tourStartsAfterFrame_) {
    tourStartsAfterFrame_ = false;
    guidanceController->steps.clear();
    for (const auto& [step, anchor] : tourAnchors_)
      guidanceController->steps.push_back({std::to_string(step), anchor.first});
    guidanceController->start();
    tourStepShown_ = -2;
  }
  if (tourRequested_) {
    tourRequested_ = false;
    tourStartsAfterFrame_ = true;
  }
  tourAnchors_.clear();
  inventoryRight_ = 0;

  buildView(shell);
  if (popupX >= 0 || popupHeld_) buildPopup();
  if (loaded && health > 0) buildInventory();
  if (loaded && showMap && mapMarkerX != -1) buildMap(shell);
  buildStrip(shell);
  buildTour(shell);
  // ImGui puts each new window that keeps its place on focus behind the others; the layers are put back into
  // their order every frame, under the menus and dialogs.
  static constexpr const char* layers[] = {"##view",   "##popup", "##inventory", "##map",
                                           "##attack", "##right", "##tour"};
  for (auto layer = std::rbegin(layers); layer != std::rend(layers); ++layer) {
    if (ImGuiWindow* window = ImGui::FindWindowByName(*layer)) ImGui::BringWindowToDisplayBack(window);
  }
  buildDialog(shell);
}

void StateKelvara3D::buildView(platform::ui::UiShell& shell) {
  const float width = static_cast<float>(shell.width());
  const float height = static_cast<float>(shell.height());
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImVec2(width, height));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::Begin("##view", nullptr, kLayerFlags | ImGuiWindowFlags_NoInputs);
  ImGui::PopStyleVar();
  ImDrawList* draw = ImGui::GetWindowDrawList();
  if (!loaded) {
    draw->AddRectFilled(ImVec2(0, 0), ImVec2(width, height), IM_COL32_BLACK);
    const float pictureHeight = heightAtWidth("icons/kelvara3d2.jpg", 1600);
    ImGui::SetCursorPos(ImVec2((width - 1600) / 2, (height - pictureHeight) / 2));
    image("icons/kelvara3d2.jpg", 1600, pictureHeight);

    const ImVec2 boxMin((width - 400) / 2, height / 2 - 30);
    const ImVec2 boxMax(boxMin.x + 400, boxMin.y + 60);
    draw->AddRectFilled(boxMin, boxMax, IM_COL32(0, 0, 0, 128), 10);
    ImFont* bold20 = platform::ui::Fonts::get(20, true);
    ImFont* regular18 = platform::ui::Fonts::get(18);
    const char* title = "Marenta 1522";
    const char* is = "  is";
    const char* loading = "Loading";
    const float loadingSize = 20 * pulse();
    const ImVec2 titleSize = bold20->CalcTextSizeA(20, FLT_MAX, 0, title);
    const ImVec2 isSize = regular18->CalcTextSizeA(18, FLT_MAX, 0, is);
    const ImVec2 loadingExtent = bold20->CalcTextSizeA(loadingSize, FLT_MAX, 0, loading);
    float x = (width - (titleSize.x + isSize.x + 25 + loadingExtent.x)) / 2;
    const float middle = (boxMin.y + boxMax.y) / 2;
    draw->AddText(bold20, 20, ImVec2(x, middle - titleSize.y / 2), IM_COL32_WHITE, title);
    Widgets::record({"text", title, "", platform::Rect{x, middle - titleSize.y / 2, titleSize.x, titleSize.y}});
    x += titleSize.x;
    draw->AddText(regular18, 18, ImVec2(x, middle - isSize.y / 2), IM_COL32_WHITE, is);
    x += isSize.x + 25;
    draw->AddText(bold20, loadingSize, ImVec2(x, middle - loadingExtent.y / 2), color(0xFF2196F3), loading);
    Widgets::record(
        {"text", loading, "", platform::Rect{x, middle - loadingExtent.y / 2, loadingExtent.x, loadingExtent.y}});
  } else {
    // The rendered texture lies under the whole display; the view area only hides it when there is none to show.
    const bool textureShown = !blackout && glRender && glRender->textureId;
    if (!textureShown) {
      draw->AddRectFilled(ImVec2(0, 0), ImVec2(static_cast<float>(this->width), static_cast<float>(this->height)),
                          IM_COL32_BLACK);
    }
    Widgets::record({"view", textureShown ? "texture" : "empty", "", platform::Rect{0, 0, this->width, this->height}});
  }
  ImGui::End();
}

void StateKelvara3D::buildPopup() {
  // A press on an entry is completed on the frame of its release; when something closes the panel while the entry
  // is held (a script, a timer), the panel as last shown stays until then, so the choice still counts.
  if (popupX >= 0) {
    popupShown_ = {popupX, popupY, popupItems, menuobj};
  }
  const PopupSnapshot panel = popupShown_;
  const std::vector<MenuEntry> items = panel.items;
  if (!beginLayer("##popup", ImVec2(static_cast<float>(panel.x), static_cast<float>(panel.y)))) {
    ImGui::End();
    return;
  }
  int index = 0;
  std::optional<platform::Value> chosen;
  for (const MenuEntry& entry : items) {
    ImGui::PushID(index++);
    if (has(entry, "text") && has(entry, "command")) {
      platform::ui::ButtonStyle style;
      style.background = 0x80000000;
      if (Widgets::button(text(entry, "text"), style)) chosen = valueOf(entry, "command");
    } else if (has(entry, "text") || has(entry, "iconpath")) {
      const std::string line = text(entry, "text");
      if (!line.empty()) Widgets::text(line);
      const std::string path = text(entry, "iconpath");
      if (!path.empty()) {
        if (!line.empty()) ImGui::SameLine();
        image(path, 50, heightAtWidth(path, 50));
      }
    } else {
      const std::string glyph = menuGlyph(text(entry, "icon"));
      if (iconButton(glyph.c_str(), text(entry, "tooltip"), kPanelDisc)) {
        chosen = valueOf(entry, "command");
      }
    }
    ImGui::PopID();
  }
  popupHeld_ = ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem) && ImGui::IsAnyItemActive();
  ImGui::End();
  if (chosen) {
    auto object = panel.menuobj;
    popupHeld_ = false;
    // The click was the entry's alone, so the view never saw its release: the panel closes and the highlights go
    // here, as that release would have done; a command that wants a follow-up menu opens the panel again.
    terravox::BaseObject::deselectHighLights();
    setState([this] { popupX = -1; });
    if (object) {
      const platform::Value* held = object->extra.find(terravox::ObjectExtra::touchTrigger);
      if (auto trigger = held != nullptr ? held->asObject<terravox::TouchTrigger>() : nullptr) {
        guarded("triggermenu", [&] { trigger->triggermenu(*chosen); });
      }
    }
  }
}

void StateKelvara3D::buildInventory() {
  if (!beginLayer("##inventory", ImVec2(290, 0))) {
    ImGui::End();
    return;
  }
  const auto pictureHeight = static_cast<float>(InventoryButton::pictureHeight);
  const auto entryHeight = static_cast<float>(InventoryButton::entryHeight);
  const std::vector<std::shared_ptr<InventoryButton>> row = inventoryDisplay;
  for (size_t i = 0; i < row.size(); ++i) {
    const std::shared_ptr<InventoryButton>& element = row[i];
    if (!element) continue;
    if (i > 0) ImGui::SameLine();
    ImGui::PushID(static_cast<int>(i));
    if (element->isCount()) {
      ImGui::BeginGroup();
      ImGui::Dummy(ImVec2(1, static_cast<float>(InventoryButton::pictureGap)));
      hudText(element->text);
      ImGui::EndGroup();
      inventoryRight_ = std::max(inventoryRight_, ImGui::GetItemRectMax().x);
      ImGui::PopID();
      continue;
    }
    ImGui::BeginGroup();
    ImGui::Dummy(ImVec2(1, static_cast<float>(InventoryButton::pictureGap)));
    const float pictureWidth = widthAtHeight(element->iconpath, pictureHeight);
    const ImVec2 pictureMin = ImGui::GetCursorScreenPos();
    if (pictureButton(element->iconpath, pictureWidth, pictureHeight, "")) ImGui::OpenPopup("##menu");
    ImGui::SetNextWindowPos(ImVec2(pictureMin.x, pictureMin.y + pictureHeight));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8, 0));
    std::optional<std::string> chosen;
    if (ImGui::BeginPopup("##menu")) {
      for (size_t e = 0; e < element->entries.size(); ++e) {
        const InventoryButton::Entry& entry = element->entries[e];
        ImGui::PushID(static_cast<int>(e));
        ImGui::PushFont(platform::ui::Fonts::get(static_cast<float>(InventoryButton::labelSize)));
        const std::string label = menuGlyph(entry.icon) + "  " + entry.label;
        if (ImGui::Selectable(label.c_str(), false, 0, ImVec2(0, entryHeight))) chosen = entry.value;
        ImGui::PopFont();
        Widgets::recordLastItem("menuitem", entry.label);
        ImGui::PopID();
      }
      ImGui::EndPopup();
    }
    ImGui::PopStyleVar();
    ImGui::EndGroup();
    inventoryRight_ = std::max(inventoryRight_, ImGui::GetItemRectMax().x);
    ImGui::PopID();
    if (chosen) guarded("inventory " + *chosen, [&] { element->choose(*chosen); });
  }
  ImGui::End();
}

void StateKelvara3D::buildMap(platform::ui::UiShell& shell) {
  const float windowWidth = static_cast<float>(shell.width());
  const float windowHeight = static_cast<float>(shell.height());
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImVec2(windowWidth, windowHeight));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::Begin("##map", nullptr, kLayerFlags | ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoScrollbar);
  ImGui::PopStyleVar();
  ImDrawList* draw = ImGui::GetWindowDrawList();
  const float ratio = mapheight > 0 ? static_cast<float>(mapwidth) / static_cast<float>(mapheight) : 1.0f;
  // In place the picture stands at the window's height in a box of its own shape (fitting it to width or height
  // fills that box alike); the full-screen view covers the whole window with the picture fitted to its width.
  const ImVec2 boxMin(0, 0);
  ImVec2 boxSize(windowHeight * ratio, windowHeight);
  ImVec2 size = boxSize;
  if (mapFullScreen_) {
    boxSize = ImVec2(windowWidth, windowHeight);
    size = ImVec2(windowWidth, windowWidth / ratio);
  }
  const ImVec2 boxMax(boxMin.x + boxSize.x, boxMin.y + boxSize.y);

  // The switch is submitted before the picture's zoom control under it, so that ImGui gives it the pointer where
  // they overlap; it draws on the upper channel, over the picture.
  draw->ChannelsSplit(2);
  draw->ChannelsSetCurrent(1);
  ImGui::SetCursorPos(ImVec2(boxMax.x - 50, boxMax.y - 50));
  const bool switched =
      mapFullScreen_ ? iconButton(kCompress, "Close full screen") : iconButton(kExpand, "Full screen");
  draw->ChannelsSetCurrent(0);
  if (mapFullScreen_) draw->AddRectFilled(boxMin, boxMax, IM_COL32_BLACK);

  // Zoom in place about the pointer, 1x to 4x; drag to pan. The pan is the picture's offset from its centred place,
  // kept so that a picture larger than the box leaves no gap in it.
  ImGui::SetCursorPos(boxMin);
  ImGui::InvisibleButton("##mapzoom", boxSize);
  Widgets::recordLastItem("zoom", "");
  const ImGuiIO& io = ImGui::GetIO();
  auto imageMinFor = [&](float zoom, float panX, float panY) {
    return ImVec2(boxMin.x + (boxSize.x - size.x * zoom) / 2 + panX, boxMin.y + (boxSize.y - size.y * zoom) / 2 + panY);
  };
  if (ImGui::IsItemHovered() && io.MouseWheel != 0) {
    const float zoom = std::clamp(mapZoom_ * std::pow(1.2f, io.MouseWheel), 1.0f, 4.0f);
    const ImVec2 before = imageMinFor(mapZoom_, mapPanX_, mapPanY_);
    const ImVec2 after(io.MousePos.x - (io.MousePos.x - before.x) * zoom / mapZoom_,
                       io.MousePos.y - (io.MousePos.y - before.y) * zoom / mapZoom_);
    const ImVec2 centred = imageMinFor(zoom, 0, 0);
    mapPanX_ = after.x - centred.x;
    mapPanY_ = after.y - centred.y;
    mapZoom_ = zoom;
  }
  if (ImGui::IsItemActive() && ImGui::IsMouseDragging(0)) {
    mapPanX_ += io.MouseDelta.x;
    mapPanY_ += io.MouseDelta.y;
  }
  const float slackX = std::max(0.0f, (size.x * mapZoom_ - boxSize.x) / 2);
  const float slackY = std::max(0.0f, (size.y * mapZoom_ - boxSize.y) / 2);
  mapPanX_ = std::clamp(mapPanX_, -slackX, slackX);
  mapPanY_ = std::clamp(mapPanY_, -slackY, slackY);
  const ImVec2 imageMin = imageMinFor(mapZoom_, mapPanX_, mapPanY_);
  const ImVec2 imageMax(imageMin.x + size.x * mapZoom_, imageMin.y + size.y * mapZoom_);
  draw->PushClipRect(boxMin, boxMax, true);
  const Picture map = picture(mapfile);
  if (map.ok()) draw->AddImage(map.id, imageMin, imageMax);
  Widgets::record(
      {"image", mapfile, "", platform::Rect{imageMin.x, imageMin.y, imageMax.x - imageMin.x, imageMax.y - imageMin.y}});

  // The marker, 50 high, turned clockwise by the heading about its top-left corner, which lies 25 up and left of
  // the player's place on the picture.
  const std::string markerPath = "assets/maps/marker.png";
  const Picture marker = picture(markerPath);
  const float markerHeight = 50;
  const float markerWidth = widthAtHeight(markerPath, markerHeight);
  const ImVec2 corner(imageMin.x + static_cast<float>(mapMarkerX) * (imageMax.x - imageMin.x) - 25,
                      imageMin.y + static_cast<float>(mapMarkerY) * (imageMax.y - imageMin.y) - 25);
  const double angle = terravox::Camera::turn * std::numbers::pi / 180;
  const float c = static_cast<float>(std::cos(angle));
  const float s = static_cast<float>(std::sin(angle));
  auto turned = [&](float x, float y) { return ImVec2(corner.x + x * c - y * s, corner.y + x * s + y * c); };
  if (marker.ok()) {
    draw->AddImageQuad(marker.id, turned(0, 0), turned(markerWidth, 0), turned(markerWidth, markerHeight),
                       turned(0, markerHeight));
  }
  draw->PopClipRect();
  Widgets::record({"image", markerPath, "", platform::Rect{corner.x, corner.y, markerWidth, markerHeight}});
  draw->ChannelsMerge();
  ImGui::End();
  if (switched) {
    // Each view starts whole and centred.
    mapFullScreen_ = !mapFullScreen_;
    mapZoom_ = 1;
    mapPanX_ = 0;
    mapPanY_ = 0;
  }
}

void StateKelvara3D::buildStrip(platform::ui::UiShell& shell) {
  const float width = static_cast<float>(shell.width());
  const float height = static_cast<float>(shell.height());
  // The key-help spot of the tour: an empty 10 x 10 box at a third of the window.
  const platform::Rect spot{width / 3, height / 3, 10, 10};
  tourAnchors_[4] = {
      "\u2190  \u2192 Key to slide left & right\n\u2191 Key forward  \u2193 back  \n"
      "\u2191 Swipe up to look up \n\u2193 Swipe down to look down ",
      spot};

  float topLeftRight = inventoryRight_;
  if (!weaponIcon.empty() && !showMap) {
    const float attackWidth = widthAtHeight(weaponIcon, kAttackHeight);
    topLeftRight = std::max(topLeftRight, kAttackLeft + attackWidth);
    if (beginLayer("##attack", ImVec2(kAttackLeft, 0))) {
      const std::string tooltip = weaponIcon == "icons/fist.png" ? "Punch" : "Slash";
      if (pictureButton(weaponIcon, attackWidth, kAttackHeight, tooltip)) {
        guarded("playerAttack", [this] { playerAttack(); });
      }
    }
    ImGui::End();
  }

  // The top bar keeps right of the controls at the top left (the attack button, the inventory row): when one row
  // would reach them it wraps into more, so that no control lies over another and the last ones ("Exit game",
  // "Info") stay at the top right. Its layer is as wide as the widest row, at least 400 when there is room, and
  // ImGui gives the pointer to the layer over its whole width: it must not reach over the attack button either.
  const ImVec2 spacing = ImGui::GetStyle().ItemSpacing;
  const float room = std::max(0.0f, width - (topLeftRight > 0 ? topLeftRight + spacing.x : 0));
  const std::vector<BarItem> bar = loaded ? topBarItems() : std::vector<BarItem>{};
  std::vector<ImVec2> sizes;
  for (const BarItem& item : bar) sizes.push_back(item.size);
  const std::vector<BarRow> rows = wrapBar(sizes, room, spacing);
  float layerWidth = std::min(kRightLayerWidth, room);
  for (const BarRow& row : rows) layerWidth = std::max(layerWidth, row.width);
  // ImGui gives a window a whole number of pixels, rounding its size down and placing it by the rounded size: the
  // rows, placed against the width asked for, would end past the window's right edge by the fraction.
  layerWidth = std::ceil(layerWidth);
  // ImGui fits a window that sizes itself to what it held the frame before: on the first frame after the loading
  // picture (an empty layer) the bar would be cut at the least height of a window. The rows and the status line
  // are measured before they are drawn, so the layer is at least that high from the frame they first show on; the
  // online rows and the chat below them, wrapped by ImGui, still take their height from the frame before.
  float knownHeight = rows.empty() ? 0.0f : rows.back().top + rows.back().height + spacing.y;
  if (!statusText.empty()) knownHeight += textSize(statusText, 17, true).y + spacing.y;
  knownHeight = std::min(std::ceil(knownHeight), height);
  ImGui::SetNextWindowSizeConstraints(ImVec2(layerWidth, knownHeight), ImVec2(layerWidth, height));
  if (beginLayer("##right", ImVec2(width, 0), ImVec2(1, 0))) {
    for (const BarRow& row : rows) {
      float x = layerWidth - row.width;
      for (size_t i = row.begin; i < row.end; ++i) {
        ImGui::SetCursorPos(ImVec2(x, row.top));
        bar[i].draw();
        x += bar[i].size.x + spacing.x;
      }
    }
    if (!rows.empty()) ImGui::SetCursorPos(ImVec2(0, rows.back().top + rows.back().height + spacing.y));
    // The online rows and the status line keep to the layer's right edge.
    if (onlineState == 3 && !playerName.empty()) {
      ImGui::SetCursorPosX(std::max(0.0f, layerWidth - 300));
      const ImVec2 min = ImGui::GetCursorScreenPos();
      ImDrawList* draw = ImGui::GetWindowDrawList();
      draw->ChannelsSplit(2);
      draw->ChannelsSetCurrent(1);
      ImGui::BeginGroup();
      ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 300);
      Widgets::text("You are: ");
      ImGui::SameLine(0, 0);
      Widgets::text(playerName, 17, false, terravox::ColorLib::colorFromText(playerName));
      Widgets::text("People on:" + std::to_string(numPlayers));
      if (!whoList.empty()) {
        Widgets::text("Players on:");
        for (const std::string& name : whoList) Widgets::text(name, 17, false, terravox::ColorLib::colorFromText(name));
      }
      ImGui::PopTextWrapPos();
      ImGui::EndGroup();
      draw->ChannelsSetCurrent(0);
      draw->AddRectFilled(min, ImVec2(min.x + 300, ImGui::GetItemRectMax().y), IM_COL32(0, 0, 0, 77));
      draw->ChannelsMerge();
    }
    if (!statusText.empty()) {
      ImGui::SetCursorPosX(std::max(0.0f, layerWidth - textSize(statusText, 17, true).x));
      hudText(statusText, 17, true);
    }
    if (!chatLines.empty()) {
      ImGui::SetCursorPosX(std::max(0.0f, layerWidth - 300));
      const ImVec2 min = ImGui::GetCursorScreenPos();
      ImDrawList* draw = ImGui::GetWindowDrawList();
      draw->ChannelsSplit(2);
      draw->ChannelsSetCurrent(1);
      ImGui::BeginGroup();
      ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 300);
      for (const auto& line : chatLines) {
        const auto name = line.find("usename");
        const auto message = line.find("msg");
        const std::string shown = message != line.end() ? message->second : std::string();
        const bool named = name != line.end() && !name->second.empty();
        Widgets::text(shown, 17, false, named ? terravox::ColorLib::colorFromText(name->second) : 0xFFFFFFFF);
      }
      ImGui::PopTextWrapPos();
      ImGui::EndGroup();
      draw->ChannelsSetCurrent(0);
      draw->AddRectFilled(min, ImVec2(min.x + 300, ImGui::GetItemRectMax().y), IM_COL32(0, 0, 0, 77));
      draw->ChannelsMerge();
    }
  }
  ImGui::End();
}

std::vector<StateKelvara3D::BarItem> StateKelvara3D::topBarItems() {
  std::vector<BarItem> items;
  const float gapY = ImGui::GetStyle().ItemSpacing.y;
  const auto icon = [&](const char* glyph, std::string tooltip, uint32_t disc, float iconSize, bool pulsing,
                        std::function<void()> pressed) {
    const float side = iconRoom(iconSize, pulsing);
    items.push_back({ImVec2(side, side), [=] {
                       if (iconButton(glyph, tooltip, disc, iconSize, pulsing)) pressed();
                     }});
  };
  const auto divider = [&] {
    items.push_back({ImVec2(1, 30), [] {
                       ImGui::Dummy(ImVec2(1, 30));
                       ImGui::GetWindowDrawList()->AddLine(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(),
                                                           IM_COL32_WHITE);
                     }});
  };
  if (showNod) {
    const ImVec2 label = textSize("Nod");
    const float side = iconRoom(25, true);
    items.push_back({ImVec2(std::max(label.x, side), label.y + gapY + side), [this] {
                       ImGui::BeginGroup();
                       hudText("Nod");
                       if (iconButton(kThumbsUp, "Click for Yes", kDisc, 25, true)) guarded("nod", [this] { nod(); });
                       ImGui::EndGroup();
                     }});
  }
  items.push_back({ImVec2(50, 10), [this] {
                     ImGui::Dummy(ImVec2(50, 10));
                     const ImVec2 min = ImGui::GetItemRectMin();
                     ImDrawList* draw = ImGui::GetWindowDrawList();
                     const float filled = 50 * static_cast<float>(std::clamp(health, 0.0, 1.0));
                     draw->AddRectFilled(min, ImVec2(min.x + 50, min.y + 10), IM_COL32(0xF4, 0x43, 0x36, 0xFF));
                     draw->AddRectFilled(min, ImVec2(min.x + filled, min.y + 10), IM_COL32(0x4C, 0xAF, 0x50, 0xFF));
                     Widgets::recordLastItem("progress", "Linear progress indicator");
                   }});
  {
    const std::string shown = goldText(gold);
    const ImVec2 figures = textSize(shown);
    items.push_back({ImVec2(std::max(figures.x, 30.0f), figures.y + gapY + 30), [shown] {
                       ImGui::BeginGroup();
                       hudText(shown);
                       image("icons/coins.png", 30, 30);
                       ImGui::EndGroup();
                     }});
  }
  if ((riding || donequest) && health > 0 && !terravox::You::immobile) {
    const bool mounted = riding;
    items.push_back({ImVec2(40, 40), [this, mounted] {
                       if (pictureButton("icons/horse.png", 40, 40, mounted ? "Dismount" : "Call horse")) {
                         if (mounted) {
                           guarded("dismount", [this] { dismount(); });
                         } else {
                           guarded("callHorse", [this] { callHorse(); });
                         }
                       }
                     }});
  }
  if (whistle) {
    items.push_back({ImVec2(40, 40), [this] {
                       if (pictureButton("assets/textures/whistle.png", 40, 40, "Amon the guide")) {
                         guarded("callGuide", [this] { callGuide(); });
                       }
                     }});
  }
  if (showResurrection) {
    icon(kCross, "Resurrection", kDisc, 20, true, [this] { guarded("resurrection", [this] { resurrection(); }); });
  }
  if (restart) {
    icon(kRestart, "Restart", kDisc, 20, true, [this] {
      if (restartHook) guarded("restart", restartHook);
    });
  }
  // The tour points at the button just drawn.
  const auto anchored = [&](int step, std::string text) {
    items.back().draw = [this, draw = items.back().draw, step, text] {
      draw();
      tourAnchors_[step] = {text, lastItemBox()};
    };
  };
  if (onlineState == 0) {
    icon(kLink, "Connect to a game", kConnectDisc, 20, false,
         [this] { getName().onComplete([](const platform::Future<void>&) {}); });
    anchored(3, "Play online");
  }
  icon(kMapPin, "Show a map", kDisc, 20, false, [this] { toggleMap(); });
  anchored(2, "Display map of where you are");
  if (onlineState == 3 && showOnlineButtons) {
    divider();
    icon(kPeople, "Whos On", kDisc, 20, false, [] { terravox::You::actions["who"] = true; });
    icon(kBullhorn, "Speak", kDisc, 20, false, [this] { msg().onComplete([](const platform::Future<void>&) {}); });
    icon(kWave, "Wave", kDisc, 20, false, [] { playerAction = "wave"; });
    icon(kBrokenLink, "Disconnect", kDisconnectDisc, 25, false,
         [this] { disconnect().onComplete([](const platform::Future<void>&) {}); });
    divider();
  }
  icon(kGear, "Settings", kDisc, 20, false,
       [this] { settingsHandler().onComplete([](const platform::Future<void>&) {}); });
  icon(kHelp, "Info", kDisc, 20, false, [this] { help(); });
  icon(kClose, "Exit game", kDisc, 20, false, [this] { close(true).onComplete([](const platform::Future<void>&) {}); });
  return items;
}

platform::Rect StateKelvara3D::lastItemBox() {
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 max = ImGui::GetItemRectMax();
  return platform::Rect{min.x, min.y, max.x - min.x, max.y - min.y};
}

void StateKelvara3D::buildTour(platform::ui::UiShell& shell) {
  if (!guidanceController->isShowing()) return;
  const int current = guidanceController->current();
  if (current != tourStepShown_) {
    tourStepShown_ = current;
    tourStepSince_ = ImGui::GetTime();
  }
  const GuidanceController::Step& step = guidanceController->steps[static_cast<size_t>(current)];
  const float width = static_cast<float>(shell.width());
  const float height = static_cast<float>(shell.height());
  // Steps fade in over 200 ms.
  const float fade = static_cast<float>(std::clamp((ImGui::GetTime() - tourStepSince_) / 0.2, 0.0, 1.0));
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImVec2(width, height));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::Begin("##tour", nullptr, kLayerFlags & ~ImGuiWindowFlags_NoBringToFrontOnFocus);
  ImGui::PopStyleVar();
  ImDrawList* draw = ImGui::GetWindowDrawList();
  const ImU32 dim = IM_COL32(0, 0, 0, static_cast<int>(128 * fade));
  platform::Rect box{0, 0, 0, 0};
  const auto anchor = tourAnchors_.find(std::stoi(step.anchor));
  if (anchor != tourAnchors_.end()) box = anchor->second.second;
  if (anchor == tourAnchors_.end()) {
    draw->AddRectFilled(ImVec2(0, 0), ImVec2(width, height), dim);
  } else {
    // Dim everything but a spotlight round the anchor.
    const float pad = 8;
    const ImVec2 min(static_cast<float>(box.left) - pad, static_cast<float>(box.top) - pad);
    const ImVec2 max(static_cast<float>(box.left + box.width) + pad, static_cast<float>(box.top + box.height) + pad);
    draw->AddRectFilled(ImVec2(0, 0), ImVec2(width, min.y), dim);
    draw->AddRectFilled(ImVec2(0, max.y), ImVec2(width, height), dim);
    draw->AddRectFilled(ImVec2(0, min.y), ImVec2(min.x, max.y), dim);
    draw->AddRectFilled(ImVec2(max.x, min.y), ImVec2(width, max.y), dim);
    Widgets::record({"tourspot", step.anchor, "", platform::Rect{min.x, min.y, max.x - min.x, max.y - min.y}});
  }
  if (!step.text.empty()) {
    ImFont* font = platform::ui::Fonts::get(16);
    const float pad = 8;
    const ImVec2 extent = font->CalcTextSizeA(font->FontSize, FLT_MAX, 250 - 2 * pad, step.text.c_str());
    const float tipWidth = std::min(250.0f, extent.x + 2 * pad);
    float left = std::clamp(static_cast<float>(box.left), 0.0f, std::max(0.0f, width - tipWidth));
    float top = static_cast<float>(box.top + box.height) + 12;
    if (top + extent.y + 2 * pad > height) top = std::max(0.0f, static_cast<float>(box.top) - extent.y - 2 * pad - 12);
    draw->AddRectFilled(ImVec2(left, top), ImVec2(left + tipWidth, top + extent.y + 2 * pad),
                        IM_COL32(255, 255, 255, static_cast<int>(255 * fade)), 4);
    draw->AddText(font, font->FontSize, ImVec2(left + pad, top + pad), IM_COL32(0, 0, 0, static_cast<int>(255 * fade)),
                  step.text.c_str(), nullptr, 250 - 2 * pad);
    Widgets::record({"tourtip", step.text, "", platform::Rect{left, top, tipWidth, extent.y + 2 * pad}});
  }
  // A tap anywhere moves the tour on; recorded so that the tour can be stepped through like any control.
  ImGui::SetCursorPos(ImVec2(0, 0));
  const bool tapped = ImGui::InvisibleButton("##tournext", ImVec2(width, height));
  Widgets::recordLastItem("button", "", "Next tip");
  if (tapped) guidanceController->next();
  ImGui::End();
}

}  // namespace kelvara3d
