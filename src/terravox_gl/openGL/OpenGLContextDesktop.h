#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/Value.h"
#include "terravox_gl/native_array/NativeArray.h"
#include "terravox_gl/openGL/ActiveInfo.h"
#include "terravox_gl/openGL/Buffer.h"
#include "terravox_gl/openGL/OpenGL30Constant.h"
#include "terravox_gl/openGL/OpenGLLibrary.h"

namespace terravox_gl {

// The gl object: the one context object through which the renderer reaches OpenGL. It offers the operations of a
// WebGL 2 context under their WebGL names and argument orders, each carried out with (nearly always) one call of
// the desktop GL entry point of the same name on whatever GL context is current on the UI thread. The GL enum
// names are its inherited constants (gl.TEXTURE_2D). It keeps no GL state of its own.
//
// Data crosses to GL as native arrays by address, without copying; every upload from a native array is checked
// against the array's size first, so GL never reads past it. Ordinary lists are copied into temporary memory for
// the length of one call. GL errors are not checked: getError reports them.
//
// Every operation is virtual so that a recording fake can stand in for the gl object in call-sequence tests.
// The definitions are split by kind of GL object over OpenGLContextDesktop*.cpp.
//
// OpenGLContextES::getContext hands it out in a shared pointer; a renderer made over it takes a share through
// shared_from_this, so the gl object lives as long as the renderer even when the caller lets go of it.
class OpenGLContextDesktop : public OpenGL30Constant, public std::enable_shared_from_this<OpenGLContextDesktop> {
 public:
  // A gl object over the given entry-point binding (OpenGLLibrary::system() for the real GL).
  explicit OpenGLContextDesktop(std::shared_ptr<OpenGLLibrary> library);
  virtual ~OpenGLContextDesktop();
  OpenGLContextDesktop(const OpenGLContextDesktop&) = delete;
  OpenGLContextDesktop& operator=(const OpenGLContextDesktop&) = delete;

  OpenGLLibrary& library() { return *library_; }

  // Buffers. Sizes and offsets are in bytes, except bufferSubData's source offset, which counts elements of
  // `data`. Both throw std::out_of_range when the bytes to upload pass the end of `data`.
  virtual Buffer createBuffer();
  virtual void bindBuffer(int target, Buffer buffer);
  virtual void bufferData(int target, int64_t size, const NativeArray& data, int usage);
  virtual void bufferSubData(int target, int64_t dstByteOffset, const NativeArray& data, int64_t srcOffset,
                             int64_t size);
  virtual void deleteBuffer(Buffer buffer);

  // Vertex arrays.
  virtual uint32_t createVertexArray();
  virtual void bindVertexArray(uint32_t vertexArray);
  virtual void deleteVertexArray(uint32_t vertexArray);

  // Textures. Pixels are a native array or null (null only allocates, for the texImage forms). The bytes that the
  // size, format, type and the current unpack state ask for are checked against the array first
  // (std::out_of_range). LUMINANCE, LUMINANCE_ALPHA and ALPHA, which a core profile rejects, are stored as one- or
  // two-channel textures whose swizzle gives the colours those formats stand for.
  virtual uint32_t createTexture();
  virtual void bindTexture(int target, uint32_t texture);
  virtual void activeTexture(int texture);
  virtual void texImage2D(int target, int level, int internalFormat, int width, int height, int border, int format,
                          int type, const NativeArray* pixels);
  virtual void texImage3D(int target, int level, int internalFormat, int width, int height, int depth, int border,
                          int format, int type, const NativeArray* pixels);
  virtual void texSubImage2D(int target, int level, int xoffset, int yoffset, int width, int height, int format,
                             int type, const NativeArray* pixels);
  virtual void texSubImage3D(int target, int level, int xoffset, int yoffset, int zoffset, int width, int height,
                             int depth, int format, int type, const NativeArray* pixels);
  virtual void texStorage2D(int target, int levels, int internalFormat, int width, int height);
  virtual void texStorage3D(int target, int levels, int internalFormat, int width, int height, int depth);
  virtual void texParameteri(int target, int name, int value);
  virtual void texParameterf(int target, int name, double value);
  // UNPACK_FLIP_Y_WEBGL and UNPACK_PREMULTIPLY_ALPHA_WEBGL have no desktop GL meaning and are dropped here
  // (sending them would only record GL_INVALID_ENUM); every other name goes to glPixelStorei.
  virtual void pixelStorei(int name, int value);
  virtual void generateMipmap(int target);
  virtual void deleteTexture(uint32_t texture);

  // Framebuffers and renderbuffers; framebuffer or renderbuffer 0 binds the default.
  virtual uint32_t createFramebuffer();
  virtual void bindFramebuffer(int target, uint32_t framebuffer);
  virtual void framebufferTexture2D(int target, int attachment, int textureTarget, uint32_t texture, int level);
  virtual void framebufferRenderbuffer(int target, int attachment, int renderbufferTarget, uint32_t renderbuffer);
  virtual void deleteFramebuffer(uint32_t framebuffer);
  virtual uint32_t createRenderbuffer();
  virtual void bindRenderbuffer(int target, uint32_t renderbuffer);
  virtual void renderbufferStorage(int target, int internalFormat, int width, int height);
  virtual void renderbufferStorageMultisample(int target, int samples, int internalFormat, int width, int height);
  virtual void deleteRenderbuffer(uint32_t renderbuffer);
  virtual void blitFramebuffer(int srcX0, int srcY0, int srcX1, int srcY1, int dstX0, int dstY0, int dstX1, int dstY1,
                               int mask, int filter);
  virtual void drawBuffers(const std::vector<int>& buffers);
  // Does nothing: invalidation is only a hint.
  virtual void invalidateFramebuffer(int target, const std::vector<int>& attachments);

  // Fixed-function state.
  virtual void enable(int capability);
  virtual void disable(int capability);
  virtual void blendEquation(int mode);
  virtual void blendEquationSeparate(int modeRGB, int modeAlpha);
  virtual void blendFunc(int sourceFactor, int destinationFactor);
  virtual void blendFuncSeparate(int sourceRGB, int destinationRGB, int sourceAlpha, int destinationAlpha);
  virtual void depthFunc(int function);
  virtual void depthMask(bool flag);
  virtual void cullFace(int mode);
  virtual void frontFace(int mode);
  virtual void polygonOffset(double factor, double units);
  virtual void lineWidth(double width);
  virtual void colorMask(bool red, bool green, bool blue, bool alpha);
  virtual void scissor(int x, int y, int width, int height);
  virtual void viewport(int x, int y, int width, int height);
  virtual void clear(int mask);
  virtual void clearColor(double red, double green, double blue, double alpha);
  virtual void clearDepth(double depth);
  virtual void clearStencil(int value);
  virtual void stencilFunc(int function, int reference, uint32_t mask);
  virtual void stencilOp(int fail, int depthFail, int pass);
  virtual void stencilMask(uint32_t mask);

  // Queries. getParameter answers MAX_TEXTURE_IMAGE_UNITS, MAX_VERTEX_TEXTURE_IMAGE_UNITS, MAX_TEXTURE_SIZE,
  // MAX_CUBE_MAP_TEXTURE_SIZE, MAX_VERTEX_ATTRIBS, MAX_VERTEX_UNIFORM_VECTORS, MAX_VARYING_VECTORS,
  // MAX_FRAGMENT_UNIFORM_VECTORS, MAX_SAMPLES and MAX_COMBINED_TEXTURE_IMAGE_UNITS with an integer, VIEWPORT and
  // SCISSOR_BOX with the list of their four integers, and MAX_TEXTURE_MAX_ANISOTROPY_EXT with the driver's limit
  // (a double; 1.0 without anisotropic filtering). Any other name throws std::invalid_argument with the text
  // " OpenGL getParameter key: <name> is not support ".
  virtual platform::Value getParameter(int name);
  // The names of all the driver's extensions, whatever the name asked for (the renderer builds its registry from
  // the full list).
  virtual std::vector<std::string> getExtension(const std::string& name);
  virtual int getError();
  virtual void flush();

  // Shaders and programs. Parameters come back as GL's integers (1 or 0 for the status names). The info logs are
  // "\nError compiling shader:\n" followed by GL's log, or nothing when GL has no log.
  virtual uint32_t createShader(int type);
  virtual void shaderSource(uint32_t shader, const std::string& source);
  virtual void compileShader(uint32_t shader);
  virtual int getShaderParameter(uint32_t shader, int name);
  virtual std::optional<std::string> getShaderInfoLog(uint32_t shader);
  virtual void deleteShader(uint32_t shader);
  virtual uint32_t createProgram();
  virtual void attachShader(uint32_t program, uint32_t shader);
  virtual void bindAttribLocation(uint32_t program, int index, const std::string& name);
  virtual void linkProgram(uint32_t program);
  virtual int getProgramParameter(uint32_t program, int name);
  virtual std::optional<std::string> getProgramInfoLog(uint32_t program);
  virtual void useProgram(uint32_t program);
  virtual void deleteProgram(uint32_t program);
  // Names are read through a 99-byte buffer, so longer names come back cut to 98 bytes.
  virtual ActiveInfo getActiveAttrib(uint32_t program, int index);
  virtual ActiveInfo getActiveUniform(uint32_t program, int index);
  virtual int getAttribLocation(uint32_t program, const std::string& name);
  virtual int getUniformLocation(uint32_t program, const std::string& name);

  // Uniforms of the program in use. Vector and matrix arrays upload length / components whole items (a remainder
  // is dropped); native arrays must be Float32Arrays (std::invalid_argument otherwise) and go by address.
  // The single-vector integer forms (uniform2iv, 3iv, 4iv) upload one vector from the first items of the list and
  // throw std::invalid_argument when it is shorter than the vector.
  virtual void uniform1i(int location, int value);
  virtual void uniform1f(int location, double x);
  virtual void uniform2f(int location, double x, double y);
  virtual void uniform3f(int location, double x, double y, double z);
  virtual void uniform4f(int location, double x, double y, double z, double w);
  virtual void uniform1fv(int location, const std::vector<double>& values);
  virtual void uniform2fv(int location, std::span<const float> values);
  void uniform2fv(int location, const NativeArray& values);
  virtual void uniform3fv(int location, std::span<const float> values);
  void uniform3fv(int location, const NativeArray& values);
  virtual void uniform4fv(int location, std::span<const float> values);
  void uniform4fv(int location, const NativeArray& values);
  void uniform4fv(int location, const std::vector<double>& values);
  virtual void uniform1iv(int location, const std::vector<int>& values);
  virtual void uniform2iv(int location, const std::vector<int>& values);
  virtual void uniform3iv(int location, const std::vector<int>& values);
  virtual void uniform4iv(int location, const std::vector<int>& values);
  virtual void uniform1ui(int location, uint32_t value);
  virtual void uniform1uiv(int location, const std::vector<uint32_t>& values);
  virtual void uniform2uiv(int location, const std::vector<uint32_t>& values);
  virtual void uniform3uiv(int location, const std::vector<uint32_t>& values);
  virtual void uniform4uiv(int location, const std::vector<uint32_t>& values);
  virtual void uniformMatrix2fv(int location, bool transpose, std::span<const float> values);
  void uniformMatrix2fv(int location, bool transpose, const NativeArray& values);
  void uniformMatrix2fv(int location, bool transpose, const std::vector<double>& values);
  virtual void uniformMatrix3fv(int location, bool transpose, std::span<const float> values);
  void uniformMatrix3fv(int location, bool transpose, const NativeArray& values);
  void uniformMatrix3fv(int location, bool transpose, const std::vector<double>& values);
  virtual void uniformMatrix4fv(int location, bool transpose, std::span<const float> values);
  void uniformMatrix4fv(int location, bool transpose, const NativeArray& values);
  void uniformMatrix4fv(int location, bool transpose, const std::vector<double>& values);

  // Vertex attributes and drawing. Offsets are byte offsets into the bound array or element buffer (never
  // negative: std::invalid_argument). The constant-value forms take the first 1..4 numbers of the list and throw
  // std::invalid_argument when it is shorter.
  virtual void enableVertexAttribArray(int index);
  virtual void disableVertexAttribArray(int index);
  virtual void vertexAttribPointer(int index, int size, int type, bool normalized, int stride, int64_t offset);
  virtual void vertexAttribIPointer(int index, int size, int type, int stride, int64_t offset);
  virtual void vertexAttribDivisor(int index, int divisor);
  virtual void vertexAttrib1fv(int index, const std::vector<double>& values);
  virtual void vertexAttrib2fv(int index, const std::vector<double>& values);
  virtual void vertexAttrib3fv(int index, const std::vector<double>& values);
  virtual void vertexAttrib4fv(int index, const std::vector<double>& values);
  virtual void drawArrays(int mode, int first, int count);
  virtual void drawElements(int mode, int count, int type, int64_t offset);

 private:
  std::shared_ptr<OpenGLLibrary> library_;
};

}  // namespace terravox_gl
