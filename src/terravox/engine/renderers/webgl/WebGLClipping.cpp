/*
 * Keeps one shared uniform holding view-space clipping planes, plus the plane counts the program
 * builder reads. init projects the global planes once per render and keeps the resulting list as
 * the global state. The shadow pass swaps in an empty plane set, and endShadows restores the
 * global one. setState only reapplies whichever of the two fits the current pass.
 */
#include "terravox/engine/renderers/webgl/WebGLClipping.h"

#include <stdexcept>

#include "terravox/engine/cameras/Camera.h"
#include "terravox/engine/materials/Material.h"
#include "terravox/engine/renderers/webgl/WebGLProperties.h"

namespace terravox::engine {

WebGLClipping::WebGLClipping(WebGLProperties& properties)
    : uniform(std::make_shared<UniformEntry>(UniformValue())), properties_(properties) {
  // Starts with nothing to upload, because the value stays empty until a plane is projected.
  uniform->needsUpdate = false;
}

bool WebGLClipping::init(std::span<const Plane> planes, const Camera& camera) {
  // Evaluated before the counters are overwritten. For example, with 2 planes last render and 0
  // now, numGlobalPlanes_ is still 2, so this returns true; the render after that returns false.
  const bool enabled = !planes.empty() || numGlobalPlanes_ != 0 || localClippingEnabled_;
  localClippingEnabled_ = false;
  // With no planes the result is null, so globalState_ becomes null and resetGlobalState will
  // later store null without requesting an upload.
  globalState_ = projectPlanes(planes, &camera, 0, false);
  numGlobalPlanes_ = static_cast<int>(planes.size());
  return enabled;
}

void WebGLClipping::beginShadows() {
  renderingShadows_ = true;
  // An empty span only sets numPlanes to 0 and leaves the uniform's list untouched.
  projectPlanes({}, nullptr, 0, false);
}

void WebGLClipping::endShadows() {
  renderingShadows_ = false;
  resetGlobalState();
}

void WebGLClipping::setState(Material& material, const Camera& /*camera*/, bool /*useCache*/) {
  // Local clipping is always off: the material's own planes are never applied, only its map is made.
  properties_.get(material);
  if (renderingShadows_) {
    projectPlanes({}, nullptr, 0, false);
  } else {
    resetGlobalState();
  }
}

std::shared_ptr<UniformList> WebGLClipping::projectPlanes(std::span<const Plane> planes, const Camera* camera,
                                                          size_t dstOffset, bool skipTransform) {
  std::shared_ptr<UniformList> dstArray;
  if (!planes.empty()) {
    dstArray = uniform->value().list();
    // With skipTransform and an existing list, the old values are kept and only the uniform is
    // marked for upload.
    if (!skipTransform || !dstArray) {
      if (camera == nullptr) throw std::invalid_argument("WebGLClipping.projectPlanes: planes without a camera");
      const Matrix4& viewMatrix = camera->matrixWorldInverse;
      viewNormalMatrix_.getNormalMatrix(viewMatrix);
      // Example: offset 0 and 3 planes need 12 floats. A stored list of 12 or more is written in
      // place; a shorter one is replaced by a zero-filled list.
      const size_t flatSize = dstOffset + 4 * planes.size();
      if (!dstArray || dstArray->size() < flatSize)
        dstArray = std::make_shared<UniformList>(flatSize, UniformValue(0.0));
      for (size_t i = 0, i4 = dstOffset; i < planes.size(); ++i, i4 += 4) {
        // Each plane is moved into view space with the view matrix and its normal matrix, then
        // flattened as four floats.
        plane_.copy(planes[i]).applyMatrix4(viewMatrix, viewNormalMatrix_);
        (*dstArray)[i4] = plane_.normal.x;
        (*dstArray)[i4 + 1] = plane_.normal.y;
        (*dstArray)[i4 + 2] = plane_.normal.z;
        (*dstArray)[i4 + 3] = plane_.constant;
      }
    }
    uniform->setValue(dstArray);
    uniform->needsUpdate = true;
  }
  numPlanes = static_cast<int>(planes.size());
  numIntersection = 0;
  return dstArray;
}

void WebGLClipping::resetGlobalState() {
  // Compares list pointers, so coming back from the shadow pass puts the global list in again. The
  // upload is requested only when global planes exist.
  if (uniform->value().list() != globalState_) {
    uniform->setValue(globalState_);
    uniform->needsUpdate = numGlobalPlanes_ > 0;
  }
  numPlanes = numGlobalPlanes_;
  numIntersection = 0;
}

}  // namespace terravox::engine
