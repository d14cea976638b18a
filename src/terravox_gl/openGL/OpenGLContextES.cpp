/*
 * Makes a new desktop gl object over the process-wide system GL binding, ignoring the options.
 */
#include "terravox_gl/openGL/OpenGLContextES.h"

namespace terravox_gl {

std::shared_ptr<OpenGLContextDesktop> OpenGLContextES::getContext(const platform::ValueMap& /*options*/) {
  return std::make_shared<OpenGLContextDesktop>(OpenGLLibrary::system());
}

}  // namespace terravox_gl
