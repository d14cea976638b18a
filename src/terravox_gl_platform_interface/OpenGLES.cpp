#include "terravox_gl_platform_interface/OpenGLES.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "platform/Console.h"
#include "terravox_gl/openGL/OpenGLContextES.h"

namespace terravox_gl {

namespace {

// Entry of the "getEgl" list that holds the context handle.
constexpr size_t kContextHandleEntry = 5;

std::shared_ptr<LibOpenGLES> openGLLibraryThenMarker() {
  // The handle is dropped: the gl object binds the GL entry points through its own library binding. Opening
  // it here only makes a missing GL library fail the plug-in's set-up.
  OpenGLES::getGLLibrary();
  return std::make_shared<LibOpenGLES>();
}

}  // namespace

OpenGLES::OpenGLES() : OpenGLES(getEglLibrary()) {}

OpenGLES::OpenGLES(platform::NativeLibrary eglLibrary)
    : libOpenGLES_(openGLLibraryThenMarker()), libEGL_(std::move(eglLibrary)) {}

platform::NativeLibrary OpenGLES::getEglLibrary() {
  return platform::NativeLibrary::openBesideExecutable(terravox_gl_plugin::kLibraryName);
}

platform::NativeLibrary OpenGLES::getGLLibrary() {
  try {
    return platform::NativeLibrary::open("libGL.so.1");
  } catch (const std::invalid_argument&) {
    return platform::NativeLibrary::open("libOpenGL.so.0");
  }
}

std::shared_ptr<OpenGLContextDesktop> OpenGLES::gl() {
  if (!gl_) gl_ = OpenGLContextES::getContext(platform::ValueMap{{"gl", platform::Value(libOpenGLES_)}});
  return gl_;
}

void OpenGLES::makeCurrent(const std::vector<int64_t>& egls) {
  if (egls.size() <= kContextHandleEntry) {
    throw std::out_of_range("getEgl gave " + std::to_string(egls.size()) +
                            " entries; the context handle is entry 5, which is out of range");
  }
  const int64_t handle = egls[kContextHandleEntry];
  const int64_t result = libEGL_.makeCurrent(handle);
  if (result != terravox_gl_plugin::kMakeCurrentSucceeded) {
    throw std::runtime_error("makeCurrent failed for the GL context handle " + std::to_string(handle) + " (result " +
                             std::to_string(result) + ")");
  }
}

void OpenGLES::dispose() {
  platform::Console::print(" OpenGLES dispose .... TODO ");
}

std::shared_ptr<OpenGLES> getInstance() {
  return std::make_shared<OpenGLES>();
}

}  // namespace terravox_gl
