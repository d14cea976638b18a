/*
 * Builds a desktop OpenGL 4.1 core context on Mesa's surfaceless EGL display and serves it to the
 * plug-in. create either returns a finished back end or throws naming the failing EGL step.
 * makeCurrent binds the context on the calling thread; borrowContext does too, and returns a
 * closure that puts back whatever was current before. procLookup resolves GL entry points through
 * eglGetProcAddress. The methods rebind the OpenGL API first because EGL keeps the bound API per
 * thread.
 */
#include "terravox_gl_plugin/HeadlessBackend.h"

#include <EGL/eglext.h>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace terravox_gl_plugin {

namespace {

// Reads eglGetError at once, so it must follow the failing EGL call directly; the code is printed
// with at least four hex digits, e.g. 255 becomes 0x00FF.
[[noreturn]] void fail(const char* step) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(eglGetError()));
  throw std::runtime_error(std::string("headless back end: ") + step + " failed (EGL error " + code + ")");
}

void* lookupEgl(const char* name) {
  return reinterpret_cast<void*>(eglGetProcAddress(name));
}

}  // namespace

std::unique_ptr<HeadlessBackend> HeadlessBackend::create() {
  EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY) fail("eglGetPlatformDisplay(surfaceless)");
  // Initialising a display that is already initialised is harmless, and the display is never terminated:
  // other code of the process (a test fixture, say) may share this display.
  if (!eglInitialize(display, nullptr, nullptr)) fail("eglInitialize");
  if (!eglBindAPI(EGL_OPENGL_API)) fail("eglBindAPI(OpenGL)");

  // The context never draws to an EGL surface; without a matching config, Mesa makes it without one.
  const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint configCount = 0;
  if (!eglChooseConfig(display, configAttributes, &config, 1, &configCount) || configCount < 1) config = nullptr;
  const EGLint contextAttributes[] = {
      EGL_CONTEXT_MAJOR_VERSION,           4,       EGL_CONTEXT_MINOR_VERSION, 1, EGL_CONTEXT_OPENGL_PROFILE_MASK,
      EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
  if (context == EGL_NO_CONTEXT) fail("eglCreateContext(OpenGL 4.1 core)");
  return std::unique_ptr<HeadlessBackend>(new HeadlessBackend(display, context));
}

HeadlessBackend::~HeadlessBackend() {
  // eglGetCurrentContext answers for the thread's bound API, so binding OpenGL first lets the
  // comparison see this context; the context is released only when it is current on the destroying
  // thread.
  eglBindAPI(EGL_OPENGL_API);
  if (eglGetCurrentContext() == context_) eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglDestroyContext(display_, context_);
}

bool HeadlessBackend::makeCurrent() {
  eglBindAPI(EGL_OPENGL_API);
  return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_) == EGL_TRUE;
}

std::function<void()> HeadlessBackend::borrowContext() {
  eglBindAPI(EGL_OPENGL_API);
  const EGLContext previous = eglGetCurrentContext();
  if (previous == context_) return [] {};
  const EGLDisplay previousDisplay = eglGetCurrentDisplay();
  const EGLSurface previousDraw = eglGetCurrentSurface(EGL_DRAW);
  const EGLSurface previousRead = eglGetCurrentSurface(EGL_READ);
  if (!makeCurrent()) fail("eglMakeCurrent");
  EGLDisplay display = display_;
  return [=] {
    eglBindAPI(EGL_OPENGL_API);
    // With nothing current before, the plug-in's own display is used to release the context, since
    // no previous display was recorded.
    if (previous == EGL_NO_CONTEXT) {
      eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    } else {
      eglMakeCurrent(previousDisplay, previousDraw, previousRead, previous);
    }
  };
}

GlFunctions::ProcLookup HeadlessBackend::procLookup() const {
  return &lookupEgl;
}

}  // namespace terravox_gl_plugin
