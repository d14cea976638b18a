/*
 * Reads pixels back from GL framebuffers into Image, compares single pixels against expected
 * colours within a tolerance, and saves PNG pictures under test-output for people to inspect.
 * readPixels saves and restores the read framebuffer binding and pack alignment, leaving GL state
 * as it found it. writePngOnFailure asks gtest whether the running test has failed so far, so it
 * belongs after a test's checks.
 */
#include "support/Image.h"

// The test's own GL calls come straight from the system's libOpenGL, independent of the gl object under test.
#define GL_GLEXT_PROTOTYPES
#include <GL/glcorearb.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <stdexcept>

namespace terravox_test {

Rgba Image::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) {
    throw std::out_of_range("pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is outside the " +
                            std::to_string(width) + "x" + std::to_string(height) + " image");
  }
  // Rows run bottom-up at 4 bytes a pixel: in an 8-wide image, pixel (3, 2) starts at byte (2 * 8
  // + 3) * 4 = 76.
  const size_t at = (static_cast<size_t>(y) * width + x) * 4;
  return {rgba[at], rgba[at + 1], rgba[at + 2], rgba[at + 3]};
}

Image readPixels(uint32_t framebuffer, int x, int y, int width, int height) {
  GLint previousFramebuffer = 0;
  GLint previousAlignment = 4;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousFramebuffer);
  glGetIntegerv(GL_PACK_ALIGNMENT, &previousAlignment);
  // The buffer holds width * height * 4 bytes, counted in size_t rather than int.
  Image image{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4)};
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
  // Rows land back to back with no padding, matching the layout pixel() indexes.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
  glPixelStorei(GL_PACK_ALIGNMENT, previousAlignment);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previousFramebuffer));
  return image;
}

::testing::AssertionResult pixelNear(const Image& image, int x, int y, Rgba expected, int tolerance) {
  const Rgba actual = image.pixel(x, y);
  for (int channel = 0; channel < 4; ++channel) {
    // Each channel is compared separately as an int: expected 128, actual 130 and tolerance 1
    // gives 2 > 1, and the first such channel ends the check.
    if (std::abs(int(actual[channel]) - int(expected[channel])) > tolerance) {
      const auto text = [](const Rgba& c) {
        std::string out = "(";
        for (int k = 0; k < 4; ++k) {
          if (k > 0) out += ", ";
          out += std::to_string(c[k]);
        }
        return out + ")";
      };
      return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << text(actual) << ", expected "
                                           << text(expected) << " within " << tolerance;
    }
  }
  return ::testing::AssertionSuccess();
}

void writePng(const std::string& path, const Image& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGBA;
  // A negative stride writes the bottom-up rows top row first.
  const png_int_32 stride = -static_cast<png_int_32>(image.width * 4);
  // The 0 asks for no 8-bit conversion and the null pointer means no colour map; a 0 result means
  // failure, with libpng's reason in png.message.
  if (png_image_write_to_file(&png, path.c_str(), 0, image.rgba.data(), stride, nullptr) == 0) {
    throw std::runtime_error("cannot write " + path + ": " + png.message);
  }
}

namespace {

// "test-output/<suite>.<test>.<label>" under the working folder, the folder made when missing.
std::string outputStem(const std::string& label) {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::filesystem::path folder = std::filesystem::current_path() / "test-output";
  std::filesystem::create_directories(folder);
  // Suite and test names make each test's pictures distinct; using the same label twice within one
  // test overwrites the earlier file.
  return (folder / (std::string(test->test_suite_name()) + "." + test->name() + "." + label)).string();
}

}  // namespace

std::string writePngOnFailure(const Image& actual, const std::string& label, const Image* expected) {
  // Failures anywhere in the current test so far count, including ones recorded before this image
  // was read.
  if (!::testing::Test::HasFailure()) return "";
  const std::string stem = outputStem(label);
  writePng(stem + ".png", actual);
  // An expected picture of another size is skipped, and only the actual picture is written.
  if (expected != nullptr && expected->width == actual.width && expected->height == actual.height) {
    writePng(stem + ".expected.png", *expected);
    Image difference{actual.width, actual.height, std::vector<uint8_t>(actual.rgba.size())};
    for (size_t i = 0; i < actual.rgba.size(); ++i) {
      // Alpha is forced to 255 so the difference stays visible; the colour channels are promoted
      // to int before subtracting, so 50 against 200 gives 150 rather than wrapping.
      difference.rgba[i] = (i % 4 == 3) ? 255 : static_cast<uint8_t>(std::abs(actual.rgba[i] - expected->rgba[i]));
    }
    writePng(stem + ".difference.png", difference);
  }
  // The path is printed so a failed run's log shows where the picture went.
  std::cout << "picture of the failed check: " << stem << ".png" << std::endl;
  return stem + ".png";
}

std::string writePngAlways(const Image& image, const std::string& label) {
  // Writes whether or not the test failed, to the same kind of path writePngOnFailure uses.
  const std::string path = outputStem(label) + ".png";
  writePng(path, image);
  return path;
}

}  // namespace terravox_test
