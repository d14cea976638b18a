#pragma once

#include <cstdint>

namespace terravox_gl::detail {

// GL's pixel-store state for uploads from client memory.
struct UnpackState {
  int alignment = 4;
  int rowLength = 0;
  int skipRows = 0;
  int skipPixels = 0;
  int imageHeight = 0;
  int skipImages = 0;
};

// The number of bytes GL reads from client memory for a width x height x depth upload of the given format and
// type under `unpack` (the image-height and skip-images settings count only for 3D uploads). 0 when a size is
// 0 or negative (GL then reads nothing); UINT64_MAX when the count does not fit 64 bits. Throws
// std::invalid_argument for a format or type that GL has no pixel size for.
uint64_t pixelUploadBytes(int width, int height, int depth, int format, int type, const UnpackState& unpack,
                          bool threeDimensional);

// The one- and two-channel formats that stand for the unsized LUMINANCE, LUMINANCE_ALPHA and ALPHA formats of
// OpenGL ES, which a core profile rejects: the format to send, the sized internal format for the type, and the
// swizzle (red, green, blue, alpha sources) that makes the channels read as the old format did.
struct LegacyFormat {
  int format;
  int internalFormat;
  int swizzle[4];
};
// The replacement for a LUMINANCE, LUMINANCE_ALPHA or ALPHA format, or null for any other format.
const LegacyFormat* legacyFormat(int format, int type);

}  // namespace terravox_gl::detail
