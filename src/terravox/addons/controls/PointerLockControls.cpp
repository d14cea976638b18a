/*
 * Turns and tilts the camera from pointer movement while locked. It reads the camera's rotation as
 * a "YXZ" Euler (heading, then tilt), applies the movement, clamps the tilt and writes the
 * rotation back. `connect` registers four listeners on the adapter found through the key and keeps
 * each name and id, so `disconnect` removes exactly those. A pointer-lock change only ever
 * unlocks.
 */
#include "terravox/addons/controls/PointerLockControls.h"

#include <algorithm>
#include <numbers>
#include <stdexcept>

#include "platform/Console.h"
#include "terravox/engine/core/Event.h"
#include "terravox/engine/math/Euler.h"

namespace terravox::addons {

namespace {

// The clamp turns the polar limits into tilt angles by taking them from this quarter turn.
constexpr double kHalfPi = 1.5707963267948966;
// Radians of turn per logical pixel of pointer movement.
constexpr double kTurnPerPixel = 0.002;
// The tilt limits, as polar angles from straight up: anything from straight up to straight down.
constexpr double kMinPolarAngle = 0;
// With these limits the tilt runs from pi/2 - pi = -pi/2 to pi/2 - 0 = pi/2.
constexpr double kMaxPolarAngle = std::numbers::pi;

}  // namespace

PointerLockControls::PointerLockControls(std::shared_ptr<engine::Camera> camera,
                                         platform::GlobalKey<DomLikeListenableState>& listenableKey)
    : camera(std::move(camera)), listenableKey(listenableKey) {
  // Checked before `connect`, so no handler is ever registered for a null camera.
  if (!this->camera) throw std::invalid_argument("PointerLockControls: camera is null");
  connect();
}

// When the adapter is already gone, `domElement` would throw, so the destructor skips it.
PointerLockControls::~PointerLockControls() {
  // The handlers refer to this controller; leaving them on an adapter that outlives it would call into a dead object.
  if (listenableKey.currentState() != nullptr) disconnect();
}

DomLikeListenableState& PointerLockControls::domElement() const {
  DomLikeListenableState* state = listenableKey.currentState();
  if (state == nullptr) throw std::logic_error("PointerLockControls: the input adapter is not built yet");
  return *state;
}

void PointerLockControls::connect() {
  DomLikeListenableState& element = domElement();
  // Payloads that are not a pointer event are ignored.
  const auto onMove = [this](const DomLikePayload& payload) {
    if (const auto* record = std::get_if<std::shared_ptr<WebPointerEvent>>(&payload)) onMouseMove(**record);
  };
  registrations_.emplace_back("mousemove", element.addEventListener("mousemove", onMove));
  registrations_.emplace_back("touchmove", element.addEventListener("touchmove", onMove));
  registrations_.emplace_back(
      "pointerlockchange",
      element.addEventListener("pointerlockchange", [this](const DomLikePayload&) { onPointerlockChange(); }));
  registrations_.emplace_back(
      "pointerlockerror",
      element.addEventListener("pointerlockerror", [this](const DomLikePayload&) { onPointerlockError(); }));
}

void PointerLockControls::disconnect() {
  DomLikeListenableState& element = domElement();
  for (const auto& [name, id] : registrations_) element.removeEventListener(name, id);
  // Once cleared, a second `disconnect` removes nothing.
  registrations_.clear();
}

void PointerLockControls::onMouseMove(const WebPointerEvent& event) {
  if (!isLocked) return;
  // Heading is taken first, so its angle does not depend on the tilt.
  engine::Euler euler(0, 0, 0, "YXZ");
  euler.setFromQuaternion(camera->quaternion);
  // A move of 100 pixels to the right lowers the heading by 0.2 radians.
  euler.setY(euler.y() - event.movementX() * kTurnPerPixel);
  euler.setX(euler.x() - event.movementY() * kTurnPerPixel);
  euler.setX(std::max(kHalfPi - kMaxPolarAngle, std::min(kHalfPi - kMinPolarAngle, euler.x())));
  camera->quaternion.setFromEuler(euler, true);
  // One event object serves every call and every controller.
  static engine::Event changeEvent("change");
  dispatchEvent(changeEvent);
}

void PointerLockControls::onPointerlockChange() {
  static engine::Event unlockEvent("unlock");
  dispatchEvent(unlockEvent);
  // "unlock" goes out before the flag drops, so its listeners still see the controller as locked.
  isLocked = false;
}

void PointerLockControls::onPointerlockError() {
  platform::Console::print("ENGINE.PointerLockControls: Unable to use Pointer Lock API");
}

}  // namespace terravox::addons
