/*
 * Loads the regular and bold text fonts at every size of `sizes()` into an ImGui font atlas, with
 * the icon glyphs merged into each one. Each resulting font is kept by (bold, size) so that `get`
 * can later pick the nearest size. A missing file is reported once, and ImGui's default font is
 * built at that size instead.
 */
#include "platform/ui/Fonts.h"

#include <imgui.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <utility>

#include "platform/Console.h"

namespace platform::ui {

namespace {

constexpr const char* kRegularPath = "/usr/share/fonts/truetype/nanum/NanumMyeongjo.ttf";
constexpr const char* kBoldPath = "/usr/share/fonts/truetype/nanum/NanumMyeongjoBold.ttf";
constexpr const char* kIconPath = "/usr/share/fonts/truetype/font-awesome/fontawesome-webfont.ttf";

// Basic Latin and Latin-1, Latin Extended-A (names of the town's people), the general punctuation block (dashes,
// quotes) and the four arrows of the key help.
const ImWchar kTextRanges[] = {0x0020, 0x00FF, 0x0100, 0x017F, 0x2010, 0x2027, 0x2190, 0x2193, 0};
// Font Awesome 4.7's private-use block.
const ImWchar kIconRanges[] = {0xF000, 0xF2E0, 0};

// Loaded fonts by (bold, size); cleared when another atlas is loaded.
std::map<std::pair<bool, float>, ImFont*>& loaded() {
  // A function-local static, so it exists on first use; its pointers belong to the atlas last
  // passed to `load`.
  static std::map<std::pair<bool, float>, ImFont*> fonts;
  return fonts;
}

// `reported` is the caller's static flag, so a missing path is printed once per process, however
// often `load` runs.
bool exists(const char* path, bool& reported) {
  if (std::filesystem::exists(path)) return true;
  if (!reported) {
    Console::print(std::string("font file missing: ") + path);
    reported = true;
  }
  return false;
}

}  // namespace

const std::vector<float>& Fonts::sizes() {
  static const std::vector<float> all = {13, 14, 16, 17, 20, 24, 30};
  return all;
}

void Fonts::load(ImFontAtlas& atlas) {
  // Dropping the old atlas's pointers first means `get` never answers a font from a replaced
  // atlas.
  loaded().clear();
  static bool reportedText = false;
  static bool reportedIcons = false;
  const bool haveIcons = exists(kIconPath, reportedIcons);
  // Regular and then bold, each at all 7 sizes, which makes up to 14 fonts.
  for (const bool bold : {false, true}) {
    const char* path = bold ? kBoldPath : kRegularPath;
    const bool haveText = exists(path, reportedText);
    for (const float size : sizes()) {
      ImFontConfig config;
      config.OversampleH = 2;
      config.OversampleV = 1;
      ImFont* font = nullptr;
      if (haveText) {
        font = atlas.AddFontFromFileTTF(path, size, &config, kTextRanges);
      } else {
        // Asking the default font for a pixel size keeps the size right, so 20 still gives a
        // 20-pixel font, only in ImGui's own face.
        config.SizePixels = size;
        font = atlas.AddFontDefault(&config);
      }
      if (font != nullptr && haveIcons) {
        ImFontConfig icons;
        // Merge mode adds the icons to the font just added rather than making a font of their own;
        // the minimum advance of `size` gives each icon at least one em of width.
        icons.MergeMode = true;
        icons.PixelSnapH = true;
        icons.GlyphMinAdvanceX = size;
        atlas.AddFontFromFileTTF(kIconPath, size, &icons, kIconRanges);
      }
      if (font != nullptr) loaded()[{bold, size}] = font;
    }
  }
}

ImFont* Fonts::get(float size, bool bold) {
  ImFont* best = nullptr;
  float bestDistance = 0;
  for (const auto& [key, font] : loaded()) {
    if (key.first != bold) continue;
    // Only a strictly smaller distance replaces the best, so ties go to the smaller size that
    // comes first in the map: asking for 15 gives 14, not 16.
    const float distance = std::fabs(key.second - size);
    if (best == nullptr || distance < bestDistance) {
      best = font;
      bestDistance = distance;
    }
  }
  return best != nullptr ? best : ImGui::GetFont();
}

}  // namespace platform::ui
