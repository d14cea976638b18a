/*
 * Runs the armour errand around one knight. Entering the grand stoa room makes him stand, walk
 * out, give the briefing and hand over the whistle; leaving sends him back to his seat. After
 * that, his own trigger pays, reminds or offers the job, depending on what the player carries. A
 * nod given at the doorway earns the order card, `givefunc` at the armourer swaps the card for a
 * receipt, and touching a hauberk raises an alarm. The handlers share the page's `whistle` and
 * `inventoryNames`, the job's `jobDone` and `hauberkAlarm`, and the `ingreeting` flag kept in the
 * knight's `extra` map.
 */
#include "kelvara3d/town/ArmourOrderJob.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

#include "kelvara3d/InventoryButton.h"
#include "kelvara3d/StateKelvara3D.h"
#include "kelvara3d/town/detail/Guarded.h"
#include "kelvara3d/world/World.h"
#include "platform/Console.h"
#include "terravox/Actor.h"
#include "terravox/BaseObject.h"
#include "terravox/Mob.h"
#include "terravox/ObjectExtra.h"
#include "terravox/Persistence.h"
#include "terravox/PlainDelays.h"
#include "terravox/Room.h"
#include "terravox/Space.h"
#include "terravox/Timer.h"
#include "terravox/You.h"

namespace kelvara3d {

namespace {

using detail::report;

using platform::Console;
using terravox::Actor;
using terravox::BaseObject;
using terravox::Mob;
using terravox::Space;

// While this is set, from the briefing until he returns to his seat, `knightTrigger` ignores the
// player.
constexpr const char* inGreeting = "ingreeting";
// Marks in the knight's `extra` map that the nod listener is registered; it is also the event type
// listened for.
constexpr const char* nodTrigger = "nodtrigger";

// The knight's first way-point out from behind the desk, and the desk's far corner.
constexpr double besideDeskX = 431.01;
constexpr double besideDeskY = 278.35;
constexpr double deskCornerX = 429.47;
constexpr double deskCornerY = 277.5;
// The fourth value of each way-point built by `route`.
constexpr double walkSpeed = 0.5;

// Lines that follow one another every 5 s.
terravox::SpeechOptions timedSpeech(std::optional<double> delay = std::nullopt) {
  return {.delay = delay, .minwait = 5, .randwait = 0, .scale = 0.4};
}

// A reply with the game layer's usual pauses (5 s plus up to 10 s).
terravox::SpeechOptions casualSpeech(std::optional<double> delay = std::nullopt) {
  return {.delay = delay, .scale = 0.4};
}

// A linear search; only presence matters, not how many are carried.
bool carries(const StateKelvara3D& state, const std::string& name) {
  return std::find(state.inventoryNames.begin(), state.inventoryNames.end(), name) != state.inventoryNames.end();
}

// Each (x, y) becomes {x, y, 0, 0.5}.
terravox::Waypoints route(std::initializer_list<std::pair<double, double>> points) {
  auto list = std::make_shared<std::vector<std::vector<double>>>();
  for (const auto& [x, y] : points) list->push_back({x, y, 0, walkSpeed});
  return list;
}

}  // namespace

// The page and the world are both held weakly.
ArmourOrderJob::ArmourOrderJob(std::weak_ptr<StateKelvara3D> state, std::weak_ptr<World> world)
    : state_(std::move(state)), world_(std::move(world)) {}

void ArmourOrderJob::listen(World& world) {
  const std::weak_ptr<ArmourOrderJob> weak = weak_from_this();
  // `on` skips a null object or target and turns each event into an entered flag; the hauberk
  // handlers ignore that flag.
  const auto on = [&world, weak](const Pointer& object,
                                 const std::shared_ptr<terravox::engine::EventDispatcher>& target,
                                 const std::string& type, std::function<void(ArmourOrderJob&, bool)> handler) {
    if (!object || !target) return;
    detail::listenGuarded<ArmourOrderJob>(world, target, type, weak, "armour order job " + type,
                                          [handler](ArmourOrderJob& job, const terravox::engine::Event& event) {
                                            handler(job, detail::entering(event));
                                          });
  };
  if (grandStoaRoom) {
    on(grandStoaRoom, BaseObject::getDistanceTrigger(*grandStoaRoom), "trigger",
       [](ArmourOrderJob& job, bool entered) { job.grandStoaTrigger(entered); });
  }
  if (knight) {
    on(knight, BaseObject::getDistanceTrigger(*knight), "trigger",
       [](ArmourOrderJob& job, bool entered) { job.knightTrigger(entered); });
  }
  if (quartersDoorway) {
    on(quartersDoorway, BaseObject::getDistanceTrigger(*quartersDoorway), "trigger",
       [](ArmourOrderJob& job, bool entered) { job.doorwayTrigger(entered); });
  }
  if (hauberk1) {
    // The hauberks answer the touch trigger's "triggermenu" event rather than a distance trigger.
    on(hauberk1, BaseObject::getTouchTrigger(*hauberk1), "triggermenu",
       [](ArmourOrderJob& job, bool) { job.takeFirstHauberk(); });
  }
  if (hauberk2) {
    on(hauberk2, BaseObject::getTouchTrigger(*hauberk2), "triggermenu",
       [](ArmourOrderJob& job, bool) { job.takeSecondHauberk(); });
  }
}

// The room must have both coordinates, and each must be within 1e-9 of the shop's; a room without
// coordinates is not the shop.
bool ArmourOrderJob::isArmourShopRoom(const Pointer& room) {
  if (!room) return false;
  const auto x = terravox::Room::getX(*room);
  const auto y = terravox::Room::getY(*room);
  return x && y && std::abs(*x - armourShopX) < 1e-9 && std::abs(*y - armourShopY) < 1e-9;
}

// ---- The briefing and the whistle -------------------------------------------------------------------------------

void ArmourOrderJob::grandStoaTrigger(bool entered) {
  const auto state = state_.lock();
  if (!state || !knight) return;
  if (entered) {
    Console::print("enter grand stoa room");
    // Once the whistle is held, entering only prints. Leaving still sends him back, and
    // `returnToSeat(true)` stays put if he has moved 0.2 or less.
    if (state->whistle) return;
    report("the briefing", briefing());
  } else {
    Console::print("out grand stoa room");
    report("the walk back", returnToSeat(true));
  }
}

platform::Future<void> ArmourOrderJob::briefing() {
  // `self` keeps the job alive across the await.
  const auto self = shared_from_this();
  const auto state = state_.lock();
  if (!state || !knight) co_return;
  // A local copy, so the rest of the briefing uses the same knight even if the field changes
  // during the await.
  const Pointer knight = this->knight;
  knight->extra.set(inGreeting, true);
  BaseObject::clearAll(*knight);
  Actor::playActionThen(knight, "sittable", "idle2", {.backwards = true, .durationthen = 2});
  auto walking = Mob::moveTo(knight, route({{besideDeskX, besideDeskY}, {deskCornerX, deskCornerY}}),
                             {.action = "walk", .delay = 2.0, .stopaction = "idle"});
  const std::optional<double> walk = co_await walking;
  // `t` is the walk's reported time, or 0 if it reports none. The later steps are offset from it:
  // placing at t + 0.2, facing at t + 2, speech at t + 3. For example, t = 4 starts the speech at
  // 7 s.
  const double t = walk.value_or(0);
  Console::print("time jobknight" + platform::formatDouble(t));
  Mob::placeBeforeCamera(knight, 0.6, "idle", {.delay = t + 0.2, .speed = 0.2});
  Space::faceObjectAlways(knight, state->camera, t + 2);
  const double end = Mob::setSpeech(
      knight,
      {"Welcome, so good to see you.", "As Amon probably told you we need all the help we can get",
       "Theres a spy whos giving our enemies information", "about our military strength",
       "If you could go and keep your ears and eyes open", "And discover the traitor it'd really help us out.",
       "The spy must be someone who likes to watch our ", "military operations", "Please find the spy and catch him",
       "in the act of passing on the information"},
      80, timedSpeech(t + 3));
  const std::weak_ptr<ArmourOrderJob> weak = self;
  // `setSpeech` returns the end time in seconds, and the timer takes milliseconds. For example, an
  // end of 52.5 s gives 52500 ms.
  auto handOver = terravox::Timer::oneShot(std::llround(end * 1000), [weak] {
    if (const auto job = weak.lock()) job->handOverWhistle();
  });
  // The timer is attached to the knight, so `clearTimers` in `returnToSeat` can cancel it.
  BaseObject::addTimer(*knight, handOver);
}

void ArmourOrderJob::handOverWhistle() {
  const auto state = state_.lock();
  // Checking `whistle` makes the hand-over happen once, even if the timer fires more than once.
  if (!state || !knight || state->whistle) return;
  const Pointer knight = this->knight;
  state->setState([&] {
    Actor::playActionThen(knight, "hand", "idle2");
    state->whistle = true;
    // Persisted, so the whistle is kept beyond this session.
    terravox::Persistence::set("whistle", true);
    Mob::setSpeech(knight, {"Here's a whistle", "If you ever need help", "Amon the guide will come & help you"}, 80,
                   timedSpeech());
  });
  // He waves at 15 s. The walk back at 20 s passes false, so he returns even if he is near his
  // seat.
  Actor::playActionThen(knight, "wave", "idle2", {.delay = 15.0});
  const std::weak_ptr<ArmourOrderJob> weak = weak_from_this();
  terravox::PlainDelays::start(20000, [weak] {
    if (const auto job = weak.lock()) report("the walk back", job->returnToSeat(false));
  });
}

platform::Future<void> ArmourOrderJob::returnToSeat(bool onLeaving) {
  const auto self = shared_from_this();
  if (!knight) co_return;
  const Pointer knight = this->knight;
  const auto at = Space::localToWorldObj(*knight);
  const double moved = std::hypot(at.x - homeX, at.y - homeY);
  Console::print("jobknight dist moved" + platform::formatDouble(moved));
  // When leaving, he stays if he is within 0.2 of home; the negated test also stays on NaN.
  if (onLeaving && !(moved > 0.2)) co_return;
  BaseObject::clearAll(*knight);
  knight->extra.set(inGreeting, false);
  BaseObject::clearTimers(*knight);
  Mob::clearText(*knight);
  terravox::Waypoints back;
  // A distance of 0.6 takes the long route round the desk corner, while 0.3 takes the short route
  // by the desk.
  if (moved >= 0.5) {
    Console::print("jobknigth walk back around desk");
    back = route({{deskCornerX, deskCornerY}, {besideDeskX, besideDeskY}, {homeX, homeY}});
  } else {
    Console::print("jobknigth walk back");
    back = route({{besideDeskX, besideDeskY}, {homeX, homeY}});
  }
  auto walking = Mob::moveTo(knight, back, {.action = "walk", .delay = 2.0, .stopaction = "idle"});
  const double t = (co_await walking).value_or(0);
  // Two seconds after arriving he sits and turns to `homeHeading` over 1.
  Actor::playActionThen(knight, "sittable", "sittableidle", {.delay = t + 2, .durationthen = 2});
  Space::objTurnLerp(knight, homeHeading, 1, t + 2);
}

// ---- The knight's own box: the job by its state ----------------------------------------------------------------

void ArmourOrderJob::knightTrigger(bool entered) {
  const auto state = state_.lock();
  if (!state || !knight) return;
  if (!entered) {
    Console::print("jobnkight out");
    return;
  }
  Console::print("jobknight in");
  // Ignored during the briefing and for the 10 s after a hauberk is taken.
  if (terravox::ObjectExtra::isTrue(*knight, inGreeting) || hauberkAlarm) return;
  if (!state->whistle) {
    Console::print("no whistle");
    return;
  }
  // The receipt is checked before the card, so carrying both pays.
  if (jobDone) {
    Mob::setSpeech(knight, {"If we have any more jobs", "come up Ill", "let you know"}, 80, timedSpeech());
  } else if (carries(*state, "receipt")) {
    pay();
  } else if (carries(*state, "card")) {
    Mob::setSpeech(knight, {"Hey, when are you going", "to give the order", "to the armourer?"}, 80, timedSpeech());
  } else {
    offerJob();
  }
}

void ArmourOrderJob::pay() {
  const auto state = state_.lock();
  if (!state) return;
  Mob::setSpeech(knight,
                 {"Good job.", "I'll take that receipt off you", "from the armourer",
                  "Heres something for your trouble.", "Heres 100 gold", "Ill let you know if theres more jobs going"},
                 80, timedSpeech());
  state->giveAnimation(knight, 10);
  state->giveAnimation(knight, 20);
  const std::weak_ptr<StateKelvara3D> weakState = state;
  // The receipt is removed 20 s later, only if the page still exists.
  terravox::PlainDelays::start(20000, [weakState] {
    if (const auto page = weakState.lock()) page->removeInventory("receipt");
  });
  // The page's delayed gold adds the difference when it falls due, so what is spent meanwhile stays spent.
  state->setGold(state->gold + 100, 20);
  jobDone = true;
  // Persisted, so the job stays done beyond this session.
  terravox::Persistence::set("donejob", true);
}

void ArmourOrderJob::offerJob() {
  // The offer is spoken on every visit, but the nod listener is registered only once, guarded by
  // the flag in `extra`.
  Mob::setSpeech(knight,
                 {"Want to help us out?", "I have an order for some armour to be made at the",
                  "armourers. If you could deliver the order to the", "armourer that'd be a great help. He'll give you",
                  "a receipt and you can bring back to me and I'll", "be most grateful. You'll be doing a great",
                  "service to Marenta.", "If you are interested 'nod' and I'll give you", "the order."},
                 80, timedSpeech());
  if (knight->extra.contains(nodTrigger)) return;
  const auto world = world_.lock();
  if (!world) return;
  // The nod joins the trigger that registering him as a knight gave him, so a blow still knocks the player out.
  if (!BaseObject::getCustomTrigger(*knight)) BaseObject::setCustomTrigger(*knight);
  // The flag is set before registering, so a later offer returns at the check above.
  knight->extra.set(nodTrigger, true);
  detail::listenGuarded<ArmourOrderJob>(*world, BaseObject::getCustomTrigger(*knight), nodTrigger, weak_from_this(),
                                        "armour order job nod",
                                        [](ArmourOrderJob& job, const terravox::engine::Event&) { job.nodded(); });
}

// ---- The Nod offer and the nod ------------------------------------------------------------------------------------

void ArmourOrderJob::doorwayTrigger(bool entered) {
  const auto state = state_.lock();
  if (!state || !knight) return;
  if (!entered) {
    Console::print("nod false");
    state->setState([&] { state->showNod = false; });
    return;
  }
  // The nod is offered only between the whistle and taking the card, and only while the job is not
  // done.
  if (!state->whistle || carries(*state, "card") || carries(*state, "receipt") || jobDone) return;
  const std::weak_ptr<ArmourOrderJob> weak = weak_from_this();
  // The check runs 20 s after entering. The nod is shown if the camera is within 2 of the knight
  // by then; each entry starts another delay.
  terravox::PlainDelays::start(20000, [weak] {
    const auto job = weak.lock();
    const auto state = job ? job->state_.lock() : nullptr;
    if (!state || !state->camera || !job->knight) return;
    if (Space::getDistanceBetweenObjs(*state->camera, *job->knight) < 2) {
      Console::print("nod true");
      state->setState([&] { state->showNod = true; });
    }
  });
}

void ArmourOrderJob::nodded() {
  const auto state = state_.lock();
  if (!state || !knight) return;
  Console::print("have nodded");
  // He stands, gives, and the card joins the inventory, after which the nod button is hidden.
  Actor::playActionThen(knight, "sittable", "idle2", {.backwards = true, .duration = 1.0, .durationthen = 2});
  state->giveAnimation(knight, 3);
  state->addInventory("card", orderCardButton, 0);
  state->setState([&] { state->showNod = false; });
}

// ---- The hand-over to the armourer --------------------------------------------------------------------------------

void ArmourOrderJob::givefunc() {
  const auto state = state_.lock();
  if (!state) return;
  Console::print("give armourer");
  // The room is checked first, so away from the shop the player gets only the toast.
  if (!isArmourShopRoom(terravox::You::room)) {
    state->toast("The armourer isn't here");
    return;
  }
  if (state->me) Actor::playActionThen(state->me, "hand", "idle");
  // The hand gesture plays even without a card; without one, nothing is exchanged.
  if (!carries(*state, "card")) return;
  // Without an armourer object, the card is still swapped below, without the speech.
  if (const Pointer armourer = state->armourer) {
    Space::faceObjectLerp(state->camera, armourer, 1);
    Actor::playActionThen(armourer, "hand", "idle2", {.delay = 1.5, .duration = 1.0, .durationthen = 2});
    Mob::setSpeech(armourer,
                   {"Thanks for the order.", "I'll send to Gerard as soon as its ready", "Here is the receipt",
                    "You should return it to him", "at the acropolis"},
                   80, timedSpeech());
    Actor::playActionThen(armourer, "hand", "idle2", {.delay = 15.0, .duration = 1.0, .durationthen = 2});
  }
  // The card is removed before the receipt is added.
  state->removeInventory("card");
  const auto receipt = state->dropReadButton(
      "receipt", orderCard, {"RECEIPT from the armourers for", "Leather pants", "Leather greaves."}, "icons/card2.png");
  report("the receipt's pick-up", state->setPickupObject(orderCard, "receipt", receipt, std::string("receipt")));
  state->addInventory("receipt", receipt, 0);
}

// ---- The guarded hauberks ----------------------------------------------------------------------------------------

void ArmourOrderJob::takeFirstHauberk() {
  const auto state = state_.lock();
  if (!state || !knight) return;
  Console::print("triggermenu huaberk");
  // Makes `knightTrigger` ignore the player until the delay below clears the flag after 10 s.
  hauberkAlarm = true;
  Mob::pauseSpeech(*knight);
  const Pointer knight = this->knight;
  auto list = std::make_shared<std::vector<std::vector<double>>>(
      std::vector<std::vector<double>>{{429.74, 278.78}, {429.78, 278.37}});
  // He walks two short points, stands before the camera at 4 s, speaks at 4 s, turns to the
  // hauberk at 7 s and to the player at 10 s.
  report("the hauberk alarm", Mob::moveTo(knight, list, {.action = "walk", .stopaction = "idle"}));
  report("the hauberk alarm", Mob::placeBeforeCamera(knight, 0.4, "idle", {.delay = 4.0, .time = 1.0}));
  Mob::setSpeech(knight, {"Hey, thats not yours!"}, 80, casualSpeech(4));
  Space::faceObjectLerp(knight, hauberk1, 0.3, 7);
  Space::faceObjectLerp(knight, state->camera, 0.3, 10);
  const std::weak_ptr<ArmourOrderJob> weak = weak_from_this();
  terravox::PlainDelays::start(10000, [weak] {
    if (const auto job = weak.lock()) job->hauberkAlarm = false;
  });
}

void ArmourOrderJob::takeSecondHauberk() {
  const auto state = state_.lock();
  if (!state || !knight) return;
  Console::print("triggermenu huaberk2");
  const Pointer knight = this->knight;
  // Unlike the first hauberk, this raises no alarm flag and he does not walk; he turns to the
  // hauberk at 5 s and to the player at 8 s.
  report("the hauberk alarm", Mob::placeBeforeCamera(knight, 0.4, "idle", {.time = 1.0}));
  Mob::setSpeech(knight, {"What the hell", "You can't take that"}, 80, casualSpeech());
  Space::faceObjectLerp(knight, hauberk2, 0.3, 5);
  Space::faceObjectLerp(knight, state->camera, 0.3, 8);
}

}  // namespace kelvara3d
