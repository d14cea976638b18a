#include "terravox_gl_platform_interface/LibEGL.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "platform/Console.h"

namespace terravox_gl {

LibEGL::LibEGL(platform::NativeLibrary lookup) : lookup_(std::move(lookup)) {}

int64_t LibEGL::makeCurrent(int64_t handle) {
  platform::Console::print("egl bindings makecurrenct" + std::to_string(handle));
  if (makeCurrent_ == nullptr) {
    makeCurrentPtr_ = lookup_.lookup(terravox_gl_plugin::kMakeCurrentSymbol);
    makeCurrent_ = reinterpret_cast<terravox_gl_plugin::MakeCurrentFunction>(makeCurrentPtr_);
  }
  return makeCurrent_(handle);
}

LibEGL::HelperContextExports LibEGL::helperContextExports() const {
  using namespace terravox_gl_plugin;
  try {
    return {reinterpret_cast<CreateHelperContextFunction>(lookup_.lookup(kCreateHelperContextSymbol)),
            reinterpret_cast<MakeCurrentFunction>(lookup_.lookup(kMakeCurrentSymbol)),
            reinterpret_cast<HelperContextFunction>(lookup_.lookup(kReleaseHelperContextSymbol)),
            reinterpret_cast<HelperContextFunction>(lookup_.lookup(kDestroyHelperContextSymbol))};
  } catch (const std::invalid_argument&) {
    return {};
  }
}

}  // namespace terravox_gl
