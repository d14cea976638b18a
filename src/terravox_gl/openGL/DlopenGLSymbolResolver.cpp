/*
 * Finds GL entry points with dlopen and dlsym. openLibrary keeps the handle of the first
 * configured library that opens, then opens the loader library and stores its eglGetProcAddress.
 * libraryExport and procAddress look names up through those two results, and each returns null
 * while its own result is still unset.
 */
#include "terravox_gl/openGL/DlopenGLSymbolResolver.h"

#include <dlfcn.h>

#include <stdexcept>
#include <utility>

namespace terravox_gl {

DlopenGLSymbolResolver::DlopenGLSymbolResolver()
    : DlopenGLSymbolResolver({"libGL.so.1", "libOpenGL.so.0"}, "libEGL.so.1") {}

DlopenGLSymbolResolver::DlopenGLSymbolResolver(std::vector<std::string> libraryNames, std::string loaderLibraryName)
    : libraryNames_(std::move(libraryNames)), loaderLibraryName_(std::move(loaderLibraryName)) {}

void DlopenGLSymbolResolver::openLibrary() {
  // The names are tried in order and the loop stops at the first success, so later names are
  // fallbacks that are never opened when an earlier one loads.
  for (const std::string& name : libraryNames_) {
    // RTLD_NOW resolves the library's undefined symbols before dlopen returns, so a broken library
    // fails here. RTLD_LOCAL keeps its symbols out of the global namespace.
    library_ = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library_ != nullptr) break;
  }
  if (library_ == nullptr) {
    throw std::runtime_error("failed to load OpenGL library " + (libraryNames_.empty() ? "" : libraryNames_.front()));
  }
  void* loader = dlopen(loaderLibraryName_.c_str(), RTLD_NOW | RTLD_LOCAL);
  void* lookup = loader == nullptr ? nullptr : dlsym(loader, "eglGetProcAddress");
  if (lookup == nullptr) throw std::runtime_error("failed to loookup eglGetProcAddress function");
  getProcAddress_ = reinterpret_cast<ProcAddressFunction>(lookup);
}

void* DlopenGLSymbolResolver::libraryExport(const char* name) {
  return library_ == nullptr ? nullptr : dlsym(library_, name);
}

void* DlopenGLSymbolResolver::procAddress(const char* name) {
  return getProcAddress_ == nullptr ? nullptr : getProcAddress_(name);
}

}  // namespace terravox_gl
