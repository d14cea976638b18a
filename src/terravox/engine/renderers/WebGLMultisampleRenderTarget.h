#pragma once

#include <memory>

#include "terravox/engine/renderers/WebGLRenderTarget.h"

namespace terravox::engine {

// The render target the game page draws every frame into: a plain render target that is always multisampled with
// 4 samples (after construction, copy and clone alike; the renderer uses min(4, MAX_SAMPLES)). The renderer draws
// into multisampled renderbuffers and resolves them into the colour texture after each render, which the plug-in
// then shows. `samples` may be assigned before the target is first made current.
class WebGLMultisampleRenderTarget : public WebGLRenderTarget {
 public:
  static constexpr int DEFAULT_SAMPLES = 4;

  WebGLMultisampleRenderTarget(int width, int height, std::shared_ptr<WebGLRenderTargetOptions> options = nullptr);

  // The plain copy without its reminder, then 4 samples.
  WebGLRenderTarget& copy(const WebGLRenderTarget& source) override;
  // A new multisampled target of the same size and options record, copied from this one.
  std::shared_ptr<WebGLRenderTarget> clone() const override;
};

}  // namespace terravox::engine
