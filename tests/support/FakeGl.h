#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/Value.h"
#include "terravox_gl/openGL/OpenGLContextDesktop.h"

namespace terravox_test {

// A gl object that makes no GL call at all: every operation is counted, and handed with its arguments to
// `onCall` when the kind asked for them at construction (enums and names as integers, reals as doubles, lists as
// lists, native arrays as "Float32Array(16)", absent pixels as null); otherwise the argument list is not even
// built, so that a counting kind allocates nothing per call. Objects get names counting up from 1 per kind
// (shaders and programs share one count, as in GL); queries answer from the public fields, which a test may
// change. The binding under it fails any entry point it would be asked for. Its two kinds are RecordingGl, the
// tests' call recorder, and the render benchmark's counting gl object.
class FakeGl : public terravox_gl::OpenGLContextDesktop {
 public:
  // Operations since construction or the last resetCallCount.
  int64_t callCount() const { return callCount_; }
  void resetCallCount() { callCount_ = 0; }

  // Answers to queries.
  std::map<int, platform::Value> parameters;  // getParameter; a name not here throws as the real gl object does
  std::vector<std::string> extensions;        // getExtension
  int compileStatus = 1;                      // getShaderParameter(COMPILE_STATUS)
  int linkStatus = 1;                         // getProgramParameter(LINK_STATUS)
  std::optional<std::string> shaderInfoLog;
  std::optional<std::string> programInfoLog;
  std::vector<terravox_gl::ActiveInfo> activeAttributes;  // getActiveAttrib and ACTIVE_ATTRIBUTES
  std::vector<terravox_gl::ActiveInfo> activeUniforms;    // getActiveUniform and ACTIVE_UNIFORMS
  std::map<std::string, int> attribLocations;             // getAttribLocation; absent names give -1
  std::map<std::string, int> uniformLocations;            // getUniformLocation; absent names give -1
  int error = 0;                                          // getError

  // The uniforms of the basic mesh program, in this order: projection, model-view, normal, model and view matrices,
  // the colour ("diffuse") and the opacity.
  static std::vector<terravox_gl::ActiveInfo> basicMeshUniforms();

  // Makes every program report `uniforms` as active at locations counting up from `firstLocation` in list order,
  // and `attributes` at locations counting up from 0.
  void reportActive(const std::vector<terravox_gl::ActiveInfo>& uniforms,
                    const std::vector<terravox_gl::ActiveInfo>& attributes, int firstLocation = 1);

  using OpenGLContextDesktop::uniform2fv;
  using OpenGLContextDesktop::uniform3fv;
  using OpenGLContextDesktop::uniform4fv;
  using OpenGLContextDesktop::uniformMatrix2fv;
  using OpenGLContextDesktop::uniformMatrix3fv;
  using OpenGLContextDesktop::uniformMatrix4fv;

  terravox_gl::Buffer createBuffer() override;
  void bindBuffer(int target, terravox_gl::Buffer buffer) override;
  void bufferData(int target, int64_t size, const terravox_gl::NativeArray& data, int usage) override;
  void bufferSubData(int target, int64_t dstByteOffset, const terravox_gl::NativeArray& data, int64_t srcOffset,
                     int64_t size) override;
  void deleteBuffer(terravox_gl::Buffer buffer) override;
  uint32_t createVertexArray() override;
  void bindVertexArray(uint32_t vertexArray) override;
  void deleteVertexArray(uint32_t vertexArray) override;
  uint32_t createTexture() override;
  void bindTexture(int target, uint32_t texture) override;
  void activeTexture(int texture) override;
  void texImage2D(int target, int level, int internalFormat, int width, int height, int border, int format, int type,
                  const terravox_gl::NativeArray* pixels) override;
  void texImage3D(int target, int level, int internalFormat, int width, int height, int depth, int border, int format,
                  int type, const terravox_gl::NativeArray* pixels) override;
  void texSubImage2D(int target, int level, int xoffset, int yoffset, int width, int height, int format, int type,
                     const terravox_gl::NativeArray* pixels) override;
  void texSubImage3D(int target, int level, int xoffset, int yoffset, int zoffset, int width, int height, int depth,
                     int format, int type, const terravox_gl::NativeArray* pixels) override;
  void texStorage2D(int target, int levels, int internalFormat, int width, int height) override;
  void texStorage3D(int target, int levels, int internalFormat, int width, int height, int depth) override;
  void texParameteri(int target, int name, int value) override;
  void texParameterf(int target, int name, double value) override;
  void pixelStorei(int name, int value) override;
  void generateMipmap(int target) override;
  void deleteTexture(uint32_t texture) override;
  uint32_t createFramebuffer() override;
  void bindFramebuffer(int target, uint32_t framebuffer) override;
  void framebufferTexture2D(int target, int attachment, int textureTarget, uint32_t texture, int level) override;
  void framebufferRenderbuffer(int target, int attachment, int renderbufferTarget, uint32_t renderbuffer) override;
  void deleteFramebuffer(uint32_t framebuffer) override;
  uint32_t createRenderbuffer() override;
  void bindRenderbuffer(int target, uint32_t renderbuffer) override;
  void renderbufferStorage(int target, int internalFormat, int width, int height) override;
  void renderbufferStorageMultisample(int target, int samples, int internalFormat, int width, int height) override;
  void deleteRenderbuffer(uint32_t renderbuffer) override;
  void blitFramebuffer(int srcX0, int srcY0, int srcX1, int srcY1, int dstX0, int dstY0, int dstX1, int dstY1, int mask,
                       int filter) override;
  void drawBuffers(const std::vector<int>& buffers) override;
  void invalidateFramebuffer(int target, const std::vector<int>& attachments) override;
  void enable(int capability) override;
  void disable(int capability) override;
  void blendEquation(int mode) override;
  void blendEquationSeparate(int modeRGB, int modeAlpha) override;
  void blendFunc(int sourceFactor, int destinationFactor) override;
  void blendFuncSeparate(int sourceRGB, int destinationRGB, int sourceAlpha, int destinationAlpha) override;
  void depthFunc(int function) override;
  void depthMask(bool flag) override;
  void cullFace(int mode) override;
  void frontFace(int mode) override;
  void polygonOffset(double factor, double units) override;
  void lineWidth(double width) override;
  void colorMask(bool red, bool green, bool blue, bool alpha) override;
  void scissor(int x, int y, int width, int height) override;
  void viewport(int x, int y, int width, int height) override;
  void clear(int mask) override;
  void clearColor(double red, double green, double blue, double alpha) override;
  void clearDepth(double depth) override;
  void clearStencil(int value) override;
  void stencilFunc(int function, int reference, uint32_t mask) override;
  void stencilOp(int fail, int depthFail, int pass) override;
  void stencilMask(uint32_t mask) override;
  platform::Value getParameter(int name) override;
  std::vector<std::string> getExtension(const std::string& name) override;
  int getError() override;
  void flush() override;
  uint32_t createShader(int type) override;
  void shaderSource(uint32_t shader, const std::string& source) override;
  void compileShader(uint32_t shader) override;
  int getShaderParameter(uint32_t shader, int name) override;
  std::optional<std::string> getShaderInfoLog(uint32_t shader) override;
  void deleteShader(uint32_t shader) override;
  uint32_t createProgram() override;
  void attachShader(uint32_t program, uint32_t shader) override;
  void bindAttribLocation(uint32_t program, int index, const std::string& name) override;
  void linkProgram(uint32_t program) override;
  int getProgramParameter(uint32_t program, int name) override;
  std::optional<std::string> getProgramInfoLog(uint32_t program) override;
  void useProgram(uint32_t program) override;
  void deleteProgram(uint32_t program) override;
  terravox_gl::ActiveInfo getActiveAttrib(uint32_t program, int index) override;
  terravox_gl::ActiveInfo getActiveUniform(uint32_t program, int index) override;
  int getAttribLocation(uint32_t program, const std::string& name) override;
  int getUniformLocation(uint32_t program, const std::string& name) override;
  void uniform1i(int location, int value) override;
  void uniform1f(int location, double x) override;
  void uniform2f(int location, double x, double y) override;
  void uniform3f(int location, double x, double y, double z) override;
  void uniform4f(int location, double x, double y, double z, double w) override;
  void uniform1fv(int location, const std::vector<double>& values) override;
  void uniform2fv(int location, std::span<const float> values) override;
  void uniform3fv(int location, std::span<const float> values) override;
  void uniform4fv(int location, std::span<const float> values) override;
  void uniform1iv(int location, const std::vector<int>& values) override;
  void uniform2iv(int location, const std::vector<int>& values) override;
  void uniform3iv(int location, const std::vector<int>& values) override;
  void uniform4iv(int location, const std::vector<int>& values) override;
  void uniform1ui(int location, uint32_t value) override;
  void uniform1uiv(int location, const std::vector<uint32_t>& values) override;
  void uniform2uiv(int location, const std::vector<uint32_t>& values) override;
  void uniform3uiv(int location, const std::vector<uint32_t>& values) override;
  void uniform4uiv(int location, const std::vector<uint32_t>& values) override;
  void uniformMatrix2fv(int location, bool transpose, std::span<const float> values) override;
  void uniformMatrix3fv(int location, bool transpose, std::span<const float> values) override;
  void uniformMatrix4fv(int location, bool transpose, std::span<const float> values) override;
  void enableVertexAttribArray(int index) override;
  void disableVertexAttribArray(int index) override;
  void vertexAttribPointer(int index, int size, int type, bool normalized, int stride, int64_t offset) override;
  void vertexAttribIPointer(int index, int size, int type, int stride, int64_t offset) override;
  void vertexAttribDivisor(int index, int divisor) override;
  void vertexAttrib1fv(int index, const std::vector<double>& values) override;
  void vertexAttrib2fv(int index, const std::vector<double>& values) override;
  void vertexAttrib3fv(int index, const std::vector<double>& values) override;
  void vertexAttrib4fv(int index, const std::vector<double>& values) override;
  void drawArrays(int mode, int first, int count) override;
  void drawElements(int mode, int count, int type, int64_t offset) override;

 protected:
  explicit FakeGl(bool passArguments);
  // One operation and its arguments, for a kind made with passArguments.
  virtual void onCall(std::string name, platform::ValueList args);

 private:
  template <typename Arguments>
  void note(const char* name, Arguments arguments) {
    ++callCount_;
    if (passArguments_) onCall(name, arguments());
  }

  const bool passArguments_;
  int64_t callCount_ = 0;
  uint32_t nextBuffer_ = 1;
  uint32_t nextVertexArray_ = 1;
  uint32_t nextTexture_ = 1;
  uint32_t nextFramebuffer_ = 1;
  uint32_t nextRenderbuffer_ = 1;
  uint32_t nextShaderOrProgram_ = 1;
};

}  // namespace terravox_test
