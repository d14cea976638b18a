#pragma once

#include <memory>

#include "platform/Future.h"
#include "platform/Value.h"
#include "terravox/engine/core/Clock.h"
#include "terravox/engine/math/Matrix4.h"
#include "terravox/engine/objects/Mesh.h"

namespace terravox::engine {
class BufferGeometry;
class Camera;
class WebGLRenderer;
}  // namespace terravox::engine

namespace terravox {

class Reflector;
class Refractor;

// A flowing water surface: a mesh whose shader cross-fades two scrolling normal maps over a short flow cycle, bends
// its lookups into a refraction image (its own Refractor) and, when its reflectivity is above 0, a reflection image
// (its own Reflector) with the resulting normal, mixes the two with a Fresnel term and tints them with its colour.
// Right before the water is drawn, its before-render step advances the flow and runs the mirror and refraction
// passes with the water hidden. The world assembly makes the sea with it.
//
// Options (all optional): "color" (a Color or 0xRRGGBB, white), "textureWidth" and "textureHeight" (512),
// "clipBias" (0), "flowDirection" (a Vector2, (1, 0)), "flowSpeed" (0.03 offsets a second), "reflectivity" (0.02),
// "scale" (1), "shader" (a definition map, `waterShader()`), "flowMap" (a Texture, none) and "normalMap0" and
// "normalMap1" (Textures; when absent, loaded from the asset pack). The constructor starts the set-up without
// waiting for it: until both normal maps are there the water has no material and is not drawn. A set-up that fails
// (a normal map the pack lacks, a mistyped option) prints its error on the console and leaves the water undrawn.
// The water owns its reflector, refractor and material; it keeps neither in the scene. UI thread only.
class Water : public engine::Mesh {
 public:
  static constexpr const char* normalMap0Path = "assets/textures/water/Water_1_M_Normal.jpg";
  static constexpr const char* normalMap1Path = "assets/textures/water/Water_2_M_Normal.jpg";

  explicit Water(std::shared_ptr<engine::BufferGeometry> geometry, const platform::ValueMap& options = {});
  ~Water() override;

  // The uniforms "color", "reflectivity" (0), "tReflectionMap", "tRefractionMap", "tNormalMap0", "tNormalMap1",
  // "textureMatrix" and "config" ((0, 0, 0, 1): offset 0, offset 1, half cycle, scale); the texts of
  // water_vert.glsl and water_frag.glsl.
  static const platform::ValueMap& waterShader();

  // textureMatrix = the projection of the water's vertices into `camera`'s image, in texture space.
  void updateTextureMatrix(const engine::Camera& camera);
  // Moves both normal-map offsets on by flowSpeed x the flow clock's delta, each jumping back within the cycle at
  // the moment its map has no weight in the blend.
  void updateFlow();
  // The before-render step: texture matrix, flow, then the mirror pass (with a reflector) and the refraction pass
  // with the water hidden.
  void renderPasses(engine::WebGLRenderer& renderer, const std::shared_ptr<engine::Object3D>& scene,
                    const engine::Camera& camera);

  // Length of one flow cycle in texture offsets, and half of it (set by the set-up).
  double flowCycle = 0.15;
  double halfCycle = 0;
  double flowSpeed = 0.03;
  double reflectivity = 0.02;
  std::shared_ptr<engine::Matrix4> textureMatrix = std::make_shared<engine::Matrix4>();
  // Times the flow on the game's millisecond clock.
  engine::Clock flowClock;
  // Made only when reflectivity > 0.
  std::shared_ptr<Reflector> reflector;
  std::shared_ptr<Refractor> refractor;

 private:
  static platform::Future<void> init(Water* water, std::shared_ptr<bool> alive, platform::ValueMap options);

  // False once the water is gone, so a set-up still waiting for an image stops instead of touching it.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace terravox
