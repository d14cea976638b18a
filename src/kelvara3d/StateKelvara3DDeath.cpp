// The three scripted ends of play and the view sequences that carry them: the player's death with the flight to
// the chapel, prison, and the ending cut-scene that makes the player a knight. Camera moves, flag changes and
// sounds that belong to no character are plain delays (the page's close cancels them); what a character does
// later is a timer of that character, so clearing its timers stops it.
#include <memory>
#include <string>
#include <vector>

#include "kelvara3d/StateKelvara3D.h"
#include "terravox/Actor.h"
#include "terravox/BaseObject.h"
#include "terravox/Camera.h"
#include "terravox/DelayRounding.h"
#include "terravox/Mob.h"
#include "terravox/Persistence.h"
#include "terravox/PlainDelays.h"
#include "terravox/Sound.h"
#include "terravox/Space.h"
#include "terravox/System.h"
#include "terravox/Timer.h"
#include "terravox/You.h"
#include "terravox/engine/constants.h"

namespace kelvara3d {

using terravox::Actor;
using terravox::BaseObject;
using terravox::DelayRounding;
using terravox::Mob;
using terravox::PlainDelays;
using terravox::Space;
using terravox::You;
using terravox::engine::Object3D;

namespace {

// The prison door spot, where toPrison first places guard2 and the camera before both walk the
// cell path.
constexpr double kPrisonDoorX = 364.02;
constexpr double kPrisonDoorY = 276.71;
constexpr double kCellX = 368.88;
constexpr double kCellY = 279.96;
// The fourth value of every point that prisonWaypoints builds, after x, y and height.
constexpr double kPrisonSpeed = 0.52;
// The two end spots differ only in x, by 0.2.
constexpr double kGuideEndX = 305.03;
constexpr double kGuideEndY = 422.32;
constexpr double kTrixieEndX = 304.83;
constexpr double kTrixieEndY = 422.32;
// Serves twice: as the wait before the ending starts, and as the window in which further
// foundTraitor calls are ignored.
constexpr int64_t kTraitorWaitMilliseconds = 15'000;

// Built once, on the first call, and shared by both prisonWaypoints calls in toPrison; the six
// points are walked in this order.
const std::vector<std::pair<double, double>>& prisonWay() {
  static const std::vector<std::pair<double, double>> way{{364.38, 280.6},  {366.07, 285.23}, {368.27, 284.86},
                                                          {367.37, 282.14}, {367.96, 281.92}, {367.44, 279.55}};
  return way;
}

// Each call makes a new vector, so guard2's path (height 0) and the camera's path (height 0.1)
// never share storage.
terravox::Waypoints prisonWaypoints(double height) {
  auto points = std::make_shared<std::vector<std::vector<double>>>();
  for (const auto& [x, y] : prisonWay()) points->push_back({x, y, height, kPrisonSpeed});
  return points;
}

// Runs `step` on the page after `seconds`, unless the page is gone by then.
void later(const std::weak_ptr<StateKelvara3D>& weakState, double seconds, std::function<void(StateKelvara3D&)> step) {
  // Seconds become whole milliseconds by truncation, so 4.5 gives 4500 ms. The closure holds only
  // a weak pointer, so a pending delay does not keep the page alive.
  PlainDelays::start(terravox::delayMilliseconds(seconds, DelayRounding::Truncate), [weakState, step] {
    if (auto state = weakState.lock()) step(*state);
  });
}

// Speech that follows the script's clock: one line every 5 s, no random wait.
terravox::SpeechOptions timedSpeech() {
  // Same scale as guard2's speech in toPrison. With randwait 0, the lines of one setSpeech call
  // always come exactly 5 s apart.
  return {.delay = std::nullopt, .minwait = 5, .randwait = 0, .scale = 0.4};
}

// Unknown names and the empty name both give nullptr, but foundTraitor treats them differently: an
// empty name runs as a plain delay, while an unknown name or a missing character drops the step.
std::shared_ptr<Object3D> character(StateKelvara3D& state, const std::string& who) {
  if (who == "amon") return state.amon;
  if (who == "trixie") return state.trixie;
  if (who == "jobknight") return state.jobknight;
  return nullptr;
}

// The spread goes in as randomduration; the timeline passes 0.1 for amon and 0.2 for trixie and
// jobknight.
void playOnce(const std::shared_ptr<Object3D>& actor, const std::string& clip, double spread) {
  Actor::playAction(actor, clip, {.duration = 1, .loopmode = terravox::engine::LoopOnce, .randomduration = spread});
}

// Stops all of the actor's running actions and then starts the clip; the timeline uses it to end
// the claps at 16 s and the pointing at 39 s.
void playAlone(const std::shared_ptr<Object3D>& actor, const std::string& clip) {
  Actor::playAction(actor, clip, {.stopallactions = true});
}

}  // namespace

// Steps in order: the sound, youStruck, the camera lowered to just beside the player, then the
// player frozen and the weapon unwielded. A one-second blackout follows at 2 s.
void StateKelvara3D::youDie() {
  terravox::Sound::play("sounds/die.mp3", 1);
  youStruck();
  const auto p = You::getWorldPos();
  Space::worldToLocalSurfaceObjLerp(camera, p.x, p.y + 0.01, 0.1, 1, 1);
  You::immobile = true;
  // `me` may be null; the weapon name is cleared either way.
  if (me) Actor::unwield(me, "Bip01_R_Hand");
  weapon = "";
  // Only the icon goes through setState; `weapon` is changed directly.
  setState([this] { weaponIcon = ""; });
  std::weak_ptr<StateKelvara3D> weakState = weak_from_this();
  // The blackout is set at 2 s and cleared at 3 s. If the page closes in between, both are
  // cancelled.
  later(weakState, 2, [](StateKelvara3D& state) { state.setState([&state] { state.blackout = true; }); });
  later(weakState, 3, [](StateKelvara3D& state) { state.setState([&state] { state.blackout = false; }); });
}

// With a delay, the method calls itself without one after that many seconds: endo(5) runs endo()
// after 5000 ms. Without a delay, it starts the camera moves and the turn together, and shows the
// resurrection panel at 35 s.
void StateKelvara3D::endo(std::optional<int64_t> delay) {
  std::weak_ptr<StateKelvara3D> weakState = weak_from_this();
  if (delay) {
    later(weakState, static_cast<double>(*delay), [](StateKelvara3D& state) { state.endo(); });
    return;
  }
  const auto p = You::getWorldPos();
  Space::worldToLocalSurfaceObjLerp(camera, p.x, p.y + 0.01, 40, 10, 10);
  Space::worldToLocalSurfaceObjLerp(camera, chapelX, chapelY, terravox::Camera::cameraoffset, 5, 30);
  Space::objTurnLerp(camera, 0, 1, 35);
  later(weakState, 35, [](StateKelvara3D& state) { state.setState([&state] { state.showResurrection = true; }); });
}

// Reaches at once the state that endo reaches gradually: camera at the chapel, turn 0, player
// frozen, no weapon, and the resurrection panel up. Both UI fields change in one setState.
void StateKelvara3D::waitAtChapel() {
  Space::worldToLocalSurfaceObj(camera, chapelX, chapelY, terravox::Camera::cameraoffset);
  terravox::Camera::setTurn(0);
  You::immobile = true;
  weapon = "";
  setState([this] {
    weaponIcon = "";
    showResurrection = true;
  });
}

// guard2 walks the six-point path, using "walk" and ending in "idle". The camera starts the same
// path 4.5 s in, 0.1 higher, and the restart flag is raised at 43 s.
void StateKelvara3D::toPrison() {
  std::weak_ptr<StateKelvara3D> weakState = weak_from_this();
  Space::worldToLocalSurfaceObj(guard2, kPrisonDoorX, kPrisonDoorY, 0, 4);
  Space::worldToLocalSurfaceObj(camera, kPrisonDoorX, kPrisonDoorY, 0.1, 4);
  Mob::moveTo(guard2, prisonWaypoints(0), {.action = "walk", .delay = 4, .stopaction = "idle"});
  later(weakState, 4.5, [](StateKelvara3D& state) { Mob::moveTo(state.camera, prisonWaypoints(0.1)); });
  Mob::setSpeech(guard2, {"Why do you hit innocent people?", "Whats wrong with you?"}, 80, {.delay = 20, .scale = 0.4});
  Space::worldToLocalSurfaceObjLerp(camera, kCellX, kCellY, terravox::Camera::cameraoffset, 5, 40);
  Space::faceObjectLerp(guard2, camera, 1, 42);
  later(weakState, 43, [](StateKelvara3D& state) { state.setState([&state] { state.restart = true; }); });
}

// Times are seconds after the traitor wait ends, rounded half away to milliseconds (12.2 becomes
// 12200 ms). A step tagged with a character becomes that character's timer; an empty tag becomes a
// plain delay.
const std::vector<StateKelvara3D::EndingStep>& StateKelvara3D::endingTimeline() {
  static const std::vector<EndingStep> timeline{
      {1, "jobknight", [](StateKelvara3D& s) { Space::faceObjectLerp(s.jobknight, s.camera, 1); }},
      {9, "amon", [](StateKelvara3D& s) { Space::faceObjectAlways(s.amon, s.camera); }},
      {9, "trixie", [](StateKelvara3D& s) { Space::faceObjectAlways(s.trixie, s.camera); }},
      {10, "jobknight",
       [](StateKelvara3D& s) { Mob::placeBeforeCamera(s.jobknight, 0.6, "idle2", {.offset = -0.1, .time = 2}); }},
      {12, "amon", [](StateKelvara3D& s) { playOnce(s.amon, "clap", 0.1); }},
      {12, "", [](StateKelvara3D&) { terravox::Sound::play("sounds/clap.mp3", 1); }},
      {12, "jobknight",
       [](StateKelvara3D& s) {
         // At 5 s per line, the sixth line comes 25 s after the first.
         Mob::setSpeech(
             s.jobknight,
             {"You've found the spy!", "You've done so much to save Marenta",
              "Now Vashtir is going to have a much tougher time", "As the knight prefect I make you an honoury knight",
              "And what knight doesnt have a horse", "Take this stead"},
             80, timedSpeech());
       }},
      {12.2, "trixie", [](StateKelvara3D& s) { playOnce(s.trixie, "clap", 0.2); }},
      {12.2, "jobknight", [](StateKelvara3D& s) { playOnce(s.jobknight, "clap", 0.2); }},
      {13, "jobknight", [](StateKelvara3D& s) { Space::faceObjectLerp(s.jobknight, s.camera, 1); }},
      {16, "amon", [](StateKelvara3D& s) { playAlone(s.amon, "idle2"); }},
      {16, "jobknight", [](StateKelvara3D& s) { playAlone(s.jobknight, "idle2"); }},
      {37, "trixie",
       [](StateKelvara3D& s) {
         Mob::setSpeech(s.trixie, {"You're my hero", "I'll do anything you want", "I love you"}, 80, timedSpeech());
       }},
      {38, "jobknight",
       [](StateKelvara3D& s) {
         // The horse can be missing if callHorse failed; the knight then points without turning
         // toward it.
         if (s.horse) Space::faceObjectLerp(s.jobknight, s.horse, 1);
         Actor::playAction(s.jobknight, "point");
       }},
      {39, "jobknight", [](StateKelvara3D& s) { playAlone(s.jobknight, "idle2"); }},
      {41, "jobknight", [](StateKelvara3D& s) { Space::faceObjectAlways(s.jobknight, s.camera); }},
      {41, "", [](StateKelvara3D&) { terravox::Sound::play("sounds/cheer.mp3", 1); }},
      {41, "",
       [](StateKelvara3D& s) {
         // canAttack comes back here, having been cleared when the ending began.
         You::setImmobile();
         You::setImmobileTurn();
         s.setState([&s] { s.canAttack = true; });
       }},
  };
  return timeline;
}

void StateKelvara3D::foundTraitor() {
  // A wait that the page's close cancelled is over by its time all the same, so the ending can start again.
  const int64_t now = terravox::System::currentMilliseconds();
  // A call while a wait is still running is ignored. A call at 1000 ms sets the limit to 16000, so
  // a call at 9000 is dropped and one at 16000 goes ahead.
  if (donequest || now < traitorWaitUntil) return;
  traitorWaitUntil = now + kTraitorWaitMilliseconds;
  std::weak_ptr<StateKelvara3D> weakState = weak_from_this();
  PlainDelays::start(kTraitorWaitMilliseconds, [weakState] {
    auto state = weakState.lock();
    // Checked again because a quest finished during the 15 s wait must not replay the ending.
    if (!state || state->donequest) return;
    state->setState([&] { state->donequest = true; });
    // Saved as well as set on the page, so the finished quest is still known on the next load.
    terravox::Persistence::set("donequest", true);
    You::immobile = true;
    You::immobileturn = true;
    state->canAttack = false;
    // Wrapped in guarded so a throw is printed and the ending goes on, possibly without a horse.
    guarded("call horse", [&] { state->callHorse(); });

    // Each present character is cleared before the loop below adds the ending's timers to it. Only
    // trixie and jobknight also lose their distance trigger.
    if (state->amon) {
      BaseObject::clearAll(*state->amon);
      Space::worldToLocalSurfaceObjHide(state->amon, kGuideEndX, kGuideEndY, 0, 8);
      Space::objTurn(*state->amon, 0);
      Mob::placeBeforeCamera(state->amon, 0.8, "idle2", {.offset = 0.3, .speed = 0.15});
    }
    if (state->trixie) {
      BaseObject::clearAll(*state->trixie);
      BaseObject::disableDistanceTrigger(*state->trixie);
      Space::worldToLocalSurfaceObjHide(state->trixie, kTrixieEndX, kTrixieEndY, 0, 8);
      Space::objTurn(*state->trixie, 0);
      Mob::placeBeforeCamera(state->trixie, 0.8, "idle", {.offset = 0.6, .speed = 0.15});
    }
    if (state->jobknight) {
      BaseObject::clearAll(*state->jobknight);
      BaseObject::disableDistanceTrigger(*state->jobknight);
      Mob::placeBeforeCamera(state->jobknight, 2, "idle", {.offset = 2, .time = 1});
    }

    // A character's step is its own timer; the page's steps are plain delays.
    for (const EndingStep& step : endingTimeline()) {
      // Holds the weak pointer, so a step that fires after the page is gone does nothing.
      auto run = [weakState, step] {
        if (auto page = weakState.lock()) step.run(*page);
      };
      // If trixie is null, her steps at 9, 12.2 and 37 s run nowhere, because a non-empty tag
      // never falls back to a plain delay.
      const auto who = character(*state, step.who);
      if (who) {
        auto timer =
            terravox::Timer::oneShot(terravox::delayMilliseconds(step.time, DelayRounding::RoundHalfAway), run);
        BaseObject::addTimer(*who, timer);
      } else if (step.who.empty()) {
        PlainDelays::start(terravox::delayMilliseconds(step.time, DelayRounding::RoundHalfAway), run);
      }
    }
  });
}

}  // namespace kelvara3d
