#pragma once

#include "platform/Value.h"
#include "terravox/engine/core/EventDispatcher.h"

namespace terravox {

// Wakes a script when the player walks into or out of a box around an object: the script listens for "trigger"
// on this dispatcher (kept under the object's "trigger" key) and gets true on entering, false on leaving. The box
// reaches `ndist` north (world +y), `edist` east (+x), `sdist` south (-y) and `wdist` west (-x) of the object;
// `inside` is the player's side at the last test; with `ignoreifhidden` a hidden object is not tested. Throws
// nothing itself; a listener's exception reaches the caller.
class DistanceTrigger : public engine::EventDispatcher {
 public:
  DistanceTrigger(double ndist, double edist, double sdist, double wdist, bool ignoreifhidden)
      : ndist(ndist), edist(edist), sdist(sdist), wdist(wdist), ignoreifhidden(ignoreifhidden) {}

  double ndist;
  double edist;
  double sdist;
  double wdist;
  bool inside = false;
  bool ignoreifhidden;

  // Prints "trigger", then dispatches {"trigger", action} to the listeners, in order, before returning.
  void trigger(const platform::Value& action);
};

}  // namespace terravox
