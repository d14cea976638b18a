#pragma once

// GL/glcorearb.h (through the entry-point table) before anything else that could pull in GL/gl.h.
#include "terravox_gl/openGL/detail/GLEntryPoints.h"

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "terravox_gl/native_array/detail/ElementConversion.h"

// What the source files of the gl object (OpenGLContextDesktop*.cpp, one per kind of GL object) share: the way
// they reach an entry point and the argument conversions more than one of them needs.

// Entry point of the table, bound at its first call; used inside OpenGLContextDesktop's member functions.
#define GL_CALL(name) detail::bind(*library_, library_->entryPoints().name)

namespace terravox_gl::detail {

// A real argument as GL's 32-bit float: the nearest one, with magnitudes beyond the float range giving infinity
// (a plain conversion of such a value, the engine's "infinity" DBL_MAX among them, is undefined in C++).
inline float real(double value) {
  return toFloat32(value);
}

inline std::vector<float> toFloats(const std::vector<double>& values) {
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

}  // namespace terravox_gl::detail
