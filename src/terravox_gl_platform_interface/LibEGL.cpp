/*
 * Calls the plug-in library's makeCurrent export, resolving it on first use and logging each call.
 */
#include "terravox_gl_platform_interface/LibEGL.h"

#include <string>
#include <utility>

#include "platform/Console.h"

namespace terravox_gl {

LibEGL::LibEGL(platform::NativeLibrary lookup) : lookup_(std::move(lookup)) {}

int64_t LibEGL::makeCurrent(int64_t handle) {
  platform::Console::print("egl bindings makecurrenct" + std::to_string(handle));
  // The lookup runs only while the cached pointer is null, so a lookup that throws is tried again
  // on the next call.
  if (makeCurrent_ == nullptr) {
    makeCurrentPtr_ = lookup_.lookup(terravox_gl_plugin::kMakeCurrentSymbol);
    makeCurrent_ = reinterpret_cast<terravox_gl_plugin::MakeCurrentFunction>(makeCurrentPtr_);
  }
  return makeCurrent_(handle);
}

}  // namespace terravox_gl
