#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace terravox_test {

using Rgba = std::array<uint8_t, 4>;

// RGBA8 pixels read back from GL: rows bottom-up, as GL numbers them, so pixel(0, 0) is the lower-left corner.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;

  Rgba pixel(int x, int y) const;
};

// The pixels of the rectangle of `framebuffer` (0 for the default one), read with the test's own GL calls.
Image readPixels(uint32_t framebuffer, int x, int y, int width, int height);

// Success when every channel of the pixel is within `tolerance` of the expected value.
::testing::AssertionResult pixelNear(const Image& image, int x, int y, Rgba expected, int tolerance = 0);

// Writes the image as a PNG file (top row first); throws std::runtime_error when it cannot.
void writePng(const std::string& path, const Image& image);

// When the running test has failed so far, writes the picture for a person to look at, as
// "test-output/<suite>.<test>.<label>.png" under the working folder (the test's build folder), and with an
// expected picture also "<label>.expected.png" and "<label>.difference.png"; returns the path of the picture,
// or "" when the test has not failed.
std::string writePngOnFailure(const Image& actual, const std::string& label, const Image* expected = nullptr);

// Writes the picture whether or not the test failed, as "test-output/<suite>.<test>.<label>.png" under the working
// folder, for pictures a person is meant to look at; returns the path. Throws std::runtime_error when it cannot.
std::string writePngAlways(const Image& image, const std::string& label);

}  // namespace terravox_test
