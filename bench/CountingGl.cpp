#include "CountingGl.h"

// The counting gl object looks at the arguments of queries only; every other operation just counts.
#pragma GCC diagnostic ignored "-Wunused-parameter"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <utility>

#include "terravox_gl/openGL/GLSymbolResolver.h"
#include "terravox_gl/openGL/OpenGLLibrary.h"

namespace terravox_bench {

using platform::Value;
using platform::ValueList;
using terravox_gl::ActiveInfo;
using terravox_gl::Buffer;
using terravox_gl::NativeArray;

namespace {

// The binding under the counting gl object: any GL call that reaches it is a fault of the fake.
class NoGLResolver : public terravox_gl::GLSymbolResolver {
 public:
  void openLibrary() override {
    throw std::runtime_error("the counting gl object makes no GL calls: an operation is missing from CountingGl");
  }
  void* libraryExport(const char*) override { return nullptr; }
  void* procAddress(const char*) override { return nullptr; }
};

}  // namespace

CountingGl::CountingGl()
    : OpenGLContextDesktop(std::make_shared<terravox_gl::OpenGLLibrary>(std::make_unique<NoGLResolver>())) {
  parameters = {
      {MAX_TEXTURE_IMAGE_UNITS, 16},
      {MAX_VERTEX_TEXTURE_IMAGE_UNITS, 16},
      {MAX_TEXTURE_SIZE, 16384},
      {MAX_CUBE_MAP_TEXTURE_SIZE, 16384},
      {MAX_VERTEX_ATTRIBS, 16},
      {MAX_VERTEX_UNIFORM_VECTORS, 1024},
      {MAX_VARYING_VECTORS, 32},
      {MAX_FRAGMENT_UNIFORM_VECTORS, 1024},
      {MAX_SAMPLES, 4},
      {MAX_COMBINED_TEXTURE_IMAGE_UNITS, 32},
      {SCISSOR_BOX, ValueList{0, 0, 0, 0}},
      {VIEWPORT, ValueList{0, 0, 0, 0}},
      {MAX_TEXTURE_MAX_ANISOTROPY_EXT, 16.0},
  };
}

// Buffers and vertex arrays

Buffer CountingGl::createBuffer() {
  ++calls_;
  return Buffer{nextBuffer_++};
}

void CountingGl::bindBuffer(int target, Buffer buffer) {
  ++calls_;
}

void CountingGl::bufferData(int target, int64_t size, const NativeArray& data, int usage) {
  ++calls_;
}

void CountingGl::bufferSubData(int target, int64_t dstByteOffset, const NativeArray& data, int64_t srcOffset,
                                int64_t size) {
  ++calls_;
}

void CountingGl::deleteBuffer(Buffer buffer) {
  ++calls_;
}

uint32_t CountingGl::createVertexArray() {
  ++calls_;
  return nextVertexArray_++;
}

void CountingGl::bindVertexArray(uint32_t vertexArray) {
  ++calls_;
}

void CountingGl::deleteVertexArray(uint32_t vertexArray) {
  ++calls_;
}

// Textures

uint32_t CountingGl::createTexture() {
  ++calls_;
  return nextTexture_++;
}

void CountingGl::bindTexture(int target, uint32_t texture) {
  ++calls_;
}

void CountingGl::activeTexture(int texture) {
  ++calls_;
}

void CountingGl::texImage2D(int target, int level, int internalFormat, int width, int height, int border, int format,
                             int type, const NativeArray* pixels) {
  ++calls_;
}

void CountingGl::texImage3D(int target, int level, int internalFormat, int width, int height, int depth, int border,
                             int format, int type, const NativeArray* pixels) {
  ++calls_;
}

void CountingGl::texSubImage2D(int target, int level, int xoffset, int yoffset, int width, int height, int format,
                                int type, const NativeArray* pixels) {
  ++calls_;
}

void CountingGl::texSubImage3D(int target, int level, int xoffset, int yoffset, int zoffset, int width, int height,
                                int depth, int format, int type, const NativeArray* pixels) {
  ++calls_;
}

void CountingGl::texStorage2D(int target, int levels, int internalFormat, int width, int height) {
  ++calls_;
}

void CountingGl::texStorage3D(int target, int levels, int internalFormat, int width, int height, int depth) {
  ++calls_;
}

void CountingGl::texParameteri(int target, int name, int value) {
  ++calls_;
}

void CountingGl::texParameterf(int target, int name, double value) {
  ++calls_;
}

void CountingGl::pixelStorei(int name, int value) {
  ++calls_;
}

void CountingGl::generateMipmap(int target) {
  ++calls_;
}

void CountingGl::deleteTexture(uint32_t texture) {
  ++calls_;
}

// Framebuffers and renderbuffers

uint32_t CountingGl::createFramebuffer() {
  ++calls_;
  return nextFramebuffer_++;
}

void CountingGl::bindFramebuffer(int target, uint32_t framebuffer) {
  ++calls_;
}

void CountingGl::framebufferTexture2D(int target, int attachment, int textureTarget, uint32_t texture, int level) {
  ++calls_;
}

void CountingGl::framebufferRenderbuffer(int target, int attachment, int renderbufferTarget, uint32_t renderbuffer) {
  ++calls_;
}

void CountingGl::deleteFramebuffer(uint32_t framebuffer) {
  ++calls_;
}

uint32_t CountingGl::createRenderbuffer() {
  ++calls_;
  return nextRenderbuffer_++;
}

void CountingGl::bindRenderbuffer(int target, uint32_t renderbuffer) {
  ++calls_;
}

void CountingGl::renderbufferStorage(int target, int internalFormat, int width, int height) {
  ++calls_;
}

void CountingGl::renderbufferStorageMultisample(int target, int samples, int internalFormat, int width, int height) {
  ++calls_;
}

void CountingGl::deleteRenderbuffer(uint32_t renderbuffer) {
  ++calls_;
}

void CountingGl::blitFramebuffer(int srcX0, int srcY0, int srcX1, int srcY1, int dstX0, int dstY0, int dstX1,
                                  int dstY1, int mask, int filter) {
  ++calls_;
}

void CountingGl::drawBuffers(const std::vector<int>& buffers) {
  ++calls_;
}

void CountingGl::invalidateFramebuffer(int target, const std::vector<int>& attachments) {
  ++calls_;
}

// Fixed-function state

void CountingGl::enable(int capability) {
  ++calls_;
}

void CountingGl::disable(int capability) {
  ++calls_;
}

void CountingGl::blendEquation(int mode) {
  ++calls_;
}

void CountingGl::blendEquationSeparate(int modeRGB, int modeAlpha) {
  ++calls_;
}

void CountingGl::blendFunc(int sourceFactor, int destinationFactor) {
  ++calls_;
}

void CountingGl::blendFuncSeparate(int sourceRGB, int destinationRGB, int sourceAlpha, int destinationAlpha) {
  ++calls_;
}

void CountingGl::depthFunc(int function) {
  ++calls_;
}

void CountingGl::depthMask(bool flag) {
  ++calls_;
}

void CountingGl::cullFace(int mode) {
  ++calls_;
}

void CountingGl::frontFace(int mode) {
  ++calls_;
}

void CountingGl::polygonOffset(double factor, double units) {
  ++calls_;
}

void CountingGl::lineWidth(double width) {
  ++calls_;
}

void CountingGl::colorMask(bool red, bool green, bool blue, bool alpha) {
  ++calls_;
}

void CountingGl::scissor(int x, int y, int width, int height) {
  ++calls_;
}

void CountingGl::viewport(int x, int y, int width, int height) {
  ++calls_;
}

void CountingGl::clear(int mask) {
  ++calls_;
}

void CountingGl::clearColor(double red, double green, double blue, double alpha) {
  ++calls_;
}

void CountingGl::clearDepth(double depth) {
  ++calls_;
}

void CountingGl::clearStencil(int value) {
  ++calls_;
}

void CountingGl::stencilFunc(int function, int reference, uint32_t mask) {
  ++calls_;
}

void CountingGl::stencilOp(int fail, int depthFail, int pass) {
  ++calls_;
}

void CountingGl::stencilMask(uint32_t mask) {
  ++calls_;
}

// Queries

Value CountingGl::getParameter(int name) {
  ++calls_;
  const auto found = parameters.find(name);
  if (found == parameters.end()) {
    throw std::invalid_argument(" OpenGL getParameter key: " + std::to_string(name) + " is not support ");
  }
  return found->second;
}

std::vector<std::string> CountingGl::getExtension(const std::string& name) {
  ++calls_;
  return extensions;
}

int CountingGl::getError() {
  ++calls_;
  return error;
}

void CountingGl::flush() {
  ++calls_;
}

// Shaders and programs

uint32_t CountingGl::createShader(int type) {
  ++calls_;
  return nextShaderOrProgram_++;
}

void CountingGl::shaderSource(uint32_t shader, const std::string& source) {
  ++calls_;
}

void CountingGl::compileShader(uint32_t shader) {
  ++calls_;
}

int CountingGl::getShaderParameter(uint32_t shader, int name) {
  ++calls_;
  return name == COMPILE_STATUS ? compileStatus : 0;
}

std::optional<std::string> CountingGl::getShaderInfoLog(uint32_t shader) {
  ++calls_;
  return shaderInfoLog;
}

void CountingGl::deleteShader(uint32_t shader) {
  ++calls_;
}

uint32_t CountingGl::createProgram() {
  ++calls_;
  return nextShaderOrProgram_++;
}

void CountingGl::attachShader(uint32_t program, uint32_t shader) {
  ++calls_;
}

void CountingGl::bindAttribLocation(uint32_t program, int index, const std::string& name) {
  ++calls_;
}

void CountingGl::linkProgram(uint32_t program) {
  ++calls_;
}

int CountingGl::getProgramParameter(uint32_t program, int name) {
  ++calls_;
  if (name == LINK_STATUS) return linkStatus;
  if (name == VALIDATE_STATUS) return 1;
  if (name == ACTIVE_ATTRIBUTES) return static_cast<int>(activeAttributes.size());
  if (name == ACTIVE_UNIFORMS) return static_cast<int>(activeUniforms.size());
  return 0;
}

std::optional<std::string> CountingGl::getProgramInfoLog(uint32_t program) {
  ++calls_;
  return programInfoLog;
}

void CountingGl::useProgram(uint32_t program) {
  ++calls_;
}

void CountingGl::deleteProgram(uint32_t program) {
  ++calls_;
}

ActiveInfo CountingGl::getActiveAttrib(uint32_t program, int index) {
  ++calls_;
  return index >= 0 && static_cast<size_t>(index) < activeAttributes.size() ? activeAttributes[index] : ActiveInfo{};
}

ActiveInfo CountingGl::getActiveUniform(uint32_t program, int index) {
  ++calls_;
  return index >= 0 && static_cast<size_t>(index) < activeUniforms.size() ? activeUniforms[index] : ActiveInfo{};
}

int CountingGl::getAttribLocation(uint32_t program, const std::string& name) {
  ++calls_;
  const auto found = attribLocations.find(name);
  return found == attribLocations.end() ? -1 : found->second;
}

int CountingGl::getUniformLocation(uint32_t program, const std::string& name) {
  ++calls_;
  const auto found = uniformLocations.find(name);
  return found == uniformLocations.end() ? -1 : found->second;
}

// Uniforms

void CountingGl::uniform1i(int location, int value) {
  ++calls_;
}

void CountingGl::uniform1f(int location, double x) {
  ++calls_;
}

void CountingGl::uniform2f(int location, double x, double y) {
  ++calls_;
}

void CountingGl::uniform3f(int location, double x, double y, double z) {
  ++calls_;
}

void CountingGl::uniform4f(int location, double x, double y, double z, double w) {
  ++calls_;
}

void CountingGl::uniform1fv(int location, const std::vector<double>& values) {
  ++calls_;
}

void CountingGl::uniform2fv(int location, std::span<const float> values) {
  ++calls_;
}

void CountingGl::uniform3fv(int location, std::span<const float> values) {
  ++calls_;
}

void CountingGl::uniform4fv(int location, std::span<const float> values) {
  ++calls_;
}

void CountingGl::uniform1iv(int location, const std::vector<int>& values) {
  ++calls_;
}

void CountingGl::uniform2iv(int location, const std::vector<int>& values) {
  ++calls_;
}

void CountingGl::uniform3iv(int location, const std::vector<int>& values) {
  ++calls_;
}

void CountingGl::uniform4iv(int location, const std::vector<int>& values) {
  ++calls_;
}

void CountingGl::uniform1ui(int location, uint32_t value) {
  ++calls_;
}

void CountingGl::uniform1uiv(int location, const std::vector<uint32_t>& values) {
  ++calls_;
}

void CountingGl::uniform2uiv(int location, const std::vector<uint32_t>& values) {
  ++calls_;
}

void CountingGl::uniform3uiv(int location, const std::vector<uint32_t>& values) {
  ++calls_;
}

void CountingGl::uniform4uiv(int location, const std::vector<uint32_t>& values) {
  ++calls_;
}

void CountingGl::uniformMatrix2fv(int location, bool transpose, std::span<const float> values) {
  ++calls_;
}

void CountingGl::uniformMatrix3fv(int location, bool transpose, std::span<const float> values) {
  ++calls_;
}

void CountingGl::uniformMatrix4fv(int location, bool transpose, std::span<const float> values) {
  ++calls_;
}

// Vertex attributes and drawing

void CountingGl::enableVertexAttribArray(int index) {
  ++calls_;
}

void CountingGl::disableVertexAttribArray(int index) {
  ++calls_;
}

void CountingGl::vertexAttribPointer(int index, int size, int type, bool normalized, int stride, int64_t offset) {
  ++calls_;
}

void CountingGl::vertexAttribIPointer(int index, int size, int type, int stride, int64_t offset) {
  ++calls_;
}

void CountingGl::vertexAttribDivisor(int index, int divisor) {
  ++calls_;
}

void CountingGl::vertexAttrib1fv(int index, const std::vector<double>& values) {
  ++calls_;
}

void CountingGl::vertexAttrib2fv(int index, const std::vector<double>& values) {
  ++calls_;
}

void CountingGl::vertexAttrib3fv(int index, const std::vector<double>& values) {
  ++calls_;
}

void CountingGl::vertexAttrib4fv(int index, const std::vector<double>& values) {
  ++calls_;
}

void CountingGl::drawArrays(int mode, int first, int count) {
  ++calls_;
  if (keepDraws) draws.push_back({mode, count, 0, first});
}

void CountingGl::drawElements(int mode, int count, int type, int64_t offset) {
  ++calls_;
  if (keepDraws) draws.push_back({mode, count, type, offset});
}

}  // namespace terravox_bench
