/*
 * Checks ImageDecoder::sniff and ImageDecoder::decode against PNG and JPEG files built in memory
 * by the test writers, and checks the size rule of DecodedImage. Each PNG case pairs a file with
 * the RGBA bytes it must expand to, top row first. The straight test and the flipped test share
 * that table, and the flipped test gets its expectation by reversing the rows. JPEG is lossy, so
 * those tests use flat 8 x 8 blocks and compare only the block centres, within a tolerance. The
 * error tests look for a substring of the runtime_error message, then decode good files to show
 * that a failure leaves no state behind.
 */
#include "platform/ImageDecoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/ImageFiles.h"

namespace platform {
namespace {

using terravox_test::JpegFile;
using terravox_test::PngFile;
using terravox_test::writeJpeg;
using terravox_test::writePng;
using Bytes = std::vector<uint8_t>;

// Copies the pixel range into a vector, so it compares with and prints like the expected Bytes.
Bytes pixelsOf(const DecodedImage& image) {
  return Bytes(image.pixels().begin(), image.pixels().end());
}

// The rows of an RGBA image in the opposite order.
Bytes flipped(const Bytes& rgba, int width) {
  // Each RGBA row takes width * 4 bytes.
  const size_t stride = static_cast<size_t>(width) * 4;
  Bytes result;
  // Counts rows down from the last to the first. For 24 bytes of width 3 the stride is 12, so row
  // 1 is copied and then row 0. Trailing bytes short of a whole row are dropped.
  for (size_t row = rgba.size() / stride; row-- > 0;) {
    result.insert(result.end(), rgba.begin() + row * stride, rgba.begin() + (row + 1) * stride);
  }
  return result;
}

// PNG stores 16-bit samples with the most significant byte first.
void pushBigEndian16(Bytes& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value & 0xFF));
}

// libpng's rounding of a 16-bit sample to 8 bits, written independently: the nearest of v * 255 / 65535.
uint8_t scaled16(uint16_t value) {
  // Adding 32767 (about half of 65535) before dividing rounds to nearest. For 0x8080 = 32896:
  // 32896 * 255 = 8388480, which is exactly 128 * 65535, so the result is 128. The largest sum,
  // 65535 * 255 + 32767, still fits in 32 bits.
  return static_cast<uint8_t>((value * 255u + 32767u) / 65535u);
}

// One PNG decode case: its name for SCOPED_TRACE, the file to write and the RGBA it must produce.
struct PngCase {
  const char* name;
  PngFile file;
  Bytes expected;  // RGBA, top row first
};

std::vector<PngCase> pngCases() {
  std::vector<PngCase> cases;
  {
    PngFile file;
    file.width = 3;
    file.height = 2;
    // Six RGB pixels, three to a row. The expected bytes add an alpha of 255 after each pixel.
    file.rows = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30, 40, 50, 60, 70, 80, 90};
    cases.push_back({"rgb", file, {255, 0,  0,  255, 0,  255, 0,  255, 0,  0,  255, 255,
                                   10,  20, 30, 255, 40, 50,  60, 255, 70, 80, 90,  255}});
    // Interlacing changes only how the rows are stored, so the output must match the plain file.
    // The expected bytes are copied into the new case before push_back can reallocate the vector.
    file.interlaced = true;
    cases.push_back({"rgb interlaced", file, cases.back().expected});
  }
  {
    PngFile file;
    file.width = 3;
    file.height = 2;
    file.colorType = PNG_COLOR_TYPE_RGBA;
    // RGBA comes back unchanged. The pixel 1, 2, 3 with alpha 0 keeps its colour, so nothing is
    // premultiplied or cleared.
    file.rows = {1, 2, 3, 0, 4, 5, 6, 128, 7, 8, 9, 255, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22};
    cases.push_back({"rgba", file, file.rows});
  }
  {
    PngFile file;
    file.width = 3;
    file.height = 2;
    file.colorType = PNG_COLOR_TYPE_GRAY;
    // Each grey byte is repeated into red, green and blue, with an opaque alpha.
    file.rows = {0, 100, 255, 7, 8, 9};
    cases.push_back({"grey", file, {0, 0, 0, 255, 100, 100, 100, 255, 255, 255, 255, 255,
                                    7, 7, 7, 255, 8,   8,   8,   255, 9,   9,   9,   255}});
  }
  {
    PngFile file;
    file.width = 3;
    file.height = 2;
    file.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
    // Grey and alpha alternate, so the pair (50, 0) becomes 50, 50, 50, 0.
    file.rows = {50, 0, 60, 70, 80, 255, 1, 2, 3, 4, 5, 6};
    cases.push_back({"grey with alpha", file, {50, 50, 50, 0, 60, 60, 60, 70, 80, 80, 80, 255,
                                               1,  1,  1,  2, 3,  3,  3,  4,  5,  5,  5,  6}});
  }
  {
    PngFile file;
    file.width = 3;
    file.height = 2;
    file.colorType = PNG_COLOR_TYPE_GRAY;
    file.bitDepth = 1;
    // Bits are packed from the most significant end, and each row is padded to a whole byte. 0b101
    // gives white, black, white and 0b010 gives black, white, black, because a set bit expands to
    // 255.
    file.rows = {0b10100000, 0b01000000};
    cases.push_back({"grey 1-bit", file, {255, 255, 255, 255, 0,   0,   0,   255, 255, 255, 255, 255,
                                          0,   0,   0,   255, 255, 255, 255, 255, 0,   0,   0,   255}});
  }
  {
    PngFile file;
    file.width = 3;
    file.height = 2;
    file.colorType = PNG_COLOR_TYPE_PALETTE;
    file.palette = {{200, 10, 20}, {30, 210, 40}, {50, 60, 220}};
    // Only the first two entries carry alpha; the third is opaque.
    file.paletteAlpha = {0, 90};
    // Each byte is a palette index. Index 2 lies past the alpha list, so it stays opaque (50, 60,
    // 220, 255), while index 1 gets alpha 90 and index 0 gets alpha 0.
    file.rows = {2, 1, 0, 0, 0, 2};
    cases.push_back({"palette with transparency", file, {50,  60, 220, 255, 30,  210, 40, 90, 200, 10, 20,  0,
                                                         200, 10, 20,  0,   200, 10,  20, 0,  50,  60, 220, 255}});
  }
  {
    PngFile file;
    file.width = 3;
    file.height = 2;
    file.colorType = PNG_COLOR_TYPE_PALETTE;
    file.bitDepth = 4;
    file.palette = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    // Two indices per byte, high nibble first. Row one is 0x01 (indices 0, 1) then 0x20 (index 2,
    // with the low nibble as padding), and row two is 0x21 then 0x00, giving indices 2, 1, 0.
    file.rows = {0x01, 0x20, 0x21, 0x00};
    cases.push_back(
        {"palette 4-bit", file, {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 7, 8, 9, 255, 4, 5, 6, 255, 1, 2, 3, 255}});
  }
  {
    // Twelve samples fill 2 x 2 RGB pixels.
    const std::vector<uint16_t> samples = {0xFFFF, 0x0000, 0x8080, 0x1234, 0xABCD, 0x0101,
                                           0x00FF, 0xFF00, 0x7FFF, 0x4000, 0xC000, 0x2222};
    PngFile file;
    file.width = 2;
    file.height = 2;
    file.bitDepth = 16;
    Bytes expected;
    // Each sample is scaled to 8 bits, and an opaque alpha follows every third sample (i = 2, 5,
    // 8, 11).
    for (size_t i = 0; i < samples.size(); ++i) {
      pushBigEndian16(file.rows, samples[i]);
      expected.push_back(scaled16(samples[i]));
      if (i % 3 == 2) expected.push_back(255);
    }
    cases.push_back({"rgb 16-bit", file, expected});
  }
  {
    PngFile file;
    file.width = 2;
    file.height = 1;
    file.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
    file.bitDepth = 16;
    // Grey and alpha pairs: (0x8080, 0xFFFF) gives grey 128 with alpha 255, and (0x1234, 0x4000)
    // gives a scaled grey and a scaled alpha.
    for (const uint16_t sample : {0x8080, 0xFFFF, 0x1234, 0x4000}) pushBigEndian16(file.rows, sample);
    const uint8_t grey0 = scaled16(0x8080);
    const uint8_t grey1 = scaled16(0x1234);
    cases.push_back(
        {"grey with alpha 16-bit", file, {grey0, grey0, grey0, 255, grey1, grey1, grey1, scaled16(0x4000)}});
  }
  return cases;
}

// sniff must recognise the file as PNG before decode runs. Every colour type must come out with
// four channels.
TEST(ImageDecoderTest, PngOfEveryColourTypeDecodesToRgba) {
  for (const PngCase& test : pngCases()) {
    SCOPED_TRACE(test.name);
    const Bytes file = writePng(test.file);
    ASSERT_EQ(ImageDecoder::sniff(file), ImageDecoder::Format::Png);
    const DecodedImage image = ImageDecoder::decode(file);
    EXPECT_EQ(image.width(), static_cast<int>(test.file.width));
    EXPECT_EQ(image.height(), static_cast<int>(test.file.height));
    EXPECT_EQ(image.channels(), 4);
    EXPECT_EQ(pixelsOf(image), test.expected);
  }
}

TEST(ImageDecoderTest, FlippingPutsTheBottomRowFirst) {
  for (const PngCase& test : pngCases()) {
    SCOPED_TRACE(test.name);
    // The second argument asks decode to return the bottom row first.
    const DecodedImage image = ImageDecoder::decode(writePng(test.file), true);
    EXPECT_EQ(pixelsOf(image), flipped(test.expected, static_cast<int>(test.file.width)));
  }
}

// A 16 x 16 JPEG made of four flat 8 x 8 blocks (one per JPEG block, so each comes back nearly exact).
JpegFile blockJpeg(int components, const std::vector<Bytes>& blockColours) {
  // Samples are interleaved per pixel in row-major order. Block index (y / 8) * 2 + x / 8 runs 0
  // top-left, 1 top-right, 2 bottom-left, 3 bottom-right, so pixel (9, 3) takes colour 1. Each
  // colour must hold `components` bytes.
  JpegFile file;
  file.width = 16;
  file.height = 16;
  file.components = components;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const Bytes& colour = blockColours[(y / 8) * 2 + x / 8];
      file.samples.insert(file.samples.end(), colour.begin(), colour.end());
    }
  }
  return file;
}

// Checks the middle pixel of each block against its expected RGBA within `tolerance` per channel.
void expectBlocks(const DecodedImage& image, const std::vector<Bytes>& expected, int tolerance) {
  ASSERT_EQ(image.width(), 16);
  ASSERT_EQ(image.height(), 16);
  const auto pixels = image.pixels();
  for (int block = 0; block < 4; ++block) {
    // The centre of a block sits 4 pixels into it, well away from block edges. Block 3 is checked
    // at (12, 12), which is byte (12 * 16 + 12) * 4 = 816.
    const int x = (block % 2) * 8 + 4;
    const int y = (block / 2) * 8 + 4;
    for (int channel = 0; channel < 4; ++channel) {
      const int actual = pixels[(static_cast<size_t>(y) * 16 + x) * 4 + channel];
      EXPECT_NEAR(actual, expected[block][channel], tolerance) << "block " << block << " channel " << channel;
    }
  }
  // Every fourth byte from index 3 is an alpha and must be 255. ASSERT stops at the first wrong
  // one instead of reporting up to 256.
  for (size_t i = 3; i < pixels.size(); i += 4) ASSERT_EQ(pixels[i], 255) << "alpha at byte " << i;
}

TEST(ImageDecoderTest, RgbJpegDecodesWithFullAlphaAndFlips) {
  const std::vector<Bytes> colours = {{200, 30, 40}, {20, 180, 90}, {60, 70, 220}, {250, 250, 10}};
  const Bytes file = writeJpeg(blockJpeg(3, colours));
  ASSERT_EQ(ImageDecoder::sniff(file), ImageDecoder::Format::Jpeg);
  std::vector<Bytes> expected;
  // Each colour is taken by value, so appending the alpha leaves `colours` as it was.
  for (Bytes colour : colours) {
    colour.push_back(255);
    expected.push_back(colour);
  }
  expectBlocks(ImageDecoder::decode(file), expected, 3);
  // Flipped, the lower blocks come first.
  expectBlocks(ImageDecoder::decode(file, true), {expected[2], expected[3], expected[0], expected[1]}, 3);
}

TEST(ImageDecoderTest, GreyJpegSpreadsTheGreyOverRgb) {
  // One component per pixel; the tolerance is 2 here, against 3 for the RGB file.
  const DecodedImage image = ImageDecoder::decode(writeJpeg(blockJpeg(1, {{0}, {90}, {170}, {255}})));
  expectBlocks(image, {{0, 0, 0, 255}, {90, 90, 90, 255}, {170, 170, 170, 255}, {255, 255, 255, 255}}, 2);
  const auto pixels = image.pixels();
  // Unlike the centre checks, this covers every pixel: red, green and blue must be equal
  // throughout.
  for (size_t i = 0; i < pixels.size(); i += 4) {
    ASSERT_EQ(pixels[i], pixels[i + 1]);
    ASSERT_EQ(pixels[i], pixels[i + 2]);
  }
}

TEST(ImageDecoderTest, CmykJpegConvertsPlainAndAdobeInvertedInk) {
  const std::vector<Bytes> stored = {{255, 255, 255, 255}, {0, 0, 0, 0}, {255, 128, 0, 255}, {200, 100, 50, 128}};
  // Adobe's files store 255 for no ink: red = stored cyan x stored black / 255.
  JpegFile adobe = blockJpeg(4, stored);
  // With the marker set, 255 means no ink. Block 3 gives 200 * 128 / 255 ≈ 100 red, 100 * 128 /
  // 255 ≈ 50 green and 50 * 128 / 255 ≈ 25 blue.
  adobe.adobeMarker = true;
  expectBlocks(ImageDecoder::decode(writeJpeg(adobe)),
               {{255, 255, 255, 255}, {0, 0, 0, 255}, {255, 128, 0, 255}, {100, 50, 25, 255}}, 4);
  // Plain CMYK stores ink amounts: red = (255 - cyan) x (255 - black) / 255.
  JpegFile plain = blockJpeg(4, stored);
  // Without the marker the stored values count ink, so all-255 gives black and all-0 gives white.
  // Block 3 gives red 55 * 127 / 255 ≈ 27.4, within the tolerance of the 28 listed.
  plain.adobeMarker = false;
  expectBlocks(ImageDecoder::decode(writeJpeg(plain)),
               {{0, 0, 0, 255}, {255, 255, 255, 255}, {0, 0, 0, 255}, {28, 78, 103, 255}}, 4);
}

TEST(ImageDecoderTest, TheLargestAllowedSideDecodes) {
  PngFile file;
  // The width is the constant itself, and the expectation of 16384 below also pins its value.
  file.width = ImageDecoder::kMaxDimension;
  file.height = 1;
  file.colorType = PNG_COLOR_TYPE_GRAY;
  // An 8-bit grey row, one byte per pixel, all 77.
  file.rows.assign(file.width, 77);
  const DecodedImage image = ImageDecoder::decode(writePng(file));
  EXPECT_EQ(image.width(), 16384);
  EXPECT_EQ(image.byteLength(), 16384u * 4u);
  // The red byte of the last pixel, at 16383 * 4, shows the whole row was decoded.
  EXPECT_EQ(image.pixels()[16383 * 4], 77);
}

// The size errors are expected from these files, so the limit must be applied from the declared
// size alone.
Bytes pngHeaderOnly(uint32_t width, uint32_t height) {
  PngFile file;
  file.width = width;
  file.height = height;
  file.headerOnly = true;
  return writePng(file);
}

// A small JPEG whose frame header is changed to claim another size.
Bytes jpegClaiming(uint16_t width, uint16_t height) {
  Bytes file = writeJpeg(blockJpeg(3, {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}}));
  // Finds the first 0xFF 0xC0 frame marker. After it come a 2-byte length and a 1-byte precision,
  // so the height sits at i + 5..6 and the width at i + 7..8, both big-endian. The loop bound
  // keeps i + 8 inside the file.
  for (size_t i = 0; i + 8 < file.size(); ++i) {
    if (file[i] == 0xFF && file[i + 1] == 0xC0) {
      file[i + 5] = static_cast<uint8_t>(height >> 8);
      file[i + 6] = static_cast<uint8_t>(height & 0xFF);
      file[i + 7] = static_cast<uint8_t>(width >> 8);
      file[i + 8] = static_cast<uint8_t>(width & 0xFF);
      return file;
    }
  }
  // The test fails, but the unchanged file is still returned, so the caller can carry on.
  ADD_FAILURE() << "no frame header in the test JPEG";
  return file;
}

// Takes a copy, so the caller's bytes stay whole.
Bytes cut(Bytes bytes, size_t keep) {
  bytes.resize(keep);
  return bytes;
}

TEST(ImageDecoderTest, BadInputFailsWithAClearError) {
  PngFile small;
  small.width = 8;
  small.height = 8;
  small.rows.assign(8 * 8 * 3, 99);
  const Bytes png = writePng(small);
  Bytes pngWithBadHeader = png;
  // The 8-byte signature, the 4-byte length, the 4-byte type and 13 bytes of header data put the
  // header checksum at offset 29.
  pngWithBadHeader[29] ^= 0x40;  // a byte of the header chunk's checksum
  const Bytes jpeg = writeJpeg(blockJpeg(3, {{9, 9, 9}, {200, 0, 0}, {0, 200, 0}, {0, 0, 200}}));
  // Keeping the first three bytes lets sniff still report JPEG, so the error must come from the
  // JPEG decoding itself.
  Bytes jpegGarbage = cut(jpeg, 3);
  jpegGarbage.insert(jpegGarbage.end(), 40, 0x11);

  struct Case {
    const char* name;
    Bytes bytes;
    std::string message;
  };
  // Messages are matched as substrings, so the last two cases check only the part that carries the
  // declared size.
  const std::vector<Case> cases = {
      {"no bytes", {}, "Image decoding failed: there are no bytes to decode"},
      {"text",
       {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'},
       "Image decoding failed: the data is neither a PNG nor a JPEG image"},
      {"png signature only", cut(png, 8), "Image decoding failed: corrupt or truncated PNG data"},
      {"png cut in the pixels", cut(png, png.size() - 20), "Image decoding failed: corrupt or truncated PNG data"},
      {"png header damaged", pngWithBadHeader, "Image decoding failed: corrupt or truncated PNG data"},
      {"jpeg cut in the pixels", cut(jpeg, jpeg.size() * 2 / 3),
       "Image decoding failed: corrupt or truncated JPEG data"},
      {"jpeg garbage after the start", jpegGarbage, "Image decoding failed: corrupt or truncated JPEG data"},
      {"png of 100000 x 100000", pngHeaderOnly(100000, 100000),
       "Image decoding failed: the image declares 100000 x 100000 pixels, more than the largest supported size of "
       "16384 x 16384"},
      {"png one pixel too wide", pngHeaderOnly(16385, 1), "the image declares 16385 x 1 pixels"},
      {"jpeg of 20000 x 20000", jpegClaiming(20000, 20000), "the image declares 20000 x 20000 pixels"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    try {
      ImageDecoder::decode(test.bytes);
      ADD_FAILURE() << "decoded without an error";
    } catch (const std::runtime_error& error) {
      // A substring match lets the message carry more detail than the case names.
      EXPECT_NE(std::string(error.what()).find(test.message), std::string::npos) << error.what();
    }
  }
  // Failures leave nothing behind that breaks the next decode.
  EXPECT_EQ(ImageDecoder::decode(png).width(), 8);
  EXPECT_EQ(ImageDecoder::decode(jpeg).width(), 16);
}

TEST(DecodedImageTest, HoldsExactlyWidthTimesHeightPixels) {
  EXPECT_TRUE(DecodedImage().empty());
  EXPECT_EQ(DecodedImage().pixels().size(), 0u);
  // A 2 x 1 image needs exactly 2 * 1 * 4 = 8 bytes.
  const DecodedImage image(2, 1, Bytes(8, 5));
  EXPECT_FALSE(image.empty());
  EXPECT_EQ(image.byteLength(), 8u);
  // Copies share the pixels.
  const DecodedImage copy = image;
  // Equal data pointers show that copying shares the pixel buffer.
  EXPECT_EQ(copy.pixels().data(), image.pixels().data());
  // 2 x 2 needs 16 bytes, so 8 is refused.
  EXPECT_THROW(DecodedImage(2, 2, Bytes(8, 5)), std::invalid_argument);
}

}  // namespace
}  // namespace platform
