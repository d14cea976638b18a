/*
 * Makes the coast's characters and props react to the player. Each `listen...` method ties a
 * distance or custom trigger to one handler through the detail helpers. It passes weak references
 * to this object and to the prop, so a handler does nothing once either is gone. The handlers make
 * characters speak and chatter, move the camera onto the boat, and make a surviving digger attack
 * after another one dies. They also startle or seat the tent guard from a remembered timestamp,
 * and run a 5 s cannon loop as a timer on the gunner, which leaving the trigger clears.
 */
#include "kelvara3d/town/CoastScripts.h"

#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "kelvara3d/StateKelvara3D.h"
#include "kelvara3d/town/detail/Guarded.h"
#include "kelvara3d/world/World.h"
#include "platform/Console.h"
#include "terravox/Actor.h"
#include "terravox/BaseObject.h"
#include "terravox/Math.h"
#include "terravox/Mob.h"
#include "terravox/Sound.h"
#include "terravox/Space.h"
#include "terravox/System.h"
#include "terravox/Texture.h"
#include "terravox/Timer.h"
#include "terravox/You.h"

namespace kelvara3d {

using platform::Console;
using terravox::Actor;
using terravox::BaseObject;
using terravox::Mob;
using terravox::Space;

namespace {

// Speech of the coast's people: z 80, scale 0.4, a line every 5 s.
terravox::SpeechOptions speech(std::optional<double> delay = std::nullopt, int64_t randwait = 0) {
  // Only the delay and the random extra wait vary between callers: the gunner passes a random
  // start delay and a randwait of 10, every other caller the defaults of no delay and 0.
  return {.delay = delay, .minwait = 5, .randwait = randwait, .scale = 0.4};
}

// The time between two startles of the tent guard, and how long one is remembered for the grumpier lines.
constexpr int64_t kStartleRestMilliseconds = 60000;
// Example with these values: a guard startled at t and approached again at t+30 s ignores the
// player. At t+2 min he jumps with the grumpier lines. At t+6 min he has forgotten and gives the
// first-meeting lines again.
constexpr int64_t kStartleMemoryMilliseconds = 300000;

}  // namespace

// The page is held weakly so this object never keeps it alive; methods that need it lock it on
// each call and return when it is gone.
CoastScripts::CoastScripts(std::weak_ptr<StateKelvara3D> state) : state_(std::move(state)) {}

void CoastScripts::listenSailor(World& world) {
  // Both entering and leaving reach onSailor, which ignores leaving.
  detail::onDistanceTrigger<CoastScripts>(world, drhector, weak_from_this(), "drhector",
                                          [](CoastScripts& self, bool entering) { self.onSailor(entering); });
}

void CoastScripts::listenBoat(World& world, const Pointer& boat) {
  // The boat is captured weakly so the handler does not keep it alive; once the boat is gone the
  // handler does nothing.
  std::weak_ptr<terravox::engine::Object3D> weakBoat = boat;
  detail::onDistanceTrigger<CoastScripts>(world, boat, weak_from_this(), "boat",
                                          [weakBoat](CoastScripts& self, bool entering) {
                                            if (const auto boat = weakBoat.lock()) self.onBoat(entering, boat);
                                          });
}

void CoastScripts::listenDiggerChatter(World& world) {
  // Only these two diggers chatter; shoveler gets no chatter handler, though it takes part in the
  // revenge.
  for (const auto& [digger, name] :
       std::vector<std::pair<Pointer, std::string>>{{citizeniii, "citizeniii"}, {shoveler2, "shoveler2"}}) {
    std::weak_ptr<terravox::engine::Object3D> weakDigger = digger;
    detail::onDistanceTrigger<CoastScripts>(world, digger, weak_from_this(), name,
                                            [weakDigger](CoastScripts& self, bool entering) {
                                              if (const auto digger = weakDigger.lock())
                                                self.onDiggerChatter(digger, entering);
                                            });
  }
}

void CoastScripts::listenDiggerDeaths(World& world) {
  for (const Pointer& digger : {shoveler, shoveler2, citizeniii}) {
    std::weak_ptr<terravox::engine::Object3D> weakDigger = digger;
    // A null digger passes a null trigger. Otherwise the listener waits for "deadtrigger" on that
    // digger's custom trigger and passes the same digger on as the victim.
    detail::listenGuarded<CoastScripts>(world, digger ? BaseObject::getCustomTrigger(*digger) : nullptr, "deadtrigger",
                                        weak_from_this(), "digger revenge",
                                        [weakDigger](CoastScripts& self, const terravox::engine::Event&) {
                                          if (const auto victim = weakDigger.lock()) self.cleobusAttack(victim);
                                        });
  }
}

void CoastScripts::listenTentGuard(World& world) {
  detail::onDistanceTrigger<CoastScripts>(world, postulant3, weak_from_this(), "postulant3",
                                          [](CoastScripts& self, bool entering) { self.onTentGuard(entering); });
}

void CoastScripts::listenGunner(World& world) {
  detail::onDistanceTrigger<CoastScripts>(world, knight23, weak_from_this(), "knight23",
                                          [](CoastScripts& self, bool entering) { self.onGunner(entering); });
}

void CoastScripts::onSailor(bool entering) {
  // Leaving is ignored, so the speech and chatter are set again on every new approach.
  if (!entering || !drhector) return;
  Mob::setSpeech(drhector, {"Why not take her for a spin?"}, 80, speech());
  Mob::setChatter(
      drhector,
      {"I once went round the Horn", "I like to tell salty tales",
       "I bought this Norwegian Blue parrot from the trading store", "My parrot isn't dead, its just stunned",
       "My bird hasn't moved since I bought it", "That journalist is always taking notes around here"},
      300, 80, {.delay = 10, .scale = 0.4});
}

void CoastScripts::onBoat(bool entering, const Pointer& boat) {
  const auto state = state_.lock();
  // The camera is required because it is the object moved out along the player's direction.
  if (!entering || !state || !state->camera) return;
  state->sailing = true;
  const double direction = terravox::You::getMoveDir();
  Console::print("boat move forward" + platform::formatDouble(direction));
  Space::objMoveAngleSurface(state->camera, direction, 0);
  // Disabling the boat's trigger means boarding happens once; later approaches no longer reach
  // this handler.
  BaseObject::disableDistanceTrigger(*boat);
}

void CoastScripts::onDiggerChatter(const Pointer& digger, bool entering) {
  if (!entering) return;
  // Diggers are told apart by pointer identity; any other object gets no chatter.
  if (digger == citizeniii) {
    Mob::setChatter(digger,
                    {"You know when you dig have your knees 45\u00b0", "Hold the shovel handle with two hands",
                     "Put your back into it", "These holes arent going to dig themselves",
                     "Weve got to build up our defences against Vashtir"},
                    400, 100);
  } else if (digger == shoveler2) {
    Mob::setChatter(
        digger,
        {"What's keeping the Knight Prefect?", "He should be sending someone over with new handle.",
         "This pile never gets smaller", "Ive been digging all day", "Theres a bandit east of here. Be careful of him"},
        400, 100);
  }
}

void CoastScripts::cleobusAttack(const Pointer& victim) {
  const auto state = state_.lock();
  if (!state) return;
  const std::vector<std::pair<Pointer, std::vector<std::string>>> avengers{
      {shoveler, {"Murderer!", "You killed my friend"}},
      {shoveler2, {"You'll pay now"}},
      {citizeniii, {"How dare you"}},
  };
  // The list order picks the avenger: shoveler, then shoveler2, then citizeniii. Example: when
  // shoveler2 dies and shoveler lives, shoveler attacks crying "Murderer!". When shoveler is dead
  // too, citizeniii attacks.
  for (const auto& [avenger, lines] : avengers) {
    if (!avenger || avenger == victim || StateKelvara3D::actorIsDead(*avenger)) continue;
    state->actorAttack(avenger);
    Mob::setSpeech(avenger, lines, 80, speech());
    // Only one avenger acts per death; the return ends the loop after the first match.
    return;
  }
}

void CoastScripts::onTentGuard(bool entering) {
  if (!postulant3) return;
  if (!entering) {
    // He starts seated, so leaving before any startle does nothing. Each startle allows exactly
    // one sit on the next leave.
    if (tentGuardSeated) return;
    tentGuardSeated = true;
    Actor::playActionThen(postulant3, "sit", "sitidle", {.delay = 4, .durationthen = 2});
    return;
  }
  const int64_t now = terravox::System::currentMilliseconds();
  // The value -1 marks "no startle yet", so the first approach never falls inside the rest or
  // memory windows.
  const bool startledBefore = tentGuardLastStartle >= 0;
  // Inside the 60 s rest a new approach is ignored entirely: no jump, no line, and the timestamp
  // is not refreshed.
  if (startledBefore && now - tentGuardLastStartle < kStartleRestMilliseconds) return;
  Actor::playActionThen(postulant3, "jump", "idle", {.duration = 1});
  // Between 60 s and 5 min after the last startle he gives the grumpier lines; after a longer gap
  // he speaks as at the first meeting.
  if (startledBefore && now - tentGuardLastStartle <= kStartleMemoryMilliseconds) {
    Mob::setSpeech(postulant3,
                   {"Youve got to stop doing that.", "Sneaking up on me.", "If the knight commander",
                    "thinks Im sleeping he'll", "put me in the stockade"},
                   80, speech());
  } else {
    Mob::setSpeech(postulant3,
                   {"Oh no", "I thought you were our commander", "checking up on me", "I wasnt sleeping.",
                    "I was just resting my eyes"},
                   80, speech());
  }
  terravox::Sound::play("sounds/jump.mp3", 0.2);
  // The timestamp and the seated flag change only after a full startle, so the rest window is
  // always measured from the last jump.
  tentGuardLastStartle = now;
  tentGuardSeated = false;
}

void CoastScripts::onGunner(bool entering) {
  if (!knight23) return;
  if (!entering) {
    Console::print("trigger out knight");
    // Clearing the gunner's timers ends the 5 s firing loop that entering added.
    BaseObject::clearTimers(*knight23);
    return;
  }
  Mob::setSpeech(knight23,
                 {"Boom goes the dynamite", "That journalist is always around making notes",
                  "Ive been firing at the buoy all day & always miss", "Its the cannon, not me thats missing",
                  "Must be faulty cannon balls is why I miss all day"},
                 80, speech(terravox::Math::random() * 30, 10));
  // The timer lives on the gunner and holds this object weakly; it calls fireCannon every 5000 ms
  // until leaving clears it.
  std::weak_ptr<CoastScripts> weak = weak_from_this();
  BaseObject::addTimer(*knight23, terravox::Timer::periodic(5000, [weak] {
    if (const auto self = weak.lock()) self->fireCannon();
  }));
}

void CoastScripts::fireCannon() {
  Console::print("cannon off");
  if (knight23) Actor::playActionThen(knight23, "hand", "idle", {.duration = 0.5, .durationthen = 2});
  // A plain delay: the shot is heard even when the player walks off before it.
  terravox::Sound::play("sounds/cannon.mp3", 1, {.delay = 0.8});
  if (firingCannon) {
    // Two lerps with opposite offsets, 0.1 then -0.1, push the cannon and bring it back.
    Space::objForwardLerp(firingCannon, 0.2, 0.1, 0.7);
    Space::objForwardLerp(firingCannon, 0.3, -0.1, 0.9);
  }
  if (muzzleFlash) {
    // The flash is made visible and then invisible again, so it shows only briefly on each shot.
    BaseObject::setVisible(muzzleFlash, true, 0.8);
    BaseObject::setVisible(muzzleFlash, false, 0.9);
  }
  if (!splash) return;
  // Half of the splashes are mirrored, so repeated shots look different.
  terravox::Texture::flipx(*splash, terravox::Math::random() < 0.5);
  // Each axis lands within 2 units of the buoy: random() in [0,1) times 4 minus 2 gives [-2,2).
  // For example, 0.75 puts x at 472.31 + 1 = 473.31.
  const double x = buoyPoint.x + terravox::Math::random() * 4 - 2;
  const double y = buoyPoint.y + terravox::Math::random() * 4 - 2;
  Space::worldToLocalSurfaceObj(splash, x, y, 0);
  // The splash sits on the sea, whatever the ground below it.
  splash->position.y = -terravox::Math::random() * 0.2;
  const double r1 = terravox::Math::random();
  const double r2 = terravox::Math::random();
  // Width and height each vary independently between 0.8 and 1.0; depth stays 1.
  splash->scale.set(0.8 + 0.2 * r1, 0.8 + 0.2 * r2, 1.0);
  // The splash is shown and then hidden again, so the same object is reused by the next shot.
  BaseObject::setVisible(splash, true, 1.3);
  BaseObject::setVisible(splash, false, 1.7);
}

}  // namespace kelvara3d
