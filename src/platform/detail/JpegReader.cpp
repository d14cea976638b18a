// JPEG reading with libjpeg-turbo. libjpeg reports errors through `error_exit`, which must not return; it
// longjmps back to `runGuarded`. As with PNG, the step functions that call libjpeg own no C++ objects, and all
// state lives in the plain `JpegJob` record.

// jpeglib.h needs FILE and size_t declared first, and jerror.h needs jpeglib.h.
#include <cstdio>

#include <jpeglib.h>

#include <jerror.h>

#include <csetjmp>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/detail/ImageReaders.h"

namespace platform::detail {

namespace {

struct JpegJob {
  jpeg_decompress_struct decoder{};
  jpeg_error_mgr errors{};
  std::jmp_buf jump{};
  bool created = false;
  const uint8_t* data = nullptr;
  size_t size = 0;
  JDIMENSION width = 0;
  JDIMENSION height = 0;
  bool cmyk = false;
  bool flipY = false;
  uint8_t* pixels = nullptr;
  const char* problem = nullptr;
  char message[JMSG_LENGTH_MAX] = "unknown error";
};

[[noreturn]] void onJpegError(j_common_ptr decoder) {
  auto* job = static_cast<JpegJob*>(decoder->client_data);
  (*decoder->err->format_message)(decoder, job->message);
  std::longjmp(job->jump, 1);
}

// libjpeg only warns when the compressed pixel data is damaged or ends before the last row, and fills what is
// missing with grey; that is a failure here. The end of the file itself is no failure: libjpeg then supplies the
// end marker, and only if rows were still missing does the data-ends warning follow. Warnings it fully recovers
// from (a misnumbered restart marker, stray bytes between markers) stay warnings.
void onJpegMessage(j_common_ptr decoder, int level) {
  if (level >= 0) return;
  auto* job = static_cast<JpegJob*>(decoder->client_data);
  switch (decoder->err->msg_code) {
    case JWRN_HIT_MARKER:
      job->problem = "the compressed pixel data ends before the last row";
      onJpegError(decoder);
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
      job->problem = "the compressed pixel data is damaged";
      onJpegError(decoder);
    default:
      break;
  }
}

void onJpegOutput(j_common_ptr) {}

void createDecoder(JpegJob* job) {
  jpeg_create_decompress(&job->decoder);
  job->created = true;
}

void readHeader(JpegJob* job) {
  jpeg_mem_src(&job->decoder, job->data, static_cast<unsigned long>(job->size));
  jpeg_read_header(&job->decoder, TRUE);
  job->width = job->decoder.image_width;
  job->height = job->decoder.image_height;
  switch (job->decoder.jpeg_color_space) {
    case JCS_GRAYSCALE:
    case JCS_YCbCr:
    case JCS_RGB:
      job->decoder.out_color_space = JCS_EXT_RGBA;
      break;
    case JCS_CMYK:
    case JCS_YCCK:
      job->decoder.out_color_space = JCS_CMYK;
      job->cmyk = true;
      break;
    default:
      ERREXIT(&job->decoder, JERR_CONVERSION_NOTIMPL);
  }
}

// Huffman coding spends at least one bit on every 8 x 8 block of every component (its DC coefficient, in the
// first scan that holds it), so the data after the headers bounds the blocks a file can fill.
uint64_t leastCompressedBytes(const jpeg_decompress_struct& decoder) {
  uint64_t blocks = 0;
  for (int i = 0; i < decoder.num_components; ++i) {
    blocks += uint64_t{decoder.comp_info[i].width_in_blocks} * decoder.comp_info[i].height_in_blocks;
  }
  return (blocks + 7) / 8;
}

// A file of several scans is read whole here, before any pixel memory is made.
void startDecompress(JpegJob* job) {
  jpeg_decompress_struct& decoder = job->decoder;
  jpeg_start_decompress(&decoder);
  if (decoder.output_width != job->width || decoder.output_height != job->height || decoder.output_components != 4) {
    ERREXIT(&decoder, JERR_CONVERSION_NOTIMPL);
  }
}

void readRows(JpegJob* job) {
  jpeg_decompress_struct& decoder = job->decoder;
  const size_t stride = static_cast<size_t>(job->width) * 4;
  while (decoder.output_scanline < decoder.output_height) {
    const JDIMENSION y = decoder.output_scanline;
    const JDIMENSION target = job->flipY ? job->height - 1 - y : y;
    JSAMPROW row = job->pixels + static_cast<size_t>(target) * stride;
    jpeg_read_scanlines(&decoder, &row, 1);
  }
}

bool runGuarded(JpegJob* job, void (*step)(JpegJob*)) {
  if (setjmp(job->jump)) return false;
  step(job);
  return true;
}

[[noreturn]] void fail(const JpegJob& job) {
  const std::string problem = job.problem != nullptr ? std::string(job.problem) + ": " : std::string();
  throw std::runtime_error("Image decoding failed: corrupt or truncated JPEG data (" + problem + job.message + ")");
}

struct JpegJobCleanup {
  JpegJob& job;
  ~JpegJobCleanup() {
    if (job.created) jpeg_destroy_decompress(&job.decoder);
  }
};

uint8_t multiply(unsigned a, unsigned b) {
  return static_cast<uint8_t>((a * b + 127) / 255);
}

// CMYK to RGB. Adobe applications write the ink values inverted (0 = full ink) and mark the file with their
// APP14 marker; plain CMYK files store ink amounts directly.
void convertCmyk(std::vector<uint8_t>& pixels, bool inverted) {
  for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
    unsigned c = pixels[i];
    unsigned m = pixels[i + 1];
    unsigned y = pixels[i + 2];
    unsigned k = pixels[i + 3];
    if (!inverted) {
      c = 255 - c;
      m = 255 - m;
      y = 255 - y;
      k = 255 - k;
    }
    pixels[i] = multiply(c, k);
    pixels[i + 1] = multiply(m, k);
    pixels[i + 2] = multiply(y, k);
    pixels[i + 3] = 255;
  }
}

}  // namespace

DecodedImage readJpeg(std::span<const uint8_t> bytes, bool flipY, DecodeMemory& memory) {
  JpegJob job;
  job.data = bytes.data();
  job.size = bytes.size();
  job.flipY = flipY;
  job.decoder.err = jpeg_std_error(&job.errors);
  job.errors.error_exit = onJpegError;
  job.errors.emit_message = onJpegMessage;
  job.errors.output_message = onJpegOutput;
  job.decoder.client_data = &job;
  JpegJobCleanup cleanup{job};

  if (!runGuarded(&job, createDecoder) || !runGuarded(&job, readHeader)) fail(job);
  // Arithmetic-coded data is refused: it has no least cost per block, so a file of a few hundred bytes could
  // declare the largest image and make libjpeg reserve gigabytes for the coefficients of a file of several
  // scans before any data is read. Browsers do not decode it either, so no image made for the game uses it.
  if (job.decoder.arith_code) {
    throw std::runtime_error("Image decoding failed: arithmetic-coded JPEG data is not supported");
  }
  const size_t pixelBytes = checkedImageSize(job.width, job.height);
  checkCompressedSize("JPEG", job.width, job.height, leastCompressedBytes(job.decoder),
                      job.decoder.src->bytes_in_buffer);
  if (!runGuarded(&job, startDecompress)) fail(job);
  memory.chargePixels(pixelBytes);
  std::vector<uint8_t> pixels(pixelBytes);
  job.pixels = pixels.data();
  if (!runGuarded(&job, readRows)) fail(job);
  if (job.cmyk) convertCmyk(pixels, job.decoder.saw_Adobe_marker != 0);
  return DecodedImage(static_cast<int>(job.width), static_cast<int>(job.height), std::move(pixels));
}

}  // namespace platform::detail
