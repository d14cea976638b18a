#include "terravox_gl/openGL/OpenGLContextDesktop.h"

// GL/glcorearb.h (through the entry-point table) before anything else that could pull in GL/gl.h.
#include "terravox_gl/openGL/detail/GLEntryPoints.h"
#include "terravox_gl/openGL/detail/PixelUpload.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "terravox_gl/native_array/detail/ElementConversion.h"

namespace terravox_gl {

namespace {

// A real argument as GL's 32-bit float: the nearest one, with magnitudes beyond the float range giving infinity
// (a plain conversion of such a value, the engine's "infinity" DBL_MAX among them, is undefined in C++).
float real(double value) {
  return detail::toFloat32(value);
}

// Pointer value of a byte offset into a bound buffer, as the buffer-offset forms of GL calls take it.
const void* bufferOffset(int64_t offset, const char* operation) {
  if (offset < 0) {
    throw std::invalid_argument(std::string(operation) + ": buffer offset " + std::to_string(offset) + " is negative");
  }
  return reinterpret_cast<const void*>(static_cast<uintptr_t>(offset));
}

std::span<const float> floatElements(const NativeArray& array, const char* operation) {
  if (array.kind() != NativeArray::Kind::Float32) {
    throw std::invalid_argument(std::string(operation) + " needs a Float32Array, not a " + array.typeName());
  }
  return {static_cast<const float*>(array.data()), array.length()};
}

std::vector<float> toFloats(const std::vector<double>& values) {
  std::vector<float> floats(values.size());
  for (size_t i = 0; i < values.size(); ++i) floats[i] = real(values[i]);
  return floats;
}

template <typename T>
void requireItems(const std::vector<T>& values, size_t needed, const char* operation) {
  if (values.size() < needed) {
    throw std::invalid_argument(std::string(operation) + " needs " + std::to_string(needed) + " values, got " +
                                std::to_string(values.size()));
  }
}

GLsizei itemCount(size_t length, size_t components) {
  return static_cast<GLsizei>(length / components);
}

// The target whose parameters apply to an upload target: a cube map face belongs to the cube map.
GLenum parameterTarget(int target) {
  if (target >= GL_TEXTURE_CUBE_MAP_POSITIVE_X && target <= GL_TEXTURE_CUBE_MAP_NEGATIVE_Z) return GL_TEXTURE_CUBE_MAP;
  return static_cast<GLenum>(target);
}

std::string decodeText(const char* text, size_t capacity) {
  return std::string(text, strnlen(text, capacity));
}

}  // namespace

// Entry point of the table, bound at its first call.
#define GL_CALL(name) detail::bind(*library_, library_->entryPoints().name)

OpenGLContextDesktop::OpenGLContextDesktop(std::shared_ptr<OpenGLLibrary> library) : library_(std::move(library)) {
  if (library_ == nullptr) throw std::invalid_argument("the gl object needs a GL library binding");
}

OpenGLContextDesktop::~OpenGLContextDesktop() = default;

// Buffers

Buffer OpenGLContextDesktop::createBuffer() {
  GLuint name = 0;
  GL_CALL(glGenBuffers)(1, &name);
  return Buffer{name};
}

void OpenGLContextDesktop::bindBuffer(int target, Buffer buffer) {
  GL_CALL(glBindBuffer)(target, buffer.bufferId);
}

void OpenGLContextDesktop::bufferData(int target, int64_t size, const NativeArray& data, int usage) {
  const void* bytes = data.data();
  if (size < 0) throw std::invalid_argument("bufferData: size " + std::to_string(size) + " is negative");
  if (static_cast<uint64_t>(size) > data.lengthInBytes()) {
    throw std::out_of_range("bufferData: size " + std::to_string(size) + " passes the end of the " + data.typeName() +
                            " of " + std::to_string(data.lengthInBytes()) + " bytes");
  }
  GL_CALL(glBufferData)(target, size, bytes, usage);
}

void OpenGLContextDesktop::bufferSubData(int target, int64_t dstByteOffset, const NativeArray& data, int64_t srcOffset,
                                         int64_t size) {
  const auto* bytes = static_cast<const std::byte*>(data.data());
  if (srcOffset < 0 || size < 0) {
    throw std::invalid_argument("bufferSubData: source offset " + std::to_string(srcOffset) + " and size " +
                                std::to_string(size) + " must not be negative");
  }
  const uint64_t available = data.lengthInBytes();
  const uint64_t start = static_cast<uint64_t>(srcOffset);
  if (start > data.length() || static_cast<uint64_t>(size) > available - start * data.oneByteSize()) {
    throw std::out_of_range("bufferSubData: " + std::to_string(size) + " bytes from element " +
                            std::to_string(srcOffset) + " pass the end of the " + data.typeName() + " of " +
                            std::to_string(available) + " bytes");
  }
  GL_CALL(glBufferSubData)(target, dstByteOffset, size, bytes + start * data.oneByteSize());
}

void OpenGLContextDesktop::deleteBuffer(Buffer buffer) {
  const GLuint name = buffer.bufferId;
  GL_CALL(glDeleteBuffers)(1, &name);
}

// Vertex arrays

uint32_t OpenGLContextDesktop::createVertexArray() {
  GLuint name = 0;
  GL_CALL(glGenVertexArrays)(1, &name);
  return name;
}

void OpenGLContextDesktop::bindVertexArray(uint32_t vertexArray) {
  GL_CALL(glBindVertexArray)(vertexArray);
}

void OpenGLContextDesktop::deleteVertexArray(uint32_t vertexArray) {
  GL_CALL(glDeleteVertexArrays)(1, &vertexArray);
}

// Textures

namespace {

// The bytes an upload reads, under the current unpack state, checked against the pixel array.
void checkPixelBytes(OpenGLLibrary& library, const char* operation, int width, int height, int depth, int format,
                     int type, const NativeArray& pixels, bool threeDimensional) {
  auto getInteger = detail::bind(library, library.entryPoints().glGetIntegerv);
  detail::UnpackState unpack;
  getInteger(GL_UNPACK_ALIGNMENT, &unpack.alignment);
  getInteger(GL_UNPACK_ROW_LENGTH, &unpack.rowLength);
  getInteger(GL_UNPACK_SKIP_ROWS, &unpack.skipRows);
  getInteger(GL_UNPACK_SKIP_PIXELS, &unpack.skipPixels);
  if (threeDimensional) {
    getInteger(GL_UNPACK_IMAGE_HEIGHT, &unpack.imageHeight);
    getInteger(GL_UNPACK_SKIP_IMAGES, &unpack.skipImages);
  }
  const uint64_t needed = detail::pixelUploadBytes(width, height, depth, format, type, unpack, threeDimensional);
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
  if (legacy == nullptr) return internalFormat;
  detail::bind(library, library.entryPoints().glTexParameteriv)(parameterTarget(target), GL_TEXTURE_SWIZZLE_RGBA,
                                                                legacy->swizzle);
  return legacy->internalFormat;
}

int transferFormat(int format, int type) {
  const detail::LegacyFormat* legacy = detail::legacyFormat(format, type);
  return legacy == nullptr ? format : legacy->format;
}

}  // namespace

uint32_t OpenGLContextDesktop::createTexture() {
  GLuint name = 0;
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
  const void* bytes = pixels == nullptr ? nullptr : pixels->data();
  if (pixels != nullptr) checkPixelBytes(*library_, "texImage2D", width, height, 1, format, type, *pixels, false);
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
  if (pixels == nullptr) throw std::invalid_argument("texSubImage2D needs pixel data");
  const void* bytes = pixels->data();
  checkPixelBytes(*library_, "texSubImage2D", width, height, 1, format, type, *pixels, false);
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
  GL_CALL(glTexParameterf)(target, name, real(value));
}

void OpenGLContextDesktop::pixelStorei(int name, int value) {
  if (name == UNPACK_FLIP_Y_WEBGL || name == UNPACK_PREMULTIPLY_ALPHA_WEBGL) return;
  GL_CALL(glPixelStorei)(name, value);
}

void OpenGLContextDesktop::generateMipmap(int target) {
  GL_CALL(glGenerateMipmap)(target);
}

void OpenGLContextDesktop::deleteTexture(uint32_t texture) {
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
  std::vector<GLenum> words(buffers.begin(), buffers.end());
  GL_CALL(glDrawBuffers)(static_cast<GLsizei>(words.size()), words.data());
}

void OpenGLContextDesktop::invalidateFramebuffer(int /*target*/, const std::vector<int>& /*attachments*/) {}

// Fixed-function state

void OpenGLContextDesktop::enable(int capability) {
  GL_CALL(glEnable)(capability);
}

void OpenGLContextDesktop::disable(int capability) {
  GL_CALL(glDisable)(capability);
}

void OpenGLContextDesktop::blendEquation(int mode) {
  GL_CALL(glBlendEquation)(mode);
}

void OpenGLContextDesktop::blendEquationSeparate(int modeRGB, int modeAlpha) {
  GL_CALL(glBlendEquationSeparate)(modeRGB, modeAlpha);
}

void OpenGLContextDesktop::blendFunc(int sourceFactor, int destinationFactor) {
  GL_CALL(glBlendFunc)(sourceFactor, destinationFactor);
}

void OpenGLContextDesktop::blendFuncSeparate(int sourceRGB, int destinationRGB, int sourceAlpha, int destinationAlpha) {
  GL_CALL(glBlendFuncSeparate)(sourceRGB, destinationRGB, sourceAlpha, destinationAlpha);
}

void OpenGLContextDesktop::depthFunc(int function) {
  GL_CALL(glDepthFunc)(function);
}

void OpenGLContextDesktop::depthMask(bool flag) {
  GL_CALL(glDepthMask)(flag ? GL_TRUE : GL_FALSE);
}

void OpenGLContextDesktop::cullFace(int mode) {
  GL_CALL(glCullFace)(mode);
}

void OpenGLContextDesktop::frontFace(int mode) {
  GL_CALL(glFrontFace)(mode);
}

void OpenGLContextDesktop::polygonOffset(double factor, double units) {
  GL_CALL(glPolygonOffset)(real(factor), real(units));
}

void OpenGLContextDesktop::lineWidth(double width) {
  GL_CALL(glLineWidth)(real(width));
}

void OpenGLContextDesktop::colorMask(bool red, bool green, bool blue, bool alpha) {
  GL_CALL(glColorMask)
  (red ? GL_TRUE : GL_FALSE, green ? GL_TRUE : GL_FALSE, blue ? GL_TRUE : GL_FALSE, alpha ? GL_TRUE : GL_FALSE);
}

void OpenGLContextDesktop::scissor(int x, int y, int width, int height) {
  GL_CALL(glScissor)(x, y, width, height);
}

void OpenGLContextDesktop::viewport(int x, int y, int width, int height) {
  GL_CALL(glViewport)(x, y, width, height);
}

void OpenGLContextDesktop::clear(int mask) {
  GL_CALL(glClear)(mask);
}

void OpenGLContextDesktop::clearColor(double red, double green, double blue, double alpha) {
  GL_CALL(glClearColor)
  (real(red), real(green), real(blue), real(alpha));
}

void OpenGLContextDesktop::clearDepth(double depth) {
  GL_CALL(glClearDepthf)(real(depth));
}

void OpenGLContextDesktop::clearStencil(int value) {
  GL_CALL(glClearStencil)(value);
}

void OpenGLContextDesktop::stencilFunc(int function, int reference, uint32_t mask) {
  GL_CALL(glStencilFunc)(function, reference, mask);
}

void OpenGLContextDesktop::stencilOp(int fail, int depthFail, int pass) {
  GL_CALL(glStencilOp)(fail, depthFail, pass);
}

void OpenGLContextDesktop::stencilMask(uint32_t mask) {
  GL_CALL(glStencilMask)(mask);
}

// Queries

platform::Value OpenGLContextDesktop::getParameter(int name) {
  switch (name) {
    case MAX_TEXTURE_IMAGE_UNITS:
    case MAX_VERTEX_TEXTURE_IMAGE_UNITS:
    case MAX_TEXTURE_SIZE:
    case MAX_CUBE_MAP_TEXTURE_SIZE:
    case MAX_VERTEX_ATTRIBS:
    case MAX_VERTEX_UNIFORM_VECTORS:
    case MAX_VARYING_VECTORS:
    case MAX_FRAGMENT_UNIFORM_VECTORS:
    case MAX_SAMPLES:
    case MAX_COMBINED_TEXTURE_IMAGE_UNITS: {
      std::array<GLint, 4> values{};
      GL_CALL(glGetIntegerv)(name, values.data());
      return platform::Value(values[0]);
    }
    case SCISSOR_BOX:
    case VIEWPORT: {
      std::array<GLint, 4> values{};
      GL_CALL(glGetIntegerv)(name, values.data());
      return platform::Value(platform::ValueList{values[0], values[1], values[2], values[3]});
    }
    case MAX_TEXTURE_MAX_ANISOTROPY_EXT: {
      // Asking a driver without anisotropic filtering would leave GL_INVALID_ENUM behind for getError.
      bool supported = false;
      for (const std::string& extension : getExtension("")) {
        supported = supported || extension == "GL_EXT_texture_filter_anisotropic" ||
                    extension == "GL_ARB_texture_filter_anisotropic";
      }
      GLfloat limit = 1.0f;
      if (supported) GL_CALL(glGetFloatv)(name, &limit);
      return platform::Value(static_cast<double>(limit));
    }
    default:
      throw std::invalid_argument(" OpenGL getParameter key: " + std::to_string(name) + " is not support ");
  }
}

std::vector<std::string> OpenGLContextDesktop::getExtension(const std::string& /*name*/) {
  GLint count = 0;
  GL_CALL(glGetIntegerv)(NUM_EXTENSIONS, &count);
  std::vector<std::string> names;
  names.reserve(count > 0 ? count : 0);
  for (GLint i = 0; i < count; ++i) {
    const GLubyte* text = GL_CALL(glGetStringi)(EXTENSIONS, static_cast<GLuint>(i));
    if (text != nullptr) names.emplace_back(reinterpret_cast<const char*>(text));
  }
  return names;
}

int OpenGLContextDesktop::getError() {
  return static_cast<int>(GL_CALL(glGetError)());
}

void OpenGLContextDesktop::flush() {
  GL_CALL(glFlush)();
}

// Shaders and programs

namespace {

constexpr char logPrefix[] = "\nError compiling shader:\n";
// The active-variable name buffer: GL writes at most one byte less, so the name always ends inside it.
constexpr GLsizei nameBlockBytes = 100;

}  // namespace

uint32_t OpenGLContextDesktop::createShader(int type) {
  return GL_CALL(glCreateShader)(type);
}

void OpenGLContextDesktop::shaderSource(uint32_t shader, const std::string& source) {
  const GLchar* text = source.c_str();
  GL_CALL(glShaderSource)(shader, 1, &text, nullptr);
}

void OpenGLContextDesktop::compileShader(uint32_t shader) {
  GL_CALL(glCompileShader)(shader);
}

int OpenGLContextDesktop::getShaderParameter(uint32_t shader, int name) {
  GLint value = 0;
  GL_CALL(glGetShaderiv)(shader, name, &value);
  return value;
}

std::optional<std::string> OpenGLContextDesktop::getShaderInfoLog(uint32_t shader) {
  GLint length = 0;
  GL_CALL(glGetShaderiv)(shader, INFO_LOG_LENGTH, &length);
  if (length < 2) return std::nullopt;
  std::vector<char> text(static_cast<size_t>(length), '\0');
  GL_CALL(glGetShaderInfoLog)(shader, length, nullptr, text.data());
  return logPrefix + decodeText(text.data(), text.size());
}

void OpenGLContextDesktop::deleteShader(uint32_t shader) {
  GL_CALL(glDeleteShader)(shader);
}

uint32_t OpenGLContextDesktop::createProgram() {
  return GL_CALL(glCreateProgram)();
}

void OpenGLContextDesktop::attachShader(uint32_t program, uint32_t shader) {
  GL_CALL(glAttachShader)(program, shader);
}

void OpenGLContextDesktop::bindAttribLocation(uint32_t program, int index, const std::string& name) {
  GL_CALL(glBindAttribLocation)(program, index, name.c_str());
}

void OpenGLContextDesktop::linkProgram(uint32_t program) {
  GL_CALL(glLinkProgram)(program);
}

int OpenGLContextDesktop::getProgramParameter(uint32_t program, int name) {
  GLint value = 0;
  GL_CALL(glGetProgramiv)(program, name, &value);
  return value;
}

std::optional<std::string> OpenGLContextDesktop::getProgramInfoLog(uint32_t program) {
  GLint length = 0;
  GL_CALL(glGetProgramiv)(program, INFO_LOG_LENGTH, &length);
  if (length < 1) return std::nullopt;
  std::vector<char> text(static_cast<size_t>(length), '\0');
  GL_CALL(glGetProgramInfoLog)(program, length, nullptr, text.data());
  return logPrefix + decodeText(text.data(), text.size());
}

void OpenGLContextDesktop::useProgram(uint32_t program) {
  GL_CALL(glUseProgram)(program);
}

void OpenGLContextDesktop::deleteProgram(uint32_t program) {
  GL_CALL(glDeleteProgram)(program);
}

namespace {

// glGetActiveAttrib and glGetActiveUniform share one signature and one way of reading their answer.
template <typename Function>
ActiveInfo readActiveInfo(Function getActive, uint32_t program, int index) {
  GLsizei written = 0;
  GLint size = 0;
  GLenum type = 0;
  std::array<char, nameBlockBytes> name{};
  getActive(program, index, nameBlockBytes - 1, &written, &size, &type, name.data());
  return ActiveInfo{decodeText(name.data(), name.size()), size, static_cast<int>(type)};
}

}  // namespace

ActiveInfo OpenGLContextDesktop::getActiveAttrib(uint32_t program, int index) {
  return readActiveInfo(GL_CALL(glGetActiveAttrib), program, index);
}

ActiveInfo OpenGLContextDesktop::getActiveUniform(uint32_t program, int index) {
  return readActiveInfo(GL_CALL(glGetActiveUniform), program, index);
}

int OpenGLContextDesktop::getAttribLocation(uint32_t program, const std::string& name) {
  return GL_CALL(glGetAttribLocation)(program, name.c_str());
}

int OpenGLContextDesktop::getUniformLocation(uint32_t program, const std::string& name) {
  return GL_CALL(glGetUniformLocation)(program, name.c_str());
}

// Uniforms

void OpenGLContextDesktop::uniform1i(int location, int value) {
  GL_CALL(glUniform1i)(location, value);
}

void OpenGLContextDesktop::uniform1f(int location, double x) {
  GL_CALL(glUniform1f)(location, real(x));
}

void OpenGLContextDesktop::uniform2f(int location, double x, double y) {
  GL_CALL(glUniform2f)(location, real(x), real(y));
}

void OpenGLContextDesktop::uniform3f(int location, double x, double y, double z) {
  GL_CALL(glUniform3f)(location, real(x), real(y), real(z));
}

void OpenGLContextDesktop::uniform4f(int location, double x, double y, double z, double w) {
  GL_CALL(glUniform4f)
  (location, real(x), real(y), real(z), real(w));
}

void OpenGLContextDesktop::uniform1fv(int location, const std::vector<double>& values) {
  const std::vector<float> floats = toFloats(values);
  GL_CALL(glUniform1fv)(location, itemCount(floats.size(), 1), floats.data());
}

void OpenGLContextDesktop::uniform2fv(int location, std::span<const float> values) {
  GL_CALL(glUniform2fv)(location, itemCount(values.size(), 2), values.data());
}

void OpenGLContextDesktop::uniform2fv(int location, const NativeArray& values) {
  uniform2fv(location, floatElements(values, "uniform2fv"));
}

void OpenGLContextDesktop::uniform3fv(int location, std::span<const float> values) {
  GL_CALL(glUniform3fv)(location, itemCount(values.size(), 3), values.data());
}

void OpenGLContextDesktop::uniform3fv(int location, const NativeArray& values) {
  uniform3fv(location, floatElements(values, "uniform3fv"));
}

void OpenGLContextDesktop::uniform4fv(int location, std::span<const float> values) {
  GL_CALL(glUniform4fv)(location, itemCount(values.size(), 4), values.data());
}

void OpenGLContextDesktop::uniform4fv(int location, const NativeArray& values) {
  uniform4fv(location, floatElements(values, "uniform4fv"));
}

void OpenGLContextDesktop::uniform4fv(int location, const std::vector<double>& values) {
  const std::vector<float> floats = toFloats(values);
  uniform4fv(location, std::span<const float>(floats));
}

void OpenGLContextDesktop::uniform1iv(int location, const std::vector<int>& values) {
  GL_CALL(glUniform1iv)(location, itemCount(values.size(), 1), values.data());
}

void OpenGLContextDesktop::uniform2iv(int location, const std::vector<int>& values) {
  requireItems(values, 2, "uniform2iv");
  GL_CALL(glUniform2iv)(location, 1, values.data());
}

void OpenGLContextDesktop::uniform3iv(int location, const std::vector<int>& values) {
  requireItems(values, 3, "uniform3iv");
  GL_CALL(glUniform3iv)(location, 1, values.data());
}

void OpenGLContextDesktop::uniform4iv(int location, const std::vector<int>& values) {
  requireItems(values, 4, "uniform4iv");
  GL_CALL(glUniform4iv)(location, 1, values.data());
}

void OpenGLContextDesktop::uniform1ui(int location, uint32_t value) {
  GL_CALL(glUniform1ui)(location, value);
}

void OpenGLContextDesktop::uniform1uiv(int location, const std::vector<uint32_t>& values) {
  GL_CALL(glUniform1uiv)(location, itemCount(values.size(), 1), values.data());
}

void OpenGLContextDesktop::uniform2uiv(int location, const std::vector<uint32_t>& values) {
  GL_CALL(glUniform2uiv)(location, itemCount(values.size(), 2), values.data());
}

void OpenGLContextDesktop::uniform3uiv(int location, const std::vector<uint32_t>& values) {
  GL_CALL(glUniform3uiv)(location, itemCount(values.size(), 3), values.data());
}

void OpenGLContextDesktop::uniform4uiv(int location, const std::vector<uint32_t>& values) {
  GL_CALL(glUniform4uiv)(location, itemCount(values.size(), 4), values.data());
}

void OpenGLContextDesktop::uniformMatrix2fv(int location, bool transpose, std::span<const float> values) {
  GL_CALL(glUniformMatrix2fv)(location, itemCount(values.size(), 4), transpose ? GL_TRUE : GL_FALSE, values.data());
}

void OpenGLContextDesktop::uniformMatrix2fv(int location, bool transpose, const NativeArray& values) {
  uniformMatrix2fv(location, transpose, floatElements(values, "uniformMatrix2fv"));
}

void OpenGLContextDesktop::uniformMatrix2fv(int location, bool transpose, const std::vector<double>& values) {
  const std::vector<float> floats = toFloats(values);
  uniformMatrix2fv(location, transpose, std::span<const float>(floats));
}

void OpenGLContextDesktop::uniformMatrix3fv(int location, bool transpose, std::span<const float> values) {
  GL_CALL(glUniformMatrix3fv)(location, itemCount(values.size(), 9), transpose ? GL_TRUE : GL_FALSE, values.data());
}

void OpenGLContextDesktop::uniformMatrix3fv(int location, bool transpose, const NativeArray& values) {
  uniformMatrix3fv(location, transpose, floatElements(values, "uniformMatrix3fv"));
}

void OpenGLContextDesktop::uniformMatrix3fv(int location, bool transpose, const std::vector<double>& values) {
  const std::vector<float> floats = toFloats(values);
  uniformMatrix3fv(location, transpose, std::span<const float>(floats));
}

void OpenGLContextDesktop::uniformMatrix4fv(int location, bool transpose, std::span<const float> values) {
  GL_CALL(glUniformMatrix4fv)(location, itemCount(values.size(), 16), transpose ? GL_TRUE : GL_FALSE, values.data());
}

void OpenGLContextDesktop::uniformMatrix4fv(int location, bool transpose, const NativeArray& values) {
  uniformMatrix4fv(location, transpose, floatElements(values, "uniformMatrix4fv"));
}

void OpenGLContextDesktop::uniformMatrix4fv(int location, bool transpose, const std::vector<double>& values) {
  const std::vector<float> floats = toFloats(values);
  uniformMatrix4fv(location, transpose, std::span<const float>(floats));
}

// Vertex attributes and drawing

void OpenGLContextDesktop::enableVertexAttribArray(int index) {
  GL_CALL(glEnableVertexAttribArray)(index);
}

void OpenGLContextDesktop::disableVertexAttribArray(int index) {
  GL_CALL(glDisableVertexAttribArray)(index);
}

void OpenGLContextDesktop::vertexAttribPointer(int index, int size, int type, bool normalized, int stride,
                                               int64_t offset) {
  const void* pointer = bufferOffset(offset, "vertexAttribPointer");
  GL_CALL(glVertexAttribPointer)(index, size, type, normalized ? GL_TRUE : GL_FALSE, stride, pointer);
}

void OpenGLContextDesktop::vertexAttribIPointer(int index, int size, int type, int stride, int64_t offset) {
  const void* pointer = bufferOffset(offset, "vertexAttribIPointer");
  GL_CALL(glVertexAttribIPointer)(index, size, type, stride, pointer);
}

void OpenGLContextDesktop::vertexAttribDivisor(int index, int divisor) {
  GL_CALL(glVertexAttribDivisor)(index, divisor);
}

void OpenGLContextDesktop::vertexAttrib1fv(int index, const std::vector<double>& values) {
  requireItems(values, 1, "vertexAttrib1fv");
  const std::vector<float> floats = toFloats(values);
  GL_CALL(glVertexAttrib1fv)(index, floats.data());
}

void OpenGLContextDesktop::vertexAttrib2fv(int index, const std::vector<double>& values) {
  requireItems(values, 2, "vertexAttrib2fv");
  const std::vector<float> floats = toFloats(values);
  GL_CALL(glVertexAttrib2fv)(index, floats.data());
}

void OpenGLContextDesktop::vertexAttrib3fv(int index, const std::vector<double>& values) {
  requireItems(values, 3, "vertexAttrib3fv");
  const std::vector<float> floats = toFloats(values);
  GL_CALL(glVertexAttrib3fv)(index, floats.data());
}

void OpenGLContextDesktop::vertexAttrib4fv(int index, const std::vector<double>& values) {
  requireItems(values, 4, "vertexAttrib4fv");
  const std::vector<float> floats = toFloats(values);
  GL_CALL(glVertexAttrib4fv)(index, floats.data());
}

void OpenGLContextDesktop::drawArrays(int mode, int first, int count) {
  GL_CALL(glDrawArrays)(mode, first, count);
}

void OpenGLContextDesktop::drawElements(int mode, int count, int type, int64_t offset) {
  const void* pointer = bufferOffset(offset, "drawElements");
  GL_CALL(glDrawElements)(mode, count, type, pointer);
}

#undef GL_CALL

}  // namespace terravox_gl
