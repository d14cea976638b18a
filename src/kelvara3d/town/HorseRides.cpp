/*
 * Runs horse rides between the stable stops, and what the guide and the saddle do around them. A
 * fixed table of stops, each with a route out to rideHub, gives a ride path by joining the
 * departure's route with the destination's reversed. The listen methods tie the guide's and the
 * horse's distance triggers to the greeting and to a 5 s hint loop on the saddle. The saddle's
 * touch trigger is tied to the menu and to ride. A ride sets rideUnderWay_, moves horse and camera
 * together and updates hiredHorseStop; arrive, timed from the move's estimate, clears the flag 1 s
 * later. hintGeneration_ drops hint sprites that finish after a ride has begun.
 */
#include "kelvara3d/town/HorseRides.h"

#include <cmath>
#include <optional>
#include <stdexcept>

#include "kelvara3d/StateKelvara3D.h"
#include "kelvara3d/world/World.h"
#include "platform/AudioPlayer.h"
#include "terravox/BaseObject.h"
#include "terravox/Camera.h"
#include "terravox/Math.h"
#include "terravox/Mob.h"
#include "terravox/ObjectExtra.h"
#include "terravox/PlainDelays.h"
#include "terravox/Room.h"
#include "terravox/Sound.h"
#include "terravox/Space.h"
#include "terravox/Sprite.h"
#include "terravox/Timer.h"
#include "terravox/You.h"
#include "terravox/addons/extra/WebPointerEvent.h"
#include "terravox/engine/objects/Group.h"

namespace kelvara3d {

using terravox::BaseObject;
using terravox::Space;

namespace {

// Where the hint group hangs over the saddle, in the saddle model's units.
constexpr double kHintHeight = 25;
constexpr double kHintScale = 0.25;
constexpr uint32_t kBlue = 0xFF0000FF;
// The guide's greeting counts only near the stable itself (he may have been called away).
constexpr double kGreetingReach = 4;
// The hints start only while the hired horse stands by the guide, that is at the stable.
constexpr double kHintReach = 4;
// The hint loop shows one line every 5000 ms.
constexpr int64_t kHintPeriod = 5000;
constexpr double kRideSpeed = 3;
// The clop sound and both moves start after this delay, and arrive falls back to it when the move
// gives no estimate.
constexpr double kRideStartDelay = 4;
// The camera height on foot, restored after arrival.
constexpr double kOnFootOffset = 0.35;
// The key under which the shown hint group is stored among the saddle's extra nodes.
constexpr const char* kHintKey = "saddlemsg";

const terravox::SpeechOptions kSpokenLines{.delay = std::nullopt, .minwait = 5, .randwait = 0, .scale = 0.4};

// A hint is a text sprite of its own: its picture and material go with it.
void disposePictures(terravox::engine::Object3D& group) {
  // Each node of the group that has a single material gets its texture and its material disposed;
  // nodes without one are skipped.
  group.traverse([](terravox::engine::Object3D& node) {
    const auto& material = node.material.single();
    if (!material) return;
    if (material->map) material->map->dispose();
    material->dispose();
  });
}

}  // namespace

const std::vector<HorseRides::Stop>& HorseRides::stops() {
  // The list is built once on first call and lasts for the program's life, so pointers into it
  // stay valid. Every route runs from its stop outward and ends at rideHub.
  static const std::vector<Stop> list{
      {"marenta", "ridemarenta", "Ride to Marenta", {{377.51, 276.92}, {381.57, 276.89}, {384.65, 280.22}, rideHub}},
      {"acropolis",
       "rideacropolis",
       "Ride to Acropolis",
       {{428.81, 275.02},
        {428.69, 274.72},
        {431.67, 271.77},
        {427.96, 266.86},
        {425.16, 265.89},
        {422.89, 273.72},
        {425.89, 280.32},
        {430.76, 280.0},
        {436.99, 279.88},
        {437.73, 281.11},
        {432.92, 282.86},
        {426.44, 285.81},
        {419.72, 284.1},
        {410.77, 277.24},
        {406.57, 273.75},
        {404.87, 270.4},
        {391.17, 275.65},
        rideHub}},
      {"beach",
       "ridebeach",
       "Ride to Beach",
       {{380.37, 338.09}, {391.76, 301.3}, {390.64, 298.23}, {390.85, 293.6}, {387.39, 285.56}, rideHub}},
  };
  return list;
}

namespace {

// A linear search by name that returns nullptr when no stop has that name.
const HorseRides::Stop* findStop(const std::string& name) {
  for (const auto& stop : HorseRides::stops()) {
    if (stop.name == name) return &stop;
  }
  return nullptr;
}

// Returns nullptr for an unknown command, which makes ride do nothing.
const HorseRides::Stop* stopOfCommand(const std::string& command) {
  for (const auto& stop : HorseRides::stops()) {
    if (stop.command == command) return &stop;
  }
  return nullptr;
}

}  // namespace

std::vector<HorseRides::Point> HorseRides::ridePath(const std::string& from, const std::string& to) {
  const Stop* departure = findStop(from);
  const Stop* destination = findStop(to);
  // An unknown name at either end throws rather than giving a partial path.
  if (!departure || !destination) throw std::invalid_argument("no ride from \"" + from + "\" to \"" + to + "\"");
  std::vector<Point> path = departure->route;
  // Example from marenta to beach: marenta's four points ending at rideHub, then beach's six
  // reversed, starting at rideHub and ending at 380.37, 338.09. That makes ten points, with the
  // hub twice in a row.
  path.insert(path.end(), destination->route.rbegin(), destination->route.rend());
  return path;
}

const std::vector<std::string>& HorseRides::greetingLines() {
  static const std::vector<std::string> lines{
      "Hi friend",
      "Welcome to Marenta",
      "Its 1522 and we're really worried about getting invaded",
      "We know Vashtar and his huge army are coming",
      "We know he has spies in Marenta",
      "giving details of our defences",
      "We really need help uncovering the spies",
      "Do you feel up to the challenge?",
      "If so take the horse up to the acropolis",
      "The knight prefect will give you more info",
  };
  return lines;
}

const std::vector<std::string>& HorseRides::jokeLines() {
  static const std::vector<std::string> lines{"That wasn't me, that was the horse", "He must have eaten Beeforeno",
                                              "Can be explosive"};
  return lines;
}

const std::vector<std::string>& HorseRides::hintLines() {
  static const std::vector<std::string> lines{"Click blue outline", "to get menu options", "Click saddle to ride"};
  return lines;
}

HorseRides::HorseRides(std::weak_ptr<StateKelvara3D> state, Pointer stableRoom)
    : stableRoom(std::move(stableRoom)), state_(std::move(state)) {}

namespace {

bool entered(const terravox::engine::Event& event) {
  // Any action that is not boolean true counts as leaving.
  return event.action.isBool() && event.action.asBool();
}

}  // namespace

void HorseRides::listenGreeting(World& world) {
  const auto state = state_.lock();
  // This must be called after the guide and the stable room exist; otherwise it throws instead of
  // listening on nothing.
  if (!state || !state->amon || !stableRoom) throw std::logic_error("the greeting needs the guide and the stable");
  world.listen(BaseObject::getDistanceTrigger(*state->amon), "trigger",
               [weak = weak_from_this()](terravox::engine::Event& event) {
                 if (const auto self = weak.lock()) self->greet(entered(event));
               });
}

void HorseRides::listenHints(World& world) {
  const auto state = state_.lock();
  // Likewise, the hired horse and its saddle must be set before this call.
  if (!state || !state->horse2 || !saddle) throw std::logic_error("the hints need the hired horse and its saddle");
  world.listen(BaseObject::getDistanceTrigger(*state->horse2), "trigger",
               [weak = weak_from_this()](terravox::engine::Event& event) {
                 if (const auto self = weak.lock()) self->hint(entered(event));
               });
}

void HorseRides::listenSaddle(World& world) {
  if (!saddle) throw std::logic_error("the rides need the saddle");
  const auto touch = BaseObject::getTouchTrigger(*saddle);
  world.listen(touch, "trigger", [weak = weak_from_this()](terravox::engine::Event& event) {
    if (const auto self = weak.lock()) self->openMenu(event.action);
  });
  world.listen(touch, "triggermenu", [weak = weak_from_this()](terravox::engine::Event& event) {
    // A non-string action becomes an empty command, which matches no stop, so ride does nothing.
    if (const auto self = weak.lock()) self->ride(event.action.isString() ? event.action.asString() : "");
  });
}

void HorseRides::greet(bool entering) {
  const auto state = state_.lock();
  if (!state || !state->amon || !state->camera) return;
  const Pointer amon = state->amon;
  if (!entering) {
    // Leaving stops everything scheduled on the guide.
    BaseObject::clearAll(*amon);
    return;
  }
  const auto x = terravox::Room::getX(*stableRoom);
  const auto y = terravox::Room::getY(*stableRoom);
  if (!x || !y) return;
  const terravox::engine::Vector3 camera = Space::localToWorldObj(*state->camera);
  // Only a camera within 4 units of the stable room's x and y is greeted, and the room must report
  // both coordinates.
  if (std::hypot(camera.x - *x, camera.y - *y) > kGreetingReach) return;

  const double speech = terravox::Mob::setSpeech(amon, greetingLines(), 80, kSpokenLines);
  // The joke comes 10 to 30 after the value setSpeech returns; for example, 40 with random() 0.5
  // gives 60. Its lines follow 1 later.
  const double joke = speech + 20 * terravox::Math::random() + 10;
  // One of two sounds, with even chance, is played at the guide.
  const char* sound = terravox::Math::random() < 0.5 ? "sounds/fart2.mp3" : "sounds/fart.wav";
  terravox::Sound::play(sound, 0.5, {.delay = joke, .obj = amon});
  terravox::SpeechOptions after = kSpokenLines;
  after.delay = joke + 1;
  terravox::Mob::setSpeech(amon, jokeLines(), 80, after);
}

void HorseRides::hint(bool entering) {
  const auto state = state_.lock();
  if (!state || !state->amon || !state->horse2 || !saddle) return;
  // Clearing first means re-entering never stacks two hint loops, and leaving simply stops the
  // loop.
  BaseObject::clearTimers(*saddle);
  if (!entering) return;
  // Hints start only while the horse is within 4 units of the guide.
  if (Space::getDistanceBetweenObjs(*state->horse2, *state->amon) > kHintReach) return;
  // Each new approach starts the hints again from the first line.
  hintCount_ = 0;
  const std::weak_ptr<HorseRides> weak = weak_from_this();
  BaseObject::addTimer(*saddle, terravox::Timer::periodic(kHintPeriod, [weak] {
    if (const auto self = weak.lock()) self->hintTick();
  }));
}

void HorseRides::hintTick() {
  // With three lines, the ticks at 5, 10 and 15 s show them and the tick at 20 s ends the loop.
  if (hintCount_ >= static_cast<int>(hintLines().size())) {
    // The last hint stays until a ride starts.
    BaseObject::clearTimers(*saddle);
    return;
  }
  const std::string line = hintLines()[static_cast<size_t>(hintCount_++)];
  // The sprite is made asynchronously; the captured generation lets the callback drop a sprite
  // that finishes after a ride has started.
  const uint64_t generation = hintGeneration_;
  const std::weak_ptr<HorseRides> weak = weak_from_this();
  terravox::Sprite::makeTextSprite(line, kBlue, 0, 300, {.bold = true})
      .onComplete([weak, generation](const platform::Future<std::shared_ptr<terravox::engine::Sprite>>& made) {
        const auto self = weak.lock();
        if (!self || self->hintGeneration_ != generation || made.hasError()) return;
        auto group = std::make_shared<terravox::engine::Group>();
        group->add(made.get());
        group->position.y = kHintHeight;
        group->scale.set(kHintScale, kHintScale, 1);
        // The previous hint is removed before the new one is attached, so at most one hint hangs
        // on the saddle.
        self->removeHint();
        self->saddle->add(group);
        terravox::ObjectExtra::setNode(*self->saddle, kHintKey, group);
      });
}

HorseRides::Pointer HorseRides::hintShown() const {
  return saddle ? terravox::ObjectExtra::getNode(*saddle, kHintKey) : nullptr;
}

void HorseRides::removeHint() {
  const Pointer shown = hintShown();
  if (!shown) return;
  saddle->remove(shown);
  // The child and its extra entry are removed before the pictures are disposed, so the key never
  // points at a disposed group.
  saddle->extra.erase(kHintKey);
  disposePictures(*shown);
}

void HorseRides::openMenu(const platform::Value& action) {
  const auto state = state_.lock();
  const auto tap = action.asObject<terravox::addons::WebPointerEvent>();
  // Only a pointer event opens the menu; any other action value is ignored.
  if (!state || !tap || !saddle) return;
  BaseObject::highlight(saddle, true, {.opacity = 0.6, .scale = 1.06});
  std::vector<MenuEntry> entries{MenuEntry{{"iconpath", "icons/horse.png"}}};
  // Every stop but the one the horse stands at.
  for (const auto& stop : stops()) {
    // The menu begins with the horse icon, followed by one text entry per stop other than the one
    // where the hired horse stands.
    if (stop.name != hiredHorseStop) entries.push_back(MenuEntry{{"text", stop.label}, {"command", stop.command}});
  }
  state->setState([&] {
    state->popupX = tap->clientX();
    // The popup opens 40 above the tap point.
    state->popupY = tap->clientY() - 40;
    state->popupItems = std::move(entries);
    state->menuobj = saddle;
  });
}

void HorseRides::ride(const std::string& command) {
  const auto state = state_.lock();
  if (!state || !state->horse2 || !state->camera || !saddle) return;
  // A second ride cannot start while the player is still carried or stepping off.
  if (rideUnderWay_) return;
  // Once the quest is done, the hired horse is refused with a toast.
  if (state->donequest) {
    state->toast("You are now a knight and have your own horse!");
    return;
  }
  const Stop* destination = stopOfCommand(command);
  if (!destination) return;
  // The path starts at the stop where the horse stands now; ridePath throws if hiredHorseStop
  // names no stop.
  const std::vector<Point> path = ridePath(hiredHorseStop, destination->name);

  // The flag is set before anything moves, so any further tap is ignored until 1 s after arrival.
  rideUnderWay_ = true;
  BaseObject::highlight(saddle, false);
  terravox::You::immobile = true;
  // The offset switches to riding height before the camera points are built, because they read it.
  terravox::Camera::cameraoffset = state->ridingCameraOffset;
  const Pointer camera = state->camera;
  const Pointer horse = state->horse2;
  const terravox::engine::Vector3 mount = Space::localToWorldObj(*horse);
  // The camera moves onto the horse's world position at riding height and turns to 0.
  Space::worldToLocalSurfaceObjLerp(camera, mount.x, mount.y, state->ridingCameraOffset, 1);
  Space::objTurnLerp(camera, 0, 1);
  const std::weak_ptr<StateKelvara3D> weakState = state_;
  // ridingHorse2 becomes true 5 s later; arrive sets it back to false.
  terravox::PlainDelays::start(5000, [weakState] {
    if (const auto page = weakState.lock()) page->ridingHorse2 = true;
  });
  // The stop is updated now, so the menu leaves out the destination even while the ride is still
  // under way.
  hiredHorseStop = destination->name;

  auto horsePoints = std::make_shared<std::vector<std::vector<double>>>();
  auto cameraPoints = std::make_shared<std::vector<std::vector<double>>>();
  for (const auto& [x, y] : path) {
    // The horse moves along the ground and the camera above it at the riding offset, both through
    // the same points at speed 3.
    horsePoints->push_back({x, y, 0, kRideSpeed});
    cameraPoints->push_back({x, y, terravox::Camera::cameraoffset, kRideSpeed});
  }

  // Any hint loop and any shown hint end as the ride starts.
  if (hintShown()) {
    BaseObject::clearTimers(*saddle);
    removeHint();
  }
  // Bumping the generation discards hint sprites that are still being made.
  ++hintGeneration_;

  // The clop player is kept so arrive can stop its loop.
  clop_ = terravox::Sound::getAudioPlayer();
  terravox::Sound::play("sounds/horseclop.mp3", 1.0,
                        {.delay = kRideStartDelay, .fadein = 2.0, .loop = true, .sound = clop_});

  auto walking = terravox::Mob::moveTo(
      horse, horsePoints, {.action = "walk", .delay = kRideStartDelay, .stopaction = "idle", .surfaceonly = true});
  terravox::Mob::moveTo(camera, cameraPoints, {.delay = kRideStartDelay, .surfaceonly = true});

  // The player steps off at the destination's first route point, which is the stop itself.
  const Point stop = destination->route.front();
  const std::weak_ptr<HorseRides> weak = weak_from_this();
  // arrive runs as many seconds later as the move's estimate gives, or 4 s when the estimate fails
  // or is empty; for example, 12.3456 s becomes 12346 ms.
  walking.onComplete([weak, stop](const platform::Future<std::optional<double>>& estimate) {
    const auto self = weak.lock();
    if (!self) return;
    const std::optional<double> seconds = estimate.hasError() ? std::nullopt : estimate.get();
    const auto milliseconds = static_cast<int64_t>(std::llround(seconds.value_or(kRideStartDelay) * 1000));
    terravox::PlainDelays::start(milliseconds, [weak, stop] {
      if (const auto rides = weak.lock()) rides->arrive(stop);
    });
  });
}

void HorseRides::arrive(Point stop) {
  const auto state = state_.lock();
  if (!state || !state->camera) return;
  terravox::You::immobile = false;
  if (clop_) {
    // The looping clop is taken off the sound list and stopped.
    terravox::Sound::removeSoundList(clop_);
    clop_->stop();
  }
  // The player steps off beside the horse.
  Space::worldToLocalSurfaceObjLerp(state->camera, stop.first, stop.second + 0.2, kOnFootOffset, 1, 1.0);
  // The riding flag clears at once, while the camera is still stepping off.
  state->ridingHorse2 = false;
  const std::weak_ptr<HorseRides> weak = weak_from_this();
  // One second later, once the step-off has had time to finish, the on-foot offset returns, the
  // saddle is highlighted again and the ride flag clears, so the next ride can start.
  terravox::PlainDelays::start(1000, [weak] {
    const auto self = weak.lock();
    if (!self) return;
    terravox::Sound::play("sounds/horse.mp3", 0.5);
    terravox::Camera::cameraoffset = kOnFootOffset;
    BaseObject::highlight(self->saddle, true, {.opacity = 0.5, .scale = 1.02});
    self->clop_.reset();
    self->rideUnderWay_ = false;
  });
}

}  // namespace kelvara3d
