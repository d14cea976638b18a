#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "terravox/engine/core/Object3D.h"
#include "terravox/engine/math/Vector2.h"
#include "terravox/engine/math/Vector3.h"
#include "terravox/engine/scenes/Scene.h"

namespace terravox {

// Where the town map meets the scene graph. World coordinates are (x, y) on the ground, +y north, +x east, and a
// height; the scene point (x, y, z) is the world point (x, -z, y). Everything that stands on the ground is put there
// through this class: ground heights come from rays cast down onto the terrain's "surface" meshes, a roof test casts
// onto its "roof" meshes and a wall test onto its "wall" meshes. It also moves and turns objects at once, runs the
// smooth moves and turns (lerps) once per frame, hides objects by their distance from the player and keeps objects
// facing a target. Headings are compass degrees; a scene object of heading h has rotation.y = (-h - 180) pi / 180,
// while the player's camera keeps its heading in `Camera.turn`.
//
// The world assembly calls `init` with the terrain; the frame loop calls `update` once per frame; characters,
// pools, triggers, the joystick and the scripts call the rest. The lists hold the objects (shared); the probe
// groups are clones of the terrain's meshes that share their geometry. Before `init` a ground query answers 0 and
// a roof or wall query -1; operations that need the game camera throw std::logic_error before `Camera.init`.
// UI thread only.
class Space {
 public:
  using Pointer = std::shared_ptr<engine::Object3D>;

  static void init(const Pointer& group, const std::shared_ptr<engine::Scene>& scene);
  // Drops every list, the probe groups and the scene (the page's close); keeps `walloffset` and `framecount`.
  static void reset();

  // Conversions and probes.
  static engine::Vector3 localToWorld(double x, double y, double z);
  static engine::Vector3 localToWorldObj(const engine::Object3D& object);
  static double localIntersectSurface(double x, double z);
  static double worldIntersectSurface(double x, double y);
  static engine::Vector3 worldToLocalSurface(double x, double y, double z);
  // With a delay: after that many whole seconds, on a plain delay.
  static void worldToLocalSurfaceObj(const Pointer& object, double x, double y, double z,
                                     std::optional<int64_t> delay = std::nullopt);
  static double roofInteresectDistance(double x, double y, double z);
  static double wallIntersectDistance(double ox, double oy, double oz, double px, double py, double pz);
  static double distanceWall(double px, double py, double pz);
  static double getDistanceBetweenObjs(const engine::Object3D& a, const engine::Object3D& b);
  static double getDistanceBetweenObjs2D(const engine::Object3D& a, const engine::Object3D& b);
  static double getAngleBetweensObjs(const engine::Object3D& a, const engine::Object3D& b);

  // Moves and turns at once.
  // With a delay in seconds: after the cut-off milliseconds, on a plain delay.
  static void objForward(const Pointer& object, double distance, std::optional<double> delay = std::nullopt);
  static void objTurn(engine::Object3D& object, double heading);
  static double getObjTurn(const engine::Object3D& object);
  static void objPitch(engine::Object3D& object, double degrees);
  static void objRoll(engine::Object3D& object, double degrees);
  static void setTurnPitchRoll(engine::Object3D& object, double turn, double pitch, double roll);
  static void objMoveAngleSurface(const Pointer& object, double heading, double z);
  static void objForwardSurface(engine::Object3D& object, double distance, double height);
  static void objLeftRightSurface(engine::Object3D& object, double distance, double height);
  static engine::Vector2 getPlaceBeforeCameraPos(double distance, std::optional<double> offset = std::nullopt);
  static void placeBeforeCamera(const Pointer& object, double distance, std::optional<double> offset = std::nullopt,
                                std::optional<double> time = std::nullopt);

  // Lerps, hiding and facing; delays as the table in DelayRounding.h says. A turn lerp or a facing starts nothing
  // on a dead character (`Actor::isDead`), also when its delay ends after the death.
  static void worldToLocalSurfaceObjLerp(const Pointer& object, double x, double y, double z, double seconds,
                                         std::optional<double> delay = std::nullopt);
  static void worldToLocalSurfaceOnlyObjLerp(const Pointer& object, double x, double y, double z, double seconds);
  static void objForwardLerp(const Pointer& object, double seconds, double distance,
                             std::optional<double> delay = std::nullopt, double z = 0.0);
  static void objMoveAngleSurfaceLerp(const Pointer& object, double heading, double distance,
                                      std::optional<double> delay = std::nullopt);
  static void objTurnLerp(const Pointer& object, double heading, double seconds,
                          std::optional<double> delay = std::nullopt);
  static void facePointLerp(const Pointer& object, double x, double y);
  static void faceObjectLerp(const Pointer& object, const Pointer& target, double seconds,
                             std::optional<int64_t> delay = std::nullopt);
  static void faceObjectAlways(const Pointer& object, const Pointer& target, std::optional<double> delay = std::nullopt);
  static void faceObjectAlwaysRemove(const engine::Object3D& object);
  static void removeObjectFromLerp(const engine::Object3D& object);
  static void worldToLocalSurfaceObjHide(const Pointer& object, double x, double y, double z, double cameradist,
                                         std::optional<double> lerpopacity = std::nullopt);
  static void readdObjFromHide(const Pointer& object);
  static void removeObjFromHide(const engine::Object3D& object);
  // Runs the position, surface and turn lerps, lets highlight copies follow their objects, then (every 10th frame)
  // hides by distance and turns the facing objects, and (every 100th) gives ambient pictures the light's colour.
  static void update();
  // The distance test of `update` on its own: each object listed for hiding is hidden when the player is farther
  // than its distance and shown (or faded in) when nearer. The start-up runs it before its first drawing.
  static void updateHiding();

  // The lists, for the frame loop's neighbours and for tests.
  static const std::vector<Pointer>& lerpObjects();
  static const std::vector<Pointer>& lerpObjectsSurface();
  static const std::vector<Pointer>& lerpTurnObjects();
  static const std::vector<Pointer>& hideObjects();
  static const std::vector<std::pair<Pointer, Pointer>>& faceObjects();
  static const std::shared_ptr<engine::Scene>& scene();
  // The probe groups made by `init` (null before).
  static const Pointer& surfaceGroup();
  static const Pointer& wallGroup();
  static const Pointer& roofGroup();

  // How far below the camera the wall probe starts.
  static inline double walloffset = 0;
  // Calls of `update` so far.
  static inline int64_t framecount = 0;
};

}  // namespace terravox
