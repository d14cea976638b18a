#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace assetpack {

// An 8-bit RGBA raster with the few drawing operations the pack's pictures need, and its PNG and JPEG
// encodings (libpng, libjpeg-turbo; neither writes time stamps or host data). Row 0 is the top row.
// Encoding throws std::runtime_error when the library reports a failure.
struct Rgba {
  double r = 0, g = 0, b = 0, a = 1;  // each 0..1
};

class Image {
 public:
  Image(int width, int height, Rgba fill = {});

  int width() const { return width_; }
  int height() const { return height_; }

  Rgba get(int x, int y) const;
  void set(int x, int y, Rgba colour);
  // Paints colour over the pixel with the given coverage (0..1), the colour's own alpha included.
  void blend(int x, int y, Rgba colour, double coverage = 1.0);
  void fillRect(double x0, double y0, double x1, double y1, Rgba colour);
  // A disc with a one-pixel soft edge.
  void fillDisc(double cx, double cy, double radius, Rgba colour);
  void drawLine(double x0, double y0, double x1, double y1, double thickness, Rgba colour);
  // A rectangular frame of the given thickness inside the rectangle.
  void frame(double x0, double y0, double x1, double y1, double thickness, Rgba colour);

  std::vector<std::uint8_t> png(bool withAlpha) const;
  std::vector<std::uint8_t> jpeg(int quality = 85) const;

 private:
  int width_;
  int height_;
  std::vector<std::uint8_t> pixels_;
};

Rgba mix(Rgba a, Rgba b, double t);
Rgba shade(Rgba colour, double factor);

}  // namespace assetpack
