#pragma once

#include <vector>

struct ImFont;
struct ImFontAtlas;

namespace platform::ui {

// The UI's fonts in Dear ImGui's font atlas: NanumMyeongjo regular and bold at each size the pages use (Latin text
// and the arrows U+2190 to U+2193), each with the Font Awesome icons merged in. The files come from Debian's
// fonts-nanum and fonts-font-awesome; a missing file is reported on the console once and ImGui's own font stands
// in, so the UI still draws.
//
// `load` fills the atlas of the current ImGui context (the shell calls it once); `get` answers the loaded font of
// the nearest size. UI thread only.
class Fonts {
 public:
  // The sizes loaded, in logical pixels; a page that needs another size adds it here.
  static const std::vector<float>& sizes();

  static void load(ImFontAtlas& atlas);
  // The font of the loaded size nearest to `size`, in the weight asked for; ImGui's default font before `load`.
  static ImFont* get(float size, bool bold = false);
};

}  // namespace platform::ui
