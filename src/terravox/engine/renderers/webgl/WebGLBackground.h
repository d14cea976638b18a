#pragma once

#include "terravox/engine/math/Color.h"

namespace terravox::engine {

class Object3D;
class WebGLState;

// Clears the current target at the start of every render call: to the scene's background colour (always, opaque)
// or, without one, to the renderer's clear colour (black; transparent when the renderer has alpha) and only when
// the renderer clears automatically. The clear colour goes through the state cache, so an unchanged colour costs
// no GL call. Owned by the renderer, which it reaches through the narrow Clearing interface. Throws nothing.
class WebGLBackground {
 public:
  // What the background asks of the renderer.
  class Clearing {
   public:
    virtual bool autoClear() const = 0;
    // Clears colour, depth and stencil of the bound framebuffer.
    virtual void clearAll() = 0;

   protected:
    ~Clearing() = default;
  };

  WebGLBackground(Clearing& renderer, WebGLState& state, bool alpha, bool premultipliedAlpha);
  WebGLBackground(const WebGLBackground&) = delete;
  WebGLBackground& operator=(const WebGLBackground&) = delete;

  // `scene` is the node the render call was given; only a scene has a background.
  void render(const Object3D& scene);
  void setClear(const Color& color, double alpha);

  const Color& clearColor() const { return clearColor_; }
  double clearAlpha() const { return clearAlpha_; }

 private:
  Clearing& renderer_;
  WebGLState& state_;
  bool premultipliedAlpha_;
  Color clearColor_{0, 0, 0};
  double clearAlpha_;
};

}  // namespace terravox::engine
