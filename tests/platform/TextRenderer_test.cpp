/*
 * Tests TextRenderer, which draws text into an RGBA TextImage without blocking: render returns a
 * Future that completes through the fixture's EventLoop, so each result is awaited by running the
 * loop until it is ready. A single line is compared with a reference drawn directly with FreeType
 * from the NanumMyeongjo font file. Other tests check that backgrounds cover each line's text,
 * that long lines wrap at blanks or within long words, the image size under a width limit, empty
 * text, font lookup by family and weight, error reporting, and that results complete in request
 * order.
 */
#include "platform/TextRenderer.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/RunLoop.h"

namespace platform {
namespace {

using terravox_test::runLoopUntil;

// The reference opens this file directly while TextRenderer is given only the family name, so the
// comparison holds only if the lookup resolves that name to this same file.
constexpr const char* kMyeongjo = "/usr/share/fonts/truetype/nanum/NanumMyeongjo.ttf";

template <typename T>
T await(EventLoop& loop, const Future<T>& future) {
  // If the loop gives up first, a failure is recorded but get() is still called.
  EXPECT_TRUE(runLoopUntil(loop, [&] { return future.isReady(); }));
  return future.get();
}

std::array<int, 4> pixel(const TextImage& image, int x, int y) {
  // Rows are pixelWidth pixels of 4 bytes each, so (y * pixelWidth + x) * 4 is the pixel's first
  // byte; y is widened to size_t before the multiply.
  const uint8_t* p = &image.rgba[(static_cast<size_t>(y) * image.pixelWidth + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

struct InkBox {
  // The box starts inverted so the first inked pixel sets all four edges; an image with no ink
  // keeps these values, so two blank images compare equal.
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  bool operator==(const InkBox&) const = default;
};

InkBox inkBox(const std::vector<uint8_t>& alpha, int width, int height) {
  InkBox box;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (alpha[static_cast<size_t>(y) * width + x] == 0) continue;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y);
    }
  }
  return box;
}

// One line drawn straight with FreeType: pixel size 20, hinted outlines, the pen moved by rounded advances and
// kerning, the baseline at the rounded ascender.
struct Reference {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> alpha;
};

Reference referenceLine(const std::string& ascii) {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  EXPECT_EQ(FT_Init_FreeType(&library), 0);
  EXPECT_EQ(FT_New_Face(library, kMyeongjo, 0, &face), 0);
  EXPECT_EQ(FT_Set_Pixel_Sizes(face, 0, 20), 0);
  const FT_Int32 flags = FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP;
  // FreeType measures in 26.6 fixed point, 64 units per pixel; values round to the nearest pixel,
  // so 650 becomes 10.
  auto pixels = [](FT_Pos v) { return static_cast<int>(std::lround(v / 64.0)); };

  std::vector<FT_UInt> glyphs;
  // Each byte is taken as a character code, so this helper handles ASCII text only.
  for (char c : ascii) glyphs.push_back(FT_Get_Char_Index(face, static_cast<FT_ULong>(c)));
  std::vector<int> pens;
  int pen = 0;
  for (size_t i = 0; i < glyphs.size(); ++i) {
    // Kerning for the previous glyph and this one moves the pen before this glyph is placed.
    if (i > 0 && FT_HAS_KERNING(face)) {
      FT_Vector kern{};
      FT_Get_Kerning(face, glyphs[i - 1], glyphs[i], FT_KERNING_DEFAULT, &kern);
      pen += pixels(kern.x);
    }
    pens.push_back(pen);
    FT_Load_Glyph(face, glyphs[i], flags);
    // Each advance is rounded on its own before it is added, so the exact width checks below hold
    // only if TextRenderer rounds the same way.
    pen += pixels(face->glyph->advance.x);
  }
  Reference ref;
  // The image is exactly as wide as the final pen position; ink beyond it is clipped by the bounds
  // check below.
  ref.width = pen;
  // The line height is truncated here, not rounded like the other metrics.
  ref.height = static_cast<int>(face->size->metrics.height / 64.0);
  ref.alpha.assign(static_cast<size_t>(ref.width) * ref.height, 0);
  // bitmap_top is the glyph's rise above the baseline, so the bitmap's first row lands at baseline
  // - bitmap_top.
  const int baseline = pixels(face->size->metrics.ascender);
  for (size_t i = 0; i < glyphs.size(); ++i) {
    FT_Load_Glyph(face, glyphs[i], flags);
    FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
    const FT_Bitmap& bm = face->glyph->bitmap;
    for (unsigned row = 0; row < bm.rows; ++row) {
      for (unsigned col = 0; col < bm.width; ++col) {
        const int x = pens[i] + face->glyph->bitmap_left + static_cast<int>(col);
        const int y = baseline - face->glyph->bitmap_top + static_cast<int>(row);
        if (x < 0 || y < 0 || x >= ref.width || y >= ref.height) continue;
        uint8_t& cell = ref.alpha[static_cast<size_t>(y) * ref.width + x];
        // Where glyphs overlap, the stronger coverage is kept instead of adding the two, so a
        // value never exceeds 255.
        cell = std::max(cell, bm.buffer[row * bm.pitch + col]);
      }
    }
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return ref;
}

TextStyle myeongjo(uint32_t color = 0xFFFFFFFF, uint32_t background = 0, int weight = 400) {
  return TextStyle{"NanumMyeongjo", weight, 20, color, background};
}

class TextRendererTest : public ::testing::Test {
 protected:
  TextImage render(const std::string& text, const TextStyle& style, double maxWidth) {
    return await(loop, renderer.render(text, style, maxWidth));
  }
  double lineWidth(const std::string& text) { return render(text, myeongjo(), 10000).width; }

  EventLoop loop;
  TextRenderer renderer;
};

TEST_F(TextRendererTest, OneLineMatchesAPlainFreeTypeRender) {
  const std::string text = "AVAST, Yorick! Wave to 1522 travellers.";
  const Reference ref = referenceLine(text);
  const TextImage image = render(text, myeongjo(), 10000);

  ASSERT_EQ(image.pixelWidth, ref.width);
  ASSERT_EQ(image.pixelHeight, ref.height);
  EXPECT_EQ(image.width, ref.width);
  // The alpha bytes are pulled out into the reference's layout; every inked pixel must also carry
  // full-white colour, the style's default.
  std::vector<uint8_t> alpha(ref.alpha.size());
  size_t close = 0;
  for (size_t i = 0; i < alpha.size(); ++i) {
    alpha[i] = image.rgba[i * 4 + 3];
    if (alpha[i] > 0) {
      EXPECT_EQ((std::array<int, 3>{image.rgba[i * 4], image.rgba[i * 4 + 1], image.rgba[i * 4 + 2]}),
                (std::array<int, 3>{255, 255, 255}));
    }
    // Small antialiasing differences are allowed: a pixel counts as close within 8 of 255, 99% of
    // pixels must be close, and the ink box must match exactly.
    if (std::abs(alpha[i] - ref.alpha[i]) <= 8) ++close;
  }
  EXPECT_EQ(inkBox(alpha, ref.width, ref.height), inkBox(ref.alpha, ref.width, ref.height));
  EXPECT_GE(static_cast<double>(close), 0.99 * static_cast<double>(alpha.size()));
}

TEST_F(TextRendererTest, BackgroundLiesBehindEachLinesTextOnly) {
  // Orange text on black at half opacity, a long first line and a short last one.
  const TextImage image = render("WWWWWW\nW", myeongjo(0xFFFF9800, 0x80000000), 10000);
  // The cores are the pixels that the letters cover fully.
  const TextImage plain = render("WWWWWW\nW", myeongjo(), 10000);
  // The image holds two lines, so half its height is one line.
  const double lineHeight = image.height / 2;
  ASSERT_EQ(image.pixelWidth, plain.pixelWidth);
  ASSERT_EQ(image.pixelHeight, plain.pixelHeight);

  int cores = 0;
  for (int y = 0; y < image.pixelHeight; ++y) {
    for (int x = 0; x < image.pixelWidth; ++x) {
      // Only pixels that the plain render covers fully are checked; there the text colour hides
      // the background completely.
      if (pixel(plain, x, y)[3] != 255) continue;
      ++cores;
      EXPECT_EQ(pixel(image, x, y), (std::array<int, 4>{255, 152, 0, 255})) << x << "," << y;
    }
  }
  EXPECT_GT(cores, 20);
  // Between the lines, where no letter reaches, only the background shows.
  const int gapRow = static_cast<int>(lineHeight) - 1;
  EXPECT_EQ(pixel(image, image.pixelWidth / 2, gapRow), (std::array<int, 4>{0, 0, 0, 128}));
  EXPECT_EQ(pixel(image, 0, gapRow), (std::array<int, 4>{0, 0, 0, 128}));
  // Right of the short last line nothing is painted.
  const int lastRow = static_cast<int>(lineHeight * 1.5);
  for (int x = image.pixelWidth / 2; x < image.pixelWidth; ++x) {
    EXPECT_EQ(pixel(image, x, lastRow), (std::array<int, 4>{0, 0, 0, 0})) << x;
  }
}

TEST_F(TextRendererTest, LongLinesBreakAtBlanksAndLongWordsBetweenCharacters) {
  // One line's height, taken from a render of a single letter with no width limit.
  const double lineHeight = render("x", myeongjo(), 10000).height;
  struct Case {
    const char* name;
    std::string text;
    double maxWidth;
    std::vector<std::string> lines;
  };
  const double twoWords = lineWidth("aaa aaa");
  const double fiveLetters = lineWidth("abcde");
  // Each limit is a measured width. twoWords - 1 is just too narrow for "aaa aaa", which forces
  // one word per line. lineWidth("aaa ") fits the first word, and the four blanks are dropped at
  // the break. The ten-letter word splits after five letters.
  const std::vector<Case> cases = {
      {"fits exactly", "aaa aaa aaa", twoWords, {"aaa aaa", "aaa"}},
      {"one word per line", "aaa aaa aaa", twoWords - 1, {"aaa", "aaa", "aaa"}},
      {"blanks at a break are dropped", "aaa    aaa", lineWidth("aaa "), {"aaa", "aaa"}},
      {"a word longer than the line", "abcdefghij", fiveLetters, {"abcde", "fghij"}},
      {"newline starts a line", "aaa\nbbb ccc", 10000, {"aaa", "bbb ccc"}},
      {"no width limit", "aaa bbb ccc", 10000, {"aaa bbb ccc"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double widest = 0;
    // The expected width is the widest expected line measured alone, and the height is one line
    // height per line, so line breaking is checked without reading pixels.
    for (const std::string& line : c.lines) widest = std::max(widest, lineWidth(line));
    const TextImage image = render(c.text, myeongjo(), c.maxWidth);
    EXPECT_EQ(image.width, widest);
    EXPECT_DOUBLE_EQ(image.height, lineHeight * static_cast<double>(c.lines.size()));
  }
}

TEST_F(TextRendererTest, Width200WrapsIntoATruncatedImageNoWiderThan200) {
  const TextImage image =
      render("Under the old bridge the river talks all night about the ships that never came back to the harbour.",
             myeongjo(0xFFFFFFFF, 0xFF000000), 200);
  const double lineHeight = render("x", myeongjo(), 10000).height;
  EXPECT_LE(image.width, 200);
  EXPECT_GT(image.height, 2 * lineHeight);
  // Under this limit the width and height are whole pixels equal to the image's pixel size, with 4
  // bytes per pixel.
  EXPECT_EQ(image.pixelWidth, static_cast<int>(image.width));
  EXPECT_EQ(image.pixelHeight, static_cast<int>(image.height));
  EXPECT_EQ(image.rgba.size(), static_cast<size_t>(image.pixelWidth) * image.pixelHeight * 4);
}

TEST_F(TextRendererTest, EmptyTextGivesOneTransparentPixel) {
  const TextImage image = render("", myeongjo(), 200);
  EXPECT_EQ(image.width, 0);
  EXPECT_EQ(image.height, 0);
  // Empty text still yields a 1 by 1 fully transparent image, while width and height report 0.
  EXPECT_EQ(image.pixelWidth, 1);
  EXPECT_EQ(image.pixelHeight, 1);
  EXPECT_EQ(image.rgba, std::vector<uint8_t>(4, 0));
}

TEST_F(TextRendererTest, FontconfigPicksTheFileForFamilyAndWeight) {
  namespace fs = std::filesystem;
  EXPECT_EQ(fs::path(await(loop, renderer.fontFile("NanumMyeongjo", 400))).filename(), "NanumMyeongjo.ttf");
  EXPECT_EQ(fs::path(await(loop, renderer.fontFile("NanumMyeongjo", 700))).filename(), "NanumMyeongjoBold.ttf");
  // An empty family still resolves to an existing file; which file is not checked.
  EXPECT_TRUE(fs::exists(await(loop, renderer.fontFile("", 400))));
  // Bold glyphs are heavier: more ink for the same text.
  auto ink = [](const TextImage& image) {
    long total = 0;
    for (size_t i = 3; i < image.rgba.size(); i += 4) total += image.rgba[i];
    return total;
  };
  // Weight 700 selects the bold file, which gives more total alpha for the same text.
  EXPECT_GT(ink(render("Marenta", myeongjo(0xFFFFFFFF, 0, 700), 10000)), ink(render("Marenta", myeongjo(), 10000)));
}

TEST_F(TextRendererTest, BadRequestsFailTheirFutureAndTheRendererGoesOn) {
  struct Case {
    const char* name;
    std::string text;
    TextStyle style;
    std::string message;
  };
  TextStyle zeroSize = myeongjo();
  zeroSize.fontSize = 0;
  TextStyle absent = myeongjo();
  absent.fontFamily = "Nowhere Grotesk";
  // Each case fails at a different point: decoding, the size check or the family lookup. The
  // message need only contain the listed fragment; "byte 2" is the offset of the bad byte in
  // "ab\xff".
  const std::vector<Case> cases = {
      {"malformed UTF-8", "ab\xff", myeongjo(), "byte 2"},
      {"zero font size", "ab", zeroSize, "font size"},
      {"absent family", "ab", absent, "\"Nowhere Grotesk\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Future<TextImage> failed = renderer.render(c.text, c.style, 200);
    ASSERT_TRUE(runLoopUntil(loop, [&] { return failed.isReady(); }));
    ASSERT_TRUE(failed.hasError());
    try {
      failed.get();
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  // A good request after the failed ones still renders, so a failure does not stop the renderer.
  EXPECT_GT(render("ok", myeongjo(), 200).width, 0);
}

TEST_F(TextRendererTest, ResultsArriveInRequestOrder) {
  std::vector<int> order;
  std::vector<Future<TextImage>> futures;
  // Long and short texts alternate, yet the completion callbacks must run in request order: 0, 1,
  // 2, 3.
  const std::vector<std::string> texts = {std::string(400, 'w'), "a", std::string(100, 'm'), "b"};
  for (size_t i = 0; i < texts.size(); ++i) {
    futures.push_back(renderer.render(texts[i], myeongjo(), 300));
    futures.back().onComplete([&order, i](const Future<TextImage>&) { order.push_back(static_cast<int>(i)); });
  }
  ASSERT_TRUE(runLoopUntil(loop, [&] { return order.size() == texts.size(); }));
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
}

}  // namespace
}  // namespace platform
