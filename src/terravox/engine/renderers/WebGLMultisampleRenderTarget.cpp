/*
 * Makes the always-multisampled target. Construction, copy and clone each set the sample count to
 * DEFAULT_SAMPLES after the plain target's own steps.
 */
#include "terravox/engine/renderers/WebGLMultisampleRenderTarget.h"

#include <utility>

namespace terravox::engine {

WebGLMultisampleRenderTarget::WebGLMultisampleRenderTarget(int width, int height,
                                                           std::shared_ptr<WebGLRenderTargetOptions> options)
    : WebGLRenderTarget(width, height, std::move(options)) {
  samples = DEFAULT_SAMPLES;
}

WebGLRenderTarget& WebGLMultisampleRenderTarget::copy(const WebGLRenderTarget& source) {
  // copyTargetFields rather than the base copy, so the reminder is not printed and the source's
  // sample count is not taken.
  copyTargetFields(source);
  samples = DEFAULT_SAMPLES;
  return *this;
}

std::shared_ptr<WebGLRenderTarget> WebGLMultisampleRenderTarget::clone() const {
  auto target = std::make_shared<WebGLMultisampleRenderTarget>(width, height, options);
  target->copy(*this);
  return target;
}

}  // namespace terravox::engine
