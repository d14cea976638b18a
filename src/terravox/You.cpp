/*
 * Tracks the player as the camera's world position, recording a step only when x or y changes;
 * `getMoveDir` measures from the last recorded position to where the camera is now. `indoors`
 * checks the room's flags in order: a plain indoors flag, then a roof above the eyes for
 * auto-indoors rooms, then the room's own function. The immobility flags clear at once or after a
 * whole-second delay.
 */
#include "terravox/You.h"

#include "terravox/Camera.h"
#include "terravox/DelayRounding.h"
#include "terravox/Math.h"
#include "terravox/ObjectExtra.h"
#include "terravox/PlainDelays.h"
#include "terravox/Space.h"
#include "terravox/engine/cameras/Camera.h"

namespace terravox {

void You::update() {
  const engine::Vector3 w = getWorldPos();
  // Only x and y are compared, so a move in z alone records no step.
  if (currentpos && w.x == currentpos->x && w.y == currentpos->y) return;
  // The first recorded position leaves `previouspos` empty, so the heading stays 0 until a second
  // distinct position.
  previouspos = currentpos;
  currentpos = w;
}

engine::Vector3 You::getWorldPos() { return Space::localToWorldObj(*Camera::camera()); }

double You::getMoveDir() {
  if (!previouspos || !currentpos) return 0;
  return Math::getAngleBetweenPoints(*previouspos, getWorldPos());
}

bool You::indoors() {
  if (!room) return false;
  if (ObjectExtra::isTrue(*room, ObjectExtra::indoors)) return true;
  bool result = false;
  if (ObjectExtra::isTrue(*room, ObjectExtra::autoIndoors)) {
    const engine::Vector3& eyes = Camera::camera()->position;
    // A positive distance means a roof lies above the eyes.
    result = Space::roofInteresectDistance(eyes.x, eyes.y, eyes.z) > 0;
    if (result) return true;
  }
  // The function is asked only when no roof was hit; an entry without a callable counts as
  // outdoors.
  if (auto function = ObjectExtra::getIndoorsFunc(*room)) return function->function && function->function();
  return result;
}

void You::setImmobile(std::optional<int64_t> delay) {
  if (!delay) {
    immobile = false;
    return;
  }
  // The flag is left as it stands until the delay fires.
  PlainDelays::start(delayMilliseconds(static_cast<double>(*delay), DelayRounding::WholeSeconds),
                     [] { immobile = false; });
}

void You::setImmobileTurn(std::optional<int64_t> delay) {
  if (!delay) {
    immobileturn = false;
    return;
  }
  PlainDelays::start(delayMilliseconds(static_cast<double>(*delay), DelayRounding::WholeSeconds),
                     [] { immobileturn = false; });
}

void You::reset() {
  msg.clear();
  actions.clear();
  room.reset();
  speed = 0;
  speedfactor = 1;
  immobile = false;
  immobileturn = false;
  currentpos.reset();
  previouspos.reset();
}

}  // namespace terravox
