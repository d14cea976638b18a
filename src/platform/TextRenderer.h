#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Future.h"
#include "platform/WorkerPool.h"

namespace platform {

// How a text is drawn: font family ("" takes fontconfig's default), weight 400 or 700, size in pixels, and the
// text and background colours as 32-bit ARGB (the background's alpha carries its opacity).
struct TextStyle {
  std::string fontFamily;
  int weight = 400;
  double fontSize = 14;
  uint32_t color = 0xFF000000;
  uint32_t backgroundColor = 0x00000000;
};

// A laid-out, painted text. `width` is the widest line and `height` the lines' total height, unrounded; the image
// is trunc(width) x trunc(height) pixels of straight (not premultiplied) RGBA, top row first. A text that lays
// out to no pixels (the empty text) gives a 1 x 1 transparent image.
struct TextImage {
  double width = 0;
  double height = 0;
  int pixelWidth = 1;
  int pixelHeight = 1;
  std::vector<uint8_t> rgba;
};

// Lays out and rasterises text for the game's text textures (speech bubbles, name labels, text boards), with
// FreeType glyphs from the font file that fontconfig matches to the style's family and weight.
//
// Layout: UTF-8 in, left to right; the pen moves by each glyph's advance rounded to whole pixels plus the pair's
// kerning; "\n" starts a new line, and a line longer than the maximum width breaks at its last fitting blank (a
// single word longer than the width breaks between characters). The line height comes from the face's metrics
// and each line's baseline lies the face's rounded ascender below the line's top. The background colour is
// painted behind each line's text only; the rest of the image stays transparent.
//
// All FreeType and fontconfig objects belong to one worker thread of the renderer's own pool, so requests never
// stall the UI thread and their results arrive in the order they were asked for. `render` completes on the
// caller's event loop; its future fails with std::invalid_argument for malformed UTF-8 or a font size that is not
// a positive number, and with std::runtime_error when no font of the named family is installed (the message names
// it) or FreeType cannot load the font. Destroying the renderer drops requests not yet started.
class TextRenderer {
 public:
  TextRenderer();
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  // The renderer shared by the game's text textures.
  static TextRenderer& shared();

  Future<TextImage> render(std::string text, TextStyle style, double maxWidth);

  // The font file fontconfig picks for the family and weight; fails as `render` does for an absent family.
  Future<std::string> fontFile(std::string family, int weight);

 private:
  struct Fonts;

  std::shared_ptr<Fonts> fonts_;
  WorkerPool pool_;
};

}  // namespace platform
