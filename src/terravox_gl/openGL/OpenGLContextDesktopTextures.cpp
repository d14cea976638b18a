/*
 * Forwards texture, framebuffer and renderbuffer calls of the gl object to desktop GL, with checks
 * and format changes around uploads. Each pixel upload first reads the current unpack state from
 * GL and throws if the NativeArray holds fewer bytes than that state and the size need, so GL
 * never reads past it. texImage and texStorage let storageFormat replace a legacy internal format
 * and set a swizzle on the texture bound to the target, and every upload maps its transfer format
 * through transferFormat. A texture must be bound before its storage is defined for that swizzle
 * to land on it.
 */
#include "terravox_gl/openGL/OpenGLContextDesktop.h"

// The textures, framebuffers and renderbuffers of the gl object (the other kinds are in the other
// OpenGLContextDesktop*.cpp files).
#include "terravox_gl/openGL/detail/ContextCalls.h"
#include "terravox_gl/openGL/detail/PixelUpload.h"

#include <cstdint>

namespace terravox_gl {

namespace {

// The target whose parameters apply to an upload target: a cube map face belongs to the cube map.
GLenum parameterTarget(int target) {
  // The six cube map face enums are consecutive in GL, from POSITIVE_X to NEGATIVE_Z, so one range
  // test catches every face.
  if (target >= GL_TEXTURE_CUBE_MAP_POSITIVE_X && target <= GL_TEXTURE_CUBE_MAP_NEGATIVE_Z) return GL_TEXTURE_CUBE_MAP;
  return static_cast<GLenum>(target);
}

// The bytes an upload reads, under the current unpack state, checked against the pixel array.
void checkPixelBytes(OpenGLLibrary& library, const char* operation, int width, int height, int depth, int format,
                     int type, const NativeArray& pixels, bool threeDimensional) {
  // A free function has no library_, so it binds glGetIntegerv directly instead of through
  // GL_CALL.
  auto getInteger = detail::bind(library, library.entryPoints().glGetIntegerv);
  detail::UnpackState unpack;
  getInteger(GL_UNPACK_ALIGNMENT, &unpack.alignment);
  getInteger(GL_UNPACK_ROW_LENGTH, &unpack.rowLength);
  getInteger(GL_UNPACK_SKIP_ROWS, &unpack.skipRows);
  getInteger(GL_UNPACK_SKIP_PIXELS, &unpack.skipPixels);
  // Image height and skipped images matter only to 3D uploads; 2D checks read neither and keep
  // UnpackState's defaults.
  if (threeDimensional) {
    getInteger(GL_UNPACK_IMAGE_HEIGHT, &unpack.imageHeight);
    getInteger(GL_UNPACK_SKIP_IMAGES, &unpack.skipImages);
  }
  const uint64_t needed = detail::pixelUploadBytes(width, height, depth, format, type, unpack, threeDimensional);
  // Throws std::out_of_range before any upload, with a message giving the size, format, type, the
  // bytes needed and the bytes the array holds.
  if (needed > pixels.lengthInBytes()) {
    throw std::out_of_range(std::string(operation) + ": " + std::to_string(width) + "x" + std::to_string(height) +
                            (threeDimensional ? "x" + std::to_string(depth) : std::string()) + " pixels of format " +
                            std::to_string(format) + " and type " + std::to_string(type) + " need " +
                            std::to_string(needed) + " bytes, the " + pixels.typeName() + " holds " +
                            std::to_string(pixels.lengthInBytes()));
  }
}

// For texImage and texStorage: a legacy internal format becomes its one- or two-channel replacement, with the
// swizzle that makes it read as before set on the texture bound to the target.
int storageFormat(OpenGLLibrary& library, int target, int internalFormat, int type) {
  const detail::LegacyFormat* legacy = detail::legacyFormat(internalFormat, type);
  // A format that legacyFormat does not know passes through unchanged and touches no texture
  // state.
  if (legacy == nullptr) return internalFormat;
  // The swizzle goes to whatever texture is bound to the target at this moment, on the cube map
  // itself for a face target.
  detail::bind(library, library.entryPoints().glTexParameteriv)(parameterTarget(target), GL_TEXTURE_SWIZZLE_RGBA,
                                                                legacy->swizzle);
  return legacy->internalFormat;
}

int transferFormat(int format, int type) {
  const detail::LegacyFormat* legacy = detail::legacyFormat(format, type);
  // Uses the same lookup as storageFormat, so the transfer format agrees with the replaced storage
  // format.
  return legacy == nullptr ? format : legacy->format;
}

}  // namespace

// Textures

uint32_t OpenGLContextDesktop::createTexture() {
  GLuint name = 0;
  // Reserves a name only; GL makes the texture object at its first bind.
  GL_CALL(glGenTextures)(1, &name);
  return name;
}

void OpenGLContextDesktop::bindTexture(int target, uint32_t texture) {
  GL_CALL(glBindTexture)(target, texture);
}

void OpenGLContextDesktop::activeTexture(int texture) {
  GL_CALL(glActiveTexture)(texture);
}

void OpenGLContextDesktop::texImage2D(int target, int level, int internalFormat, int width, int height, int border,
                                      int format, int type, const NativeArray* pixels) {
  // A null array allocates the level without data and skips the size check.
  const void* bytes = pixels == nullptr ? nullptr : pixels->data();
  if (pixels != nullptr) checkPixelBytes(*library_, "texImage2D", width, height, 1, format, type, *pixels, false);
  // Runs after the size check, so an upload that throws leaves the texture's swizzle unchanged.
  const int storage = storageFormat(*library_, target, internalFormat, type);
  GL_CALL(glTexImage2D)(target, level, storage, width, height, border, transferFormat(format, type), type, bytes);
}

void OpenGLContextDesktop::texImage3D(int target, int level, int internalFormat, int width, int height, int depth,
                                      int border, int format, int type, const NativeArray* pixels) {
  const void* bytes = pixels == nullptr ? nullptr : pixels->data();
  if (pixels != nullptr) checkPixelBytes(*library_, "texImage3D", width, height, depth, format, type, *pixels, true);
  const int storage = storageFormat(*library_, target, internalFormat, type);
  GL_CALL(glTexImage3D)
  (target, level, storage, width, height, depth, border, transferFormat(format, type), type, bytes);
}

void OpenGLContextDesktop::texSubImage2D(int target, int level, int xoffset, int yoffset, int width, int height,
                                         int format, int type, const NativeArray* pixels) {
  // A sub-upload without data throws std::invalid_argument instead of reaching GL.
  if (pixels == nullptr) throw std::invalid_argument("texSubImage2D needs pixel data");
  const void* bytes = pixels->data();
  checkPixelBytes(*library_, "texSubImage2D", width, height, 1, format, type, *pixels, false);
  // transferFormat applies the same rule texImage2D used, so a legacy texture keeps receiving data
  // in its replacement format.
  GL_CALL(glTexSubImage2D)(target, level, xoffset, yoffset, width, height, transferFormat(format, type), type, bytes);
}

void OpenGLContextDesktop::texSubImage3D(int target, int level, int xoffset, int yoffset, int zoffset, int width,
                                         int height, int depth, int format, int type, const NativeArray* pixels) {
  if (pixels == nullptr) throw std::invalid_argument("texSubImage3D needs pixel data");
  const void* bytes = pixels->data();
  checkPixelBytes(*library_, "texSubImage3D", width, height, depth, format, type, *pixels, true);
  GL_CALL(glTexSubImage3D)
  (target, level, xoffset, yoffset, zoffset, width, height, depth, transferFormat(format, type), type, bytes);
}

void OpenGLContextDesktop::texStorage2D(int target, int levels, int internalFormat, int width, int height) {
  // texStorage has no type argument, so the legacy lookup is made with GL_UNSIGNED_BYTE.
  const int storage = storageFormat(*library_, target, internalFormat, GL_UNSIGNED_BYTE);
  GL_CALL(glTexStorage2D)(target, levels, storage, width, height);
}

void OpenGLContextDesktop::texStorage3D(int target, int levels, int internalFormat, int width, int height, int depth) {
  const int storage = storageFormat(*library_, target, internalFormat, GL_UNSIGNED_BYTE);
  GL_CALL(glTexStorage3D)(target, levels, storage, width, height, depth);
}

void OpenGLContextDesktop::texParameteri(int target, int name, int value) {
  GL_CALL(glTexParameteri)(target, name, value);
}

void OpenGLContextDesktop::texParameterf(int target, int name, double value) {
  GL_CALL(glTexParameterf)(target, name, detail::real(value));
}

void OpenGLContextDesktop::pixelStorei(int name, int value) {
  // These two names never reach GL: the call returns with no change, so uploads here are neither
  // flipped nor premultiplied by them.
  if (name == UNPACK_FLIP_Y_WEBGL || name == UNPACK_PREMULTIPLY_ALPHA_WEBGL) return;
  GL_CALL(glPixelStorei)(name, value);
}

void OpenGLContextDesktop::generateMipmap(int target) {
  GL_CALL(glGenerateMipmap)(target);
}

void OpenGLContextDesktop::deleteTexture(uint32_t texture) {
  // Deletes one name through the address of the copied parameter.
  GL_CALL(glDeleteTextures)(1, &texture);
}

// Framebuffers and renderbuffers

uint32_t OpenGLContextDesktop::createFramebuffer() {
  GLuint name = 0;
  GL_CALL(glGenFramebuffers)(1, &name);
  return name;
}

void OpenGLContextDesktop::bindFramebuffer(int target, uint32_t framebuffer) {
  GL_CALL(glBindFramebuffer)(target, framebuffer);
}

void OpenGLContextDesktop::framebufferTexture2D(int target, int attachment, int textureTarget, uint32_t texture,
                                                int level) {
  GL_CALL(glFramebufferTexture2D)(target, attachment, textureTarget, texture, level);
}

void OpenGLContextDesktop::framebufferRenderbuffer(int target, int attachment, int renderbufferTarget,
                                                   uint32_t renderbuffer) {
  GL_CALL(glFramebufferRenderbuffer)(target, attachment, renderbufferTarget, renderbuffer);
}

void OpenGLContextDesktop::deleteFramebuffer(uint32_t framebuffer) {
  GL_CALL(glDeleteFramebuffers)(1, &framebuffer);
}

uint32_t OpenGLContextDesktop::createRenderbuffer() {
  GLuint name = 0;
  GL_CALL(glGenRenderbuffers)(1, &name);
  return name;
}

void OpenGLContextDesktop::bindRenderbuffer(int target, uint32_t renderbuffer) {
  GL_CALL(glBindRenderbuffer)(target, renderbuffer);
}

void OpenGLContextDesktop::renderbufferStorage(int target, int internalFormat, int width, int height) {
  GL_CALL(glRenderbufferStorage)(target, internalFormat, width, height);
}

void OpenGLContextDesktop::renderbufferStorageMultisample(int target, int samples, int internalFormat, int width,
                                                          int height) {
  GL_CALL(glRenderbufferStorageMultisample)(target, samples, internalFormat, width, height);
}

void OpenGLContextDesktop::deleteRenderbuffer(uint32_t renderbuffer) {
  GL_CALL(glDeleteRenderbuffers)(1, &renderbuffer);
}

void OpenGLContextDesktop::blitFramebuffer(int srcX0, int srcY0, int srcX1, int srcY1, int dstX0, int dstY0, int dstX1,
                                           int dstY1, int mask, int filter) {
  GL_CALL(glBlitFramebuffer)(srcX0, srcY0, srcX1, srcY1, dstX0, dstY0, dstX1, dstY1, mask, filter);
}

void OpenGLContextDesktop::drawBuffers(const std::vector<int>& buffers) {
  // GL takes an array of GLenum, so the ints are copied into one; an empty list gives a count of
  // 0.
  std::vector<GLenum> words(buffers.begin(), buffers.end());
  GL_CALL(glDrawBuffers)(static_cast<GLsizei>(words.size()), words.data());
}

// Ignores both arguments and makes no GL call.
void OpenGLContextDesktop::invalidateFramebuffer(int /*target*/, const std::vector<int>& /*attachments*/) {}

}  // namespace terravox_gl
