#pragma once

#include <memory>
#include <vector>

#include "terravox/Timer.h"
#include "terravox/engine/core/Object3D.h"

namespace terravox {

// The game layer's operations on any scene node; here the timers that belong to a node. A node's timers are
// listed under its "timers" key so that one call silences the node: a character who dies, starts a scripted scene
// or switches routine. Timers leave the list when they fire or are cancelled. `clearAll` stops everything a
// character is doing. All static; state lives in the nodes' `extra` maps. UI thread only; throws nothing.
class BaseObject {
 public:
  // Lists the timer on the object (once); a timer that already fired or was cancelled is not listed.
  static void addTimer(engine::Object3D& object, const std::shared_ptr<Timer>& timer);
  // The listed timers (a copy); empty, without creating the key, when the object has none.
  static std::vector<std::shared_ptr<Timer>> getTimers(const engine::Object3D& object);
  // Cancels every listed timer, last first; the key stays with an empty list. Nothing without the key.
  static void clearTimers(engine::Object3D& object);
  // Stops the object's face-always turning, ends its walks (drops the walk ids), cancels its timers, removes its
  // text bubble, pauses chatter and speech (-1) and ends its position lerp. Surface and turn lerps, fades,
  // animations, triggers and visibility are left alone.
  static void clearAll(engine::Object3D& object);

 private:
  friend class Timer;
  // Takes a fired or cancelled timer off the object's list.
  static void forgetTimer(engine::Object3D& object, const Timer& timer);
};

}  // namespace terravox
