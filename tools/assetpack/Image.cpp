/*
 * Keeps pixels as 8-bit RGBA in row order and does all drawing through blend, which composites a
 * colour over what is already there. The shapes turn geometry into per-pixel coverage: whole
 * pixels for rectangles and a one-pixel ramp at the edges of discs and lines. png and jpeg stream
 * the rows through libpng and libjpeg into memory and turn the libraries' error jumps into
 * exceptions. Out-of-range writes are ignored, while reads clamp to the nearest edge pixel.
 */
#include "Image.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <stdexcept>

#include <jpeglib.h>
#include <png.h>

namespace assetpack {

namespace {

// Clamps to 0..1 and rounds to the nearest of 256 steps, so 0.5 becomes 128.
std::uint8_t toByte(double value) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
}

}  // namespace

// Linear interpolation of all four channels; a t outside 0..1 extrapolates.
Rgba mix(Rgba a, Rgba b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Scales the colour and keeps alpha. A product above 1 is clamped only when it is stored.
Rgba shade(Rgba colour, double factor) {
  return {colour.r * factor, colour.g * factor, colour.b * factor, colour.a};
}

// Rejects non-positive sizes. Every pixel goes through set, so the fill is clamped like any other
// write.
Image::Image(int width, int height, Rgba fill) : width_(width), height_(height) {
  if (width <= 0 || height <= 0) throw std::invalid_argument("Image: the size must be positive");
  pixels_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) set(x, y, fill);
  }
}

// Out-of-range coordinates read the nearest edge pixel instead of failing.
Rgba Image::get(int x, int y) const {
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  const std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
  return {p[0] / 255.0, p[1] / 255.0, p[2] / 255.0, p[3] / 255.0};
}

void Image::set(int x, int y, Rgba colour) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
  p[0] = toByte(colour.r);
  p[1] = toByte(colour.g);
  p[2] = toByte(colour.b);
  p[3] = toByte(colour.a);
}

// Source-over compositing with straight, not premultiplied, alpha. Example: red at alpha 0.5 over
// opaque blue gives alpha 1 and colour (0.5, 0, 0.5). Over a clear pixel it gives the colour
// itself at alpha 0.5.
void Image::blend(int x, int y, Rgba colour, double coverage) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  const double alpha = std::clamp(colour.a * coverage, 0.0, 1.0);
  if (alpha <= 0.0) return;
  const Rgba under = get(x, y);
  const double outAlpha = alpha + under.a * (1.0 - alpha);
  if (outAlpha <= 0.0) return;
  auto channel = [&](double top, double bottom) {
    return (top * alpha + bottom * under.a * (1.0 - alpha)) / outAlpha;
  };
  set(x, y, {channel(colour.r, under.r), channel(colour.g, under.g), channel(colour.b, under.b), outAlpha});
}

void Image::fillRect(double x0, double y0, double x1, double y1, Rgba colour) {
  // Covers whole pixels from the floor of the smaller corner to the ceiling of the larger, clipped
  // to the image. Corners may come in either order and fractional edges round outward; fillRect(0,
  // 7, 256, 8) covers row 7.
  const int xa = std::max(0, static_cast<int>(std::floor(std::min(x0, x1))));
  const int xb = std::min(width_, static_cast<int>(std::ceil(std::max(x0, x1))));
  const int ya = std::max(0, static_cast<int>(std::floor(std::min(y0, y1))));
  const int yb = std::min(height_, static_cast<int>(std::ceil(std::max(y0, y1))));
  for (int y = ya; y < yb; ++y) {
    for (int x = xa; x < xb; ++x) blend(x, y, colour);
  }
}

void Image::fillDisc(double cx, double cy, double radius, Rgba colour) {
  // The box is padded by one pixel for the soft edge. Coverage is radius - distance + 0.5 at pixel
  // centres: full inside radius - 0.5 and none beyond radius + 0.5.
  const int xa = std::max(0, static_cast<int>(std::floor(cx - radius - 1)));
  const int xb = std::min(width_, static_cast<int>(std::ceil(cx + radius + 1)));
  const int ya = std::max(0, static_cast<int>(std::floor(cy - radius - 1)));
  const int yb = std::min(height_, static_cast<int>(std::ceil(cy + radius + 1)));
  for (int y = ya; y < yb; ++y) {
    for (int x = xa; x < xb; ++x) {
      const double distance = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
      blend(x, y, colour, std::clamp(radius - distance + 0.5, 0.0, 1.0));
    }
  }
}

void Image::drawLine(double x0, double y0, double x1, double y1, double thickness, Rgba colour) {
  const double half = thickness / 2;
  const int xa = std::max(0, static_cast<int>(std::floor(std::min(x0, x1) - half - 1)));
  const int xb = std::min(width_, static_cast<int>(std::ceil(std::max(x0, x1) + half + 1)));
  const int ya = std::max(0, static_cast<int>(std::floor(std::min(y0, y1) - half - 1)));
  const int yb = std::min(height_, static_cast<int>(std::ceil(std::max(y0, y1) + half + 1)));
  const double dx = x1 - x0;
  const double dy = y1 - y0;
  // Projects each pixel centre onto the segment, with t clamped to 0..1 so the ends come out
  // round. The 1e-12 floor turns a zero-length line into a dot of the given thickness instead of
  // dividing by zero.
  const double lengthSquared = std::max(dx * dx + dy * dy, 1e-12);
  for (int y = ya; y < yb; ++y) {
    for (int x = xa; x < xb; ++x) {
      const double px = x + 0.5;
      const double py = y + 0.5;
      const double t = std::clamp(((px - x0) * dx + (py - y0) * dy) / lengthSquared, 0.0, 1.0);
      const double distance = std::hypot(px - (x0 + t * dx), py - (y0 + t * dy));
      blend(x, y, colour, std::clamp(half - distance + 0.5, 0.0, 1.0));
    }
  }
}

// The top and bottom bands span the full width and the sides fit between them, so no pixel is
// blended twice and translucent corners do not come out darker.
void Image::frame(double x0, double y0, double x1, double y1, double thickness, Rgba colour) {
  fillRect(x0, y0, x1, y0 + thickness, colour);
  fillRect(x0, y1 - thickness, x1, y1, colour);
  fillRect(x0, y0 + thickness, x0 + thickness, y1 - thickness, colour);
  fillRect(x1 - thickness, y0 + thickness, x1, y1 - thickness, colour);
}

namespace {

// libpng hands the encoded bytes here, and they go to the vector given to png_set_write_fn.
// Flushing has nothing to do for memory.
void pngWrite(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void pngFlush(png_structp) {}

}  // namespace

std::vector<std::uint8_t> Image::png(bool withAlpha) const {
  std::vector<std::uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) throw std::runtime_error("libpng: cannot make a writer");
  png_infop info = png_create_info_struct(png);
  // libpng long-jumps back to this setjmp on an error; the writer is then destroyed and an
  // exception thrown.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("libpng: encoding failed");
  }
  png_set_write_fn(png, &out, pngWrite, pngFlush);
  // Filtering and a middling level keep the pack small without making every build wait on zlib.
  png_set_compression_level(png, 6);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width_), static_cast<png_uint_32>(height_), 8,
               withAlpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // The row buffer is sized for four channels; RGB output uses only its first three quarters.
  std::vector<std::uint8_t> row(static_cast<std::size_t>(width_) * 4);
  for (int y = 0; y < height_; ++y) {
    const std::uint8_t* source = &pixels_[static_cast<std::size_t>(y) * width_ * 4];
    if (withAlpha) {
      std::copy(source, source + static_cast<std::size_t>(width_) * 4, row.begin());
    } else {
      for (int x = 0; x < width_; ++x) {
        row[x * 3] = source[x * 4];
        row[x * 3 + 1] = source[x * 4 + 1];
        row[x * 3 + 2] = source[x * 4 + 2];
      }
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

namespace {

struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

// The library's error handler must not return. This one jumps back to the setjmp in jpeg so the
// function can clean up and throw instead of taking the library's default exit.
void jpegFail(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

}  // namespace

std::vector<std::uint8_t> Image::jpeg(int quality) const {
  jpeg_compress_struct info{};
  JpegError error{};
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = jpegFail;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // Armed before jpeg_create_compress, so any failure from here on also frees the output buffer
  // that jpeg_mem_dest allocates with malloc.
  if (setjmp(error.jump)) {
    jpeg_destroy_compress(&info);
    std::free(buffer);
    throw std::runtime_error("libjpeg: encoding failed");
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(width_);
  info.image_height = static_cast<JDIMENSION>(height_);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // jpeg_set_defaults reads in_color_space, so the colour space must be set before it.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(width_) * 3);
  while (info.next_scanline < info.image_height) {
    // Alpha is dropped: only the first three bytes of each pixel go to the encoder.
    const std::uint8_t* source = &pixels_[static_cast<std::size_t>(info.next_scanline) * width_ * 4];
    for (int x = 0; x < width_; ++x) {
      row[x * 3] = source[x * 4];
      row[x * 3 + 1] = source[x * 4 + 1];
      row[x * 3 + 2] = source[x * 4 + 2];
    }
    JSAMPROW pointer = row.data();
    jpeg_write_scanlines(&info, &pointer, 1);
  }
  jpeg_finish_compress(&info);
  std::vector<std::uint8_t> out(buffer, buffer + size);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return out;
}

}  // namespace assetpack
