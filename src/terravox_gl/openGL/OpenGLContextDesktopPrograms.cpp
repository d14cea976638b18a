/*
 * Forwards the gl object's shader, program and uniform calls to desktop GL entry points,
 * converting arguments on the way. Each method reaches GL through GL_CALL, which binds the entry
 * point on first use through the OpenGLLibrary held in library_. Real values arrive as doubles and
 * are narrowed with detail::real or detail::toFloats. Typed-array overloads are checked for
 * Float32, viewed in place and handed to the span overload, which counts whole vectors or
 * matrices. Info logs and active-variable names are read into zeroed buffers and cut at their
 * terminator by decodeText.
 */
#include "terravox_gl/openGL/OpenGLContextDesktop.h"

// The shaders, programs and uniforms of the gl object (the other kinds are in the other
// OpenGLContextDesktop*.cpp files).
#include "terravox_gl/openGL/detail/ContextCalls.h"

#include <array>
#include <cstring>

namespace terravox_gl {

namespace {

// Views the array's own memory as floats without copying, so the array must outlive the GL call;
// any other element kind throws std::invalid_argument naming the operation before GL is touched.
std::span<const float> floatElements(const NativeArray& array, const char* operation) {
  if (array.kind() != NativeArray::Kind::Float32) {
    throw std::invalid_argument(std::string(operation) + " needs a Float32Array, not a " + array.typeName());
  }
  return {static_cast<const float*>(array.data()), array.length()};
}

// Counts whole items only: integer division drops a trailing partial item, so 10 floats with 4
// components give a count of 2 and the last 2 floats are not sent; an empty input gives 0.
GLsizei itemCount(size_t length, size_t components) {
  return static_cast<GLsizei>(length / components);
}

std::string decodeText(const char* text, size_t capacity) {
  // strnlen stops at the first NUL or at capacity, so the result never reads past the buffer even
  // when no terminator was written.
  return std::string(text, strnlen(text, capacity));
}

// Prepended to both shader and program info logs.
constexpr char logPrefix[] = "\nError compiling shader:\n";
// The active-variable name buffer: GL writes at most one byte less, so the name always ends inside it.
constexpr GLsizei nameBlockBytes = 100;

}  // namespace

// Shaders and programs

uint32_t OpenGLContextDesktop::createShader(int type) {
  // GL returns 0 when the shader cannot be created, and that 0 is passed straight back.
  return GL_CALL(glCreateShader)(type);
}

void OpenGLContextDesktop::shaderSource(uint32_t shader, const std::string& source) {
  const GLchar* text = source.c_str();
  // One string with a null length array: GL reads up to the terminator, so a NUL inside source
  // ends the text there.
  GL_CALL(glShaderSource)(shader, 1, &text, nullptr);
}

void OpenGLContextDesktop::compileShader(uint32_t shader) {
  GL_CALL(glCompileShader)(shader);
}

int OpenGLContextDesktop::getShaderParameter(uint32_t shader, int name) {
  GLint value = 0;
  // GL leaves value untouched when the query fails, so an invalid shader or parameter name yields
  // 0.
  GL_CALL(glGetShaderiv)(shader, name, &value);
  return value;
}

std::optional<std::string> OpenGLContextDesktop::getShaderInfoLog(uint32_t shader) {
  GLint length = 0;
  GL_CALL(glGetShaderiv)(shader, INFO_LOG_LENGTH, &length);
  // INFO_LOG_LENGTH counts the terminator, so 1 means an empty log and 0 means none; both give
  // nullopt instead of a bare prefix.
  if (length < 2) return std::nullopt;
  std::vector<char> text(static_cast<size_t>(length), '\0');
  // The buffer is exactly as long as GL reported and zero-filled, so the copied log ends at GL's
  // terminator.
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
  // Only a length of 0 or less gives nullopt here; any positive length is read and prefixed.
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
  // Passes one byte less than the array, so names longer than 98 characters come back cut short
  // rather than failing; when GL writes nothing, as for an index past the active count, size and
  // type stay 0 and the name is empty.
  getActive(program, index, nameBlockBytes - 1, &written, &size, &type, name.data());
  // written is not used: decodeText finds the end of the name in the zeroed array instead.
  return ActiveInfo{decodeText(name.data(), name.size()), size, static_cast<int>(type)};
}

}  // namespace

ActiveInfo OpenGLContextDesktop::getActiveAttrib(uint32_t program, int index) {
  // The same reader serves attributes and uniforms; the bound function pointer from GL_CALL is
  // passed as getActive.
  return readActiveInfo(GL_CALL(glGetActiveAttrib), program, index);
}

ActiveInfo OpenGLContextDesktop::getActiveUniform(uint32_t program, int index) {
  return readActiveInfo(GL_CALL(glGetActiveUniform), program, index);
}

int OpenGLContextDesktop::getAttribLocation(uint32_t program, const std::string& name) {
  // GL answers -1 for a name that is not an active attribute.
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
  // detail::real narrows the double to GL's 32-bit float.
  GL_CALL(glUniform1f)(location, detail::real(x));
}

void OpenGLContextDesktop::uniform2f(int location, double x, double y) {
  GL_CALL(glUniform2f)(location, detail::real(x), detail::real(y));
}

void OpenGLContextDesktop::uniform3f(int location, double x, double y, double z) {
  GL_CALL(glUniform3f)(location, detail::real(x), detail::real(y), detail::real(z));
}

void OpenGLContextDesktop::uniform4f(int location, double x, double y, double z, double w) {
  GL_CALL(glUniform4f)
  (location, detail::real(x), detail::real(y), detail::real(z), detail::real(w));
}

void OpenGLContextDesktop::uniform1fv(int location, const std::vector<double>& values) {
  // The converted copy lives until the call returns; the count is one float per element.
  const std::vector<float> floats = detail::toFloats(values);
  GL_CALL(glUniform1fv)(location, itemCount(floats.size(), 1), floats.data());
}

void OpenGLContextDesktop::uniform2fv(int location, std::span<const float> values) {
  // Counts vec2 items: 5 floats send 2 vectors and the fifth is dropped.
  GL_CALL(glUniform2fv)(location, itemCount(values.size(), 2), values.data());
}

void OpenGLContextDesktop::uniform2fv(int location, const NativeArray& values) {
  // A non-Float32 array throws before the span overload runs.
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
  const std::vector<float> floats = detail::toFloats(values);
  // floats stays alive through the span overload's GL call, so the view never dangles.
  uniform4fv(location, std::span<const float>(floats));
}

void OpenGLContextDesktop::uniform1iv(int location, const std::vector<int>& values) {
  // One int per item, so the count equals the vector size.
  GL_CALL(glUniform1iv)(location, itemCount(values.size(), 1), values.data());
}

void OpenGLContextDesktop::uniform2iv(int location, const std::vector<int>& values) {
  // Throws std::invalid_argument when fewer than 2 ints are given; the count is fixed at 1, so
  // values past the first 2 are not sent.
  detail::requireItems(values, 2, "uniform2iv");
  GL_CALL(glUniform2iv)(location, 1, values.data());
}

void OpenGLContextDesktop::uniform3iv(int location, const std::vector<int>& values) {
  // Needs at least 3 ints and sends only the first 3.
  detail::requireItems(values, 3, "uniform3iv");
  GL_CALL(glUniform3iv)(location, 1, values.data());
}

void OpenGLContextDesktop::uniform4iv(int location, const std::vector<int>& values) {
  // Needs at least 4 ints and sends only the first 4.
  detail::requireItems(values, 4, "uniform4iv");
  GL_CALL(glUniform4iv)(location, 1, values.data());
}

void OpenGLContextDesktop::uniform1ui(int location, uint32_t value) {
  GL_CALL(glUniform1ui)(location, value);
}

void OpenGLContextDesktop::uniform1uiv(int location, const std::vector<uint32_t>& values) {
  GL_CALL(glUniform1uiv)(location, itemCount(values.size(), 1), values.data());
}

void OpenGLContextDesktop::uniform2uiv(int location, const std::vector<uint32_t>& values) {
  // Unlike the signed iv forms, no minimum is checked: a vector of 1 gives a count of 0.
  GL_CALL(glUniform2uiv)(location, itemCount(values.size(), 2), values.data());
}

void OpenGLContextDesktop::uniform3uiv(int location, const std::vector<uint32_t>& values) {
  GL_CALL(glUniform3uiv)(location, itemCount(values.size(), 3), values.data());
}

void OpenGLContextDesktop::uniform4uiv(int location, const std::vector<uint32_t>& values) {
  GL_CALL(glUniform4uiv)(location, itemCount(values.size(), 4), values.data());
}

void OpenGLContextDesktop::uniformMatrix2fv(int location, bool transpose, std::span<const float> values) {
  // Each 2x2 matrix is 4 floats; transpose becomes GL_TRUE or GL_FALSE.
  GL_CALL(glUniformMatrix2fv)(location, itemCount(values.size(), 4), transpose ? GL_TRUE : GL_FALSE, values.data());
}

void OpenGLContextDesktop::uniformMatrix2fv(int location, bool transpose, const NativeArray& values) {
  uniformMatrix2fv(location, transpose, floatElements(values, "uniformMatrix2fv"));
}

void OpenGLContextDesktop::uniformMatrix2fv(int location, bool transpose, const std::vector<double>& values) {
  const std::vector<float> floats = detail::toFloats(values);
  uniformMatrix2fv(location, transpose, std::span<const float>(floats));
}

void OpenGLContextDesktop::uniformMatrix3fv(int location, bool transpose, std::span<const float> values) {
  // 9 floats per 3x3 matrix, so 18 floats upload 2 matrices.
  GL_CALL(glUniformMatrix3fv)(location, itemCount(values.size(), 9), transpose ? GL_TRUE : GL_FALSE, values.data());
}

void OpenGLContextDesktop::uniformMatrix3fv(int location, bool transpose, const NativeArray& values) {
  uniformMatrix3fv(location, transpose, floatElements(values, "uniformMatrix3fv"));
}

void OpenGLContextDesktop::uniformMatrix3fv(int location, bool transpose, const std::vector<double>& values) {
  const std::vector<float> floats = detail::toFloats(values);
  uniformMatrix3fv(location, transpose, std::span<const float>(floats));
}

void OpenGLContextDesktop::uniformMatrix4fv(int location, bool transpose, std::span<const float> values) {
  // 16 floats per 4x4 matrix; 20 floats upload 1 matrix and the last 4 are dropped.
  GL_CALL(glUniformMatrix4fv)(location, itemCount(values.size(), 16), transpose ? GL_TRUE : GL_FALSE, values.data());
}

void OpenGLContextDesktop::uniformMatrix4fv(int location, bool transpose, const NativeArray& values) {
  uniformMatrix4fv(location, transpose, floatElements(values, "uniformMatrix4fv"));
}

void OpenGLContextDesktop::uniformMatrix4fv(int location, bool transpose, const std::vector<double>& values) {
  const std::vector<float> floats = detail::toFloats(values);
  uniformMatrix4fv(location, transpose, std::span<const float>(floats));
}

}  // namespace terravox_gl
