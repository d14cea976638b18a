#pragma once

// PNG and JPEG files made in memory with libpng and libjpeg, so image tests know exactly what each file holds.

#include <png.h>

#include <cstdio>

#include <jpeglib.h>

#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace terravox_test {

struct PngFile {
  uint32_t width = 1;
  uint32_t height = 1;
  int bitDepth = 8;
  int colorType = PNG_COLOR_TYPE_RGB;
  // The rows as libpng takes them: packed samples, 16-bit samples big-endian.
  std::vector<uint8_t> rows;
  std::vector<png_color> palette;
  // Alpha of the first palette entries (the tRNS chunk).
  std::vector<uint8_t> paletteAlpha;
  bool interlaced = false;
  // Writes the signature and header only, as a file whose pixels never arrive.
  bool headerOnly = false;
};

namespace detail {

struct PngWriteJob {
  const PngFile* file;
  std::vector<uint8_t>* out;
  std::vector<png_bytep>* rowPointers;
  png_structp png;
  png_infop info;
};

inline void appendPngBytes(png_structp png, png_bytep data, size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

inline void flushNothing(png_structp) {}

// No C++ objects live in this frame, so libpng's longjmp on an error skips no destructor.
inline bool writePngSteps(PngWriteJob* job) {
  if (setjmp(png_jmpbuf(job->png))) return false;
  const PngFile& file = *job->file;
  png_set_write_fn(job->png, job->out, appendPngBytes, flushNothing);
  png_set_IHDR(job->png, job->info, file.width, file.height, file.bitDepth, file.colorType,
               file.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!file.palette.empty()) {
    png_set_PLTE(job->png, job->info, file.palette.data(), static_cast<int>(file.palette.size()));
  }
  if (!file.paletteAlpha.empty()) {
    png_set_tRNS(job->png, job->info, file.paletteAlpha.data(), static_cast<int>(file.paletteAlpha.size()), nullptr);
  }
  png_write_info(job->png, job->info);
  if (file.headerOnly) return true;
  png_write_image(job->png, job->rowPointers->data());
  png_write_end(job->png, nullptr);
  return true;
}

}  // namespace detail

inline std::vector<uint8_t> writePng(const PngFile& file) {
  std::vector<uint8_t> out;
  std::vector<png_bytep> rowPointers;
  if (!file.headerOnly) {
    const size_t stride = file.rows.size() / file.height;
    for (uint32_t y = 0; y < file.height; ++y) {
      rowPointers.push_back(const_cast<png_bytep>(file.rows.data() + y * stride));
    }
  }
  detail::PngWriteJob job{&file, &out, &rowPointers, nullptr, nullptr};
  job.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  job.info = png_create_info_struct(job.png);
  const bool written = detail::writePngSteps(&job);
  png_destroy_write_struct(&job.png, &job.info);
  if (!written) throw std::runtime_error("writePng: libpng refused the test image");
  return out;
}

struct JpegFile {
  int width = 1;
  int height = 1;
  // 1 (grey), 3 (RGB) or 4 (CMYK).
  int components = 3;
  std::vector<uint8_t> samples;
  // CMYK only: whether to write Adobe's marker, which says the ink values are stored inverted.
  bool adobeMarker = true;
  // A restart marker after every this many blocks groups (0: none).
  unsigned restartInterval = 0;
  // Several scans of rising detail instead of one.
  bool progressive = false;
  // Arithmetic coding instead of Huffman coding.
  bool arithmetic = false;
};

inline std::vector<uint8_t> writeJpeg(const JpegFile& file) {
  jpeg_compress_struct encoder{};
  jpeg_error_mgr errors{};
  encoder.err = jpeg_std_error(&errors);
  jpeg_create_compress(&encoder);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&encoder, &buffer, &size);
  encoder.image_width = static_cast<JDIMENSION>(file.width);
  encoder.image_height = static_cast<JDIMENSION>(file.height);
  encoder.input_components = file.components;
  encoder.in_color_space = file.components == 1 ? JCS_GRAYSCALE : file.components == 3 ? JCS_RGB : JCS_CMYK;
  jpeg_set_defaults(&encoder);
  jpeg_set_quality(&encoder, 100, TRUE);
  // No chroma subsampling, so flat colour areas come back within a step or two of their value.
  for (int i = 0; i < encoder.num_components; ++i) {
    encoder.comp_info[i].h_samp_factor = 1;
    encoder.comp_info[i].v_samp_factor = 1;
  }
  if (file.components == 4) encoder.write_Adobe_marker = file.adobeMarker ? TRUE : FALSE;
  encoder.restart_interval = file.restartInterval;
  if (file.progressive) jpeg_simple_progression(&encoder);
  encoder.arith_code = file.arithmetic ? TRUE : FALSE;
  jpeg_start_compress(&encoder, TRUE);
  const size_t stride = static_cast<size_t>(file.width) * static_cast<size_t>(file.components);
  while (encoder.next_scanline < encoder.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(file.samples.data() + encoder.next_scanline * stride);
    jpeg_write_scanlines(&encoder, &row, 1);
  }
  jpeg_finish_compress(&encoder);
  std::vector<uint8_t> out(buffer, buffer + size);
  jpeg_destroy_compress(&encoder);
  std::free(buffer);
  return out;
}

}  // namespace terravox_test
