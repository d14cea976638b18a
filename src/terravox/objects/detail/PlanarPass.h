#pragma once

#include <memory>

#include "platform/Value.h"

namespace terravox::engine {
class Camera;
class Matrix4;
class Object3D;
class Plane;
class RenderTarget;
class ShaderMaterial;
class Vector4;
class WebGLRenderer;
class WebGLRenderTarget;
}  // namespace terravox::engine

namespace terravox::detail {

// What the reflector and the refractor share: the projection of a surface into a camera's image, the oblique near
// plane that clips everything in front of the surface, and the render into their own target with the renderer's
// switches saved around it. UI thread only.

// target = B x projection x viewInverse x world, where B maps clip space [-1, 1] to texture space [0, 1].
void setTextureMatrix(engine::Matrix4& target, const engine::Matrix4& projection, const engine::Matrix4& viewInverse,
                      const engine::Matrix4& world);

// Replaces the near plane of `projection` by `viewPlane` (a plane in the camera's view space), shifted by
// `clipBias`, so that nothing on the plane's back side is drawn. `clip` and `q` are the caller's reused scratch.
void makeNearPlaneOblique(engine::Matrix4& projection, const engine::Plane& viewPlane, double clipBias,
                          engine::Vector4& clip, engine::Vector4& q);

// The renderer, scene and camera of a before-render call; null entries when the map lacks them.
struct BeforeRenderArguments {
  std::shared_ptr<engine::WebGLRenderer> renderer;
  std::shared_ptr<engine::Object3D> scene;
  std::shared_ptr<engine::Camera> camera;
};
BeforeRenderArguments beforeRenderArguments(const platform::ValueMap& values);

// Renders `scene` with `camera` into `target` with XR and the shadow map's auto-update off, then puts the XR flag,
// the auto-update flag and the previous render target back (whose own viewport the renderer then sets again),
// also when the render throws. `writableDepth` makes the depth buffer writable first; the target is cleared first
// when the renderer does not clear by itself. During the renderer's warm-up pass the render goes to the renderer's
// small stand-in for the target instead, and the target keeps its image.
void renderIntoTarget(engine::WebGLRenderer& renderer, const std::shared_ptr<engine::Object3D>& scene,
                      const std::shared_ptr<engine::Camera>& camera,
                      const std::shared_ptr<engine::RenderTarget>& target, bool writableDepth);

}  // namespace terravox::detail

namespace terravox::detail {

// The options the reflector and the refractor share, read from their option map with the defaults filled in.
// A value of the wrong kind throws platform::ValueError naming that kind.
struct PlanarOptions {
  platform::Value color;
  int textureWidth = 512;
  int textureHeight = 512;
  double clipBias = 0;
  platform::ValueMap shader;
  int64_t multisample = 4;
};
PlanarOptions readPlanarOptions(const platform::ValueMap& options, const platform::ValueMap& defaultShader);

// The half-float render target of the options' size and sample count.
std::shared_ptr<engine::WebGLRenderTarget> makePlanarTarget(const PlanarOptions& options);

// A shader material from a definition map ("name", "uniforms", "vertexShader", "fragmentShader"), its uniforms a
// deep copy of the definition's.
std::shared_ptr<engine::ShaderMaterial> makeEffectMaterial(const platform::ValueMap& shader);

}  // namespace terravox::detail
