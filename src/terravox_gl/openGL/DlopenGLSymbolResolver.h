#pragma once

#include <string>
#include <vector>

#include "terravox_gl/openGL/GLSymbolResolver.h"

namespace terravox_gl {

// The system's GL entry points: the first of the GL libraries that opens (libGL.so.1, else libOpenGL.so.0) gives
// the names it exports, and eglGetProcAddress from libEGL.so.1 gives the rest. The libraries stay open for the
// life of the process, since bound entry points keep pointing into them.
class DlopenGLSymbolResolver : public GLSymbolResolver {
 public:
  DlopenGLSymbolResolver();
  DlopenGLSymbolResolver(std::vector<std::string> libraryNames, std::string loaderLibraryName);

  // Fails with "failed to load OpenGL library libGL.so.1" (the first name) when no library opens, and with
  // "failed to loookup eglGetProcAddress function" when the loader library or its lookup function is missing.
  void openLibrary() override;
  void* libraryExport(const char* name) override;
  void* procAddress(const char* name) override;

 private:
  using ProcAddressFunction = void* (*)(const char*);

  std::vector<std::string> libraryNames_;
  std::string loaderLibraryName_;
  void* library_ = nullptr;
  ProcAddressFunction getProcAddress_ = nullptr;
};

}  // namespace terravox_gl
