// The image decoder against hostile files: declared sizes the data cannot back, chunks that claim gigabytes,
// and JPEG data that is damaged or cut short. Peak memory is read from the decode's own counter (every block
// libpng takes and the pixel buffer), which works the same in the sanitizer build.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ImageDecoder.h"
#include "platform/detail/DecodeMemory.h"
#include "platform/detail/ImageReaders.h"
#include "support/ImageFiles.h"

namespace platform {
namespace {

using detail::DecodeMemory;
using terravox_test::JpegFile;
using terravox_test::PngFile;
using terravox_test::writeJpeg;
using terravox_test::writePng;
using Bytes = std::vector<uint8_t>;

constexpr size_t kLibraryLimit = size_t{16} << 20;
constexpr size_t kPeakAllowed = size_t{64} << 20;

using Reader = DecodedImage (*)(std::span<const uint8_t>, bool, DecodeMemory&);

// Decodes with a fresh counter; returns the error message ("" when it decoded) and the peak it saw.
struct Outcome {
  std::string error;
  size_t peak = 0;
  DecodedImage image;
};

Outcome decodeCounted(Reader reader, const Bytes& file) {
  DecodeMemory memory(kLibraryLimit);
  Outcome outcome;
  try {
    outcome.image = reader(file, false, memory);
  } catch (const std::runtime_error& error) {
    outcome.error = error.what();
  }
  outcome.peak = memory.peak();
  return outcome;
}

Bytes pixelsOf(const DecodedImage& image) {
  return Bytes(image.pixels().begin(), image.pixels().end());
}

void putBigEndian32(uint8_t* out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

uint32_t pngCrc(const uint8_t* data, size_t length) {
  return static_cast<uint32_t>(crc32(0, data, static_cast<uInt>(length)));
}

// A chunk as it sits in the file: length, type, data, checksum.
Bytes pngChunk(const std::string& type, const Bytes& data) {
  Bytes chunk(8);
  putBigEndian32(chunk.data(), static_cast<uint32_t>(data.size()));
  chunk.insert(chunk.begin() + 4, type.begin(), type.end());
  chunk.resize(8);
  chunk.insert(chunk.end(), data.begin(), data.end());
  chunk.resize(chunk.size() + 4);
  putBigEndian32(&chunk[chunk.size() - 4], pngCrc(chunk.data() + 4, data.size() + 4));
  return chunk;
}

constexpr size_t kAfterHeader = 8 + 25;  // the signature and the header chunk

Bytes smallPng() {
  PngFile file;
  file.width = 4;
  file.height = 2;
  for (int i = 0; i < 4 * 2 * 3; ++i) file.rows.push_back(static_cast<uint8_t>(i * 10));
  return writePng(file);
}

// A small PNG whose header is followed by a chunk of `type` that declares `declared` bytes and holds 100.
Bytes pngClaimingChunk(const std::string& type, uint32_t declared) {
  const Bytes png = smallPng();
  Bytes file(png.begin(), png.begin() + kAfterHeader);
  Bytes header(4);
  putBigEndian32(header.data(), declared);
  header.insert(header.end(), type.begin(), type.end());
  file.insert(file.end(), header.begin(), header.end());
  file.insert(file.end(), 100, 'x');
  return file;
}

TEST(ImageDecoderLimitsTest, ChunksThatClaimGigabytesCostLittleMemory) {
  struct Case {
    std::string type;
    uint32_t declared;
  };
  const std::vector<Case> cases = {
      {"tEXt", 0x7FFFFFFF}, {"zTXt", 0x7FFFFFFF}, {"iTXt", 0x7FFFFFFF}, {"eXIf", 0x7FFFFFFF},
      {"tEXt", 256u << 20}, {"zTXt", 256u << 20}, {"iTXt", 256u << 20}, {"eXIf", 256u << 20},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.type + " declaring " + std::to_string(test.declared) + " bytes");
    const Outcome outcome = decodeCounted(detail::readPng, pngClaimingChunk(test.type, test.declared));
    EXPECT_NE(outcome.error.find("Image decoding failed: corrupt or truncated PNG data"), std::string::npos)
        << outcome.error;
    EXPECT_LT(outcome.peak, kPeakAllowed);
  }
}

TEST(ImageDecoderLimitsTest, TextChunksAreSkippedUnreadAndThePixelsStillDecode) {
  const Bytes png = smallPng();
  const Bytes expected = pixelsOf(ImageDecoder::decode(png));
  // Each text chunk is well within what libpng may take, so only skipping keeps them out of memory.
  const size_t textBytes = size_t{256} << 10;
  Bytes withText(png.begin(), png.begin() + kAfterHeader);
  for (const std::string type : {"tEXt", "zTXt", "iTXt"}) {
    const Bytes chunk = pngChunk(type, Bytes(textBytes, 'k'));
    withText.insert(withText.end(), chunk.begin(), chunk.end());
  }
  withText.insert(withText.end(), png.begin() + kAfterHeader, png.end());
  const Outcome outcome = decodeCounted(detail::readPng, withText);
  ASSERT_EQ(outcome.error, "");
  EXPECT_EQ(pixelsOf(outcome.image), expected);
  EXPECT_LT(outcome.peak, textBytes);
}

// A PNG whose header is changed to declare another size; its image data stays that of the small file.
Bytes pngClaimingSize(uint32_t width, uint32_t height) {
  Bytes file = smallPng();
  putBigEndian32(&file[16], width);
  putBigEndian32(&file[20], height);
  putBigEndian32(&file[29], pngCrc(&file[12], 17));
  return file;
}

TEST(ImageDecoderLimitsTest, APngWhoseDataCannotFillItsSizeIsRefusedBeforeItsPixelsAreMade) {
  const Outcome outcome = decodeCounted(detail::readPng, pngClaimingSize(16384, 16384));
  EXPECT_NE(outcome.error.find("the PNG declares 16384 x 16384 pixels but holds only"), std::string::npos)
      << outcome.error;
  EXPECT_LT(outcome.peak, kPeakAllowed);
}

TEST(ImageDecoderLimitsTest, AnImageCompressedAsFarAsDeflateGoesStillDecodes) {
  // All-zero 1-bit rows are the most compressible data there is: close to deflate's best ratio.
  PngFile file;
  file.width = 2048;
  file.height = 2048;
  file.colorType = PNG_COLOR_TYPE_GRAY;
  file.bitDepth = 1;
  file.rows.assign(2048 / 8 * 2048, 0);
  const Bytes png = writePng(file);
  const Outcome outcome = decodeCounted(detail::readPng, png);
  ASSERT_EQ(outcome.error, "") << png.size() << " bytes";
  EXPECT_EQ(outcome.image.width(), 2048);
  EXPECT_EQ(outcome.image.pixels()[2048 * 2048 * 4 - 2], 0);
}

// 64 x 64 pixels of noise, so the compressed pixel data is long enough to damage in the middle.
JpegFile noiseJpeg() {
  JpegFile file;
  file.width = 64;
  file.height = 64;
  std::mt19937 random(14);
  for (int i = 0; i < 64 * 64 * 3; ++i) file.samples.push_back(static_cast<uint8_t>(random()));
  return file;
}

// Where the compressed pixel data of the first scan starts: after the start-of-scan marker's header.
size_t firstScanData(const Bytes& jpeg) {
  for (size_t i = 2; i + 4 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) return i + 2 + ((size_t{jpeg[i + 2]} << 8) | jpeg[i + 3]);
  }
  ADD_FAILURE() << "no start of scan in the test JPEG";
  return jpeg.size();
}

// The first half of the compressed pixel data, then the end-of-image marker.
Bytes halfThenEnd(const Bytes& jpeg) {
  const size_t start = firstScanData(jpeg);
  size_t keep = start + (jpeg.size() - 2 - start) / 2;
  if (jpeg[keep - 1] == 0xFF) --keep;  // not between a byte 0xFF and its stuffed 0
  Bytes file(jpeg.begin(), jpeg.begin() + keep);
  file.insert(file.end(), {0xFF, 0xD9});
  return file;
}

// Part of the compressed pixel data overwritten with one bits, which no Huffman code consists of. It lies
// near the end: libjpeg-turbo checks the codes only where it reads carefully, close to the end of its input
// (elsewhere a bad code decodes as zero, and only data that then runs out shows the damage).
Bytes corruptEntropy(const Bytes& jpeg) {
  Bytes file = jpeg;
  size_t at = jpeg.size() - 300;
  if (file[at - 1] == 0xFF) ++at;
  for (int i = 0; i < 32; ++i, at += 2) {
    file[at] = 0xFF;
    file[at + 1] = 0x00;
  }
  return file;
}

// A small JPEG whose frame header is changed to declare another size.
Bytes jpegClaimingSize(Bytes jpeg, uint16_t width, uint16_t height) {
  for (size_t i = 0; i + 8 < jpeg.size(); ++i) {
    // Frame headers: baseline and progressive, Huffman (C0, C2) and arithmetic (C9, CA) coded.
    const uint8_t marker = jpeg[i + 1];
    if (jpeg[i] == 0xFF && (marker == 0xC0 || marker == 0xC2 || marker == 0xC9 || marker == 0xCA)) {
      jpeg[i + 5] = static_cast<uint8_t>(height >> 8);
      jpeg[i + 6] = static_cast<uint8_t>(height & 0xFF);
      jpeg[i + 7] = static_cast<uint8_t>(width >> 8);
      jpeg[i + 8] = static_cast<uint8_t>(width & 0xFF);
      return jpeg;
    }
  }
  ADD_FAILURE() << "no frame header in the test JPEG";
  return jpeg;
}

TEST(ImageDecoderLimitsTest, JpegDataThatIsDamagedOrCutShortFailsWithoutTheFullImage) {
  const Bytes jpeg = writeJpeg(noiseJpeg());
  JpegFile progressiveFile = noiseJpeg();
  progressiveFile.progressive = true;
  const Bytes progressive = writeJpeg(progressiveFile);
  Bytes progressiveCut(progressive.begin(), progressive.begin() + progressive.size() * 3 / 5);

  struct Case {
    const char* name;
    Bytes file;
    std::string message;
    size_t peakBelow;
  };
  const size_t fullImage = 64 * 64 * 4;
  const std::vector<Case> cases = {
      {"damaged pixel data", corruptEntropy(jpeg), "the compressed pixel data is damaged", kPeakAllowed},
      {"half the pixel data, then the end marker", halfThenEnd(jpeg),
       "the compressed pixel data ends before the last row", kPeakAllowed},
      {"cut in the pixel data", Bytes(jpeg.begin(), jpeg.begin() + jpeg.size() / 2),
       "the compressed pixel data ends before the last row", kPeakAllowed},
      // A file of several scans is read whole before the pixels are made.
      {"progressive, cut in a scan", progressiveCut, "the compressed pixel data ends before the last row", 1},
      {"16384 x 16384 with little data", jpegClaimingSize(jpeg, 16384, 16384),
       "the JPEG declares 16384 x 16384 pixels but holds only", 1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const Outcome outcome = decodeCounted(detail::readJpeg, test.file);
    EXPECT_NE(outcome.error.find("Image decoding failed: "), std::string::npos);
    EXPECT_NE(outcome.error.find(test.message), std::string::npos) << outcome.error;
    EXPECT_LT(outcome.peak, std::min(test.peakBelow, kPeakAllowed));
    EXPECT_LE(outcome.peak, fullImage);
  }
}

// Arithmetic coding has no least cost per block: a few hundred bytes can declare the largest image, and a file
// of several scans would make libjpeg reserve its coefficients (gigabytes) before reading any data.
TEST(ImageDecoderLimitsTest, ArithmeticCodedJpegsAreRefusedBeforeDecoding) {
  for (const bool progressive : {false, true}) {
    SCOPED_TRACE(progressive ? "progressive" : "baseline");
    JpegFile file = noiseJpeg();
    file.progressive = progressive;
    file.arithmetic = true;
    const Outcome outcome = decodeCounted(detail::readJpeg, jpegClaimingSize(writeJpeg(file), 16384, 16384));
    EXPECT_EQ(outcome.error, "Image decoding failed: arithmetic-coded JPEG data is not supported");
    EXPECT_EQ(outcome.peak, 0u);
  }
}

TEST(ImageDecoderLimitsTest, AJpegMissingOnlyItsEndMarkerDecodesToTheSamePixels) {
  for (const bool progressive : {false, true}) {
    SCOPED_TRACE(progressive ? "progressive" : "baseline");
    JpegFile file = noiseJpeg();
    file.progressive = progressive;
    const Bytes jpeg = writeJpeg(file);
    ASSERT_EQ(jpeg[jpeg.size() - 2], 0xFF);
    ASSERT_EQ(jpeg[jpeg.size() - 1], 0xD9);
    const Bytes expected = pixelsOf(ImageDecoder::decode(jpeg));
    const Outcome outcome = decodeCounted(detail::readJpeg, Bytes(jpeg.begin(), jpeg.end() - 2));
    ASSERT_EQ(outcome.error, "");
    EXPECT_EQ(pixelsOf(outcome.image), expected);
  }
}

TEST(ImageDecoderLimitsTest, AMisnumberedRestartMarkerStillDecodes) {
  JpegFile file = noiseJpeg();
  file.restartInterval = 1;
  const Bytes jpeg = writeJpeg(file);
  const Bytes expected = pixelsOf(ImageDecoder::decode(jpeg));
  // The third restart marker (RST2) renumbered as RST6, too far from the expected one to be a lost marker:
  // libjpeg takes it for the restart it awaited and goes on.
  Bytes renumbered = jpeg;
  int seen = 0;
  for (size_t i = firstScanData(jpeg); i + 1 < renumbered.size(); ++i) {
    if (renumbered[i] == 0xFF && renumbered[i + 1] >= 0xD0 && renumbered[i + 1] <= 0xD7 && ++seen == 3) {
      ASSERT_EQ(renumbered[i + 1], 0xD2);
      renumbered[i + 1] = 0xD6;
      break;
    }
  }
  ASSERT_EQ(seen, 3);
  const Outcome outcome = decodeCounted(detail::readJpeg, renumbered);
  ASSERT_EQ(outcome.error, "");
  EXPECT_EQ(pixelsOf(outcome.image), expected);
}

}  // namespace
}  // namespace platform
