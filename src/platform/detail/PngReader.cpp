// PNG reading with libpng. libpng reports errors by longjmp, which must not cross a C++ frame that owns objects
// with destructors. So every libpng call happens in a step function that owns nothing, run under setjmp by
// `runGuarded`, and all state (including the pixel buffer, owned by the outer C++ frame) is reached through the
// plain `PngJob` record.

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/detail/ImageReaders.h"

namespace platform::detail {

namespace {

constexpr png_alloc_size_t kAncillaryChunkLimit = png_alloc_size_t{4} << 20;
constexpr png_uint_32 kCachedChunkLimit = 128;
constexpr uint64_t kDeflateMaxRatio = 1032;

struct PngJob {
  png_structp png = nullptr;
  png_infop info = nullptr;
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t offset = 0;
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  unsigned bitsPerPixel = 0;
  png_bytepp rows = nullptr;
  char message[256] = "unknown error";
};

void onPngError(png_structp png, png_const_charp text) {
  auto* job = static_cast<PngJob*>(png_get_error_ptr(png));
  std::snprintf(job->message, sizeof job->message, "%s", text != nullptr ? text : "unknown error");
  png_longjmp(png, 1);
}

// Warnings are about chunks the decoder does not need (colour profiles, text); they do not affect the pixels.
void onPngWarning(png_structp, png_const_charp) {}

png_voidp onPngAllocate(png_structp png, png_alloc_size_t bytes) {
  return static_cast<DecodeMemory*>(png_get_mem_ptr(png))->allocate(bytes);
}

void onPngFree(png_structp png, png_voidp block) {
  static_cast<DecodeMemory*>(png_get_mem_ptr(png))->release(block);
}

void onPngRead(png_structp png, png_bytep out, size_t length) {
  auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
  if (length > job->size - job->offset) png_error(png, "the data ends before the image does");
  std::memcpy(out, job->data + job->offset, length);
  job->offset += length;
}

void readHeader(PngJob* job) {
  png_read_info(job->png, job->info);
  job->width = png_get_image_width(job->png, job->info);
  job->height = png_get_image_height(job->png, job->info);
  job->bitsPerPixel =
      static_cast<unsigned>(png_get_bit_depth(job->png, job->info)) * png_get_channels(job->png, job->info);
}

// Sets up the conversion of every colour type and depth to 8-bit RGBA, then reads all rows.
void readPixels(PngJob* job) {
  png_structp png = job->png;
  png_infop info = job->info;
  const int bitDepth = png_get_bit_depth(png, info);
  const int colorType = png_get_color_type(png, info);
  const bool hasTransparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (hasTransparency) png_set_tRNS_to_alpha(png);
  if (bitDepth == 16) png_set_scale_16(png);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  if ((colorType & PNG_COLOR_MASK_ALPHA) == 0 && !hasTransparency) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != static_cast<size_t>(job->width) * 4) {
    png_error(png, "the rows do not convert to RGBA");
  }
  png_read_image(png, job->rows);
}

bool runGuarded(PngJob* job, void (*step)(PngJob*)) {
  if (setjmp(png_jmpbuf(job->png))) return false;
  step(job);
  return true;
}

[[noreturn]] void fail(const PngJob& job) {
  throw std::runtime_error(std::string("Image decoding failed: corrupt or truncated PNG data (") + job.message + ")");
}

uint32_t bigEndian32(const uint8_t* bytes) {
  return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | uint32_t{bytes[3]};
}

// The bytes of image data the file holds: the IDAT chunks' lengths, as far as the file really has them.
uint64_t compressedPixelBytes(std::span<const uint8_t> bytes) {
  uint64_t total = 0;
  size_t offset = 8;
  while (bytes.size() - offset >= 8) {
    const uint64_t length = bigEndian32(bytes.data() + offset);
    const bool imageData = std::memcmp(bytes.data() + offset + 4, "IDAT", 4) == 0;
    offset += 8;
    const uint64_t present = std::min<uint64_t>(length, bytes.size() - offset);
    if (imageData) total += present;
    if (present < length || bytes.size() - offset - present < 4) break;
    offset += static_cast<size_t>(present) + 4;
  }
  return total;
}

struct PngJobCleanup {
  PngJob& job;
  ~PngJobCleanup() {
    if (job.png != nullptr) png_destroy_read_struct(&job.png, job.info != nullptr ? &job.info : nullptr, nullptr);
  }
};

}  // namespace

DecodedImage readPng(std::span<const uint8_t> bytes, bool flipY, DecodeMemory& memory) {
  // The header chunk follows the 8-byte signature; its size is judged before libpng reads any further.
  if (bytes.size() >= 24 && std::memcmp(bytes.data() + 12, "IHDR", 4) == 0) {
    checkedImageSize(bigEndian32(bytes.data() + 16), bigEndian32(bytes.data() + 20));
  }
  PngJob job;
  job.data = bytes.data();
  job.size = bytes.size();
  PngJobCleanup cleanup{job};
  // Every block libpng takes comes from `memory`, which refuses what would pass its limit: libpng reserves a
  // chunk's declared length before reading it, and the file may declare gigabytes it does not hold.
  job.png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &job, onPngError, onPngWarning, &memory, onPngAllocate,
                                     onPngFree);
  if (job.png == nullptr) throw std::runtime_error("Image decoding failed: the PNG reader could not start");
  job.info = png_create_info_struct(job.png);
  if (job.info == nullptr) throw std::runtime_error("Image decoding failed: the PNG reader could not start");
  png_set_read_fn(job.png, &job, onPngRead);
  // Sizes are judged by checkedImageSize alone, so every oversized image gets the same clear message.
  png_set_user_limits(job.png, 0x7fffffff, 0x7fffffff);
  // Ancillary chunks stay small: a few megabytes each, a bounded number kept. Text is never used here, so text
  // chunks are skipped unread.
  png_set_chunk_malloc_max(job.png, kAncillaryChunkLimit);
  png_set_chunk_cache_max(job.png, kCachedChunkLimit);
  static constexpr png_byte kTextChunks[] = "tEXt\0zTXt\0iTXt";
  png_set_keep_unknown_chunks(job.png, PNG_HANDLE_CHUNK_NEVER, kTextChunks, 3);

  if (!runGuarded(&job, readHeader)) fail(job);
  const size_t pixelBytes = checkedImageSize(job.width, job.height);
  // Deflate codes at most 258 bytes in two bits, so the stored samples need at least 1/1032 of their size.
  const uint64_t sampleBytes = (uint64_t{job.width} * job.height * job.bitsPerPixel + 7) / 8;
  checkCompressedSize("PNG", job.width, job.height, (sampleBytes + kDeflateMaxRatio - 1) / kDeflateMaxRatio,
                      compressedPixelBytes(bytes));
  const size_t stride = static_cast<size_t>(job.width) * 4;
  memory.chargePixels(pixelBytes + sizeof(png_bytep) * job.height);
  std::vector<uint8_t> pixels(pixelBytes);
  std::vector<png_bytep> rows(job.height);
  for (png_uint_32 y = 0; y < job.height; ++y) {
    const png_uint_32 target = flipY ? job.height - 1 - y : y;
    rows[y] = pixels.data() + static_cast<size_t>(target) * stride;
  }
  job.rows = rows.data();
  if (!runGuarded(&job, readPixels)) fail(job);
  return DecodedImage(static_cast<int>(job.width), static_cast<int>(job.height), std::move(pixels));
}

}  // namespace platform::detail
