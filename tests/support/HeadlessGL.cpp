/*
 * Builds the process's one EGL context in a fixed order: find the platform-display extension, open
 * the surfaceless display, initialize it, choose the desktop GL API, pick a config if one exists,
 * create a 4.1 core context, make it current and only then make the gl object. Every failing step
 * throws through fail() with the step's name and the thread's latest EGL error code.
 */
#include "support/HeadlessGL.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/glcorearb.h>

#include <stdexcept>
#include <string>

#include "terravox_gl/openGL/OpenGLContextES.h"

namespace terravox_test {

namespace {

[[noreturn]] void fail(const std::string& step) {
  throw std::runtime_error("headless GL: " + step + " failed (EGL error " + std::to_string(eglGetError()) + ")");
}

}  // namespace

HeadlessGL& HeadlessGL::instance() {
  // A function-local static is initialized once even across threads; if the constructor throws,
  // the next call tries again.
  static HeadlessGL* headless = new HeadlessGL();  // kept to the end of the process, as the driver expects
  return *headless;
}

HeadlessGL::HeadlessGL() {
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (getPlatformDisplay == nullptr) fail("finding eglGetPlatformDisplayEXT");
  EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY) fail("opening the surfaceless display");
  EGLint major = 0;
  EGLint minor = 0;
  if (eglInitialize(display, &major, &minor) != EGL_TRUE) fail("eglInitialize");
  // Context creation uses whichever API is bound at that moment, and EGL's default is OpenGL ES,
  // so this must come before eglCreateContext.
  if (eglBindAPI(EGL_OPENGL_API) != EGL_TRUE) fail("binding the desktop GL API");

  const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint configCount = 0;
  // The config, if found, supports pbuffer surfaces and desktop GL rendering; without one a null
  // config is passed on.
  if (eglChooseConfig(display, configAttributes, &config, 1, &configCount) != EGL_TRUE || configCount < 1) {
    // Mesa's surfaceless platform also makes contexts without a config.
    config = nullptr;
  }
  const EGLint contextAttributes[] = {
      EGL_CONTEXT_MAJOR_VERSION,           4,       EGL_CONTEXT_MINOR_VERSION, 1, EGL_CONTEXT_OPENGL_PROFILE_MASK,
      EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
  if (context == EGL_NO_CONTEXT) fail("creating a GL 4.1 core context");
  display_ = display;
  context_ = context;
  // The context is current on this thread before the gl object is made.
  makeCurrent();
  gl_ = terravox_gl::OpenGLContextES::getContext({});
}

void HeadlessGL::makeCurrent() {
  // Both draw and read surfaces are EGL_NO_SURFACE, which is why there is no default framebuffer.
  if (eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_) != EGL_TRUE) fail("eglMakeCurrent");
}

}  // namespace terravox_test
