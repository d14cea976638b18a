/*
 * Constructs the gl object over a shared OpenGLLibrary and implements its fixed-function setters
 * and its queries. Each setter hands its arguments to the GL function of the same name through
 * GL_CALL, turning bools into GL_TRUE or GL_FALSE and narrowing doubles through detail::real.
 * getParameter uses the name to decide how many integers to read and what shape of Value to
 * return. For the anisotropy limit it first checks support through getExtension.
 */
#include "terravox_gl/openGL/OpenGLContextDesktop.h"

// The construction, fixed-function state and queries of the gl object (the other kinds are in the other
// OpenGLContextDesktop*.cpp files).
#include "terravox_gl/openGL/detail/ContextCalls.h"

#include <array>
#include <utility>

namespace terravox_gl {

OpenGLContextDesktop::OpenGLContextDesktop(std::shared_ptr<OpenGLLibrary> library) : library_(std::move(library)) {
  // A null binding is refused here because library() dereferences library_ without a check.
  if (library_ == nullptr) throw std::invalid_argument("the gl object needs a GL library binding");
}

OpenGLContextDesktop::~OpenGLContextDesktop() = default;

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
  // GL takes a GLboolean, not a C++ bool, so every bool argument in this file is spelled out as
  // GL_TRUE or GL_FALSE.
  GL_CALL(glDepthMask)(flag ? GL_TRUE : GL_FALSE);
}

void OpenGLContextDesktop::cullFace(int mode) {
  GL_CALL(glCullFace)(mode);
}

void OpenGLContextDesktop::frontFace(int mode) {
  GL_CALL(glFrontFace)(mode);
}

void OpenGLContextDesktop::polygonOffset(double factor, double units) {
  GL_CALL(glPolygonOffset)(detail::real(factor), detail::real(units));
}

void OpenGLContextDesktop::lineWidth(double width) {
  GL_CALL(glLineWidth)(detail::real(width));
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
  (detail::real(red), detail::real(green), detail::real(blue), detail::real(alpha));
}

void OpenGLContextDesktop::clearDepth(double depth) {
  // glClearDepthf is the float form, so the depth is narrowed through detail::real like the other
  // double arguments.
  GL_CALL(glClearDepthf)(detail::real(depth));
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
      // Four zeroed slots are offered even for single-integer names. A name GL writes nothing for
      // therefore reads back as 0.
      std::array<GLint, 4> values{};
      GL_CALL(glGetIntegerv)(name, values.data());
      return platform::Value(values[0]);
    }
    case SCISSOR_BOX:
    case VIEWPORT: {
      std::array<GLint, 4> values{};
      GL_CALL(glGetIntegerv)(name, values.data());
      // A 800 by 600 viewport at the origin comes back as [0, 0, 800, 600].
      return platform::Value(platform::ValueList{values[0], values[1], values[2], values[3]});
    }
    case MAX_TEXTURE_MAX_ANISOTROPY_EXT: {
      // Asking a driver without anisotropic filtering would leave GL_INVALID_ENUM behind for getError.
      bool supported = false;
      // getExtension ignores its argument, so the empty name still fetches the full list. Either
      // the EXT name or the ARB name counts as support.
      for (const std::string& extension : getExtension("")) {
        supported = supported || extension == "GL_EXT_texture_filter_anisotropic" ||
                    extension == "GL_ARB_texture_filter_anisotropic";
      }
      // 1.0 stays the answer when support is missing.
      GLfloat limit = 1.0f;
      if (supported) GL_CALL(glGetFloatv)(name, &limit);
      return platform::Value(static_cast<double>(limit));
    }
    default:
      // Any name not listed above ends here, including names that GL itself would accept.
      throw std::invalid_argument(" OpenGL getParameter key: " + std::to_string(name) + " is not support ");
  }
}

std::vector<std::string> OpenGLContextDesktop::getExtension(const std::string& /*name*/) {
  GLint count = 0;
  GL_CALL(glGetIntegerv)(NUM_EXTENSIONS, &count);
  std::vector<std::string> names;
  // A count of zero or below reserves nothing and the loop runs no times, so the result is an
  // empty list.
  names.reserve(count > 0 ? count : 0);
  for (GLint i = 0; i < count; ++i) {
    const GLubyte* text = GL_CALL(glGetStringi)(EXTENSIONS, static_cast<GLuint>(i));
    // An index that yields a null string is skipped, so the list can be shorter than count.
    if (text != nullptr) names.emplace_back(reinterpret_cast<const char*>(text));
  }
  return names;
}

int OpenGLContextDesktop::getError() {
  // Each glGetError call returns and clears one recorded error, so a caller loops until it gets 0
  // to drain them all.
  return static_cast<int>(GL_CALL(glGetError)());
}

void OpenGLContextDesktop::flush() {
  GL_CALL(glFlush)();
}

}  // namespace terravox_gl
