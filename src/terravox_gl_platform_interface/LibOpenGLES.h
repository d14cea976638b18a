#pragma once

#include "platform/Value.h"

namespace terravox_gl {

// A marker handed to OpenGLContextES::getContext under the key "gl" when OpenGLES makes the gl object; it
// carries nothing (the gl object binds the GL entry points itself).
class LibOpenGLES : public platform::DynamicObject {};

}  // namespace terravox_gl
