#pragma once

#include <string>

#include "Image.h"
#include "Random.h"

namespace assetpack {

// Pattern pictures drawn from code: tileable noise, glows, signs, and the small icons of the inventory.
// Noise that tiles: value noise on a lattice that wraps around at the picture's edges.
Image tileableNoise(int size, int cells, Random& random, Rgba low, Rgba high, double alphaLow = 1, double alphaHigh = 1);
// A sign board: a framed panel with a few bars of "writing" and an emblem.
Image signPicture(int width, int height, Rgba board, Rgba ink, Random& random, bool withAlpha);
// A square icon with a transparent background; kind picks the drawing.
Image iconPicture(const std::string& kind, int size);
// A radial glow, white at the centre fading to the edge; alpha carries the fade when withAlpha.
Image glowPicture(int size, Rgba colour, bool withAlpha);
// A tileable normal map of gentle waves: blue is up, red and green the slope along x and z.
Image waterNormalPicture(int size, Random& random, int waves);

}  // namespace assetpack
