#include "terravox/engine/renderers/webgl/WebGLBackground.h"

#include "terravox/engine/renderers/webgl/WebGLState.h"
#include "terravox/engine/scenes/Scene.h"

namespace terravox::engine {

// With alpha the default clear leaves the target transparent (0); without alpha it is opaque (1).
WebGLBackground::WebGLBackground(Clearing& renderer, WebGLState& state, bool alpha, bool premultipliedAlpha)
    : renderer_(renderer), state_(state), premultipliedAlpha_(premultipliedAlpha), clearAlpha_(alpha ? 0 : 1) {}

void WebGLBackground::render(const Object3D& scene) {
  const auto* asScene = dynamic_cast<const Scene*>(&scene);
  // A scene with a background clears even when autoClear is off, and clears opaque with alpha 1. A
  // plain Object3D, or a scene without a background, uses clearColor_ and clearAlpha_.
  const bool forceClear = asScene != nullptr && asScene->background != nullptr;
  if (forceClear) {
    setClear(*asScene->background, 1);
  } else {
    setClear(clearColor_, clearAlpha_);
  }
  if (renderer_.autoClear() || forceClear) renderer_.clearAll();
}

// Only records the colour through the state cache; the clear itself happens in render.
void WebGLBackground::setClear(const Color& color, double alpha) {
  state_.buffers().color.setClear(color.r, color.g, color.b, alpha, premultipliedAlpha_);
}

}  // namespace terravox::engine
