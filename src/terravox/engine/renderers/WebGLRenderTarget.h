#pragma once

#include <memory>

#include "terravox/engine/renderers/RenderTarget.h"
#include "terravox/engine/renderers/WebGLRenderTargetOptions.h"

namespace terravox::engine {

// The render target the renderer, the effects, the shadow maps and the environment-map generator draw into: a
// colour texture of the target's size, marked as a render-target texture and not flipped, with the sampling
// settings of its options (linear minification unless the options choose another filter, mipmaps only when asked
// for), a depth buffer unless the options turn it off, and the options' multisample count.
class WebGLRenderTarget : public RenderTarget {
 public:
  // Without options, a record made from an empty map is used.
  WebGLRenderTarget(int width, int height, std::shared_ptr<WebGLRenderTargetOptions> options = nullptr);

  // The options the target was made with (shared with whoever made them).
  std::shared_ptr<WebGLRenderTargetOptions> options;

  // Takes `source`'s size, viewport, scissor (not its scissor test), depth and stencil switches and sample count,
  // and a clone of its texture marked as a render-target texture over a new source with an image record of the
  // same size, so the copy gets GL objects of its own. A plain target prints a reminder that samples must be set before the target is
  // first made current. Returns this target.
  virtual WebGLRenderTarget& copy(const WebGLRenderTarget& source);
  // A new target of the same kind, made with the same size and the same options record, then copied from this one.
  virtual std::shared_ptr<WebGLRenderTarget> clone() const;

 protected:
  // The copy's steps shared by the kinds: everything but the sample count.
  void copyTargetFields(const WebGLRenderTarget& source);

  struct WithoutTexture {};
  // The target with its options applied but no colour texture yet: the kind makes its own and calls
  // useColorTexture.
  WebGLRenderTarget(int width, int height, std::shared_ptr<WebGLRenderTargetOptions> options, WithoutTexture);
  // Makes `colorTexture` the target's texture: a render-target texture, not flipped, with the options' mipmap
  // switch and minification filter (linear when they give none).
  void useColorTexture(std::shared_ptr<Texture> colorTexture);
};

}  // namespace terravox::engine
