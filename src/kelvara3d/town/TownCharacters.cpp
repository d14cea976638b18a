// The town centre's small scripts: reading the newspaper and the mail, the dog, the child, the prison guard and the
// chained prisoner.
#include "kelvara3d/town/TownCharacters.h"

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
#include "terravox/Sound.h"
#include "terravox/Space.h"
#include "terravox/Timer.h"
#include "terravox/TouchTrigger.h"

namespace kelvara3d {

using platform::Console;
using terravox::Actor;
using terravox::BaseObject;
using terravox::Mob;
using terravox::Space;

namespace {

// Key of this script object in the world's script state; `of` looks it up there.
constexpr const char* kScriptKey = "towncharacters";
// Period of the child's play timer: while the player is near, childPlay runs once every 15 s.
constexpr int64_t kChildPlayMilliseconds = 15000;

// Where the prison guard walks after his blow, and where the player's view is carried.
constexpr double kGuardStopX = 367.44;
constexpr double kGuardStopY = 279.55;
constexpr double kCellRestX = 368.88;
constexpr double kCellRestY = 279.96;

}  // namespace

// Holds the page and the world weakly, so the scripts keep neither of them alive.
TownCharacters::TownCharacters(const std::shared_ptr<StateKelvara3D>& state, const std::shared_ptr<World>& world)
    : state_(state), world_(world) {}

// Returns the object already held under the key when it is a TownCharacters; otherwise it makes
// one and stores it, replacing whatever value was there. The world is kept only when it is the
// page's current world. For any other world the weak world stays empty, so the watch calls
// register nothing and every handler returns at once.
std::shared_ptr<TownCharacters> TownCharacters::of(StateKelvara3D& state, World& world) {
  if (const platform::Value* held = world.scripts.find(kScriptKey)) {
    if (auto scripts = held->asObject<TownCharacters>()) return scripts;
  }
  std::shared_ptr<World> owner = state.world.get() == &world ? state.world : nullptr;
  auto scripts = std::make_shared<TownCharacters>(state.shared_from_this(), owner);
  world.scripts[kScriptKey] = scripts;
  return scripts;
}

// Built on the first call and shared after that; each string fills one row of the reading panel.
const std::vector<std::string>& TownCharacters::newspaperLines() {
  static const std::vector<std::string> lines{"MARENTA NEWS",
                                              "In news from the Ottaman empire Vashtar is said to be amassing ",
                                              "a force to invade.  It is said he is gathering as much intelligence",
                                              "about Kelvara from spies as possible. The Knight Commander has asked",
                                              "residents to keep an ear and eye out for such spies and traitors."};
  return lines;
}

const std::vector<std::string>& TownCharacters::firstMailLines() {
  static const std::vector<std::string> lines{"You have a message.",
                                              "It reads:",
                                              "Hello friend.",
                                              "We are most pleased with your arrival at Marenta.",
                                              "We are hopeful that you can find the spies and traitors",
                                              "who are helping our enemies invade.",
                                              " ",
                                              "Yours Gaspard Tollemarche",
                                              "Grandmaster of Knights Hospitalier"};
  return lines;
}

const std::vector<std::string>& TownCharacters::secondMailLines() {
  static const std::vector<std::string> lines{"You have a message.",
                                              "It reads:",
                                              "Hello esteemed friend.",
                                              "We are glad youve come to help us out.",
                                              "We need all the help we can get.",
                                              "Keep your eyes and ears open for traitors",
                                              "and spies.",
                                              " ",
                                              "Yours Gaspard Tollemarche",
                                              "Grandmaster of Knights Hospitalier"};
  return lines;
}

// Every handler runs through here. Nothing happens once the page or the world is gone or the world
// is closed, and a throw from `work` is printed under `name` instead of leaving the handler.
void TownCharacters::guarded(const std::string& name, const std::function<void(StateKelvara3D&)>& work) {
  const auto state = state_.lock();
  const auto world = world_.lock();
  if (!state || !world || world->closed) return;
  detail::printFailure(name, [&] { work(*state); });
}

// Listens on the object's distance trigger. The event is read as entering or leaving before the
// scripts are locked, and the handler is skipped when the scripts are gone.
void TownCharacters::onDistance(const Pointer& object, std::function<void(TownCharacters&, bool)> handler) {
  const auto world = world_.lock();
  if (!world) return;
  std::weak_ptr<TownCharacters> weak = weak_from_this();
  world->listen(BaseObject::getDistanceTrigger(*object), "trigger",
                [weak, handler = std::move(handler)](terravox::engine::Event& event) {
                  const bool inside = detail::entering(event);
                  if (auto self = weak.lock()) handler(*self, inside);
                });
}

// ---- Reading --------------------------------------------------------------------------------------------------

void TownCharacters::watchReading(const Pointer& object, std::vector<std::string> lines, const Pointer& postie) {
  const auto world = world_.lock();
  if (!world) return;
  std::weak_ptr<TownCharacters> weak = weak_from_this();
  std::weak_ptr<terravox::engine::Object3D> item = object;
  std::weak_ptr<terravox::engine::Object3D> giver = postie;
  const bool byPostie = postie != nullptr;
  world->listen(BaseObject::getTouchTrigger(*object), "trigger",
                [weak, item, giver, byPostie, lines = std::move(lines)](terravox::engine::Event&) {
                  const auto self = weak.lock();
                  const auto read = item.lock();
                  if (!self || !read) return;
                  const auto hands = giver.lock();
                  if (byPostie && !hands) return;
                  self->guarded("read",
                                [&](StateKelvara3D& state) { TownCharacters::read(state, read, lines, hands); });
                });
}

// Example: with a view 900 wide the panel sits at x 300, y 40. The old items are cleared first so
// no rows of an earlier reading remain, and menuobj ties the panel to the object read.
void TownCharacters::read(StateKelvara3D& state, const Pointer& object, const std::vector<std::string>& lines,
                          const Pointer& postie) {
  BaseObject::highlight(object, true, {.opacity = 1.0, .scale = 1.1});
  if (postie) state.giveAnimation(postie);
  state.setState([&] {
    state.popupX = state.width / 3;
    state.popupY = 40;
    state.popupItems.clear();
    for (const std::string& line : lines) state.popupItems.push_back(MenuEntry{{"text", line}});
    state.menuobj = object;
  });
}

// ---- Dog ------------------------------------------------------------------------------------------------------

void TownCharacters::watchDog(const Pointer& dog) {
  // The dog is kept for the trigger handler, which takes its own copy so the dog stays alive for
  // one run.
  dog_ = dog;
  onDistance(dog, [](TownCharacters& scripts, bool inside) { scripts.dogTrigger(inside); });
}

void TownCharacters::dogTrigger(bool inside) {
  guarded("dog trigger", [this, inside](StateKelvara3D& state) {
    const Pointer dog = dog_;
    if (!dog) return;
    // On entering, a living dog barks after up to 5 s and turns to the camera. One draw of r then
    // picks: below 0.3 it urinates (30%), below 0.66 it sits (36%), otherwise it wanders (34%).
    if (inside && !StateKelvara3D::actorIsDead(*dog)) {
      terravox::Sound::play("sounds/bark.mp3", 0.1, {.delay = terravox::Math::random() * 5});
      Space::faceObjectLerp(dog, state.camera, 0.3);
      const double r = terravox::Math::random();
      if (r < 0.3) {
        Actor::playActionThen(dog, "urinate", "idle", {.delay = terravox::Math::random() * 30});
      } else if (r < 0.66) {
        Actor::playActionThen(dog, "sit", "sitidle",
                              {.delay = terravox::Math::random() * 30, .duration = 0.5, .durationthen = 2});
      } else {
        Mob::randomwalk(dog, 0.5, 0.15, 0.1,
                        {.action = "walk", .actionduration = 0.7, .reset = true, .stopaction = "idle"});
      }
      return;
    }
    // Leaving, or entering while dead, clears the dog's actions first; a living dog then plays sit
    // backwards, so it stands back up.
    BaseObject::clearAll(*dog);
    // A dead dog's body keeps its death pose: it does not stand up.
    if (StateKelvara3D::actorIsDead(*dog)) return;
    Actor::playActionThen(dog, "sit", "idle", {.backwards = true, .delay = 1.0, .duration = 0.5, .durationthen = 2});
  });
}

// ---- Child ----------------------------------------------------------------------------------------------------

void TownCharacters::watchChild(const Pointer& child) {
  // The player kept for an earlier child is dropped. A custom trigger is set so that a blow on the
  // child reaches childStruck.
  child_ = child;
  childPlayer_.reset();
  onDistance(child, [](TownCharacters& scripts, bool inside) { scripts.childTrigger(inside); });
  const auto world = world_.lock();
  if (!world) return;
  BaseObject::setCustomTrigger(*child);
  std::weak_ptr<TownCharacters> weak = weak_from_this();
  world->listen(BaseObject::getCustomTrigger(*child), "strucktrigger", [weak](terravox::engine::Event&) {
    if (auto self = weak.lock()) self->childStruck();
  });
}

void TownCharacters::childTrigger(bool inside) {
  guarded("child trigger", [this, inside](StateKelvara3D& state) {
    const Pointer child = child_;
    if (!child) return;
    // On entering, the child faces the camera and a 15 s periodic timer starts its play. The timer
    // is added to the child, so clearTimers on leaving stops it.
    if (inside) {
      Console::print("child in");
      BaseObject::clearAll(*child);
      Space::faceObjectAlways(child, state.camera, 5.0);
      // Held here between plays, so the pool never hands it to anyone else meanwhile.
      childPlayer_ = terravox::Sound::getAudioPlayer();
      std::weak_ptr<TownCharacters> weak = weak_from_this();
      auto timer = terravox::Timer::periodic(kChildPlayMilliseconds, [weak] {
        if (auto self = weak.lock()) self->childPlay();
      });
      BaseObject::addTimer(*child, timer);
      return;
    }
    Console::print("child out");
    if (childPlayer_) childPlayer_->stop();
    Space::faceObjectAlwaysRemove(*child);
    BaseObject::clearTimers(*child);
  });
}

void TownCharacters::childPlay() {
  guarded("child play", [this](StateKelvara3D&) {
    const Pointer child = child_;
    if (!child || StateKelvara3D::actorIsDead(*child)) return;
    // One draw picks: below 0.3 a star jump, from 0.3 to 0.6 a jump, otherwise (40%) a fart. The
    // jump sound loops on the child's held player after the same random delay d (0 to 10 s) as the
    // action.
    const double r = terravox::Math::random();
    if (r < 0.6) {
      const bool starjump = r < 0.3;
      const double d = terravox::Math::random() * 10;
      if (starjump) {
        Actor::playAction(child, "starjump", {.delay = d, .duration = 0.7});
      } else {
        Actor::playAction(child, "jump", {.delay = d, .duration = 1, .stopallactions = true});
      }
      terravox::Sound::play("sounds/starjump.mp3", 0.2,
                            {.delay = d, .loop = true, .obj = child, .sound = childPlayer_});
      Mob::setSpeech(child,
                     starjump ? std::vector<std::string>{"I can do star jumps!", "I jump so high"}
                              : std::vector<std::string>{"I can jump!", "Im clever"},
                     80, detail::townSpeech());
      return;
    }
    // The looping jump sound is stopped before the fart. The laugh follows the fart by 2 s, and
    // the speech is timed from the same d.
    if (childPlayer_) childPlayer_->stop();
    Actor::playAction(child, "idle2", {.duration = 1, .stopallactions = true});
    Mob::clearText(*child);
    const double d = terravox::Math::random() * 10;
    const bool second = terravox::Math::random() >= 0.5;
    terravox::Sound::play(second ? "sounds/fart2.mp3" : "sounds/fart.wav", 0.2, {.delay = d});
    terravox::Sound::play("sounds/laugh.wav", 0.1, {.delay = d + 2});
    Mob::setSpeech(child, {"I farted!"}, 80, detail::townSpeech(d));
  });
}

// Ignored when the child is already dead, so a second blow does nothing. The lolly is loaded only
// after the death and is placed only while both the scripts and the page still live; a failed load
// throws from get() inside guarded and is printed there.
void TownCharacters::childStruck() {
  guarded("child struck", [this](StateKelvara3D& state) {
    const Pointer child = child_;
    if (!child || StateKelvara3D::actorIsDead(*child)) return;
    Console::print("child dead");
    BaseObject::clearAll(*child);
    state.actorDie(child);
    BaseObject::disableDistanceTrigger(*child);
    // Its trigger no longer reports the player leaving, so its jump loop stops here.
    if (childPlayer_) childPlayer_->stop();

    std::weak_ptr<TownCharacters> weak = weak_from_this();
    std::weak_ptr<StateKelvara3D> weakState = state.weak_from_this();
    terravox::Model::createModel("assets/models/lolly.glb")
        .onComplete([weak, weakState](const platform::Future<Pointer>& loaded) {
          const auto self = weak.lock();
          const auto page = weakState.lock();
          if (!self || !page) return;
          self->guarded("lolly", [&](StateKelvara3D& state) {
            const Pointer lolly = loaded.get();
            lolly->scale.set(0.0015, 0.0015, 0.0015);
            // Lies on the ground at lollyX, lollyY, hidden beyond 4, and is offered as food.
            Space::worldToLocalSurfaceObjHide(lolly, lollyX, lollyY, 0, 4);
            state.scene->add(lolly);
            state.setGetObject(lolly, {.scalenotselected = 1.1, .scaleselected = 1.2, .takelabel = "Eat"});
            state.setEatObject(lolly);
            self->lolly_ = lolly;
          });
        });
  });
}

// ---- Prison ---------------------------------------------------------------------------------------------------

void TownCharacters::watchPrisonGuard(const Pointer& guard) {
  const auto world = world_.lock();
  if (!world) return;
  std::weak_ptr<TownCharacters> weak = weak_from_this();
  world->listen(BaseObject::getCustomTrigger(*guard), "strucktrigger", [weak](terravox::engine::Event& event) {
    if (auto self = weak.lock()) self->prisonGuardStruck(event.action);
  });
}

// `action` is captured by reference; this holds because guarded runs the work at once, while the
// event still exists.
void TownCharacters::prisonGuardStruck(const platform::Value& action) {
  guarded("prison guard struck", [&action](StateKelvara3D& state) {
    Console::print("struck " + action.toString());
    const Pointer guard = state.guard2;
    if (!guard) return;
    Actor::playActionThen(guard, "slash", "idle", {.duration = 1, .durationthen = 2});
    // The player dies as soon as the slash starts. After 4.5 s the guard walks to the stop point,
    // keeps turning to the camera, and speaks with timing from townSpeech(20.0).
    state.youDie();
    auto stop = std::make_shared<std::vector<std::vector<double>>>(
        std::vector<std::vector<double>>{{kGuardStopX, kGuardStopY, 0, 0.52}});
    Mob::moveTo(guard, stop, {.action = "walk", .delay = 4.5, .stopaction = "idle"});
    Space::faceObjectLerp(guard, state.camera, 1, 16);
    Mob::setSpeech(guard, {"Why did you hit me?", "Are you mad?", "Strange people around."}, 80,
                   detail::townSpeech(20.0));
    // Both camera moves keep the camera offset as their height.
    const double height = terravox::Camera::cameraoffset;
    Space::worldToLocalSurfaceObjLerp(state.camera, kGuardStopX, kGuardStopY, height, 5, 4);
    Space::worldToLocalSurfaceObjLerp(state.camera, kCellRestX, kCellRestY, height, 5, 9);
  });
}

void TownCharacters::watchPrisoner(const Pointer& prisoner) {
  prisoner_ = prisoner;
  onDistance(prisoner, [](TownCharacters& scripts, bool inside) { scripts.prisonerTrigger(inside); });
}

// Only entering matters; leaving returns before guarded runs.
void TownCharacters::prisonerTrigger(bool inside) {
  if (!inside) return;
  guarded("prisoner trigger", [this](StateKelvara3D&) {
    if (!prisoner_) return;
    detail::townChatter(prisoner_,
                        {"What Id give to get spat at in the face",
                         "I sometimes hang awake at night dreaming of being spat at in the face", "Ooh manacles",
                         "You dont get anywhere unless you do a fair days work for a fair days pay",
                         "When Im hanging up here at night the guard does unspeakable things to me",
                         "Im innocent, I did not kiss the mayors wife"},
                        10);
  });
}

}  // namespace kelvara3d
