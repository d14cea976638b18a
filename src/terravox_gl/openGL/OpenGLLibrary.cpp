/*
 * Opens GL lazily and looks up functions by name: the library is opened at the first loadFunction,
 * and each lookup tries the library's export before the loader's procAddress, throwing when both
 * give null.
 */
#include "terravox_gl/openGL/OpenGLLibrary.h"

#include <stdexcept>
#include <utility>

#include "terravox_gl/openGL/DlopenGLSymbolResolver.h"
#include "terravox_gl/openGL/detail/GLEntryPoints.h"

namespace terravox_gl {

OpenGLLibrary::OpenGLLibrary(std::unique_ptr<GLSymbolResolver> resolver)
    : resolver_(std::move(resolver)), entryPoints_(std::make_unique<detail::GLEntryPoints>()) {
  // Throwing here ends construction, so every OpenGLLibrary that exists has a resolver.
  if (resolver_ == nullptr) throw std::invalid_argument("OpenGLLibrary needs a symbol resolver");
}

OpenGLLibrary::~OpenGLLibrary() = default;

std::shared_ptr<OpenGLLibrary> OpenGLLibrary::system() {
  // A function-local static is built once, at the first call, and every later call shares that
  // instance.
  static const std::shared_ptr<OpenGLLibrary> library =
      std::make_shared<OpenGLLibrary>(std::make_unique<DlopenGLSymbolResolver>());
  return library;
}

void OpenGLLibrary::loadLibrary() {
  if (loaded_) return;
  resolver_->openLibrary();
  loaded_ = true;
}

void* OpenGLLibrary::loadFunction(const std::string& name) {
  loadLibrary();
  void* address = resolver_->libraryExport(name.c_str());
  if (address == nullptr) address = loadDynamicFunction(name);
  if (address == nullptr) throw std::runtime_error("failed to find OpenGL function " + name);
  return address;
}

void* OpenGLLibrary::loadDynamicFunction(const std::string& name) {
  return resolver_->procAddress(name.c_str());
}

}  // namespace terravox_gl
