#pragma once

#include <memory>

#include "platform/Value.h"
#include "terravox_gl/openGL/OpenGLContextDesktop.h"

namespace terravox_gl {

// Makes the gl object. The GL plug-in's holder calls getContext the first time its gl object is asked for and
// keeps the result for the life of the page.
class OpenGLContextES {
 public:
  // A new gl object over the process-wide GL binding. The options' "gl" entry (the caller's library holder) is
  // accepted and not needed.
  static std::shared_ptr<OpenGLContextDesktop> getContext(const platform::ValueMap& options);

  OpenGLContextES() = delete;
};

}  // namespace terravox_gl
