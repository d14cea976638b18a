#pragma once

#include <memory>
#include <string>

#include "terravox_gl/openGL/GLSymbolResolver.h"

namespace terravox_gl {

namespace detail {
struct GLEntryPoints;
}

// The binding of the GL entry points that the gl object calls. Nothing is opened or looked up when it is made:
// the GL library is opened at the first call of any entry point (the gl object exists before the plug-in has
// made a GL context current), and each entry point is looked up once, at its own first call, then kept.
// A name that neither the library nor the loader knows fails that first call with an exception naming it,
// instead of calling through a null address.
//
// One process-wide instance serves the system's GL (system()); tests make their own over an injected resolver.
// Used only from the UI thread, on which the GL context is current; there is no locking.
class OpenGLLibrary {
 public:
  explicit OpenGLLibrary(std::unique_ptr<GLSymbolResolver> resolver);
  ~OpenGLLibrary();
  OpenGLLibrary(const OpenGLLibrary&) = delete;
  OpenGLLibrary& operator=(const OpenGLLibrary&) = delete;

  // The process-wide binding over libGL.so.1 / libOpenGL.so.0 and eglGetProcAddress.
  static std::shared_ptr<OpenGLLibrary> system();

  // True once the GL library was opened.
  bool loaded() const { return loaded_; }
  // Opens the GL library if that has not happened yet; rethrows the resolver's error (and tries again next time).
  void loadLibrary();
  // The address of a GL function: the library's export when it has the name, else loadDynamicFunction.
  // Opens the library first when needed. Throws std::runtime_error naming the function when neither has it.
  void* loadFunction(const std::string& name);
  // The loader's address for the name (null when it has none).
  void* loadDynamicFunction(const std::string& name);

  detail::GLEntryPoints& entryPoints() { return *entryPoints_; }

 private:
  std::unique_ptr<GLSymbolResolver> resolver_;
  std::unique_ptr<detail::GLEntryPoints> entryPoints_;
  bool loaded_ = false;
};

}  // namespace terravox_gl
