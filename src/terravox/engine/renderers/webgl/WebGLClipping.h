#pragma once

#include <cstddef>
#include <memory>
#include <span>

#include "terravox/engine/math/Matrix3.h"
#include "terravox/engine/math/Plane.h"
#include "terravox/engine/renderers/shaders/UniformEntry.h"
#include "terravox/engine/renderers/shaders/UniformValue.h"

namespace terravox::engine {

class Camera;
class Material;
class WebGLProperties;

// Turns the renderer's global clipping planes (world space) into the flat list of view-space plane equations
// (normal x, y, z, constant per plane) that the clipping shader code reads from the uniform "clippingPlanes", and
// tells the program builder how many planes are active. The renderer calls `init` once per render, brackets the
// shadow pass with `beginShadows` / `endShadows` (shadow maps are drawn unclipped) and calls `setState` for each
// material it sets up a program for; every material's uniforms share the one `uniform` entry.
//
// Only global planes exist: a material's own planes are never applied and `numIntersection` is always 0. The
// first render after the planes were removed still runs the clipping code once, so programs drop their planes.
// The list is reused while it is long enough, so a steady number of planes allocates nothing per frame.
//
// Owned by the renderer. UI thread only. Throws std::invalid_argument for planes to project without a camera.
class WebGLClipping {
 public:
  explicit WebGLClipping(WebGLProperties& properties);
  WebGLClipping(const WebGLClipping&) = delete;
  WebGLClipping& operator=(const WebGLClipping&) = delete;

  // Projects the planes for this render; true when clipping code must run.
  bool init(std::span<const Plane> planes, const Camera& camera);
  void beginShadows();
  void endShadows();
  void setState(Material& material, const Camera& camera, bool useCache);
  // Writes the planes in view space into the uniform's list from `dstOffset` on (a longer list is made when it is
  // too short) and returns it; no planes leave the uniform alone and give null. With `skipTransform` and a list
  // already there, nothing is written.
  std::shared_ptr<UniformList> projectPlanes(std::span<const Plane> planes, const Camera* camera, size_t dstOffset,
                                             bool skipTransform);
  void resetGlobalState();

  // The entry shared by all materials: "value" is the flat list (null before any plane), "needsUpdate" whether
  // the upload must send it.
  const std::shared_ptr<UniformEntry> uniform;
  int numPlanes = 0;
  int numIntersection = 0;

 private:
  WebGLProperties& properties_;
  Matrix3 viewNormalMatrix_;
  Plane plane_;
  int numGlobalPlanes_ = 0;
  bool localClippingEnabled_ = false;
  bool renderingShadows_ = false;
  std::shared_ptr<UniformList> globalState_;
};

}  // namespace terravox::engine
