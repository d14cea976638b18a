/*
 * Implements the fake gl object: every override passes its operation name and a lambda to `note`,
 * which raises the call count and, only when the object was made with passArguments, runs the
 * lambda and hands the resulting ValueList to `onCall`. Create operations draw names from private
 * counters that start at 1 and only increase, so deleted names are never handed out again. Queries
 * read the public answer fields, which the constructor and `reportActive` fill and a test may
 * change at any time. The OpenGL library beneath is built on a resolver that refuses to load
 * anything, so every entry point FakeGl leaves unoverridden fails instead of reaching real GL.
 */
#include "support/FakeGl.h"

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

// The binding under the fake gl object: any GL call that reaches it is a fault of the fake.
class NoGLResolver : public terravox_gl::GLSymbolResolver {
 public:
  // Throwing here turns any attempt by the base context to load the real library into an immediate
  // test failure, and the message names FakeGl as the place an override is needed.
  void openLibrary() override {
    throw std::runtime_error("the fake gl object makes no GL calls: an operation is missing from FakeGl");
  }
  // Both symbol lookups find nothing, so no real GL function pointer can be obtained through this
  // binding.
  void* libraryExport(const char*) override { return nullptr; }
  void* procAddress(const char*) override { return nullptr; }
};

// Records an array by its type name and length rather than its contents, so recorded calls stay
// small and comparable; for example an array whose typeName() is "Uint16Array" with 4 elements
// becomes "Uint16Array(4)". A null pointer, as texImage2D gets when there are no pixels, becomes
// an empty Value.
Value describe(const NativeArray* array) {
  if (array == nullptr) return Value();
  return Value(array->typeName() + "(" + std::to_string(array->length()) + ")");
}

// Buffer uploads pass arrays by reference; forwarding to the pointer form keeps one format for
// both, and a reference can never take the null branch.
Value describe(const NativeArray& array) {
  return describe(&array);
}

// Copies each element into its own Value, so a vector of ints, doubles or uint32_t values, or a
// span of floats, becomes one nested list argument; for example a span of the floats 1 and 2
// becomes a two-item list, and an empty input gives an empty list.
template <typename T>
Value list(const T& values) {
  ValueList items;
  for (const auto& value : values) items.emplace_back(value);
  return Value(std::move(items));
}

}  // namespace

// The base context receives a library over NoGLResolver, so constructing a FakeGl never loads GL;
// passArguments is fixed for the object's lifetime because `note` checks it on every call.
FakeGl::FakeGl(bool passArguments)
    : OpenGLContextDesktop(std::make_shared<terravox_gl::OpenGLLibrary>(std::make_unique<NoGLResolver>())),
      passArguments_(passArguments) {
  // Default answers for the limits getParameter may be asked for; SCISSOR_BOX and VIEWPORT answer
  // as four-item lists of zeros, and any name left out of this map makes getParameter throw.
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

// The default ignores the arguments; a kind made without passArguments never reaches this call,
// because `note` skips it.
void FakeGl::onCall(std::string, ValueList) {}

// Each of the seven uniforms has size 1; the colour entry's type uses the local constant floatVec3
// rather than a named context constant.
std::vector<ActiveInfo> FakeGl::basicMeshUniforms() {
  constexpr int floatVec3 = 35665;
  return {{"projectionMatrix", 1, FLOAT_MAT4}, {"modelViewMatrix", 1, FLOAT_MAT4}, {"normalMatrix", 1, FLOAT_MAT3},
          {"modelMatrix", 1, FLOAT_MAT4},      {"viewMatrix", 1, FLOAT_MAT4},      {"diffuse", 1, floatVec3},
          {"opacity", 1, FLOAT}};
}

// Appends to the active lists and location maps without clearing them, so a second call adds more
// entries. With firstLocation 1, uniforms A, B and C get locations 1, 2 and 3. If a name is
// repeated, the active list holds it twice, but the map keeps only the location given last.
void FakeGl::reportActive(const std::vector<ActiveInfo>& uniforms, const std::vector<ActiveInfo>& attributes,
                          int firstLocation) {
  int location = firstLocation;
  for (const ActiveInfo& uniform : uniforms) {
    activeUniforms.push_back(uniform);
    uniformLocations[uniform.name] = location++;
  }
  // Attribute locations always restart at 0, whatever firstLocation the uniforms used; for
  // example, attributes P and N get 0 and 1.
  location = 0;
  for (const ActiveInfo& attribute : attributes) {
    activeAttributes.push_back(attribute);
    attribLocations[attribute.name] = location++;
  }
}

// Buffers and vertex arrays

Buffer FakeGl::createBuffer() {
  // The call is noted before the name is taken, so a recording kind sees createBuffer with an
  // empty argument list whatever the name returned.
  note("createBuffer", [] { return ValueList{}; });
  // Post-increment makes the first buffer 1 and the next 2, and a name is never reused even after
  // deleteBuffer.
  return Buffer{nextBuffer_++};
}

void FakeGl::bindBuffer(int target, Buffer buffer) {
  // The lambda captures by reference; this is sound because `note` runs it before bindBuffer
  // returns, while the arguments are still alive.
  note("bindBuffer", [&] { return ValueList{target, buffer.bufferId}; });
}

void FakeGl::bufferData(int target, int64_t size, const NativeArray& data, int usage) {
  // The data is recorded through `describe`, so a test sees the array's type and length, not its
  // bytes.
  note("bufferData", [&] { return ValueList{target, size, describe(data), usage}; });
}

void FakeGl::bufferSubData(int target, int64_t dstByteOffset, const NativeArray& data, int64_t srcOffset,
                           int64_t size) {
  note("bufferSubData", [&] { return ValueList{target, dstByteOffset, describe(data), srcOffset, size}; });
}

void FakeGl::deleteBuffer(Buffer buffer) {
  note("deleteBuffer", [&] { return ValueList{buffer.bufferId}; });
}

uint32_t FakeGl::createVertexArray() {
  note("createVertexArray", [] { return ValueList{}; });
  // Vertex arrays have their own counter, so the first vertex array is also 1 even after buffers
  // have been created.
  return nextVertexArray_++;
}

void FakeGl::bindVertexArray(uint32_t vertexArray) {
  note("bindVertexArray", [&] { return ValueList{vertexArray}; });
}

void FakeGl::deleteVertexArray(uint32_t vertexArray) {
  note("deleteVertexArray", [&] { return ValueList{vertexArray}; });
}

// Textures

uint32_t FakeGl::createTexture() {
  note("createTexture", [] { return ValueList{}; });
  return nextTexture_++;
}

void FakeGl::bindTexture(int target, uint32_t texture) {
  note("bindTexture", [&] { return ValueList{target, texture}; });
}

void FakeGl::activeTexture(int texture) {
  note("activeTexture", [&] { return ValueList{texture}; });
}

void FakeGl::texImage2D(int target, int level, int internalFormat, int width, int height, int border, int format,
                        int type, const NativeArray* pixels) {
  // pixels may be null when storage is only allocated; the recorded last argument is then an empty
  // Value.
  note("texImage2D",
       [&] { return ValueList{target, level, internalFormat, width, height, border, format, type, describe(pixels)}; });
}

void FakeGl::texImage3D(int target, int level, int internalFormat, int width, int height, int depth, int border,
                        int format, int type, const NativeArray* pixels) {
  note("texImage3D", [&] {
    return ValueList{target, level, internalFormat, width, height, depth, border, format, type, describe(pixels)};
  });
}

void FakeGl::texSubImage2D(int target, int level, int xoffset, int yoffset, int width, int height, int format, int type,
                           const NativeArray* pixels) {
  note("texSubImage2D",
       [&] { return ValueList{target, level, xoffset, yoffset, width, height, format, type, describe(pixels)}; });
}

void FakeGl::texSubImage3D(int target, int level, int xoffset, int yoffset, int zoffset, int width, int height,
                           int depth, int format, int type, const NativeArray* pixels) {
  note("texSubImage3D", [&] {
    return ValueList{target, level, xoffset, yoffset, zoffset, width, height, depth, format, type, describe(pixels)};
  });
}

void FakeGl::texStorage2D(int target, int levels, int internalFormat, int width, int height) {
  note("texStorage2D", [&] { return ValueList{target, levels, internalFormat, width, height}; });
}

void FakeGl::texStorage3D(int target, int levels, int internalFormat, int width, int height, int depth) {
  note("texStorage3D", [&] { return ValueList{target, levels, internalFormat, width, height, depth}; });
}

void FakeGl::texParameteri(int target, int name, int value) {
  note("texParameteri", [&] { return ValueList{target, name, value}; });
}

void FakeGl::texParameterf(int target, int name, double value) {
  note("texParameterf", [&] { return ValueList{target, name, value}; });
}

void FakeGl::pixelStorei(int name, int value) {
  note("pixelStorei", [&] { return ValueList{name, value}; });
}

void FakeGl::generateMipmap(int target) {
  note("generateMipmap", [&] { return ValueList{target}; });
}

void FakeGl::deleteTexture(uint32_t texture) {
  note("deleteTexture", [&] { return ValueList{texture}; });
}

// Framebuffers and renderbuffers

uint32_t FakeGl::createFramebuffer() {
  note("createFramebuffer", [] { return ValueList{}; });
  return nextFramebuffer_++;
}

void FakeGl::bindFramebuffer(int target, uint32_t framebuffer) {
  note("bindFramebuffer", [&] { return ValueList{target, framebuffer}; });
}

void FakeGl::framebufferTexture2D(int target, int attachment, int textureTarget, uint32_t texture, int level) {
  note("framebufferTexture2D", [&] { return ValueList{target, attachment, textureTarget, texture, level}; });
}

void FakeGl::framebufferRenderbuffer(int target, int attachment, int renderbufferTarget, uint32_t renderbuffer) {
  note("framebufferRenderbuffer", [&] { return ValueList{target, attachment, renderbufferTarget, renderbuffer}; });
}

void FakeGl::deleteFramebuffer(uint32_t framebuffer) {
  note("deleteFramebuffer", [&] { return ValueList{framebuffer}; });
}

uint32_t FakeGl::createRenderbuffer() {
  note("createRenderbuffer", [] { return ValueList{}; });
  return nextRenderbuffer_++;
}

void FakeGl::bindRenderbuffer(int target, uint32_t renderbuffer) {
  note("bindRenderbuffer", [&] { return ValueList{target, renderbuffer}; });
}

void FakeGl::renderbufferStorage(int target, int internalFormat, int width, int height) {
  note("renderbufferStorage", [&] { return ValueList{target, internalFormat, width, height}; });
}

void FakeGl::renderbufferStorageMultisample(int target, int samples, int internalFormat, int width, int height) {
  note("renderbufferStorageMultisample", [&] { return ValueList{target, samples, internalFormat, width, height}; });
}

void FakeGl::deleteRenderbuffer(uint32_t renderbuffer) {
  note("deleteRenderbuffer", [&] { return ValueList{renderbuffer}; });
}

void FakeGl::blitFramebuffer(int srcX0, int srcY0, int srcX1, int srcY1, int dstX0, int dstY0, int dstX1, int dstY1,
                             int mask, int filter) {
  note("blitFramebuffer",
       [&] { return ValueList{srcX0, srcY0, srcX1, srcY1, dstX0, dstY0, dstX1, dstY1, mask, filter}; });
}

void FakeGl::drawBuffers(const std::vector<int>& buffers) {
  // The whole vector becomes a single nested list, so the recorded call has one argument however
  // many buffers are listed.
  note("drawBuffers", [&] { return ValueList{list(buffers)}; });
}

void FakeGl::invalidateFramebuffer(int target, const std::vector<int>& attachments) {
  note("invalidateFramebuffer", [&] { return ValueList{target, list(attachments)}; });
}

// Fixed-function state

void FakeGl::enable(int capability) {
  note("enable", [&] { return ValueList{capability}; });
}

void FakeGl::disable(int capability) {
  note("disable", [&] { return ValueList{capability}; });
}

void FakeGl::blendEquation(int mode) {
  note("blendEquation", [&] { return ValueList{mode}; });
}

void FakeGl::blendEquationSeparate(int modeRGB, int modeAlpha) {
  note("blendEquationSeparate", [&] { return ValueList{modeRGB, modeAlpha}; });
}

void FakeGl::blendFunc(int sourceFactor, int destinationFactor) {
  note("blendFunc", [&] { return ValueList{sourceFactor, destinationFactor}; });
}

void FakeGl::blendFuncSeparate(int sourceRGB, int destinationRGB, int sourceAlpha, int destinationAlpha) {
  note("blendFuncSeparate", [&] { return ValueList{sourceRGB, destinationRGB, sourceAlpha, destinationAlpha}; });
}

void FakeGl::depthFunc(int function) {
  note("depthFunc", [&] { return ValueList{function}; });
}

void FakeGl::depthMask(bool flag) {
  note("depthMask", [&] { return ValueList{flag}; });
}

void FakeGl::cullFace(int mode) {
  note("cullFace", [&] { return ValueList{mode}; });
}

void FakeGl::frontFace(int mode) {
  note("frontFace", [&] { return ValueList{mode}; });
}

void FakeGl::polygonOffset(double factor, double units) {
  note("polygonOffset", [&] { return ValueList{factor, units}; });
}

void FakeGl::lineWidth(double width) {
  note("lineWidth", [&] { return ValueList{width}; });
}

void FakeGl::colorMask(bool red, bool green, bool blue, bool alpha) {
  note("colorMask", [&] { return ValueList{red, green, blue, alpha}; });
}

void FakeGl::scissor(int x, int y, int width, int height) {
  note("scissor", [&] { return ValueList{x, y, width, height}; });
}

void FakeGl::viewport(int x, int y, int width, int height) {
  note("viewport", [&] { return ValueList{x, y, width, height}; });
}

void FakeGl::clear(int mask) {
  note("clear", [&] { return ValueList{mask}; });
}

void FakeGl::clearColor(double red, double green, double blue, double alpha) {
  note("clearColor", [&] { return ValueList{red, green, blue, alpha}; });
}

void FakeGl::clearDepth(double depth) {
  note("clearDepth", [&] { return ValueList{depth}; });
}

void FakeGl::clearStencil(int value) {
  note("clearStencil", [&] { return ValueList{value}; });
}

void FakeGl::stencilFunc(int function, int reference, uint32_t mask) {
  note("stencilFunc", [&] { return ValueList{function, reference, mask}; });
}

void FakeGl::stencilOp(int fail, int depthFail, int pass) {
  note("stencilOp", [&] { return ValueList{fail, depthFail, pass}; });
}

void FakeGl::stencilMask(uint32_t mask) {
  note("stencilMask", [&] { return ValueList{mask}; });
}

// Queries

Value FakeGl::getParameter(int name) {
  // Noting before the lookup means a query for an unknown name is still counted and recorded
  // before it throws.
  note("getParameter", [&] { return ValueList{name}; });
  const auto found = parameters.find(name);
  if (found == parameters.end()) {
    // Throws std::invalid_argument naming the numeric key, so a test that reaches an unconfigured
    // parameter fails at the query.
    throw std::invalid_argument(" OpenGL getParameter key: " + std::to_string(name) + " is not support ");
  }
  return found->second;
}

std::vector<std::string> FakeGl::getExtension(const std::string& name) {
  note("getExtension", [&] { return ValueList{name}; });
  // The requested name is only recorded; the whole `extensions` list is returned for every name.
  return extensions;
}

int FakeGl::getError() {
  note("getError", [] { return ValueList{}; });
  // Reading does not clear `error`, so every call returns the same value until a test changes the
  // field.
  return error;
}

void FakeGl::flush() {
  note("flush", [] { return ValueList{}; });
}

// Shaders and programs

uint32_t FakeGl::createShader(int type) {
  note("createShader", [&] { return ValueList{type}; });
  // Shaders and programs share one counter, so createShader then createProgram gives 1 and 2.
  return nextShaderOrProgram_++;
}

void FakeGl::shaderSource(uint32_t shader, const std::string& source) {
  note("shaderSource", [&] { return ValueList{shader, source}; });
}

void FakeGl::compileShader(uint32_t shader) {
  note("compileShader", [&] { return ValueList{shader}; });
}

int FakeGl::getShaderParameter(uint32_t shader, int name) {
  note("getShaderParameter", [&] { return ValueList{shader, name}; });
  // Only COMPILE_STATUS has an answer; every other name gives 0.
  return name == COMPILE_STATUS ? compileStatus : 0;
}

std::optional<std::string> FakeGl::getShaderInfoLog(uint32_t shader) {
  note("getShaderInfoLog", [&] { return ValueList{shader}; });
  return shaderInfoLog;
}

void FakeGl::deleteShader(uint32_t shader) {
  note("deleteShader", [&] { return ValueList{shader}; });
}

uint32_t FakeGl::createProgram() {
  note("createProgram", [] { return ValueList{}; });
  return nextShaderOrProgram_++;
}

void FakeGl::attachShader(uint32_t program, uint32_t shader) {
  note("attachShader", [&] { return ValueList{program, shader}; });
}

void FakeGl::bindAttribLocation(uint32_t program, int index, const std::string& name) {
  note("bindAttribLocation", [&] { return ValueList{program, index, name}; });
}

void FakeGl::linkProgram(uint32_t program) {
  note("linkProgram", [&] { return ValueList{program}; });
}

int FakeGl::getProgramParameter(uint32_t program, int name) {
  note("getProgramParameter", [&] { return ValueList{program, name}; });
  // Validation always succeeds, and the two count queries follow the sizes of the active lists;
  // any other name gives 0.
  if (name == LINK_STATUS) return linkStatus;
  if (name == VALIDATE_STATUS) return 1;
  if (name == ACTIVE_ATTRIBUTES) return static_cast<int>(activeAttributes.size());
  if (name == ACTIVE_UNIFORMS) return static_cast<int>(activeUniforms.size());
  return 0;
}

std::optional<std::string> FakeGl::getProgramInfoLog(uint32_t program) {
  note("getProgramInfoLog", [&] { return ValueList{program}; });
  return programInfoLog;
}

void FakeGl::useProgram(uint32_t program) {
  note("useProgram", [&] { return ValueList{program}; });
}

void FakeGl::deleteProgram(uint32_t program) {
  note("deleteProgram", [&] { return ValueList{program}; });
}

ActiveInfo FakeGl::getActiveAttrib(uint32_t program, int index) {
  note("getActiveAttrib", [&] { return ValueList{program, index}; });
  // The program is ignored, so every program reports the same list; an index outside it gives a
  // default-constructed ActiveInfo instead of throwing.
  return index >= 0 && static_cast<size_t>(index) < activeAttributes.size() ? activeAttributes[index] : ActiveInfo{};
}

ActiveInfo FakeGl::getActiveUniform(uint32_t program, int index) {
  note("getActiveUniform", [&] { return ValueList{program, index}; });
  // The same bounds check as getActiveAttrib, here over activeUniforms: index 7 with three entries
  // returns a default ActiveInfo.
  return index >= 0 && static_cast<size_t>(index) < activeUniforms.size() ? activeUniforms[index] : ActiveInfo{};
}

int FakeGl::getAttribLocation(uint32_t program, const std::string& name) {
  note("getAttribLocation", [&] { return ValueList{program, name}; });
  const auto found = attribLocations.find(name);
  // Lookup by name alone, so every program shares these locations; -1 for an absent name matches
  // the header's rule.
  return found == attribLocations.end() ? -1 : found->second;
}

int FakeGl::getUniformLocation(uint32_t program, const std::string& name) {
  note("getUniformLocation", [&] { return ValueList{program, name}; });
  const auto found = uniformLocations.find(name);
  // Uniforms set through `reportActive` resolve here; for example, with firstLocation 1, the
  // second basic mesh uniform "modelViewMatrix" resolves to 2.
  return found == uniformLocations.end() ? -1 : found->second;
}

// Uniforms

void FakeGl::uniform1i(int location, int value) {
  note("uniform1i", [&] { return ValueList{location, value}; });
}

void FakeGl::uniform1f(int location, double x) {
  note("uniform1f", [&] { return ValueList{location, x}; });
}

void FakeGl::uniform2f(int location, double x, double y) {
  note("uniform2f", [&] { return ValueList{location, x, y}; });
}

void FakeGl::uniform3f(int location, double x, double y, double z) {
  note("uniform3f", [&] { return ValueList{location, x, y, z}; });
}

void FakeGl::uniform4f(int location, double x, double y, double z, double w) {
  note("uniform4f", [&] { return ValueList{location, x, y, z, w}; });
}

void FakeGl::uniform1fv(int location, const std::vector<double>& values) {
  // These values arrive as doubles, while the 2fv to 4fv forms take float spans; both are recorded
  // as one nested list.
  note("uniform1fv", [&] { return ValueList{location, list(values)}; });
}

void FakeGl::uniform2fv(int location, std::span<const float> values) {
  note("uniform2fv", [&] { return ValueList{location, list(values)}; });
}

void FakeGl::uniform3fv(int location, std::span<const float> values) {
  note("uniform3fv", [&] { return ValueList{location, list(values)}; });
}

void FakeGl::uniform4fv(int location, std::span<const float> values) {
  note("uniform4fv", [&] { return ValueList{location, list(values)}; });
}

void FakeGl::uniform1iv(int location, const std::vector<int>& values) {
  note("uniform1iv", [&] { return ValueList{location, list(values)}; });
}

void FakeGl::uniform2iv(int location, const std::vector<int>& values) {
  note("uniform2iv", [&] { return ValueList{location, list(values)}; });
}

void FakeGl::uniform3iv(int location, const std::vector<int>& values) {
  note("uniform3iv", [&] { return ValueList{location, list(values)}; });
}

void FakeGl::uniform4iv(int location, const std::vector<int>& values) {
  note("uniform4iv", [&] { return ValueList{location, list(values)}; });
}

void FakeGl::uniform1ui(int location, uint32_t value) {
  note("uniform1ui", [&] { return ValueList{location, value}; });
}

void FakeGl::uniform1uiv(int location, const std::vector<uint32_t>& values) {
  note("uniform1uiv", [&] { return ValueList{location, list(values)}; });
}

void FakeGl::uniform2uiv(int location, const std::vector<uint32_t>& values) {
  note("uniform2uiv", [&] { return ValueList{location, list(values)}; });
}

void FakeGl::uniform3uiv(int location, const std::vector<uint32_t>& values) {
  note("uniform3uiv", [&] { return ValueList{location, list(values)}; });
}

void FakeGl::uniform4uiv(int location, const std::vector<uint32_t>& values) {
  note("uniform4uiv", [&] { return ValueList{location, list(values)}; });
}

void FakeGl::uniformMatrix2fv(int location, bool transpose, std::span<const float> values) {
  // transpose is recorded as its own bool argument before the value list, so a test can tell it
  // apart from the matrix data.
  note("uniformMatrix2fv", [&] { return ValueList{location, transpose, list(values)}; });
}

void FakeGl::uniformMatrix3fv(int location, bool transpose, std::span<const float> values) {
  note("uniformMatrix3fv", [&] { return ValueList{location, transpose, list(values)}; });
}

void FakeGl::uniformMatrix4fv(int location, bool transpose, std::span<const float> values) {
  note("uniformMatrix4fv", [&] { return ValueList{location, transpose, list(values)}; });
}

// Vertex attributes and drawing

void FakeGl::enableVertexAttribArray(int index) {
  note("enableVertexAttribArray", [&] { return ValueList{index}; });
}

void FakeGl::disableVertexAttribArray(int index) {
  note("disableVertexAttribArray", [&] { return ValueList{index}; });
}

void FakeGl::vertexAttribPointer(int index, int size, int type, bool normalized, int stride, int64_t offset) {
  // The offset is the 64-bit byte offset into the bound buffer, recorded as given; nothing is
  // checked against buffer sizes.
  note("vertexAttribPointer", [&] { return ValueList{index, size, type, normalized, stride, offset}; });
}

void FakeGl::vertexAttribIPointer(int index, int size, int type, int stride, int64_t offset) {
  note("vertexAttribIPointer", [&] { return ValueList{index, size, type, stride, offset}; });
}

void FakeGl::vertexAttribDivisor(int index, int divisor) {
  note("vertexAttribDivisor", [&] { return ValueList{index, divisor}; });
}

void FakeGl::vertexAttrib1fv(int index, const std::vector<double>& values) {
  note("vertexAttrib1fv", [&] { return ValueList{index, list(values)}; });
}

void FakeGl::vertexAttrib2fv(int index, const std::vector<double>& values) {
  note("vertexAttrib2fv", [&] { return ValueList{index, list(values)}; });
}

void FakeGl::vertexAttrib3fv(int index, const std::vector<double>& values) {
  note("vertexAttrib3fv", [&] { return ValueList{index, list(values)}; });
}

void FakeGl::vertexAttrib4fv(int index, const std::vector<double>& values) {
  note("vertexAttrib4fv", [&] { return ValueList{index, list(values)}; });
}

void FakeGl::drawArrays(int mode, int first, int count) {
  note("drawArrays", [&] { return ValueList{mode, first, count}; });
}

void FakeGl::drawElements(int mode, int count, int type, int64_t offset) {
  // Counted and recorded like every other operation; nothing is drawn, so a test checks the mode,
  // count, type and offset it received.
  note("drawElements", [&] { return ValueList{mode, count, type, offset}; });
}

}  // namespace terravox_test
