// The spy hunt's set-up and handlers: Simon's stages (newsroom, beach, bandit), the two waits that move him on, the
// newsroom's rooms and desk journalist, the bandit's flight and the blows that end the quest.
#include "kelvara3d/town/SpyHunt.h"

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kelvara3d/StateKelvara3D.h"
#include "kelvara3d/town/detail/NewsroomParts.h"
#include "kelvara3d/world/World.h"
#include "platform/Console.h"
#include "terravox/Actor.h"
#include "terravox/BaseObject.h"
#include "terravox/Camera.h"
#include "terravox/CustomTrigger.h"
#include "terravox/Math.h"
#include "terravox/Mob.h"
#include "terravox/Model.h"
#include "terravox/Persistence.h"
#include "terravox/PlainDelays.h"
#include "terravox/Room.h"
#include "terravox/Space.h"
#include "terravox/Sprite.h"
#include "terravox/System.h"
#include "terravox/Timer.h"
#include "terravox/You.h"

namespace kelvara3d {

using platform::Console;
using platform::Future;
using terravox::Actor;
using terravox::BaseObject;
using terravox::Mob;
using terravox::PlainDelays;
using terravox::Space;
using terravox::You;

namespace {

// The key under which `of` keeps the hunt in the world's script state, so later calls during the
// same world start find the same hunt instead of making a new one.
constexpr const char* kScriptKey = "spyhunt";
// A blow lands on Simon only this close to the bandit, and on the bandit only with Simon this close.
constexpr double kSimonReach = 10;
// Both reaches are tested with `>=`, so a distance of exactly 7 (or 10) counts as out of reach and
// the blow does no damage.
constexpr double kBanditReach = 7;
// The player counts as gone from Simon beyond these distances.
constexpr double kNewsroomAway = 2;
// `goBeachLoop` and `armBeachWait` test these with `<=`, so a player at exactly 2 (or 10) still
// counts as near, and the wait re-arms for another minute.
constexpr double kBeachAway = 10;
// The bandit's flight check.
constexpr int64_t kBanditTimerMilliseconds = 15000;
// The periodic check runs `runaway` again only while the camera is strictly closer than 2 to the
// bandit. At 1.9 he flees again; at 2.0 he stays where he is.
constexpr double kBanditClose = 2;

// Where a blow in the newsroom walks the player out to.
constexpr double kNewsroomDoorX = 379.8;
// The door point is used at camera height (`cameraoffset`) when a blow in the newsroom stage walks
// the player out.
constexpr double kNewsroomDoorY = 280.87;
// Where the back room puts the player, before Simon.
constexpr double kBackRoomStopX = 377.67;
// `backRoomTrigger` lerps the camera to this point, at camera height, while it freezes the player
// in front of Simon.
constexpr double kBackRoomStopY = 281.64;

// The desk journalist's lines once Simon has left the newsroom stage (either saved flag set). The
// vector is built once, on the first call, and the same storage is returned each time.
const std::vector<std::string>& deskLinesAfter() {
  static const std::vector<std::string> lines{"Where does Simon go?", "We've got a deadline",
                                              "Hes always at Pallum beach", "Looking at the birds I suspect"};
  return lines;
}

// The desk journalist's chatter while Simon is still at his desk, with neither flag set.
const std::vector<std::string>& deskChatter() {
  static const std::vector<std::string> lines{
      "Your always at Pallas Beach arent you", "Simon, you love writing about the cannon dont you",
      ".. just sign it with your initials S. D.", "Youre not off to again are you, where do you go?"};
  return lines;
}

// Only for the console lines of `newsroomTrigger`.
std::string flagText(bool flag) {
  return flag ? "true" : "false";
}

// A missing object gives INFINITY, so "near" tests fail and "far" tests pass. With no bandit,
// `simonStruck` sees infinity >= 10 and Simon rebuffs the blow. With no camera, `goBeachLoop` sees
// infinity > 2 and moves Simon on.
double distanceOrFar(const SpyHunt::Pointer& a, const SpyHunt::Pointer& b) {
  if (!a || !b) return INFINITY;
  return Space::getDistanceBetweenObjs(*a, *b);
}

}  // namespace

// Holds the page and the world only weakly. Every later call locks them first, so nothing runs
// once either is gone.
SpyHunt::SpyHunt(const std::shared_ptr<StateKelvara3D>& state, const std::shared_ptr<World>& world)
    : state_(state), world_(world) {}

// Returns the hunt already stored under `kScriptKey` when the slot holds a SpyHunt. Otherwise it
// makes one and stores it there.
std::shared_ptr<SpyHunt> SpyHunt::of(StateKelvara3D& state, World& world) {
  if (const platform::Value* held = world.scripts.find(kScriptKey)) {
    if (auto hunt = held->asObject<SpyHunt>()) return hunt;
  }
  // The world is the page's current one while a start runs.
  std::shared_ptr<World> owner = state.world.get() == &world ? state.world : nullptr;
  // If `world` is not the page's current world, `owner` is null and `world_` is empty from the
  // start. `onDistance`, `onCustom` and `guarded` then do nothing for this hunt.
  auto hunt = std::make_shared<SpyHunt>(state.shared_from_this(), owner);
  // Stored under the key, so the next `of` in this world returns this hunt.
  world.scripts[kScriptKey] = hunt;
  return hunt;
}

// `runaway` replaces its choice only on a strictly larger distance, so on a tie the earlier spot
// in this list wins.
const std::vector<std::pair<double, double>>& SpyHunt::banditSpots() {
  static const std::vector<std::pair<double, double>> spots{{304.93, 433.7}, {308.96, 427.71}, {300.79, 427.31}};
  return spots;
}

// Listens on the object's distance trigger and passes the enter/leave flag read by
// `detail::entering`. The lambda holds the hunt weakly, so the listener does not keep it alive,
// and events after the hunt is gone are ignored. `object` must be non-null.
void SpyHunt::onDistance(const Pointer& object, std::function<void(SpyHunt&, bool)> handler) {
  const auto world = world_.lock();
  if (!world) return;
  std::weak_ptr<SpyHunt> weak = weak_from_this();
  world->listen(BaseObject::getDistanceTrigger(*object), "trigger",
                [weak, handler = std::move(handler)](terravox::engine::Event& event) {
                  const bool inside = detail::entering(event);
                  if (auto self = weak.lock()) handler(*self, inside);
                });
}

// Like `onDistance`, but for one event `type` on the custom trigger. `setCustomTrigger` must
// already have been called on the object, because the listener attaches to `getCustomTrigger`.
void SpyHunt::onCustom(const Pointer& object, const std::string& type, std::function<void(SpyHunt&)> handler) {
  const auto world = world_.lock();
  if (!world) return;
  std::weak_ptr<SpyHunt> weak = weak_from_this();
  world->listen(BaseObject::getCustomTrigger(*object), type,
                [weak, handler = std::move(handler)](terravox::engine::Event&) {
                  if (auto self = weak.lock()) handler(*self);
                });
}

// Also skips the work once the world is marked `closed`, so a delay that fires after close touches
// nothing. `name` labels what `printFailure` prints if the work throws.
void SpyHunt::guarded(const std::string& name, const std::function<void(StateKelvara3D&)>& work) {
  const auto state = state_.lock();
  const auto world = world_.lock();
  if (!state || !world || world->closed) return;
  detail::printFailure(name, [&] { work(*state); });
}

// ---- Set-up ---------------------------------------------------------------------------------------------------

Future<void> SpyHunt::setUpSimon(std::shared_ptr<SpyHunt> self, Pointer deskJournalist, Pointer quill) {
  // `self` is taken by value and the locked `state` and `world` are locals of the coroutine. All
  // three therefore stay alive across the awaits below.
  const auto state = self->state_.lock();
  const auto world = self->world_.lock();
  if (!state || !world) co_return;
  // The desk journalist is recorded here as well as in `watchDeskJournalist`, so
  // `deskJournalistTrigger` finds it whichever runs first.
  self->deskJournalist_ = deskJournalist;

  const Pointer praying = world->templateOf("assets/actors/citizen5.glb");
  const Pointer boardModel = world->templateOf("assets/models/board.glb");
  auto copying = Actor::copyActor(
      praying, {.action = "sittablewrite", .randomduration = 0.2, .texture = "assets/actors/citizen53.jpg"});
  const Pointer simon = co_await copying;
  // Every later stage reads Simon from `state.journalist2`, not from a member of the hunt.
  state->journalist2 = simon;
  Mob::setName(*simon, "journalist2");

  // The board stays hidden at the desk. `journalist2atbeach` and `journalist2tobandit` make it
  // visible.
  const Pointer board = boardModel->clone();
  board->scale.set(0.3, 0.3, 0.3);
  board->position.set(0, 0, 0);
  state->journalist2board = board;
  Actor::wield(simon, board, "Bip01_L_Finger11");
  board->visible = false;
  auto loadingHat = terravox::Model::createModel("assets/models/hat.glb");
  const Pointer hat = co_await loadingHat;
  hat->scale.set(0.3, 0.3, 0.3);
  hat->position.set(5.5, 0, 0);
  Space::setTurnPitchRoll(*hat, 0, -90, 0);
  Actor::wield(simon, hat, "Bip01_Head");

  std::string placed;
  // The saved flags choose his stage. With neither flag set he sits at his desk with a trigger
  // radius of 1. With the newsroom seen he stands at the beach. With both seen he moves to the
  // bandit.
  if (!state->journalist2newsroomseen && !state->journalist2beachseen) {
    Space::worldToLocalSurfaceObjHide(simon, seatX, seatY, seatZ, 4);
    BaseObject::setDistanceTrigger(simon, {.dist = 1.0});
    placed = "put jounalist2 in newsroom";
  } else if (!state->journalist2beachseen) {
    self->journalist2atbeach();
    BaseObject::setDistanceTrigger(simon, {.dist = 3.0});
    placed = "put jounalist2 at beach";
  } else {
    BaseObject::setDistanceTrigger(simon, {.dist = 3.0});
    std::weak_ptr<SpyHunt> weak = self;
    // The move to the bandit waits 1 s and then goes through `journalist2tobandit`, which retries
    // every second until the hideout's placement has loaded the bandit.
    PlainDelays::start(1000, [weak] {
      if (auto hunt = weak.lock()) hunt->journalist2tobandit();
    });
    placed = "put jounalist2 at bandit";
  }

  state->addnpc(simon, "Simon", false, std::string("sounds/die.mp3"));
  Space::objTurn(*simon, 180);
  state->scene->add(simon);

  // The quill is copied only if it has children. The first child's position is copied over, so the
  // copy sits in his hand as the original does.
  if (quill && !quill->children().empty()) {
    const auto copy = terravox::Sprite::cloneSprite(*quill);
    if (copy) {
      copy->scale.copy(quill->scale);
      if (!copy->children().empty()) copy->children().front()->position.copy(quill->children().front()->position);
      Actor::wield(simon, copy, "Bip01_R_Finger11");
    }
  }

  self->onDistance(simon, [](SpyHunt& hunt, bool inside) { hunt.simonTrigger(inside); });
  // The custom trigger is set up before `onCustom`, because `onCustom` listens on that trigger.
  BaseObject::setCustomTrigger(*simon);
  self->onCustom(simon, "strucktrigger", [](SpyHunt& hunt) { hunt.simonStruck(); });
  Console::print(placed);
}

Future<void> SpyHunt::placeHideout(std::shared_ptr<SpyHunt> self) {
  const auto state = self->state_.lock();
  const auto world = self->world_.lock();
  if (!state || !world) co_return;

  const Pointer room =
      detail::makeRoom(*state, *world,
                       {.x = hideoutX,
                        .y = hideoutY,
                        .halfSize = 8,
                        .sound = "sounds/field.mp3",
                        .volume = 0.2,
                        .guide = {"Id stay away from here.", "There is something dodgy", "about this place"}});

  const Pointer beggar = world->templateOf("assets/actors/citizen4.glb");
  auto copying = Actor::copyActor(beggar, {.action = "idle2", .texture = "assets/actors/citizen43.jpg"});
  const Pointer bandit = co_await copying;
  state->bandit = bandit;
  Mob::setName(*bandit, "bandit");
  Space::worldToLocalSurfaceObjHide(bandit, hideoutX, hideoutY, 0, 8);
  Space::objTurn(*bandit, 270);
  state->scene->add(bandit);
  // `journalist2tobandit` polls this flag together with `state.bandit` before it moves Simon here.
  state->loadedbandit = true;
  state->addnpc(bandit, "bandit", false, std::string("sounds/die.mp3"));

  auto loadingRock = terravox::Model::createModel("assets/models/rock.glb");
  const Pointer rock = co_await loadingRock;
  rock->scale.set(0.04, 0.04, 0.04);
  world->templates.emplace("assets/models/rock.glb", rock);
  // One rock near each of the three `banditSpots`, in the same order, about a unit from each spot.
  static const std::vector<std::pair<double, double>> rocks{{305.35, 432.52}, {307.93, 427.45}, {301.63, 427.94}};
  for (const auto& [x, y] : rocks) {
    const Pointer stone = rock->clone();
    Space::worldToLocalSurfaceObjHide(stone, x, y, -0.2, 10);
    state->scene->add(stone);
  }

  BaseObject::setDistanceTrigger(bandit, {.dist = 3.0});
  self->onDistance(bandit, [](SpyHunt& hunt, bool inside) { hunt.banditTrigger(inside); });
  // A fresh hideout resets this, so the bandit's first flight says "Simon?" and later flights say
  // "Stop following me".
  self->banditSpoken_ = false;
  BaseObject::setCustomTrigger(*bandit);
  self->onCustom(bandit, "strucktrigger", [](SpyHunt& hunt) { hunt.banditStruck(); });
  (void)room;
}

void SpyHunt::watchNewsroom(const Pointer& room, const Pointer& messagePlane) {
  messagePlane_ = messagePlane;
  onDistance(room, [](SpyHunt& hunt, bool inside) { hunt.newsroomTrigger(inside); });
}

void SpyHunt::watchDeskJournalist(const Pointer& deskJournalist) {
  deskJournalist_ = deskJournalist;
  onDistance(deskJournalist, [](SpyHunt& hunt, bool inside) { hunt.deskJournalistTrigger(inside); });
}

void SpyHunt::watchBackRoom(const Pointer& backRoom) {
  onDistance(backRoom, [](SpyHunt& hunt, bool inside) { hunt.backRoomTrigger(inside); });
}

// ---- Simon's stages -------------------------------------------------------------------------------------------

void SpyHunt::leavePlace(terravox::engine::Object3D& simon) {
  // Besides his timers, bubble and chatter, his stroll goes too: its steps run on plain delays, and a step still
  // under way would carry him from his new place back towards the old one.
  BaseObject::clearAll(simon);
}

// Resets any earlier random walk before starting a new one around where he stands now.
void SpyHunt::strollSimon() {
  guarded("journalist2 walk", [](StateKelvara3D& state) {
    if (!state.journalist2) return;
    Mob::resetrandomwalk(*state.journalist2);
    Mob::randomwalk(state.journalist2, 1.5, 0.2, 0.1, {.action = "walk", .reset = true, .stopaction = "idle"});
  });
}

// Moves Simon to the beach, shows his board and sets a radius of 6. Each time the player comes
// within it, Simon says a line and starts strolling.
void SpyHunt::journalist2atbeach() {
  guarded("journalist2atbeach", [this](StateKelvara3D& state) {
    Console::print("journalist to beach func");
    const Pointer simon = state.journalist2;
    if (!simon) return;
    if (state.journalist2board) state.journalist2board->visible = true;
    Space::worldToLocalSurfaceObjHide(simon, beachX, beachY, 0, 6);
    Actor::playAction(simon, "idle2");
    BaseObject::setDistanceTrigger(simon, {.dist = 6.0});
    onDistance(simon, [](SpyHunt& hunt, bool inside) {
      if (!inside) return;
      hunt.guarded("journalist2 at beach", [](StateKelvara3D& page) {
        if (page.journalist2) {
          detail::townChatter(page.journalist2, {"I better head back to the newsroom", "Interesting.."});
        }
      });
      hunt.strollSimon();
    });
  });
}

// If the bandit is not loaded yet, it tries again every second. Once he is, Simon is placed one
// unit along y from the bandit's world position, with a radius of 8, and strolls whenever the
// player comes within it.
void SpyHunt::journalist2tobandit() {
  guarded("journalist2tobandit", [this](StateKelvara3D& state) {
    Console::print("journalist to bandit");
    if (!state.loadedbandit || !state.bandit) {
      Console::print("bandit try again");
      std::weak_ptr<SpyHunt> weak = weak_from_this();
      PlainDelays::start(1000, [weak] {
        if (auto hunt = weak.lock()) hunt->journalist2tobandit();
      });
      return;
    }
    Console::print("journalist to bandit has loaded");
    const Pointer simon = state.journalist2;
    if (!simon) return;
    if (state.journalist2board) state.journalist2board->visible = true;
    const auto at = Space::localToWorldObj(*state.bandit);
    Mob::clearText(*simon);
    Space::worldToLocalSurfaceObjHide(simon, at.x, at.y + 1, 0, 6);
    BaseObject::setDistanceTrigger(simon, {.dist = 8.0});
    Actor::playAction(simon, "idle2");
    onDistance(simon, [](SpyHunt& hunt, bool inside) {
      if (inside) hunt.strollSimon();
    });
  });
}

// One second on, Simon walks back to his seat, turns and sits to write, but only while he is still
// in the newsroom stage.
void SpyHunt::journalist2Sit() {
  std::weak_ptr<SpyHunt> weak = weak_from_this();
  PlainDelays::start(1000, [weak] {
    const auto hunt = weak.lock();
    if (!hunt) return;
    hunt->guarded("journalist2Sit", [](StateKelvara3D& state) {
      const Pointer simon = state.journalist2;
      // Gone to the beach meanwhile: his seat is no longer his place.
      if (!simon || state.journalist2newsroomseen || state.journalist2beachseen) return;
      Space::worldToLocalSurfaceObj(simon, seatX, seatY, seatZ);
      Space::objTurnLerp(simon, 180, 1);
      Actor::playActionThen(simon, "sittable", "sittablewrite", {.duration = 0.5});
    });
  });
}

void SpyHunt::goBeachLoop() {
  Console::print("go beach");
  std::weak_ptr<SpyHunt> weak = weak_from_this();
  PlainDelays::start(waitMilliseconds, [weak] {
    const auto hunt = weak.lock();
    if (!hunt) return;
    hunt->guarded("goBeachLoop", [&hunt](StateKelvara3D& state) {
      const Pointer simon = state.journalist2;
      if (!simon) return;
      if (distanceOrFar(state.camera, simon) <= kNewsroomAway) {
        Console::print("go beach try again");
        hunt->goBeachLoop();
        return;
      }
      Console::print("now to beach");
      BaseObject::setDistanceTrigger(simon, {.dist = 5.0});
      state.journalist2inwait = false;
      // Both flags are saved as well as set, so a later `setUpSimon` places Simon at the beach.
      terravox::Persistence::set("journalist2inwait", false);
      state.journalist2newsroomseen = true;
      terravox::Persistence::set("journalist2newsroomseen", true);
      hunt->leavePlace(*simon);
      hunt->journalist2atbeach();
    });
  });
}

// Checks every minute. At 10 from Simon it re-arms; at 10.1 it saves the beach flag and sends
// Simon to the bandit.
void SpyHunt::armBeachWait() {
  std::weak_ptr<SpyHunt> weak = weak_from_this();
  PlainDelays::start(waitMilliseconds, [weak] {
    const auto hunt = weak.lock();
    if (!hunt) return;
    hunt->guarded("beach wait", [&hunt](StateKelvara3D& state) {
      const Pointer simon = state.journalist2;
      if (!simon) return;
      const double distance = distanceOrFar(state.camera, simon);
      Console::print("check away from beach" + platform::formatDouble(distance));
      if (distance <= kBeachAway) {
        hunt->armBeachWait();
        return;
      }
      Console::print("now to bandit");
      state.journalist2inwait = false;
      BaseObject::setDistanceTrigger(simon, {.dist = 5.0});
      state.journalist2beachseen = true;
      terravox::Persistence::set("journalist2beachseen", true);
      hunt->leavePlace(*simon);
      hunt->journalist2tobandit();
    });
  });
}

// ---- Handlers -------------------------------------------------------------------------------------------------

void SpyHunt::simonTrigger(bool inside) {
  // Only an entry counts. The three cases follow the stages, and `journalist2inwait` keeps a
  // re-entry from starting a second wait while one is running.
  if (!inside) return;
  guarded("journalist2 trigger", [this](StateKelvara3D& state) {
    Console::print("in journalist2");
    if (state.journalist2newsroomseen && state.journalist2beachseen) {
      Console::print("journalist2 do nothing");
    } else if (state.journalist2newsroomseen && !state.journalist2beachseen && !state.journalist2inwait) {
      Console::print("seen journalist2 at beach");
      state.journalist2inwait = true;
      armBeachWait();
    } else if (!state.journalist2newsroomseen && !state.journalist2inwait) {
      if (state.journalist2) detail::townChatter(state.journalist2, {"Sure", "Okay", "What about it?"});
      state.journalist2inwait = true;
      terravox::Persistence::set("journalist2inwait", true);
      goBeachLoop();
    }
  });
}

// Each entry shows the message plane with a 15% chance. It prints the milliseconds since the last
// entry, counted from 0 the first time.
void SpyHunt::newsroomTrigger(bool inside) {
  guarded("newsroom trigger", [this, inside](StateKelvara3D&) {
    if (inside) {
      if (messagePlane_) messagePlane_->visible = terravox::Math::random() < 0.15;
      const int64_t now = terravox::System::currentMilliseconds();
      Console::print("in newsroom " + std::to_string(now - lastNewsroomEntry_) + " " + flagText(You::indoors()));
      lastNewsroomEntry_ = now;
    } else {
      Console::print("out newsroom " + flagText(You::indoors()));
    }
  });
}

void SpyHunt::deskJournalistTrigger(bool inside) {
  if (!inside) return;
  guarded("desk journalist trigger", [this](StateKelvara3D& state) {
    const Pointer desk = deskJournalist_;
    if (!desk) return;
    // After Simon has left the desk, the desk journalist's chatter is cleared and replaced with
    // lines about where Simon goes.
    if (state.journalist2newsroomseen || state.journalist2beachseen) {
      BaseObject::clearAll(*desk);
      Mob::setSpeech(desk, deskLinesAfter(), 80, detail::townSpeech(2.0, 4, 0));
    } else {
      detail::townChatter(desk, deskChatter());
    }
  });
}

void SpyHunt::backRoomTrigger(bool inside) {
  Console::print(inside ? "in newsroomback" : "newsroomout");
  if (!inside) return;
  guarded("back room trigger", [this](StateKelvara3D& state) {
    const Pointer simon = state.journalist2;
    // The `immobile` test keeps a second entry from restarting the scene while the player is still
    // frozen by the first. Outside the newsroom stage nothing happens.
    if (You::immobile || !simon || state.journalist2newsroomseen || state.journalist2beachseen) return;
    You::immobile = true;
    Space::faceObjectLerp(state.camera, simon, 1);
    Space::worldToLocalSurfaceObjLerp(state.camera, kBackRoomStopX, kBackRoomStopY, terravox::Camera::cameraoffset, 1);

    // Simon stands up (the sitting action played backwards), turns to the camera and steps in
    // front of it to speak.
    Actor::playActionThen(simon, "sittable", "idle2", {.backwards = true, .duration = 0.5});
    Space::faceObjectLerp(simon, state.camera, 1, 1);
    Mob::placeBeforeCamera(simon, 0.4, "idle2", {.delay = 1.0, .time = 1.0});
    Mob::setSpeech(simon, {"Hey, where are you going", "Youre not allowed in there"}, 80,
                   detail::townSpeech(2.0, 4, 0));

    // A plain delay: clearing Simon's timers must never leave the player frozen.
    std::weak_ptr<SpyHunt> weak = weak_from_this();
    PlainDelays::start(12000, [weak] {
      const auto hunt = weak.lock();
      if (!hunt) return;
      // After 12 s the player may move again. Simon walks back to his seat, and `journalist2Sit`
      // sits him down one second later.
      hunt->guarded("journalist2 sit down", [&hunt](StateKelvara3D& page) {
        Console::print("journalist2 sit down");
        You::immobile = false;
        const Pointer journalist = page.journalist2;
        if (!journalist) return;
        Mob::clearText(*journalist);
        auto seat = std::make_shared<std::vector<std::vector<double>>>(
            std::vector<std::vector<double>>{{seatX, seatY, seatZ, 0.5}});
        Mob::moveTo(journalist, seat, {.action = "walk", .stopaction = "idle"});
        hunt->journalist2Sit();
      });
    });
  });
}

// If Simon is 10 or more from the bandit, or there is no bandit, he only rebuffs the blow. In the
// newsroom stage the player is walked to the door; later he pushes the player back.
void SpyHunt::simonStruck() {
  guarded("journalist2 struck", [](StateKelvara3D& state) {
    Console::print("journalist struck trigger");
    const Pointer simon = state.journalist2;
    if (!simon || StateKelvara3D::actorIsDead(*simon)) return;
    if (distanceOrFar(simon, state.bandit) >= kSimonReach) {
      Mob::setSpeech(simon, {"Stop hitting me!", "I have a dead line", "Go away!"}, 80, detail::townSpeech(2.0, 4, 0));
      if (state.journalist2newsroomseen) {
        Space::faceObjectLerp(simon, state.camera, 0.5);
        Actor::playActionThen(simon, "push", "idle2", {.backwards = true, .duration = 0.5});
        Space::objForwardLerp(state.camera, 1, -1, 0.5, terravox::Camera::cameraoffset);
      } else {
        auto door = std::make_shared<std::vector<std::vector<double>>>(
            std::vector<std::vector<double>>{{kNewsroomDoorX, kNewsroomDoorY, terravox::Camera::cameraoffset, 1}});
        Mob::moveTo(state.camera, door, {.delay = 1.0});
      }
      return;
    }
    // Only near the bandit does a blow cost Simon the player's damage.
    state.actorAttack(simon);
    Console::print("journalist struck trigger in");
    StateKelvara3D::setActorHealth(*simon, StateKelvara3D::getActorHealth(*simon) - StateKelvara3D::getYouDamage());
    if (StateKelvara3D::getActorHealth(*simon) > 0) return;
    Console::print("jouranlist dead");
    BaseObject::clearAll(*simon);
    state.actorDie(simon);
    BaseObject::disableDistanceTrigger(*simon);
    // Whichever of the two dies second runs the ending. `banditStruck` makes the same check the
    // other way round.
    if (state.bandit && StateKelvara3D::actorIsDead(*state.bandit)) state.foundTraitor();
  });
}

// Leaving the trigger clears the bandit's timers, which stops the periodic flight check. Once
// Simon is at the hideout (beach flag set), the bandit fights instead of fleeing.
void SpyHunt::banditTrigger(bool inside) {
  guarded("bandit trigger", [this, inside](StateKelvara3D& state) {
    const Pointer bandit = state.bandit;
    if (!bandit) return;
    if (!inside) {
      Console::print("trigger out bandit");
      BaseObject::clearTimers(*bandit);
      return;
    }
    if (state.journalist2beachseen) {
      Mob::setSpeech(bandit, {"Stand and deliver", "Yadi Yadi", "Hoff"}, 80, detail::townSpeech(5.0));
      state.actorAttack(bandit);
      return;
    }
    runaway();
    std::weak_ptr<SpyHunt> weak = weak_from_this();
    auto timer = terravox::Timer::periodic(kBanditTimerMilliseconds, [weak] {
      const auto hunt = weak.lock();
      if (!hunt) return;
      hunt->guarded("bandit timer", [&hunt](StateKelvara3D& page) {
        Console::print("bandit timer");
        if (page.bandit && distanceOrFar(page.camera, page.bandit) < kBanditClose) hunt->runaway();
      });
    });
    // The timer is tied to the bandit, so `clearTimers` on leaving or on his death ends it.
    BaseObject::addTimer(*bandit, timer);
  });
}

// Picks the spot farthest from the player. With the player at (305, 433) the distances are about
// 0.70, 6.61 and 7.08, so he walks to (300.79, 427.31).
void SpyHunt::runaway() {
  guarded("runaway", [this](StateKelvara3D& state) {
    const Pointer bandit = state.bandit;
    if (!bandit) return;
    const auto player = You::getWorldPos();
    std::pair<double, double> best = banditSpots().front();
    // Starting at -1 means the first spot always replaces the initial choice.
    double farthest = -1;
    for (const auto& spot : banditSpots()) {
      const double distance = std::hypot(spot.first - player.x, spot.second - player.y);
      if (distance > farthest) {
        farthest = distance;
        best = spot;
      }
    }
    Space::faceObjectLerp(bandit, state.camera, 1);
    auto leg = std::make_shared<std::vector<std::vector<double>>>(
        std::vector<std::vector<double>>{{best.first, best.second, 0, 0.5}});
    Mob::moveTo(bandit, leg, {.action = "walk", .delay = 1.0, .stopaction = "sitidle", .surfaceonly = true});
    if (!banditSpoken_) {
      Mob::setSpeech(bandit, {"Simon?", " "}, 80, detail::townSpeech(std::nullopt, 5, 0));
      banditSpoken_ = true;
    } else {
      Mob::setSpeech(bandit, {"Stop following me", " "}, 80, detail::townSpeech(std::nullopt, 5, 0));
    }
  });
}

// A blow counts only with Simon within 7 of the bandit. If Simon is missing, the distance is
// infinite and the blow is ignored.
void SpyHunt::banditStruck() {
  guarded("bandit struck", [](StateKelvara3D& state) {
    const Pointer bandit = state.bandit;
    if (!bandit || StateKelvara3D::actorIsDead(*bandit)) return;
    const double apart = distanceOrFar(state.journalist2, bandit);
    if (apart >= kBanditReach) {
      Console::print("bandit - journalist too far away " + platform::formatDouble(apart));
      return;
    }
    StateKelvara3D::setActorHealth(*bandit, StateKelvara3D::getActorHealth(*bandit) - StateKelvara3D::getYouDamage());
    Console::print("bandit hit " + platform::formatDouble(StateKelvara3D::getActorHealth(*bandit)));
    if (StateKelvara3D::getActorHealth(*bandit) > 0) return;
    state.actorDie(bandit);
    BaseObject::disableDistanceTrigger(*bandit);
    Mob::clearText(*bandit);
    BaseObject::clearTimers(*bandit);
    if (state.journalist2 && StateKelvara3D::actorIsDead(*state.journalist2)) state.foundTraitor();
    // The delayed attack holds the page weakly rather than the hunt, and it goes through
    // `printFailure` directly, without `guarded`.
    std::weak_ptr<StateKelvara3D> weakState = state.weak_from_this();
    PlainDelays::start(5000, [weakState] {
      const auto page = weakState.lock();
      if (page && page->journalist2) {
        detail::printFailure("journalist2 attack", [&] { page->actorAttack(page->journalist2); });
      }
    });
  });
}

}  // namespace kelvara3d
