#include "terravox/engine/renderers/webgl/WebGLShadowMap.h"

#include "terravox/engine/constants.h"
#include "terravox/engine/materials/MeshDepthMaterial.h"
#include "terravox/engine/materials/MeshDistanceMaterial.h"
#include "terravox/engine/renderers/webgl/WebGLCapabilities.h"

namespace terravox::engine {

WebGLShadowMap::WebGLShadowMap(WebGLObjects& /*objects*/, const WebGLCapabilities& capabilities)
    : maxTextureSize_(capabilities.maxTextureSize),
      depthMaterial_(std::make_shared<MeshDepthMaterial>()),
      distanceMaterial_(std::make_shared<MeshDistanceMaterial>()) {
  depthMaterial_->depthPacking = RGBADepthPacking;
}

WebGLShadowMap::~WebGLShadowMap() = default;

int WebGLShadowMap::shadowSide(int side) {
  if (side == FrontSide) return BackSide;
  if (side == BackSide) return FrontSide;
  return side;
}

void WebGLShadowMap::render(const std::vector<std::shared_ptr<Light>>& lights, Object3D& /*scene*/,
                            Camera& /*camera*/) {
  if (!enabled || (!autoUpdate && !needsUpdate) || lights.empty()) return;
  needsUpdate = false;
}

}  // namespace terravox::engine
