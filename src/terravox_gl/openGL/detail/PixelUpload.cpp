/*
 * Works out how many bytes GL reads from client memory for a pixel upload, and maps the legacy
 * LUMINANCE, LUMINANCE_ALPHA and ALPHA formats to core-profile formats plus a swizzle.
 * componentsOf and componentBytes (or packedPixelBytes) give a pixel's size. pixelUploadBytes adds
 * the unpack row padding, row length, image height and skips on top of that. legacyFormat needs no
 * shared state beyond its own function-local statics.
 */
#include "terravox_gl/openGL/detail/PixelUpload.h"

#include <GL/glcorearb.h>

#include <stdexcept>
#include <string>

namespace terravox_gl::detail {

namespace {

// Enum values of formats that only OpenGL ES and compatibility profiles know.
constexpr int legacyLuminance = 0x1909;
constexpr int legacyLuminanceAlpha = 0x190A;

// Only the format's channel count matters here, not whether it is normalized, integer, depth or
// stencil. An unknown format throws, so pixelUploadBytes rejects it even for a zero-sized upload.
int componentsOf(int format) {
  switch (format) {
    case GL_RED:
    case GL_GREEN:
    case GL_BLUE:
    case GL_ALPHA:
    case legacyLuminance:
    case GL_RED_INTEGER:
    case GL_GREEN_INTEGER:
    case GL_BLUE_INTEGER:
    case GL_DEPTH_COMPONENT:
    case GL_STENCIL_INDEX:
      return 1;
    case GL_RG:
    case GL_RG_INTEGER:
    case legacyLuminanceAlpha:
    case GL_DEPTH_STENCIL:
      return 2;
    case GL_RGB:
    case GL_BGR:
    case GL_RGB_INTEGER:
    case GL_BGR_INTEGER:
      return 3;
    case GL_RGBA:
    case GL_BGRA:
    case GL_RGBA_INTEGER:
    case GL_BGRA_INTEGER:
      return 4;
    default:
      throw std::invalid_argument("pixel format " + std::to_string(format) + " is not supported for uploads");
  }
}

// Bytes of one component, or 0 for a packed type (whose size is that of a whole pixel).
int componentBytes(int type) {
  switch (type) {
    case GL_UNSIGNED_BYTE:
    case GL_BYTE:
      return 1;
    case GL_UNSIGNED_SHORT:
    case GL_SHORT:
    case GL_HALF_FLOAT:
      return 2;
    case GL_UNSIGNED_INT:
    case GL_INT:
    case GL_FLOAT:
      return 4;
    default:
      return 0;
  }
}

// Reached only when componentBytes returned 0, so a type that is neither plain nor packed ends
// here and throws.
int packedPixelBytes(int type) {
  switch (type) {
    case GL_UNSIGNED_BYTE_3_3_2:
    case GL_UNSIGNED_BYTE_2_3_3_REV:
      return 1;
    case GL_UNSIGNED_SHORT_5_6_5:
    case GL_UNSIGNED_SHORT_5_6_5_REV:
    case GL_UNSIGNED_SHORT_4_4_4_4:
    case GL_UNSIGNED_SHORT_4_4_4_4_REV:
    case GL_UNSIGNED_SHORT_5_5_5_1:
    case GL_UNSIGNED_SHORT_1_5_5_5_REV:
      return 2;
    case GL_UNSIGNED_INT_8_8_8_8:
    case GL_UNSIGNED_INT_8_8_8_8_REV:
    case GL_UNSIGNED_INT_10_10_10_2:
    case GL_UNSIGNED_INT_2_10_10_10_REV:
    case GL_UNSIGNED_INT_24_8:
    case GL_UNSIGNED_INT_10F_11F_11F_REV:
    case GL_UNSIGNED_INT_5_9_9_9_REV:
      return 4;
    case GL_FLOAT_32_UNSIGNED_INT_24_8_REV:
      return 8;
    default:
      throw std::invalid_argument("pixel type " + std::to_string(type) + " is not supported for uploads");
  }
}

using Wide = unsigned __int128;

}  // namespace

// Format and type are checked before the size test, so a bad enum throws even when width, height
// or depth is 0.
uint64_t pixelUploadBytes(int width, int height, int depth, int format, int type, const UnpackState& unpack,
                          bool threeDimensional) {
  const int components = componentsOf(format);
  const int component = componentBytes(type);
  // For packed types a whole pixel is one element.
  const Wide elementBytes = component != 0 ? component : packedPixelBytes(type);
  // Plain types give channels times component size, for example GL_RGB with GL_UNSIGNED_BYTE is 3
  // × 1 = 3. Packed types give the packed size, for example GL_RGB with GL_UNSIGNED_SHORT_5_6_5 is
  // 2.
  const Wide groupBytes = component != 0 ? Wide(components) * component : elementBytes;
  if (width <= 0 || height <= 0 || depth <= 0) return 0;

  // A zero or negative alignment counts as 1, meaning no padding.
  const Wide alignment = unpack.alignment > 0 ? unpack.alignment : 1;
  const Wide rowPixels = unpack.rowLength > 0 ? unpack.rowLength : width;
  Wide rowBytes = groupBytes * rowPixels;
  // Rows are padded only when one element is smaller than the alignment. With GL_RGB bytes, width
  // 3 and alignment 4, rowBytes goes from 9 to 12. With GL_FLOAT (4 bytes) and alignment 4, rows
  // stay unpadded.
  if (elementBytes < alignment) rowBytes = (rowBytes + alignment - 1) / alignment * alignment;
  const Wide imageRows = threeDimensional && unpack.imageHeight > 0 ? unpack.imageHeight : height;
  const Wide imageBytes = imageRows * rowBytes;

  const auto nonNegative = [](int value) { return Wide(value > 0 ? value : 0); };
  // Negative skip values count as 0.
  Wide bytes = nonNegative(unpack.skipPixels) * groupBytes + nonNegative(unpack.skipRows) * rowBytes;
  if (threeDimensional) bytes += (nonNegative(unpack.skipImages) + Wide(depth - 1)) * imageBytes;
  // The last row adds only width groups, not a whole padded row. With width 3, height 2, GL_RGB
  // bytes and alignment 4, the total is 1 × 12 + 3 × 3 = 21.
  bytes += Wide(height - 1) * rowBytes + Wide(width) * groupBytes;
  // The 128-bit products of int-sized factors stay far below 2^128, so the only overflow handled
  // is the final clamp to 64 bits.
  return bytes > Wide(UINT64_MAX) ? UINT64_MAX : static_cast<uint64_t>(bytes);
}

// The type picks the sized format: GL_FLOAT gives the 32F one, GL_HALF_FLOAT the 16F one, and any
// other type the 8-bit one. The returned pointers refer to function-local statics and stay valid
// for the program's life.
const LegacyFormat* legacyFormat(int format, int type) {
  static const LegacyFormat luminance8{GL_RED, GL_R8, {GL_RED, GL_RED, GL_RED, GL_ONE}};
  static const LegacyFormat luminance16f{GL_RED, GL_R16F, {GL_RED, GL_RED, GL_RED, GL_ONE}};
  static const LegacyFormat luminance32f{GL_RED, GL_R32F, {GL_RED, GL_RED, GL_RED, GL_ONE}};
  static const LegacyFormat luminanceAlpha8{GL_RG, GL_RG8, {GL_RED, GL_RED, GL_RED, GL_GREEN}};
  static const LegacyFormat luminanceAlpha16f{GL_RG, GL_RG16F, {GL_RED, GL_RED, GL_RED, GL_GREEN}};
  static const LegacyFormat luminanceAlpha32f{GL_RG, GL_RG32F, {GL_RED, GL_RED, GL_RED, GL_GREEN}};
  static const LegacyFormat alpha8{GL_RED, GL_R8, {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED}};
  static const LegacyFormat alpha16f{GL_RED, GL_R16F, {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED}};
  static const LegacyFormat alpha32f{GL_RED, GL_R32F, {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED}};
  const bool isFloat = type == GL_FLOAT;
  const bool isHalf = type == GL_HALF_FLOAT;
  switch (format) {
    case legacyLuminance:
      return isFloat ? &luminance32f : isHalf ? &luminance16f : &luminance8;
    case legacyLuminanceAlpha:
      return isFloat ? &luminanceAlpha32f : isHalf ? &luminanceAlpha16f : &luminanceAlpha8;
    case GL_ALPHA:
      return isFloat ? &alpha32f : isHalf ? &alpha16f : &alpha8;
    default:
      return nullptr;
  }
}

}  // namespace terravox_gl::detail
