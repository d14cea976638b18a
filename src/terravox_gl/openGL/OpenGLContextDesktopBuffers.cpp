/*
 * Implements the buffer, vertex-array, vertex-attribute and draw operations of the gl object.
 * Uploads check the requested byte counts against the NativeArray before GL gets its address.
 * Calls that take a byte offset into a bound buffer turn it into the pointer value GL expects
 * through bufferOffset, which rejects negatives. Constant attribute values are converted from
 * doubles into a float vector that lives only for the call.
 */
#include "terravox_gl/openGL/OpenGLContextDesktop.h"

// The buffers, vertex arrays, vertex attributes and drawing of the gl object (the other kinds are in the other
// OpenGLContextDesktop*.cpp files).
#include "terravox_gl/openGL/detail/ContextCalls.h"

#include <cstdint>

namespace terravox_gl {

namespace {

// Pointer value of a byte offset into a bound buffer, as the buffer-offset forms of GL calls take it.
const void* bufferOffset(int64_t offset, const char* operation) {
  // A negative offset is rejected here because casting it to uintptr_t would turn -1 into a huge
  // pointer value.
  if (offset < 0) {
    throw std::invalid_argument(std::string(operation) + ": buffer offset " + std::to_string(offset) + " is negative");
  }
  // A byte offset of 24 becomes the pointer value 24, which GL reads as an offset into the bound
  // buffer.
  return reinterpret_cast<const void*>(static_cast<uintptr_t>(offset));
}

}  // namespace

// Buffers

Buffer OpenGLContextDesktop::createBuffer() {
  GLuint name = 0;
  // Each call asks GL for exactly one name and returns it unchanged inside a Buffer.
  GL_CALL(glGenBuffers)(1, &name);
  return Buffer{name};
}

void OpenGLContextDesktop::bindBuffer(int target, Buffer buffer) {
  GL_CALL(glBindBuffer)(target, buffer.bufferId);
}

void OpenGLContextDesktop::bufferData(int target, int64_t size, const NativeArray& data, int usage) {
  const void* bytes = data.data();
  if (size < 0) throw std::invalid_argument("bufferData: size " + std::to_string(size) + " is negative");
  // A Float32Array of 10 items holds 40 bytes, so size 40 passes and 44 throws std::out_of_range.
  // A smaller size uploads only the leading bytes.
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
  // srcOffset counts elements, so it is checked against length() first. That check keeps available
  // - start * oneByteSize() from wrapping below zero. For a Float32Array of 10 items (40 bytes)
  // with srcOffset 8, 40 - 32 = 8 bytes remain, so size 8 passes and 12 throws.
  if (start > data.length() || static_cast<uint64_t>(size) > available - start * data.oneByteSize()) {
    throw std::out_of_range("bufferSubData: " + std::to_string(size) + " bytes from element " +
                            std::to_string(srcOffset) + " pass the end of the " + data.typeName() + " of " +
                            std::to_string(available) + " bytes");
  }
  GL_CALL(glBufferSubData)(target, dstByteOffset, size, bytes + start * data.oneByteSize());
}

void OpenGLContextDesktop::deleteBuffer(Buffer buffer) {
  const GLuint name = buffer.bufferId;
  // glDeleteBuffers reads an array, so the name is copied into a local to take its address. GL
  // ignores 0 and names that are not buffers.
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
  // A divisor of 0 advances the attribute once per vertex, and n advances it once every n
  // instances.
  GL_CALL(glVertexAttribDivisor)(index, divisor);
}

void OpenGLContextDesktop::vertexAttrib1fv(int index, const std::vector<double>& values) {
  detail::requireItems(values, 1, "vertexAttrib1fv");
  const std::vector<float> floats = detail::toFloats(values);
  GL_CALL(glVertexAttrib1fv)(index, floats.data());
}

void OpenGLContextDesktop::vertexAttrib2fv(int index, const std::vector<double>& values) {
  detail::requireItems(values, 2, "vertexAttrib2fv");
  const std::vector<float> floats = detail::toFloats(values);
  GL_CALL(glVertexAttrib2fv)(index, floats.data());
}

void OpenGLContextDesktop::vertexAttrib3fv(int index, const std::vector<double>& values) {
  detail::requireItems(values, 3, "vertexAttrib3fv");
  const std::vector<float> floats = detail::toFloats(values);
  GL_CALL(glVertexAttrib3fv)(index, floats.data());
}

void OpenGLContextDesktop::vertexAttrib4fv(int index, const std::vector<double>& values) {
  // For {1, 0, 0, 1, 9} the attribute becomes (1, 0, 0, 1). The fifth item is converted but never
  // read.
  detail::requireItems(values, 4, "vertexAttrib4fv");
  const std::vector<float> floats = detail::toFloats(values);
  GL_CALL(glVertexAttrib4fv)(index, floats.data());
}

void OpenGLContextDesktop::drawArrays(int mode, int first, int count) {
  GL_CALL(glDrawArrays)(mode, first, count);
}

void OpenGLContextDesktop::drawElements(int mode, int count, int type, int64_t offset) {
  // The offset is in bytes, so with UNSIGNED_SHORT indices the third index starts at offset 4.
  const void* pointer = bufferOffset(offset, "drawElements");
  GL_CALL(glDrawElements)(mode, count, type, pointer);
}

}  // namespace terravox_gl
