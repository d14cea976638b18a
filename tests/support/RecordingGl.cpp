#include "support/RecordingGl.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <utility>

#include "terravox_gl/openGL/GLSymbolResolver.h"
#include "terravox_gl/openGL/OpenGLLibrary.h"

namespace terravox_test {

using platform::Value;
using platform::ValueList;
using terravox_gl::ActiveInfo;
using terravox_gl::Buffer;
using terravox_gl::NativeArray;

namespace {

// The binding under the recording gl object: any GL call that reaches it is a fault of the fake.
class NoGLResolver : public terravox_gl::GLSymbolResolver {
 public:
  void openLibrary() override {
    throw std::runtime_error("the recording gl object makes no GL calls: an operation is missing from RecordingGl");
  }
  void* libraryExport(const char*) override { return nullptr; }
  void* procAddress(const char*) override { return nullptr; }
};

Value describe(const NativeArray* array) {
  if (array == nullptr) return Value();
  return Value(array->typeName() + "(" + std::to_string(array->length()) + ")");
}

Value describe(const NativeArray& array) {
  return describe(&array);
}

template <typename T>
Value list(const T& values) {
  ValueList items;
  for (const auto& value : values) items.emplace_back(value);
  return Value(std::move(items));
}

}  // namespace

std::string GLCall::toString() const {
  std::string text = name + "(";
  for (size_t i = 0; i < args.size(); ++i) {
    if (i > 0) text += ", ";
    text += args[i].isNull() ? "null" : args[i].toString();
  }
  return text + ")";
}

RecordingGl::RecordingGl()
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

std::vector<std::string> RecordingGl::callTexts() const {
  std::vector<std::string> texts;
  for (const GLCall& call : calls_) texts.push_back(call.toString());
  return texts;
}

std::vector<std::string> RecordingGl::callTexts(const std::string& name) const {
  std::vector<std::string> texts;
  for (const GLCall& call : calls_) {
    if (call.name == name) texts.push_back(call.toString());
  }
  return texts;
}

size_t RecordingGl::count(const std::string& name) const {
  return static_cast<size_t>(
      std::count_if(calls_.begin(), calls_.end(), [&](const GLCall& call) { return call.name == name; }));
}

void RecordingGl::record(std::string name, ValueList args) {
  calls_.push_back(GLCall{std::move(name), std::move(args)});
}

// Buffers and vertex arrays

Buffer RecordingGl::createBuffer() {
  record("createBuffer", {});
  return Buffer{nextBuffer_++};
}

void RecordingGl::bindBuffer(int target, Buffer buffer) {
  record("bindBuffer", {target, buffer.bufferId});
}

void RecordingGl::bufferData(int target, int64_t size, const NativeArray& data, int usage) {
  record("bufferData", {target, size, describe(data), usage});
}

void RecordingGl::bufferSubData(int target, int64_t dstByteOffset, const NativeArray& data, int64_t srcOffset,
                                int64_t size) {
  record("bufferSubData", {target, dstByteOffset, describe(data), srcOffset, size});
}

void RecordingGl::deleteBuffer(Buffer buffer) {
  record("deleteBuffer", {buffer.bufferId});
}

uint32_t RecordingGl::createVertexArray() {
  record("createVertexArray", {});
  return nextVertexArray_++;
}

void RecordingGl::bindVertexArray(uint32_t vertexArray) {
  record("bindVertexArray", {vertexArray});
}

void RecordingGl::deleteVertexArray(uint32_t vertexArray) {
  record("deleteVertexArray", {vertexArray});
}

// Textures

uint32_t RecordingGl::createTexture() {
  record("createTexture", {});
  return nextTexture_++;
}

void RecordingGl::bindTexture(int target, uint32_t texture) {
  record("bindTexture", {target, texture});
}

void RecordingGl::activeTexture(int texture) {
  record("activeTexture", {texture});
}

void RecordingGl::texImage2D(int target, int level, int internalFormat, int width, int height, int border, int format,
                             int type, const NativeArray* pixels) {
  record("texImage2D", {target, level, internalFormat, width, height, border, format, type, describe(pixels)});
}

void RecordingGl::texImage3D(int target, int level, int internalFormat, int width, int height, int depth, int border,
                             int format, int type, const NativeArray* pixels) {
  record("texImage3D", {target, level, internalFormat, width, height, depth, border, format, type, describe(pixels)});
}

void RecordingGl::texSubImage2D(int target, int level, int xoffset, int yoffset, int width, int height, int format,
                                int type, const NativeArray* pixels) {
  record("texSubImage2D", {target, level, xoffset, yoffset, width, height, format, type, describe(pixels)});
}

void RecordingGl::texSubImage3D(int target, int level, int xoffset, int yoffset, int zoffset, int width, int height,
                                int depth, int format, int type, const NativeArray* pixels) {
  record("texSubImage3D",
         {target, level, xoffset, yoffset, zoffset, width, height, depth, format, type, describe(pixels)});
}

void RecordingGl::texStorage2D(int target, int levels, int internalFormat, int width, int height) {
  record("texStorage2D", {target, levels, internalFormat, width, height});
}

void RecordingGl::texStorage3D(int target, int levels, int internalFormat, int width, int height, int depth) {
  record("texStorage3D", {target, levels, internalFormat, width, height, depth});
}

void RecordingGl::texParameteri(int target, int name, int value) {
  record("texParameteri", {target, name, value});
}

void RecordingGl::texParameterf(int target, int name, double value) {
  record("texParameterf", {target, name, value});
}

void RecordingGl::pixelStorei(int name, int value) {
  record("pixelStorei", {name, value});
}

void RecordingGl::generateMipmap(int target) {
  record("generateMipmap", {target});
}

void RecordingGl::deleteTexture(uint32_t texture) {
  record("deleteTexture", {texture});
}

// Framebuffers and renderbuffers

uint32_t RecordingGl::createFramebuffer() {
  record("createFramebuffer", {});
  return nextFramebuffer_++;
}

void RecordingGl::bindFramebuffer(int target, uint32_t framebuffer) {
  record("bindFramebuffer", {target, framebuffer});
}

void RecordingGl::framebufferTexture2D(int target, int attachment, int textureTarget, uint32_t texture, int level) {
  record("framebufferTexture2D", {target, attachment, textureTarget, texture, level});
}

void RecordingGl::framebufferRenderbuffer(int target, int attachment, int renderbufferTarget, uint32_t renderbuffer) {
  record("framebufferRenderbuffer", {target, attachment, renderbufferTarget, renderbuffer});
}

void RecordingGl::deleteFramebuffer(uint32_t framebuffer) {
  record("deleteFramebuffer", {framebuffer});
}

uint32_t RecordingGl::createRenderbuffer() {
  record("createRenderbuffer", {});
  return nextRenderbuffer_++;
}

void RecordingGl::bindRenderbuffer(int target, uint32_t renderbuffer) {
  record("bindRenderbuffer", {target, renderbuffer});
}

void RecordingGl::renderbufferStorage(int target, int internalFormat, int width, int height) {
  record("renderbufferStorage", {target, internalFormat, width, height});
}

void RecordingGl::renderbufferStorageMultisample(int target, int samples, int internalFormat, int width, int height) {
  record("renderbufferStorageMultisample", {target, samples, internalFormat, width, height});
}

void RecordingGl::deleteRenderbuffer(uint32_t renderbuffer) {
  record("deleteRenderbuffer", {renderbuffer});
}

void RecordingGl::blitFramebuffer(int srcX0, int srcY0, int srcX1, int srcY1, int dstX0, int dstY0, int dstX1,
                                  int dstY1, int mask, int filter) {
  record("blitFramebuffer", {srcX0, srcY0, srcX1, srcY1, dstX0, dstY0, dstX1, dstY1, mask, filter});
}

void RecordingGl::drawBuffers(const std::vector<int>& buffers) {
  record("drawBuffers", {list(buffers)});
}

void RecordingGl::invalidateFramebuffer(int target, const std::vector<int>& attachments) {
  record("invalidateFramebuffer", {target, list(attachments)});
}

// Fixed-function state

void RecordingGl::enable(int capability) {
  record("enable", {capability});
}

void RecordingGl::disable(int capability) {
  record("disable", {capability});
}

void RecordingGl::blendEquation(int mode) {
  record("blendEquation", {mode});
}

void RecordingGl::blendEquationSeparate(int modeRGB, int modeAlpha) {
  record("blendEquationSeparate", {modeRGB, modeAlpha});
}

void RecordingGl::blendFunc(int sourceFactor, int destinationFactor) {
  record("blendFunc", {sourceFactor, destinationFactor});
}

void RecordingGl::blendFuncSeparate(int sourceRGB, int destinationRGB, int sourceAlpha, int destinationAlpha) {
  record("blendFuncSeparate", {sourceRGB, destinationRGB, sourceAlpha, destinationAlpha});
}

void RecordingGl::depthFunc(int function) {
  record("depthFunc", {function});
}

void RecordingGl::depthMask(bool flag) {
  record("depthMask", {flag});
}

void RecordingGl::cullFace(int mode) {
  record("cullFace", {mode});
}

void RecordingGl::frontFace(int mode) {
  record("frontFace", {mode});
}

void RecordingGl::polygonOffset(double factor, double units) {
  record("polygonOffset", {factor, units});
}

void RecordingGl::lineWidth(double width) {
  record("lineWidth", {width});
}

void RecordingGl::colorMask(bool red, bool green, bool blue, bool alpha) {
  record("colorMask", {red, green, blue, alpha});
}

void RecordingGl::scissor(int x, int y, int width, int height) {
  record("scissor", {x, y, width, height});
}

void RecordingGl::viewport(int x, int y, int width, int height) {
  record("viewport", {x, y, width, height});
}

void RecordingGl::clear(int mask) {
  record("clear", {mask});
}

void RecordingGl::clearColor(double red, double green, double blue, double alpha) {
  record("clearColor", {red, green, blue, alpha});
}

void RecordingGl::clearDepth(double depth) {
  record("clearDepth", {depth});
}

void RecordingGl::clearStencil(int value) {
  record("clearStencil", {value});
}

void RecordingGl::stencilFunc(int function, int reference, uint32_t mask) {
  record("stencilFunc", {function, reference, mask});
}

void RecordingGl::stencilOp(int fail, int depthFail, int pass) {
  record("stencilOp", {fail, depthFail, pass});
}

void RecordingGl::stencilMask(uint32_t mask) {
  record("stencilMask", {mask});
}

// Queries

Value RecordingGl::getParameter(int name) {
  record("getParameter", {name});
  const auto found = parameters.find(name);
  if (found == parameters.end()) {
    throw std::invalid_argument(" OpenGL getParameter key: " + std::to_string(name) + " is not support ");
  }
  return found->second;
}

std::vector<std::string> RecordingGl::getExtension(const std::string& name) {
  record("getExtension", {name});
  return extensions;
}

int RecordingGl::getError() {
  record("getError", {});
  return error;
}

void RecordingGl::flush() {
  record("flush", {});
}

// Shaders and programs

uint32_t RecordingGl::createShader(int type) {
  record("createShader", {type});
  return nextShaderOrProgram_++;
}

void RecordingGl::shaderSource(uint32_t shader, const std::string& source) {
  record("shaderSource", {shader, source});
}

void RecordingGl::compileShader(uint32_t shader) {
  record("compileShader", {shader});
}

int RecordingGl::getShaderParameter(uint32_t shader, int name) {
  record("getShaderParameter", {shader, name});
  return name == COMPILE_STATUS ? compileStatus : 0;
}

std::optional<std::string> RecordingGl::getShaderInfoLog(uint32_t shader) {
  record("getShaderInfoLog", {shader});
  return shaderInfoLog;
}

void RecordingGl::deleteShader(uint32_t shader) {
  record("deleteShader", {shader});
}

uint32_t RecordingGl::createProgram() {
  record("createProgram", {});
  return nextShaderOrProgram_++;
}

void RecordingGl::attachShader(uint32_t program, uint32_t shader) {
  record("attachShader", {program, shader});
}

void RecordingGl::bindAttribLocation(uint32_t program, int index, const std::string& name) {
  record("bindAttribLocation", {program, index, name});
}

void RecordingGl::linkProgram(uint32_t program) {
  record("linkProgram", {program});
}

int RecordingGl::getProgramParameter(uint32_t program, int name) {
  record("getProgramParameter", {program, name});
  if (name == LINK_STATUS) return linkStatus;
  if (name == VALIDATE_STATUS) return 1;
  if (name == ACTIVE_ATTRIBUTES) return static_cast<int>(activeAttributes.size());
  if (name == ACTIVE_UNIFORMS) return static_cast<int>(activeUniforms.size());
  return 0;
}

std::optional<std::string> RecordingGl::getProgramInfoLog(uint32_t program) {
  record("getProgramInfoLog", {program});
  return programInfoLog;
}

void RecordingGl::useProgram(uint32_t program) {
  record("useProgram", {program});
}

void RecordingGl::deleteProgram(uint32_t program) {
  record("deleteProgram", {program});
}

ActiveInfo RecordingGl::getActiveAttrib(uint32_t program, int index) {
  record("getActiveAttrib", {program, index});
  return index >= 0 && static_cast<size_t>(index) < activeAttributes.size() ? activeAttributes[index] : ActiveInfo{};
}

ActiveInfo RecordingGl::getActiveUniform(uint32_t program, int index) {
  record("getActiveUniform", {program, index});
  return index >= 0 && static_cast<size_t>(index) < activeUniforms.size() ? activeUniforms[index] : ActiveInfo{};
}

int RecordingGl::getAttribLocation(uint32_t program, const std::string& name) {
  record("getAttribLocation", {program, name});
  const auto found = attribLocations.find(name);
  return found == attribLocations.end() ? -1 : found->second;
}

int RecordingGl::getUniformLocation(uint32_t program, const std::string& name) {
  record("getUniformLocation", {program, name});
  const auto found = uniformLocations.find(name);
  return found == uniformLocations.end() ? -1 : found->second;
}

// Uniforms

void RecordingGl::uniform1i(int location, int value) {
  record("uniform1i", {location, value});
}

void RecordingGl::uniform1f(int location, double x) {
  record("uniform1f", {location, x});
}

void RecordingGl::uniform2f(int location, double x, double y) {
  record("uniform2f", {location, x, y});
}

void RecordingGl::uniform3f(int location, double x, double y, double z) {
  record("uniform3f", {location, x, y, z});
}

void RecordingGl::uniform4f(int location, double x, double y, double z, double w) {
  record("uniform4f", {location, x, y, z, w});
}

void RecordingGl::uniform1fv(int location, const std::vector<double>& values) {
  record("uniform1fv", {location, list(values)});
}

void RecordingGl::uniform2fv(int location, std::span<const float> values) {
  record("uniform2fv", {location, list(values)});
}

void RecordingGl::uniform3fv(int location, std::span<const float> values) {
  record("uniform3fv", {location, list(values)});
}

void RecordingGl::uniform4fv(int location, std::span<const float> values) {
  record("uniform4fv", {location, list(values)});
}

void RecordingGl::uniform1iv(int location, const std::vector<int>& values) {
  record("uniform1iv", {location, list(values)});
}

void RecordingGl::uniform2iv(int location, const std::vector<int>& values) {
  record("uniform2iv", {location, list(values)});
}

void RecordingGl::uniform3iv(int location, const std::vector<int>& values) {
  record("uniform3iv", {location, list(values)});
}

void RecordingGl::uniform4iv(int location, const std::vector<int>& values) {
  record("uniform4iv", {location, list(values)});
}

void RecordingGl::uniform1ui(int location, uint32_t value) {
  record("uniform1ui", {location, value});
}

void RecordingGl::uniform1uiv(int location, const std::vector<uint32_t>& values) {
  record("uniform1uiv", {location, list(values)});
}

void RecordingGl::uniform2uiv(int location, const std::vector<uint32_t>& values) {
  record("uniform2uiv", {location, list(values)});
}

void RecordingGl::uniform3uiv(int location, const std::vector<uint32_t>& values) {
  record("uniform3uiv", {location, list(values)});
}

void RecordingGl::uniform4uiv(int location, const std::vector<uint32_t>& values) {
  record("uniform4uiv", {location, list(values)});
}

void RecordingGl::uniformMatrix2fv(int location, bool transpose, std::span<const float> values) {
  record("uniformMatrix2fv", {location, transpose, list(values)});
}

void RecordingGl::uniformMatrix3fv(int location, bool transpose, std::span<const float> values) {
  record("uniformMatrix3fv", {location, transpose, list(values)});
}

void RecordingGl::uniformMatrix4fv(int location, bool transpose, std::span<const float> values) {
  record("uniformMatrix4fv", {location, transpose, list(values)});
}

// Vertex attributes and drawing

void RecordingGl::enableVertexAttribArray(int index) {
  record("enableVertexAttribArray", {index});
}

void RecordingGl::disableVertexAttribArray(int index) {
  record("disableVertexAttribArray", {index});
}

void RecordingGl::vertexAttribPointer(int index, int size, int type, bool normalized, int stride, int64_t offset) {
  record("vertexAttribPointer", {index, size, type, normalized, stride, offset});
}

void RecordingGl::vertexAttribIPointer(int index, int size, int type, int stride, int64_t offset) {
  record("vertexAttribIPointer", {index, size, type, stride, offset});
}

void RecordingGl::vertexAttribDivisor(int index, int divisor) {
  record("vertexAttribDivisor", {index, divisor});
}

void RecordingGl::vertexAttrib1fv(int index, const std::vector<double>& values) {
  record("vertexAttrib1fv", {index, list(values)});
}

void RecordingGl::vertexAttrib2fv(int index, const std::vector<double>& values) {
  record("vertexAttrib2fv", {index, list(values)});
}

void RecordingGl::vertexAttrib3fv(int index, const std::vector<double>& values) {
  record("vertexAttrib3fv", {index, list(values)});
}

void RecordingGl::vertexAttrib4fv(int index, const std::vector<double>& values) {
  record("vertexAttrib4fv", {index, list(values)});
}

void RecordingGl::drawArrays(int mode, int first, int count) {
  record("drawArrays", {mode, first, count});
}

void RecordingGl::drawElements(int mode, int count, int type, int64_t offset) {
  record("drawElements", {mode, count, type, offset});
}

}  // namespace terravox_test
