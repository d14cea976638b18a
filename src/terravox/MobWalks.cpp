// Mob's walks: way-point walks, looped routes, random walks and the walk up to the player. None starts, or goes on,
// on a dead character (Actor::isDead): its body stays where it fell.

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/Console.h"
#include "platform/Promise.h"
#include "terravox/Actor.h"
#include "terravox/BaseObject.h"
#include "terravox/Camera.h"
#include "terravox/DelayRounding.h"
#include "terravox/Math.h"
#include "terravox/Mob.h"
#include "terravox/ObjectExtra.h"
#include "terravox/PlainDelays.h"
#include "terravox/Space.h"
#include "terravox/Timer.h"
#include "terravox/You.h"
#include "terravox/engine/cameras/Camera.h"

namespace terravox {

namespace {

using Pointer = Mob::Pointer;
using platform::formatDouble;

constexpr double defaultSpeed = 0.2;

// Draws a walk id, a whole number from 0 to 9999. Storing it under the character's walk key is
// what replaces any older walk: each older leg compares its own id at its next step, finds a
// different one and stops.
int64_t drawWalkId() { return static_cast<int64_t>(std::floor(Math::random() * 10000)); }

// True only when the key holds a number equal to `id`. A missing key counts as not holding it, so
// removing the key ends the walk at its next step just as a newer id does.
bool holdsId(const engine::Object3D& character, const char* key, int64_t id) {
  const auto stored = ObjectExtra::getNumber(character, key);
  return stored && *stored == static_cast<double>(id);
}

// Used only in log lines: an unset flag prints as "null".
std::string flagText(const std::optional<bool>& flag) {
  if (!flag) return "null";
  return *flag ? "true" : "false";
}

std::string boolText(bool flag) { return flag ? "true" : "false"; }

// Distance in the x-y plane only; heights never count towards a leg's length or time.
double groundDistance(double ax, double ay, double bx, double by) { return std::hypot(bx - ax, by - ay); }

// The third number, or 0 for a way-point that has only x and y.
double heightOf(const std::vector<double>& waypoint) { return waypoint.size() > 2 ? waypoint[2] : 0.0; }

// Rejects 0, negative speeds, infinity and NaN (NaN fails `speed > 0`), so every leg time computed
// from it is finite and not negative.
bool usableSpeed(double speed) { return speed > 0 && std::isfinite(speed); }

// Plays the clip from its first frame, stopping the character's other clips first when asked. A clip the
// character lacks plays nothing.
void play(const Pointer& character, const std::string& clip, bool stopAll, std::optional<double> duration = {}) {
  Actor::playActionNow(character, clip, {.duration = duration, .stopallactions = stopAll});
}

// A one-shot timer registered on the character: clearing its timers cancels it.
template <typename Action>
void onCharacterTimer(int64_t milliseconds, const Pointer& character, Action action) {
  // The timer holds only a weak pointer: it never keeps the character alive, and if the character
  // is gone when it fires, the action is skipped.
  auto timer = Timer::oneShot(milliseconds, [weak = std::weak_ptr<engine::Object3D>(character), action] {
    if (auto alive = weak.lock()) action(alive);
  });
  // Registered on the character, so clearing the character's timers cancels the pending action.
  BaseObject::addTimer(*character, timer);
}

// A plain delay: only the walk id (or the page's close) stops what it does.
template <typename Action>
void onPlainDelay(int64_t milliseconds, const Pointer& character, Action action) {
  // Not registered on the character: only the weak pointer and the action's own walk-id check can
  // stop it.
  PlainDelays::start(milliseconds, [weak = std::weak_ptr<engine::Object3D>(character), action] {
    if (auto alive = weak.lock()) action(alive);
  });
}

void startLeg(const Pointer& character, double x, double y, double z, double seconds,
              const std::optional<bool>& surfaceonly) {
  // An unset flag counts as false and takes the second kind of lerp.
  if (surfaceonly.value_or(false)) {
    Space::worldToLocalSurfaceOnlyObjLerp(character, x, y, z, seconds);
  } else {
    Space::worldToLocalSurfaceObjLerp(character, x, y, z, seconds);
  }
}

}  // namespace

platform::Future<std::optional<double>> Mob::moveTo(Pointer character, Waypoints waypoints, MoveToOptions options) {
  using Result = std::optional<double>;
  // A null character or way-point list throws before anything else, even for a dead character.
  if (!character || !waypoints) throw std::invalid_argument("Mob.moveTo: no character or no way-points");
  // A dead character gets an empty answer and no state changes.
  if (Actor::isDead(*character)) return platform::makeReadyFuture(Result());
  const std::vector<std::vector<double>>& points = *waypoints;

  // Stays -1 for a continuing leg; only a new walk (id -1) estimates.
  double estimate = -1;
  if (options.id == -1) {
    // Delay plus each leg's ground length over its speed. Example: standing at (0,0), delay 1,
    // way-points (3,4) and (3,10,0,2) give 1 + 5/0.2 + 6/2 = 29 seconds.
    estimate = options.delay.value_or(0);
    engine::Vector3 from = Space::localToWorldObj(*character);
    double fromX = from.x;
    double fromY = from.y;
    for (const auto& point : points) {
      // The estimate stops at the first way-point lacking x or y and counts only the legs before
      // it.
      if (point.size() < 2) break;
      estimate += groundDistance(fromX, fromY, point[0], point[1]) / (point.size() > 3 ? point[3] : defaultSpeed);
      fromX = point[0];
      fromY = point[1];
    }
  }

  // A delayed walk calls itself again later with the same options minus the delay and with id -1,
  // so it starts then as a new walk. The estimate, delay included, is answered now, and the later
  // call's answer is dropped.
  if (options.delay) {
    MoveToOptions later{.action = options.action,
                        .actionduration = options.actionduration,
                        .facedir = options.facedir,
                        .stopaction = options.stopaction,
                        .surfaceonly = options.surfaceonly};
    onCharacterTimer(delayMilliseconds(*options.delay, DelayRounding::Floor), character,
                     [waypoints, later](const Pointer& alive) { moveTo(alive, waypoints, later); });
    return platform::makeReadyFuture(Result(estimate));
  }

  // A continuing leg whose id is no longer stored was replaced by a newer walk (way-point or loop,
  // as they share the key) or cleared, so it stops with an empty answer.
  if (options.id != -1 && !holdsId(*character, ObjectExtra::moveToId, options.id)) {
    platform::Console::print("done moveto");
    return platform::makeReadyFuture(Result());
  }
  int64_t id = options.id;
  if (options.id == -1) {
    platform::Console::print("init moveto");
    // Writing the new id here makes any older walk of this character stop at its next step.
    id = drawWalkId();
    ObjectExtra::setInt(*character, ObjectExtra::moveToId, id);
  }

  // A missing or malformed way-point ends the walk. A new walk has already stored its id by now,
  // so an older walk still ends.
  if (options.index >= points.size() || points[options.index].size() < 2) {
    platform::Console::print("moveto way-point " + std::to_string(options.index) + " missing, walk ended");
    return platform::makeReadyFuture(Result());
  }
  // A reference into the caller's shared list: the appended 0 height is written into that list,
  // where later legs and the caller see it.
  std::vector<double>& target = (*waypoints)[options.index];
  if (target.size() < 3) target.push_back(0);
  // The fourth number if present, else 0.2 units per second.
  const double speed = target.size() > 3 ? target[3] : defaultSpeed;
  if (!usableSpeed(speed)) {
    platform::Console::print("moveto speed " + formatDouble(speed) + " is not above 0, walk ended");
    return platform::makeReadyFuture(Result());
  }

  const engine::Vector3 start = Space::localToWorldObj(*character);
  const double distance = groundDistance(start.x, start.y, target[0], target[1]);
  // Example: 10 units at the default 0.2 units per second give a 50-second leg.
  const double seconds = distance / speed;
  platform::Console::print("moveto" + formatDouble(seconds) + " d" + formatDouble(distance) + " s" +
                           formatDouble(speed) + " o" + formatDouble(start.x) + " " + formatDouble(start.y) + " p" +
                           formatDouble(target[0]) + " " + formatDouble(target[1]) + " " + formatDouble(target[2]) +
                           " surface" + flagText(options.surfaceonly));
  startLeg(character, target[0], target[1], target[2], seconds, options.surfaceonly);
  if (options.facedir) Space::facePointLerp(character, target[0], target[1]);
  if (options.action) {
    // Only the first leg of a new walk sets the clip's duration; later legs keep it.
    play(character, *options.action, true, options.id == -1 ? options.actionduration : std::nullopt);
  }

  const size_t index = options.index;
  // When the leg's time is up (floored to milliseconds), this decides whether another leg follows.
  // It runs on a plain delay, so clearing the character's timers does not stop it.
  onPlainDelay(delayMilliseconds(seconds, DelayRounding::Floor), character,
               [waypoints, options, id, index](const Pointer& alive) {
                 // A visible character goes on to the next way-point only while its id is still
                 // stored. After the last way-point it plays the stop action, if one is given.
                 if (alive->visible) {
                   if (!holdsId(*alive, ObjectExtra::moveToId, id)) return;
                   if (index + 1 < waypoints->size()) {
                     platform::Console::print("moveto " + flagText(options.surfaceonly));
                     // The next leg carries the id and the next index, so it is a continuing leg:
                     // no new id, no estimate, no delay and no clip duration.
                     moveTo(alive, waypoints,
                            {.action = options.action,
                             .facedir = options.facedir,
                             .id = id,
                             .index = index + 1,
                             .stopaction = options.stopaction,
                             .surfaceonly = options.surfaceonly});
                   } else if (options.stopaction) {
                     platform::Console::print("stop walk moveto action" + *options.stopaction);
                     play(alive, *options.stopaction, true);
                   }
                   return;
                 }
                 // A hidden character's walk ends here, and the stop action plays without any id
                 // check.
                 platform::Console::print("done movetoii moveto");
                 if (options.stopaction) {
                   platform::Console::print("stop walk action" + *options.stopaction);
                   play(alive, *options.stopaction, true);
                 }
               });
  return platform::makeReadyFuture(Result(estimate));
}

platform::Future<void> Mob::moveToLoop(Pointer character, Waypoints waypoints, MoveToLoopOptions options) {
  if (!character || !waypoints) throw std::invalid_argument("Mob.moveToLoop: no character or no way-points");
  if (Actor::isDead(*character)) return platform::makeReadyFuture();
  const std::vector<std::vector<double>>& points = *waypoints;
  // A loop step ends when its id was replaced or cleared, or when the page has closed.
  if ((options.id != -1 && !holdsId(*character, ObjectExtra::moveToId, options.id)) || !running) {
    platform::Console::print("done moveto");
    return platform::makeReadyFuture();
  }
  // A closed route needs at least two way-points, and each must have x and y. These checks come
  // before any state is written.
  if (points.size() < 2) {
    platform::Console::print("moveto loop needs two way-points, walk ended");
    return platform::makeReadyFuture();
  }
  for (const auto& point : points) {
    if (point.size() < 2) {
      platform::Console::print("moveto loop way-point without x and y, walk ended");
      return platform::makeReadyFuture();
    }
  }

  size_t index = options.index;
  int64_t id = options.id;
  // A new loop chooses where to begin. It resumes at a saved index without moving the character,
  // or places the character by one of the two rules below.
  if (options.id == -1) {
    platform::Console::print("init moveto");
    id = drawWalkId();
    ObjectExtra::setInt(*character, ObjectExtra::moveToId, id);
    if (const auto saved = ObjectExtra::getNumber(*character, ObjectExtra::moveToLoopIndex)) {
      // A negative saved index resumes at 0.
      index = *saved >= 0 ? static_cast<size_t>(*saved) : 0;
    } else if (options.randomposition) {
      // Never on the closing leg from the last way-point back to the first.
      const auto a = static_cast<size_t>(Math::randInt(static_cast<int64_t>(points.size()) - 1));
      // The character is put a random fraction r along leg a and then heads for way-point a + 1.
      // Example: r = 0.25 between (0,0) and (8,4) places it at (2,1).
      const double r = Math::random();
      const auto& w0 = points[a];
      const auto& w1 = points[a + 1];
      Space::worldToLocalSurfaceObj(character, (1 - r) * w0[0] + r * w1[0], (1 - r) * w0[1] + r * w1[1],
                                    (1 - r) * heightOf(w0) + r * heightOf(w1));
      index = a + 1;
    } else {
      // By default it is placed on the first way-point and walks to the second (index 0 becomes
      // 1).
      Space::worldToLocalSurfaceObj(character, points[0][0], points[0][1], heightOf(points[0]));
      index = index + 1;
    }
  }
  // A saved index from a longer route starts this one over.
  if (index >= points.size()) index = 0;
  // Saved on every leg, so a later new loop on this character resumes at the way-point it was
  // heading for.
  ObjectExtra::setInt(*character, ObjectExtra::moveToLoopIndex, static_cast<int64_t>(index));

  const std::vector<double>& target = points[index];
  // A loop has no default speed: a way-point without a fourth number gives NaN, which ends the
  // walk.
  const double speed = target.size() > 3 ? target[3] : std::nan("");
  if (!usableSpeed(speed)) {
    platform::Console::print("moveto loop speed " + formatDouble(speed) + " is not above 0, walk ended");
    return platform::makeReadyFuture();
  }
  const engine::Vector3 start = Space::localToWorldObj(*character);
  const double seconds = groundDistance(start.x, start.y, target[0], target[1]) / speed;
  startLeg(character, target[0], target[1], heightOf(target), seconds, options.surfaceonly);
  Space::facePointLerp(character, target[0], target[1]);
  // Plays the walk clip without stopping the character's other clips.
  play(character, "walk", false);

  // After the last way-point the route wraps round to the first.
  const size_t next = index + 1 < points.size() ? index + 1 : 0;
  const auto surfaceonly = options.surfaceonly;
  onPlainDelay(delayMilliseconds(seconds, DelayRounding::Floor), character,
               [waypoints, id, next, surfaceonly](const Pointer& alive) {
                 // A hidden character or a replaced id ends the loop silently, with no stop
                 // action.
                 if (alive->visible && holdsId(*alive, ObjectExtra::moveToId, id)) {
                   moveToLoop(alive, waypoints, {.id = id, .index = next, .surfaceonly = surfaceonly});
                   return;
                 }
                 platform::Console::print("done movetoii" + boolText(alive->visible));
               });
  return platform::makeReadyFuture();
}

platform::Future<void> Mob::randomwalk(Pointer character, double range, double speed, double ratio,
                                       RandomWalkOptions options) {
  if (!character) throw std::invalid_argument("Mob.randomwalk: no character");
  if (Actor::isDead(*character)) return platform::makeReadyFuture();
  // A continuing step whose random-walk key was removed entirely ends quietly, with no stop
  // action.
  if (options.id != -1 && !ObjectExtra::has(*character, ObjectExtra::moveToIdRand)) {
    platform::Console::print("cleared randomwalk");
    return platform::makeReadyFuture();
  }
  // A key holding another id, or a closed page, ends the walk with the stop action played.
  if ((options.id != -1 && !holdsId(*character, ObjectExtra::moveToIdRand, options.id)) || !running) {
    const platform::Value* current = character->extra.find(ObjectExtra::moveToIdRand);
    platform::Console::print("done random moveto" + (current != nullptr ? current->toString() : std::string("null")) +
                             " id" + std::to_string(options.id) + " " + boolText(running));
    if (options.stopaction) {
      platform::Console::print("stop walk action randomwalk" + *options.stopaction);
      play(character, *options.stopaction, true);
    }
    return platform::makeReadyFuture();
  }
  if (!usableSpeed(speed)) {
    platform::Console::print("randomwalk speed " + formatDouble(speed) + " is not above 0, walk ended");
    return platform::makeReadyFuture();
  }
  const double z = options.z.value_or(0);

  engine::Vector3 centre;
  // The first walk records where the character stands as its home point; later steps and walks
  // keep centring on it until `resetrandomwalk` forgets it.
  if (const auto home = ObjectExtra::getVector(*character, ObjectExtra::randomWalkInitPos)) {
    centre = *home;
  } else {
    centre = Space::localToWorldObj(*character);
    ObjectExtra::setVector(*character, ObjectExtra::randomWalkInitPos, centre);
  }

  // A new random walk halts any running lerp, stores a fresh id and plays the stop action as the
  // standing pose.
  if (options.id == -1) {
    Space::removeObjectFromLerp(*character);
    options.id = drawWalkId();
    ObjectExtra::setInt(*character, ObjectExtra::moveToIdRand, options.id);
    if (options.stopaction) {
      platform::Console::print("randomwalk stop action");
      play(character, *options.stopaction, true);
    }
    const auto stoppedX = ObjectExtra::getNumber(*character, ObjectExtra::randomWalkX);
    const auto stoppedY = ObjectExtra::getNumber(*character, ObjectExtra::randomWalkY);
    // It resumes at the stop point saved when an earlier walk was halted. Failing that, with
    // `reset` asked, it places the character once at a random point within range of home; the flag
    // keeps this from happening again until `resetrandomwalk`.
    if (stoppedX && stoppedY) {
      Space::worldToLocalSurfaceObj(character, *stoppedX, *stoppedY, z);
    } else if (options.reset && !ObjectExtra::has(*character, ObjectExtra::randomWalkHasReset)) {
      const double x = centre.x + 2 * (Math::random() - 0.5) * range;
      const double y = centre.y + 2 * (Math::random() - 0.5) * range;
      Space::worldToLocalSurfaceObj(character, x, y, z);
      ObjectExtra::setBool(*character, ObjectExtra::randomWalkHasReset, true);
    }
    // With a walk ratio below 1, the first step waits 0 to 10 seconds on a character timer. The
    // options now carry the id, so that call is a continuing step.
    if (ratio < 1) {
      onCharacterTimer(delayMilliseconds(Math::random() * 10, DelayRounding::Floor), character,
                       [range, speed, ratio, options](const Pointer& alive) {
                         randomwalk(alive, range, speed, ratio, options);
                       });
      return platform::makeReadyFuture();
    }
  }

  // The target is uniform in a square of side 2 x range centred on home. Example: range 5 gives x
  // within 5 units of the home x.
  const double targetX = centre.x + 2 * (Math::random() - 0.5) * range;
  const double targetY = centre.y + 2 * (Math::random() - 0.5) * range;
  // Each step is a one-way-point moveTo facing its direction of travel. It stores a new way-point
  // walk id, replacing any such walk, and plays the stop action on arrival.
  moveTo(character, std::make_shared<std::vector<std::vector<double>>>(
                        std::vector<std::vector<double>>{{targetX, targetY, z, speed}}),
         {.action = options.action, .actionduration = options.actionduration, .stopaction = options.stopaction});

  // Measured from the home point, not from where the character stands.
  const double step = groundDistance(centre.x, centre.y, targetX, targetY) / speed;
  // Example: home (0,0), target (3,4) and speed 0.5 give a 10-second step before the next
  // decision.
  onCharacterTimer(delayMilliseconds(step, DelayRounding::Floor), character,
                   [range, speed, ratio, options, step](const Pointer& alive) {
                     if (alive->visible && holdsId(*alive, ObjectExtra::moveToIdRand, options.id)) {
                       // A ratio of 1 or more steps again at once. A lower ratio pauses step/ratio
                       // on a plain delay first: a 10-second step at ratio 0.5 pauses 20 seconds.
                       if (ratio >= 1) {
                         randomwalk(alive, range, speed, ratio, options);
                       } else {
                         onPlainDelay(delayMilliseconds(step / ratio, DelayRounding::Floor), alive,
                                      [range, speed, ratio, options](const Pointer& again) {
                                        randomwalk(again, range, speed, ratio, options);
                                      });
                       }
                       return;
                     }
                     // A hidden character, or a replaced id with the key still present and a stop
                     // action given, saves where it stands as the stop point, halts and plays the
                     // stop action. A removed key leaves it untouched.
                     const platform::Value* current = alive->extra.find(ObjectExtra::moveToIdRand);
                     if (current == nullptr || !options.stopaction) return;
                     platform::Console::print("stop walk actioniirandomwalk " + *options.stopaction + "id" +
                                              std::to_string(options.id) + " " + current->toString());
                     const engine::Vector3 here = Space::localToWorldObj(*alive);
                     ObjectExtra::setNumber(*alive, ObjectExtra::randomWalkX, here.x);
                     ObjectExtra::setNumber(*alive, ObjectExtra::randomWalkY, here.y);
                     Space::removeObjectFromLerp(*alive);
                     play(alive, *options.stopaction, true);
                   });
  return platform::makeReadyFuture();
}

// The walk id is left in place: a running walk carries on, and its next step takes the character's
// position then as the new home point.
void Mob::resetrandomwalk(engine::Object3D& character) {
  ObjectExtra::remove(character, ObjectExtra::randomWalkInitPos);
  // The stop point's y is removed only along with its x.
  if (ObjectExtra::has(character, ObjectExtra::randomWalkX)) {
    ObjectExtra::remove(character, ObjectExtra::randomWalkX);
    ObjectExtra::remove(character, ObjectExtra::randomWalkY);
  }
  ObjectExtra::remove(character, ObjectExtra::randomWalkHasReset);
}

platform::Future<void> Mob::placeBeforeCamera(Pointer character, double distance, std::string stopaction,
                                              PlaceBeforeCameraOptions options) {
  if (!character) throw std::invalid_argument("Mob.placeBeforeCamera: no character");
  // Checked before the dead test, so a call without a time or a speed throws even for a dead
  // character.
  if (!options.time && !options.speed) {
    throw std::invalid_argument("Mob.placeBeforeCamera: a time or a speed must be given");
  }
  if (Actor::isDead(*character)) return platform::makeReadyFuture();
  // The delayed call gets the same options without the delay. This delay is rounded half away from
  // zero, unlike the floored delays elsewhere in the file.
  if (options.delay) {
    PlaceBeforeCameraOptions later = options;
    later.delay.reset();
    onCharacterTimer(delayMilliseconds(*options.delay, DelayRounding::RoundHalfAway), character,
                     [distance, stopaction, later](const Pointer& alive) {
                       placeBeforeCamera(alive, distance, stopaction, later);
                     });
    return platform::makeReadyFuture();
  }
  if (options.speed && !usableSpeed(*options.speed)) {
    platform::Console::print("before camera speed " + formatDouble(*options.speed) + " is not above 0, walk ended");
    return platform::makeReadyFuture();
  }

  play(character, "walk", true);
  platform::Console::print("start action before camera" + std::string("walk") + " " + getName(*character));
  // The time is used unless a speed is given; a speed wins. Its walk time is measured from the
  // player, not from the character: a target 4 units from the player at speed 2 gives 2 seconds.
  double seconds = options.time.value_or(0);
  if (options.speed) {
    const engine::Vector2 target = Space::getPlaceBeforeCameraPos(distance, options.offset);
    const engine::Vector3 player = You::getWorldPos();
    const double d = groundDistance(player.x, player.y, target.x, target.y);
    seconds = d / *options.speed;
    platform::Console::print("new time camera" + formatDouble(seconds) + " d" + formatDouble(d) + " v" +
                             formatDouble(*options.speed));
  }
  Space::placeBeforeCamera(character, distance, options.offset, seconds);

  // The camera object stands for the player. The arrival timer holds it weakly and skips the final
  // turn if it is gone.
  const std::shared_ptr<engine::Object3D> player = Camera::camera();
  // On arrival the character turns to the player over 0.5 seconds and plays the stop action,
  // stopping its other clips.
  onCharacterTimer(delayMilliseconds(seconds, DelayRounding::Floor), character,
                   [stopaction, weakPlayer = std::weak_ptr<engine::Object3D>(player)](const Pointer& alive) {
                     if (auto eyes = weakPlayer.lock()) Space::faceObjectLerp(alive, eyes, 0.5);
                     platform::Console::print("stopaction place before camera" + stopaction);
                     play(alive, stopaction, true);
                   });
  // It walks facing the player.
  Space::objTurnLerp(character, Space::getAngleBetweensObjs(*player, *character) - 180, 1);
  return platform::makeReadyFuture();
}

}  // namespace terravox
