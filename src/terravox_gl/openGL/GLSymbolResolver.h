#pragma once

namespace terravox_gl {

// How an OpenGLLibrary finds GL entry points by name: the GL library's own exports first, then the loader's
// lookup function for names the library does not export. The system one opens libGL with dlopen
// (DlopenGLSymbolResolver); tests inject their own to watch when and how often names are looked up.
class GLSymbolResolver {
 public:
  virtual ~GLSymbolResolver() = default;

  // Opens the GL library and finds the lookup function; throws std::runtime_error when either is missing.
  // Called once, before the first name is looked up.
  virtual void openLibrary() = 0;
  // The library's own export of that name, or null.
  virtual void* libraryExport(const char* name) = 0;
  // The address the loader's lookup function gives for the name, or null.
  virtual void* procAddress(const char* name) = 0;
};

}  // namespace terravox_gl
