#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/GlobalKey.h"
#include "terravox/addons/extra/DomLikeListenableState.h"
#include "terravox/addons/extra/WebPointerEvent.h"
#include "terravox/engine/cameras/Camera.h"
#include "terravox/engine/core/EventDispatcher.h"

namespace terravox::addons {

// Mouse-look for a camera: while locked, every pointer movement over the game view ("mousemove" when hovering,
// "touchmove" when dragging) turns the camera about the vertical axis and tilts it, at 0.002 radians per pixel with
// the tilt held within a quarter turn up or down, and dispatches "change". A "pointerlockchange" dispatches
// "unlock" and unlocks it. It starts unlocked and nothing in the game locks it.
//
// The world assembly makes one with the scene camera and the game page's key of the input adapter, and registers
// its own listeners on `domElement()`. The controller shares the camera and registers its listeners on the
// adapter when made; they stay there until `disconnect` or until the controller goes.
//
// UI thread only. Making one, or reading `domElement`, before the adapter is built throws std::logic_error.
class PointerLockControls : public engine::EventDispatcher {
 public:
  // Throws std::invalid_argument for a null camera.
  PointerLockControls(std::shared_ptr<engine::Camera> camera,
                      platform::GlobalKey<DomLikeListenableState>& listenableKey);
  ~PointerLockControls() override;
  PointerLockControls(const PointerLockControls&) = delete;
  PointerLockControls& operator=(const PointerLockControls&) = delete;

  // The input adapter's state found through the key.
  DomLikeListenableState& domElement() const;

  // Registers the mouse-move handler under "mousemove" and "touchmove", and the pointer-lock change and error
  // handlers, on the adapter.
  void connect();
  // Removes from the adapter every listener that `connect` registered.
  void disconnect();
  void dispose() { disconnect(); }

  void onMouseMove(const WebPointerEvent& event);
  void onPointerlockChange();
  void onPointerlockError();

  std::shared_ptr<engine::Camera> camera;
  platform::GlobalKey<DomLikeListenableState>& listenableKey;
  bool isLocked = false;

 private:
  std::vector<std::pair<std::string, DomLikeListenableState::ListenerId>> registrations_;
};

}  // namespace terravox::addons
