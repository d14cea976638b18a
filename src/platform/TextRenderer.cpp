/*
 * Lays out and rasterises UTF-8 text into straight-alpha RGBA images, with FreeType glyphs from
 * the font file that fontconfig matches to a family and weight. `Fonts` holds the FreeType
 * library, the fontconfig configuration and the opened faces, cached by file and face index.
 * `Fonts::render` validates its input, decodes the text, sizes the face and renders each distinct
 * glyph once. It then breaks the code points into lines, paints glyph coverage, and composites the
 * text and background colours. `TextRenderer` posts each request as a task on `pool_`, and each
 * task captures its own reference to the shared `Fonts`.
 */
#include "platform/TextRenderer.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <span>
#include <stdexcept>
#include <utility>

#include "platform/Utf8.h"

namespace platform {

// Named rather than anonymous: a unity batch includes this file like a header, and there GCC warns when a
// coroutine frame or lambda holds a type of an anonymous namespace, or a local type (which has no linkage).
namespace text_renderer_detail {

// Outlines only, hinted and grey-scale rendered: embedded bitmaps would change the look with the size.
constexpr FT_Int32 kLoadFlags = FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP;

// 26.6 fixed point to whole pixels, halves rounded up.
long roundPixels(FT_Pos value) {
  // Adding 32 (half of 64) before shifting by 6 divides by 64 with halves rounded up. For example
  // 96 (1.5 px) gives 2 and 95 gives 1. The shift floors negative values, so -32 gives 0 and -33
  // gives -1.
  return (value + 32) >> 6;
}

// The whole string is validated first, so the loop below may take every lead byte as followed by
// its continuation bytes without checking their ranges again.
std::u32string decodeCodePoints(const std::string& text) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const size_t bad = findInvalidUtf8(std::span<const uint8_t>(bytes, text.size()));
  if (bad != text.size()) {
    throw std::invalid_argument("TextRenderer: the text is not well-formed UTF-8 at byte " + std::to_string(bad));
  }
  std::u32string out;
  // Every code point takes at least one byte, so the byte count is an upper bound on the number of
  // code points.
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const uint8_t lead = bytes[i];
    // The length comes from the lead byte alone; validation has already ruled out 0x80–0xC1 and
    // 0xF5–0xFF as leads. For "é" (C3 A9), lead C3 gives length 2 and cp = 0x03, then (0x03 << 6)
    // | 0x29 = 0xE9.
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t cp = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
    for (int k = 1; k < length; ++k) cp = (cp << 6) | (bytes[i + k] & 0x3F);
    out.push_back(cp);
    i += length;
  }
  return out;
}

// A rendered glyph: its rounded advance and its grey coverage bitmap placed relative to the pen and baseline.
struct Glyph {
  long advance = 0;
  int left = 0;
  int top = 0;
  int width = 0;
  int rows = 0;
  std::vector<uint8_t> coverage;
};

// Renders at the face's current size, so the character size must already be set. The coverage is
// copied out because the face's glyph slot is overwritten by the next FT_Load_Glyph.
Glyph renderGlyph(FT_Face face, FT_UInt index) {
  if (FT_Load_Glyph(face, index, kLoadFlags) != 0)
    throw std::runtime_error("TextRenderer: FreeType cannot load a glyph");
  FT_GlyphSlot slot = face->glyph;
  Glyph glyph;
  glyph.advance = roundPixels(slot->advance.x);
  // A slot that already holds a bitmap is used as it is; only outlines go through FT_Render_Glyph.
  if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) {
    throw std::runtime_error("TextRenderer: FreeType cannot render a glyph");
  }
  const FT_Bitmap& bitmap = slot->bitmap;
  glyph.left = slot->bitmap_left;
  glyph.top = slot->bitmap_top;
  glyph.width = static_cast<int>(bitmap.width);
  glyph.rows = static_cast<int>(bitmap.rows);
  glyph.coverage.assign(static_cast<size_t>(glyph.width) * glyph.rows, 0);
  const bool grey = bitmap.pixel_mode == FT_PIXEL_MODE_GRAY;
  const bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
  // Any other pixel mode keeps an all-zero, invisible coverage of the right size, so the glyph
  // still takes its advance in the layout.
  if (!grey && !mono) return glyph;
  for (int y = 0; y < glyph.rows; ++y) {
    // `pitch` is the byte stride between rows, padding included, so rows are addressed through it
    // rather than through `width`.
    const unsigned char* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
    for (int x = 0; x < glyph.width; ++x) {
      // Mono bitmaps pack 8 pixels per byte, most significant bit first, and each bit is widened
      // to 0 or 255. For x = 10 this reads byte 1, bit 5.
      const uint8_t value = grey ? row[x] : ((row[x >> 3] >> (7 - (x & 7))) & 1) * 255;
      glyph.coverage[static_cast<size_t>(y) * glyph.width + x] = value;
    }
  }
  return glyph;
}

// A half-open range [begin, end) of code point indices, and its pixel width including the kerning
// inside it.
struct Line {
  size_t begin = 0;
  size_t end = 0;
  long width = 0;
};

}  // namespace text_renderer_detail
using namespace text_renderer_detail;

// FreeType's library and faces and fontconfig's configuration; made on first use and used only by the worker.
struct TextRenderer::Fonts {
  FT_Library library = nullptr;
  FcConfig* config = nullptr;
  // Keyed by font file and face index, so styles that resolve to the same file share one face;
  // faces stay open until `Fonts` is destroyed.
  std::map<std::pair<std::string, int>, FT_Face> faces;

  Fonts() = default;
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;
  // The faces are released before the library that they were opened from.
  ~Fonts() {
    for (auto& [key, face] : faces) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
    if (config) FcConfigDestroy(config);
  }

  // Each part is made only once and can be called repeatedly. A failed FreeType start resets
  // `library` to null, so a later call tries again. `match` calls it, and `face` relies on that
  // before it uses `library`.
  void init() {
    if (!library && FT_Init_FreeType(&library) != 0) {
      library = nullptr;
      throw std::runtime_error("TextRenderer: FreeType cannot start");
    }
    if (!config) {
      config = FcInitLoadConfigAndFonts();
      if (!config) throw std::runtime_error("TextRenderer: fontconfig cannot load its configuration");
    }
  }

  // The file and face index of fontconfig's best match for the family and weight.
  std::pair<std::string, int> match(const std::string& family, int weight) {
    // Weights are on the OpenType scale and are checked before anything is built;
    // FcWeightFromOpenType converts them to fontconfig's own scale.
    if (weight < 1 || weight > 1000) {
      throw std::invalid_argument("TextRenderer: font weight " + std::to_string(weight) + " is not between 1 and 1000");
    }
    init();
    FcPattern* pattern = FcPatternCreate();
    if (!family.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    // The configuration's substitutions and then the defaults fill in the pattern, as FcFontMatch
    // expects before matching.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    if (!found) throw std::runtime_error("TextRenderer: no font matches the family \"" + family + "\"");

    // fontconfig always falls back to some font; a named family must really be the one found.
    bool familyFound = family.empty();
    FcChar8* name = nullptr;
    // A font can list several family names, so each one is compared, ignoring case. An empty
    // family starts with `familyFound` true and skips the loop.
    for (int i = 0; !familyFound && FcPatternGetString(found, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
      familyFound = FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family.c_str())) == 0;
    }
    FcChar8* file = nullptr;
    int index = 0;
    const bool hasFile = FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch;
    // A match without FC_INDEX leaves `index` at 0, the file's first face.
    FcPatternGetInteger(found, FC_INDEX, 0, &index);
    // The path is copied into a std::string before `found` is destroyed, because `file` points
    // into that pattern.
    std::string path = hasFile ? reinterpret_cast<const char*>(file) : "";
    FcPatternDestroy(found);
    if (!familyFound) throw std::runtime_error("TextRenderer: no font of the family \"" + family + "\" is installed");
    if (path.empty()) throw std::runtime_error("TextRenderer: the font of the family \"" + family + "\" has no file");
    return {path, index};
  }

  // The fontconfig match runs on every call; the cache only spares reopening the file.
  FT_Face face(const std::string& family, int weight) {
    auto key = match(family, weight);
    auto it = faces.find(key);
    if (it != faces.end()) return it->second;
    FT_Face face = nullptr;
    if (FT_New_Face(library, key.first.c_str(), key.second, &face) != 0) {
      throw std::runtime_error("TextRenderer: FreeType cannot open the font file \"" + key.first + "\"");
    }
    faces.emplace(std::move(key), face);
    return face;
  }

  TextImage render(const std::string& text, const TextStyle& style, double maxWidth) {
    // `!(fontSize > 0)` also rejects NaN, which fails every comparison.
    if (!(style.fontSize > 0) || !std::isfinite(style.fontSize)) {
      throw std::invalid_argument("TextRenderer: font size " + std::to_string(style.fontSize) +
                                  " is not a positive number");
    }
    // Infinity is accepted and never forces a break. A negative value still lays out, and the
    // image width then falls back to the widest line.
    if (std::isnan(maxWidth)) throw std::invalid_argument("TextRenderer: the maximum width is not a number");
    const std::u32string codePoints = decodeCodePoints(text);
    FT_Face ftFace = face(style.fontFamily, style.weight);
    // The size is given in 26.6 units at 72 dpi, so one point is one pixel: fontSize 14 gives 896.
    if (FT_Set_Char_Size(ftFace, 0, static_cast<FT_F26Dot6>(std::lround(style.fontSize * 64)), 72, 72) != 0) {
      throw std::runtime_error("TextRenderer: FreeType cannot size the font");
    }

    // Glyphs are rendered once per glyph index within this call. "\n" positions keep index 0 and
    // advance 0 and are never painted, because no line range includes them.
    std::map<FT_UInt, Glyph> glyphs;
    std::vector<FT_UInt> indices(codePoints.size());
    std::vector<long> advances(codePoints.size());
    for (size_t i = 0; i < codePoints.size(); ++i) {
      if (codePoints[i] == U'\n') continue;
      indices[i] = FT_Get_Char_Index(ftFace, codePoints[i]);
      auto it = glyphs.find(indices[i]);
      if (it == glyphs.end()) it = glyphs.emplace(indices[i], renderGlyph(ftFace, indices[i])).first;
      advances[i] = it->second.advance;
    }
    const bool hasKerning = FT_HAS_KERNING(ftFace);
    // Kerning of the pair (left, right); a face without kerning, or a failed lookup, counts as 0.
    auto kerning = [&](size_t left, size_t right) -> long {
      if (!hasKerning) return 0;
      FT_Vector delta{0, 0};
      if (FT_Get_Kerning(ftFace, indices[left], indices[right], FT_KERNING_DEFAULT, &delta) != 0) return 0;
      return roundPixels(delta.x);
    };
    // The advances of [begin, end) plus the kerning between neighbours inside the range only.
    // Advances 7, 8, 7 with -1 kerning between the first two give 21.
    auto width = [&](size_t begin, size_t end) {
      long total = 0;
      for (size_t i = begin; i < end; ++i) total += advances[i] + (i > begin ? kerning(i - 1, i) : 0);
      return total;
    };
    auto fits = [&](long w) { return static_cast<double>(w) <= maxWidth; };
    auto blank = [&](size_t i) { return codePoints[i] == U' '; };

    std::vector<Line> lines;
    auto emit = [&](size_t begin, size_t end) { lines.push_back({begin, end, width(begin, end)}); };
    // Each paragraph runs up to the next "\n" or the end. `paragraph <= size` lets a trailing "\n"
    // give a last empty line: "a\n" makes the lines [0,1) and [2,2). The empty text makes no lines
    // at all.
    for (size_t paragraph = 0; !codePoints.empty() && paragraph <= codePoints.size();) {
      size_t stop = paragraph;
      while (stop < codePoints.size() && codePoints[stop] != U'\n') ++stop;
      size_t lineStart = paragraph;
      // Each pass either emits one broken line and continues from the break, or emits the rest of
      // the paragraph and stops.
      for (;;) {
        size_t lineEnd = lineStart;
        size_t pos = lineStart;
        bool broke = false;
        // Only U' ' counts as a blank. The width is measured from `lineStart` to the end of the
        // candidate word, so the blanks between words count. With 10 px letters, 5 px spaces and a
        // maximum of 50, "aa bb cc" gives "aa bb" (45) and "cc" (20).
        while (pos < stop) {
          size_t wordStart = pos;
          while (wordStart < stop && blank(wordStart)) ++wordStart;
          if (wordStart == stop) break;
          size_t wordEnd = wordStart;
          while (wordEnd < stop && !blank(wordEnd)) ++wordEnd;
          if (fits(width(lineStart, wordEnd))) {
            lineEnd = pos = wordEnd;
            continue;
          }
          if (lineEnd > lineStart) {
            emit(lineStart, lineEnd);
            // The line restarts at the next word, so the blanks at the break are on neither line.
            lineStart = wordStart;
          } else {
            // A word wider than the line on its own: as many characters as fit, at least one.
            size_t cut = lineStart + 1;
            while (cut < wordEnd && fits(width(lineStart, cut + 1))) ++cut;
            emit(lineStart, cut);
            lineStart = cut;
          }
          broke = true;
          break;
        }
        // The rest of the paragraph fits. It is emitted even when it is empty or only blanks, so
        // an empty paragraph still takes a line's height.
        if (!broke) {
          emit(lineStart, lineEnd);
          break;
        }
      }
      // Skips the "\n" that ended the paragraph.
      paragraph = stop + 1;
    }

    const FT_Size_Metrics& metrics = ftFace->size->metrics;
    const double lineHeight = static_cast<double>(metrics.height) / 64.0;
    const long ascender = roundPixels(metrics.ascender);
    TextImage image;
    long widest = 0;
    for (const Line& line : lines) widest = std::max(widest, line.width);
    // The width is capped at `maxWidth` when that is not negative.
    image.width = maxWidth >= 0 ? std::min(static_cast<double>(widest), maxWidth) : static_cast<double>(widest);
    image.height = static_cast<double>(lines.size()) * lineHeight;
    // The pixel size is truncated: a width of 20.9 gives 20 pixels.
    const int pixelWidth = static_cast<int>(image.width);
    const int pixelHeight = static_cast<int>(image.height);
    // With no lines the height is 0, which gives the 1 x 1 transparent image.
    if (pixelWidth <= 0 || pixelHeight <= 0) {
      image.pixelWidth = image.pixelHeight = 1;
      image.rgba.assign(4, 0);
      return image;
    }
    image.pixelWidth = pixelWidth;
    image.pixelHeight = pixelHeight;

    // Glyph coverage first (overlapping glyphs keep the stronger ink), then one compositing pass over the line
    // backgrounds.
    std::vector<uint8_t> coverage(static_cast<size_t>(pixelWidth) * pixelHeight, 0);
    for (size_t l = 0; l < lines.size(); ++l) {
      const long baseline = std::lround(static_cast<double>(l) * lineHeight) + ascender;
      long pen = 0;
      for (size_t i = lines[l].begin; i < lines[l].end; ++i) {
        if (i > lines[l].begin) pen += kerning(i - 1, i);
        const Glyph& glyph = glyphs.at(indices[i]);
        for (int gy = 0; gy < glyph.rows; ++gy) {
          const long y = baseline - glyph.top + gy;
          if (y < 0 || y >= pixelHeight) continue;
          for (int gx = 0; gx < glyph.width; ++gx) {
            const long x = pen + glyph.left + gx;
            if (x < 0 || x >= pixelWidth) continue;
            uint8_t& cell = coverage[static_cast<size_t>(y) * pixelWidth + x];
            // The stronger coverage is kept rather than summed, so overlapping glyph edges never
            // exceed 255.
            cell = std::max(cell, glyph.coverage[static_cast<size_t>(gy) * glyph.width + gx]);
          }
        }
        // The pen advances by the same rounded advances and kerning as `width`, so the painted
        // text matches the measured line widths.
        pen += glyph.advance;
      }
    }

    // `channel` reads one byte of the ARGB colour: shift 24 is alpha, 16 red, 8 green and 0 blue.
    auto channel = [](uint32_t argb, int shift) { return static_cast<double>((argb >> shift) & 0xFF); };
    const double textAlpha = channel(style.color, 24) / 255.0;
    const double backAlpha = channel(style.backgroundColor, 24) / 255.0;
    image.rgba.assign(static_cast<size_t>(pixelWidth) * pixelHeight * 4, 0);
    for (int y = 0; y < pixelHeight; ++y) {
      const auto lineIndex = static_cast<size_t>((y + 0.5) / lineHeight);
      const double lineWidth = lineIndex < lines.size() ? static_cast<double>(lines[lineIndex].width) : 0.0;
      for (int x = 0; x < pixelWidth; ++x) {
        const size_t at = static_cast<size_t>(y) * pixelWidth + x;
        const double front = textAlpha * coverage[at] / 255.0;
        // The background covers only pixel centres inside the line's width. The text is composited
        // over it, and dividing by `alpha` keeps the colour straight. For example, front 0 and
        // back 0.5 give the background colour with alpha lround(127.5) = 128.
        const double back = x + 0.5 < lineWidth ? backAlpha : 0.0;
        const double alpha = front + back * (1 - front);
        // Fully transparent pixels stay zero, which also avoids dividing by zero.
        if (alpha <= 0) continue;
        uint8_t* out = &image.rgba[at * 4];
        for (int c = 0; c < 3; ++c) {
          const int shift = 16 - 8 * c;
          const double value =
              (channel(style.color, shift) * front + channel(style.backgroundColor, shift) * back * (1 - front)) /
              alpha;
          out[c] = static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L));
        }
        out[3] = static_cast<uint8_t>(std::clamp(std::lround(alpha * 255), 0L, 255L));
      }
    }
    return image;
  }
};

// FreeType and fontconfig are not started here; the first task to call `match` initialises them on
// the pool's thread.
TextRenderer::TextRenderer() : fonts_(std::make_shared<Fonts>()), pool_(1) {}

TextRenderer::~TextRenderer() {
  // The pool is shut down while `fonts_` is still alive. Tasks hold their own copy of the shared
  // pointer in any case.
  pool_.shutdown();
}

TextRenderer& TextRenderer::shared() {
  // The function-local static is built on the first call and destroyed at program exit.
  static TextRenderer renderer;
  return renderer;
}

Future<TextImage> TextRenderer::render(std::string text, TextStyle style, double maxWidth) {
  // The text and style are moved into the task, and the task's copy of `fonts_` keeps the shared
  // `Fonts` alive while it runs.
  return pool_.run([fonts = fonts_, text = std::move(text), style = std::move(style), maxWidth] {
    return fonts->render(text, style, maxWidth);
  });
}

Future<std::string> TextRenderer::fontFile(std::string family, int weight) {
  // Only the file path is returned; the face index from the match is dropped.
  return pool_.run([fonts = fonts_, family = std::move(family), weight] { return fonts->match(family, weight).first; });
}

}  // namespace platform
