/*
 * Draws procedural pictures into Image objects with the Image drawing calls and, for some of them,
 * draws from a shared Random stream. Each function builds and returns a new image. Those that take
 * a Random consume draws from it, so calling them in a different order changes every later result.
 * Noise and the water normal map are built so their left and right edges, and their top and bottom
 * edges, meet without a seam.
 */
#include "Pictures.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace assetpack {

// Value noise on a cells-by-cells grid of uniform values, smoothly interpolated between grid
// points. cells must be at least one, because the wrap-around index divides by it.
Image tileableNoise(int size, int cells, Random& random, Rgba low, Rgba high, double alphaLow, double alphaHigh) {
  std::vector<double> lattice(static_cast<std::size_t>(cells * cells));
  for (double& value : lattice) value = random.uniform();
  // The double modulo folds any index, negative or too large, back into the grid. With cells 4, i
  // = 4 reads column 0 and i = -1 reads column 3, which makes the picture tile.
  auto at = [&](int i, int j) {
    return lattice[static_cast<std::size_t>(((j % cells + cells) % cells) * cells + ((i % cells + cells) % cells))];
  };
  Image image(size, size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Maps the pixel centre into grid space. With size 64 and cells 4, x = 0 gives fx = 0.03125
      // and x = 63 gives 3.97, just short of wrapping to column 0.
      const double fx = (x + 0.5) * cells / size, fy = (y + 0.5) * cells / size;
      const int i = static_cast<int>(std::floor(fx)), j = static_cast<int>(std::floor(fy));
      double tx = fx - i, ty = fy - j;
      // The smoothstep curve 3t² − 2t³ flattens the blend near each grid point, so the grid lines
      // don't show as creases.
      tx = tx * tx * (3 - 2 * tx);
      ty = ty * ty * (3 - 2 * ty);
      // Bilinear blend of the four surrounding grid values: first along x on the two rows, then
      // between the rows along y.
      const double top = at(i, j) + (at(i + 1, j) - at(i, j)) * tx;
      const double bottom = at(i, j + 1) + (at(i + 1, j + 1) - at(i, j + 1)) * tx;
      const double value = top + (bottom - top) * ty;
      Rgba colour = mix(low, high, value);
      // Alpha follows the same noise value between alphaLow and alphaHigh and overrides whatever
      // alpha mix produced.
      colour.a = alphaLow + (alphaHigh - alphaLow) * value;
      image.set(x, y, colour);
    }
  }
  return image;
}

Image signPicture(int width, int height, Rgba board, Rgba ink, Random& random, bool withAlpha) {
  Image image(width, height, withAlpha ? Rgba{0, 0, 0, 0} : board);
  // The border is 6% of the shorter side but never under 2 pixels. A 128 x 64 sign gets 3.84.
  const double border = std::max(2.0, std::min(width, height) * 0.06);
  image.fillRect(0, 0, width, height, board);
  image.frame(0, 0, width, height, border, shade(board, 0.55));
  // One bar of writing per 40 pixels of height, with at least one. Height 64 gives 1 bar and
  // height 120 gives 3.
  const int lines = std::max(1, height / 40);
  for (int line = 0; line < lines; ++line) {
    // Each bar sits at the middle of an equal band inside twice the border. Bar length is half to
    // all of the inner width, chosen at random.
    const double y = border * 2 + (height - border * 4) * (line + 0.5) / lines;
    const double length = (width - border * 4) * (0.5 + 0.5 * random.uniform());
    image.drawLine(border * 2, y, border * 2 + length, y, std::max(2.0, height / 24.0), ink);
  }
  // The emblem disc sits three borders in from the top-right corner.
  image.fillDisc(width - border * 3, border * 3, std::max(2.0, std::min(width, height) * 0.08), ink);
  return image;
}

// Each drawing is laid out on a 64-unit grid and scaled by s. Any kind not listed falls through to
// a plain gold disc.
Image iconPicture(const std::string& kind, int size) {
  Image image(size, size, {0, 0, 0, 0});
  const double s = size / 64.0;
  const Rgba steel{0.78, 0.8, 0.85, 1}, wood{0.55, 0.35, 0.18, 1}, gold{0.9, 0.75, 0.2, 1}, dark{0.15, 0.15, 0.18, 1};
  const Rgba cloth{0.6, 0.3, 0.25, 1}, skin{0.9, 0.72, 0.58, 1}, glass{0.25, 0.55, 0.3, 1};
  // A soft round backdrop so every icon reads on any background.
  image.fillDisc(32 * s, 32 * s, 30 * s, {0, 0, 0, 0.35});
  if (kind == "sword" || kind == "sword2" || kind == "dagger") {
    const double length = kind == "dagger" ? 26 : 44;
    // The blade runs diagonally up and to the right. Its offset of length × 0.7 on each axis gives
    // a blade close to length units long, about 43.6 for a sword.
    image.drawLine(14 * s, 50 * s, (14 + length * 0.7) * s, (50 - length * 0.7) * s, 5 * s, kind == "sword2" ? gold : steel);
    image.drawLine(8 * s, 44 * s, 20 * s, 56 * s, 4 * s, gold);
    image.drawLine(6 * s, 58 * s, 14 * s, 50 * s, 4 * s, wood);
  } else if (kind == "battleaxe") {
    image.drawLine(16 * s, 56 * s, 46 * s, 10 * s, 4 * s, wood);
    image.fillDisc(44 * s, 18 * s, 11 * s, steel);
  } else if (kind == "torch") {
    image.drawLine(24 * s, 58 * s, 36 * s, 24 * s, 6 * s, wood);
    image.fillDisc(37 * s, 18 * s, 9 * s, {1, 0.55, 0.1, 1});
    image.fillDisc(37 * s, 16 * s, 5 * s, {1, 0.9, 0.4, 1});
  } else if (kind == "coins") {
    for (int i = 0; i < 4; ++i) image.fillDisc((22 + 7 * i) * s, (42 - 5 * i) * s, 11 * s, shade(gold, 0.8 + 0.06 * i));
  } else if (kind == "bottle" || kind == "opium") {
    image.fillRect(22 * s, 26 * s, 42 * s, 56 * s, kind == "bottle" ? glass : Rgba{0.5, 0.35, 0.5, 1});
    image.fillRect(28 * s, 12 * s, 36 * s, 26 * s, kind == "bottle" ? glass : wood);
  } else if (kind == "book") {
    image.fillRect(16 * s, 12 * s, 48 * s, 54 * s, cloth);
    image.fillRect(20 * s, 16 * s, 46 * s, 50 * s, {0.95, 0.92, 0.85, 1});
  } else if (kind == "card" || kind == "card2") {
    image.fillRect(18 * s, 10 * s, 46 * s, 54 * s, {1, 1, 1, 1});
    image.fillDisc(32 * s, 32 * s, 8 * s, kind == "card" ? Rgba{0.8, 0.1, 0.1, 1} : dark);
  } else if (kind == "broom") {
    image.drawLine(40 * s, 6 * s, 28 * s, 44 * s, 4 * s, wood);
    image.fillRect(16 * s, 42 * s, 40 * s, 58 * s, {0.85, 0.75, 0.35, 1});
  } else if (kind == "bucket") {
    image.fillRect(18 * s, 24 * s, 46 * s, 54 * s, wood);
    image.drawLine(18 * s, 24 * s, 32 * s, 10 * s, 2 * s, dark);
    image.drawLine(46 * s, 24 * s, 32 * s, 10 * s, 2 * s, dark);
  } else if (kind == "corpse") {
    image.fillRect(8 * s, 30 * s, 48 * s, 40 * s, cloth);
    image.fillDisc(52 * s, 35 * s, 6 * s, skin);
  } else if (kind == "fist") {
    image.fillDisc(32 * s, 34 * s, 16 * s, skin);
    for (int i = 0; i < 4; ++i) image.drawLine((22 + 7 * i) * s, 24 * s, (22 + 7 * i) * s, 34 * s, 2 * s, shade(skin, 0.7));
  } else if (kind == "flute") {
    image.drawLine(10 * s, 50 * s, 54 * s, 14 * s, 5 * s, wood);
    for (int i = 0; i < 4; ++i) image.fillDisc((26 + 6 * i) * s, (37 - 5 * i) * s, 1.5 * s, dark);
  } else if (kind == "hauberk") {
    image.fillRect(20 * s, 14 * s, 44 * s, 54 * s, steel);
    image.fillRect(10 * s, 14 * s, 20 * s, 34 * s, steel);
    image.fillRect(44 * s, 14 * s, 54 * s, 34 * s, steel);
  } else if (kind == "helmet") {
    image.fillDisc(32 * s, 36 * s, 18 * s, steel);
    // Painting fully transparent over the lower part of the disc cuts it to a dome. It also clears
    // the backdrop disc in that rectangle.
    image.fillRect(12 * s, 36 * s, 52 * s, 54 * s, {0, 0, 0, 0});
    image.fillRect(14 * s, 36 * s, 50 * s, 42 * s, shade(steel, 0.8));
  } else if (kind == "horse") {
    image.fillRect(14 * s, 26 * s, 46 * s, 40 * s, wood);
    image.fillRect(42 * s, 14 * s, 52 * s, 30 * s, wood);
    for (int i = 0; i < 2; ++i) {
      image.fillRect((16 + 24 * i) * s, 40 * s, (20 + 24 * i) * s, 56 * s, wood);
    }
  } else {
    image.fillDisc(32 * s, 32 * s, 18 * s, gold);
  }
  return image;
}

Image glowPicture(int size, Rgba colour, bool withAlpha) {
  Image image(size, size, withAlpha ? Rgba{0, 0, 0, 0} : Rgba{0, 0, 0, 1});
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Distance from the centre in units of half the size. It is 0 at the centre and 1 at the
      // edge of the inscribed circle, and the clamp makes the corners beyond that zero.
      const double d = std::hypot(x + 0.5 - size / 2.0, y + 0.5 - size / 2.0) / (size / 2.0);
      const double strength = std::clamp(1.0 - d, 0.0, 1.0);
      // At d = 0.5, strength is 0.5, falloff is 0.25 and the white weight falloff² is 0.0625. Only
      // the core turns noticeably white.
      const double falloff = strength * strength;
      const Rgba lit = mix(colour, {1, 1, 1, 1}, falloff * falloff);
      if (withAlpha) {
        image.set(x, y, {lit.r, lit.g, lit.b, falloff});
      } else {
        // Without alpha, the fade is multiplied into the colour over opaque black.
        image.set(x, y, {lit.r * falloff, lit.g * falloff, lit.b * falloff, 1});
      }
    }
  }
  return image;
}

Image waterNormalPicture(int size, Random& random, int waves) {
  struct Wave {
    int kx, ky;
    double phase, amplitude;
  };
  std::vector<Wave> list;
  for (int i = 0; i < waves; ++i) {
    // Each wave gets whole-number wave counts kx and ky, a random phase and an amplitude between
    // 0.1 and 0.3.
    list.push_back({1 + random.below(5), random.below(7) - 3, random.range(0, 2 * std::numbers::pi), random.range(0.1, 0.3)});
  }
  Image image(size, size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      double dx = 0, dz = 0;
      for (const Wave& w : list) {
        // Whole numbers of waves across the picture keep it tileable.
        const double angle = 2 * std::numbers::pi * (w.kx * x + w.ky * y) / size + w.phase;
        // The slopes along x and z grow with each wave's count on that axis, times the cosine of
        // its phase angle.
        dx += w.amplitude * w.kx * std::cos(angle) / 4;
        dz += w.amplitude * w.ky * std::cos(angle) / 4;
      }
      // The normal (−dx, 1, −dz) is normalised and packed from −1..1 into 0..1. Flat water (dx =
      // dz = 0) gives (0.5, 0.5, 1).
      const double length = std::sqrt(dx * dx + dz * dz + 1);
      image.set(x, y, {0.5 - 0.5 * dx / length, 0.5 - 0.5 * dz / length, 0.5 + 0.5 / length, 1});
    }
  }
  return image;
}

}  // namespace assetpack
