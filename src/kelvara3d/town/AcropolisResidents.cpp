/*
 * Scripts the residents near the acropolis. Each handler answers one trigger: a distance trigger
 * reports entering or leaving, and the cat's custom trigger reports its death. `listen` wires the
 * handlers through the guarded helpers, which hold the residents weakly. The handlers then drive
 * speech, chatter, walks, gestures and sounds through the engine's static Mob, Actor, Space and
 * Sound calls, passing each returned future to `report` under a label. The fields must be filled
 * before `listen`; a null field just leaves its character without a handler. The flute's button
 * sends its menu choice to `fluteMenu`, which wields or drops the flute through the page.
 */
#include "kelvara3d/town/AcropolisResidents.h"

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
#include "terravox/Room.h"
#include "terravox/Sound.h"
#include "terravox/Space.h"

namespace kelvara3d {

namespace {

using detail::report;

using platform::Console;
using terravox::Actor;
using terravox::BaseObject;
using terravox::Mob;
using terravox::Space;

// The height passed to every speech and chatter call in this file.
constexpr double speechHeight = 80;
// The fourth value of each way-point built by `loop`.
constexpr double walkerSpeed = 0.2;

// Lines follow one another every `minwait` seconds with no random extra, since `randwait` is 0.
// The default is 5; the flute jokes use 8.
terravox::SpeechOptions timedSpeech(int64_t minwait = 5) {
  return {.delay = std::nullopt, .minwait = minwait, .randwait = 0, .scale = 0.4};
}

// Sets only the delay and the scale, and leaves the wait fields at the option defaults.
terravox::SpeechOptions casualSpeech() {
  return {.delay = std::nullopt, .scale = 0.4};
}

// The lines are taken by value and moved into the call.
void chatter(const AcropolisResidents::Pointer& character, std::vector<std::string> lines) {
  Mob::setChatter(character, std::move(lines), 300, speechHeight, {.delay = std::nullopt, .scale = 0.4});
}

// Each (x, y) becomes {x, y, 0, 0.2}. For example, (387.26, 285.76) becomes {387.26, 285.76, 0,
// 0.2}.
terravox::Waypoints loop(const std::vector<std::pair<double, double>>& points) {
  auto list = std::make_shared<std::vector<std::vector<double>>>();
  for (const auto& [x, y] : points) list->push_back({x, y, 0, walkerSpeed});
  return list;
}

// A gesture of the teacher: the action over 1 s, then its follow-up, `at` seconds from now.
void gesture(const AcropolisResidents::Pointer& knight, const std::string& action, const std::string& then, double at) {
  Actor::playActionThen(knight, action, then, {.delay = at, .duration = 1.0, .durationthen = 2});
}

}  // namespace

// The page is held weakly, so the residents never keep it alive.
AcropolisResidents::AcropolisResidents(std::weak_ptr<StateKelvara3D> state) : state_(std::move(state)) {}

// A function-local static, built on the first call and returned by reference.
const std::vector<std::pair<double, double>>& AcropolisResidents::storemanRoute() {
  static const std::vector<std::pair<double, double>> route{
      {387.26, 285.76}, {386.05, 281.09}, {381.72, 276.86}, {378.29, 276.46}, {379.32, 271.84}, {383.69, 268.31},
      {382.22, 263.48}, {383.65, 253.85}, {385.76, 252.93}, {388.13, 245.92}, {389.64, 238.58}};
  return route;
}

const std::vector<std::pair<double, double>>& AcropolisResidents::smithyRoute() {
  // The storeman's first ten points in reverse order, ending at (372.68, 331.52), a point that is
  // not on his route.
  static const std::vector<std::pair<double, double>> route{
      {388.13, 245.92}, {385.76, 252.93}, {383.65, 253.85}, {382.22, 263.48}, {383.69, 268.31}, {379.32, 271.84},
      {378.29, 276.46}, {381.72, 276.86}, {386.05, 281.09}, {387.26, 285.76}, {372.68, 331.52}};
  return route;
}

std::shared_ptr<InventoryButton> AcropolisResidents::fluteButton() {
  // The callback captures the residents weakly, so a press after they are gone does nothing.
  // `fluteMenu` acts on "play" and "drop", the second strings of the entries.
  const std::weak_ptr<AcropolisResidents> weak = weak_from_this();
  return std::make_shared<InventoryButton>(
      "icons/flute.png",
      std::vector<InventoryButton::Entry>{{"Play", "play", "pan_tool"}, {"Drop", "drop", "download"}},
      [weak](const std::string& choice) {
        if (const auto residents = weak.lock()) residents->fluteMenu(choice);
      });
}

void AcropolisResidents::listen(World& world) {
  const std::weak_ptr<AcropolisResidents> weak = weak_from_this();
  // `on` skips a null character and a character without a distance trigger; the name plus "
  // trigger" becomes the label for failures.
  const auto on = [&world, weak](const Pointer& character, const std::string& name,
                                 std::function<void(AcropolisResidents&, bool)> handler) {
    if (!character || !BaseObject::getDistanceTrigger(*character)) return;
    detail::onDistanceTrigger<AcropolisResidents>(world, character, weak, name + " trigger", std::move(handler));
  };
  on(trixie, "trixie", [](AcropolisResidents& r, bool entered) { r.trixieTrigger(entered); });
  on(trixie3, "trixie3", [](AcropolisResidents& r, bool entered) { r.trixie3Trigger(entered); });
  // The name passed here is "storeman", which is used in the printed messages and the walk's
  // label.
  on(storemanii, "storemanii",
     [](AcropolisResidents& r, bool entered) { r.walkerTrigger(r.storemanii, "storeman", entered); });
  on(smithyii, "smithyii",
     [](AcropolisResidents& r, bool entered) { r.walkerTrigger(r.smithyii, "smithyii", entered); });
  on(fluteresident, "fluteresident", [](AcropolisResidents& r, bool entered) { r.fluteResidentTrigger(entered); });
  on(knight22, "knight22", [](AcropolisResidents& r, bool entered) { r.teacherTrigger(entered); });
  on(cat, "cat", [](AcropolisResidents& r, bool entered) { r.catTrigger(entered); });
  // The death handler is registered only if the cat already has a custom trigger when `listen`
  // runs.
  if (cat) {
    if (const auto custom = BaseObject::getCustomTrigger(*cat)) {
      detail::listenGuarded<AcropolisResidents>(
          world, custom, "deadtrigger", weak, "cat death",
          [](AcropolisResidents& residents, const terravox::engine::Event&) { residents.catDied(); });
    }
  }
}

void AcropolisResidents::trixieTrigger(bool entered) {
  // Chatter starts only on entering; leaving stops nothing here.
  if (!entered || !trixie) return;
  chatter(trixie, {"You want me?", "My god, you are so good looking.", "I get lonely sometimes", "Lets party",
                   "I don't know what to do with myself", "Im Trixie", "I'm not dirty."});
}

void AcropolisResidents::trixie3Trigger(bool entered) {
  if (!entered || !trixie3) return;
  chatter(trixie3, {"Hello there!", "Are you looking for some fun?", "Can I do anything for you?",
                    "Nice weather, isn't it?", "What tickles your fancy?"});
  report("trixie3's walk",
         Mob::randomwalk(trixie3, 0.5, 0.15, 0.1,
                         {.action = "walk", .actionduration = 0.7, .reset = true, .stopaction = "idle2"}));
}

void AcropolisResidents::walkerTrigger(const Pointer& walker, const std::string& name, bool entered) {
  // Shared by both walkers. The route is chosen by pointer identity: `smithyii` walks
  // `smithyRoute`, and any other walker walks `storemanRoute`.
  if (!walker) return;
  if (entered) {
    Console::print(name + " start moveto again");
    // The walker is shown only while the player is inside the trigger. Each entry starts a fresh
    // loop from a random way-point.
    BaseObject::setVisible(walker, true);
    const auto& route = walker == smithyii ? smithyRoute() : storemanRoute();
    report(name + "'s walk", Mob::moveToLoop(walker, loop(route), {.randomposition = true}));
  } else {
    Console::print(name + " outsidemoveto");
    BaseObject::setVisible(walker, false);
  }
}

void AcropolisResidents::fluteResidentTrigger(bool entered) {
  if (!fluteresident) return;
  // On leaving, his queued lines are cleared and only the farewell is said.
  if (!entered) {
    BaseObject::clearAll(*fluteresident);
    Mob::setSpeech(fluteresident, {"Great talking to you"}, speechHeight, casualSpeech());
    return;
  }
  Console::print("flute resident in");
  Mob::clearText(*fluteresident);
  std::vector<std::string> lines{"Want to play my flute?",
                                 "Take it if you want",
                                 "I love jokes",
                                 "Want to hear one?",
                                 "You know Trixie, the lady of the night?",
                                 "She says to me 'This is your lucky night.",
                                 "I've got a game for you.",
                                 "I'll do anything you want for twenty florens.'",
                                 "So I say 'Hey, why not?'. So I pull out twenty florens and",
                                 "give it to trixie.",
                                 "Then I say to her slowly ",
                                 " 'Paint...my...house'"};
  // The delay is 96 = 12 lines × 8 s, the length of the first joke.
  report("the first laugh", terravox::Sound::play("sounds/laugh.wav", 0.2, {.delay = 96.0, .obj = fluteresident}));
  // Appending the second joke brings the total to 12 + 10 = 22 lines, so the second laugh falls at
  // 8 × 22 = 176 s.
  for (const char* line :
       {"You think thats funny", "Hears another one", "I was having a meal at the smelly bottle restaurant and this",
        "lady is waiting at the door to be seated by the waitress.",
        "When the waitress arrives the waitress looks at the baby & says:",
        "'Ugh thats the ugliest baby ive ever seen.'", "The woman sits down at her table fuming and tells a stranger ",
        "sitting nearby that the waitress had just insulted her.",
        "The stranger says 'You just go right back to the waitress and",
        "tell her off. Go ahead - Ill hold your monkey for you.'"}) {
    lines.emplace_back(line);
  }
  // Each laugh falls at the end of its joke: one line every 8 s.
  report("the second laugh",
         terravox::Sound::play("sounds/laugh2.wav", 0.2,
                               {.delay = 8.0 * static_cast<double>(lines.size()), .obj = fluteresident}));
  // The 8 s pace must match the 8 s factor in both laugh delays, or the laughs drift off the ends
  // of the jokes.
  Mob::setSpeech(fluteresident, std::move(lines), speechHeight, timedSpeech(8));
}

void AcropolisResidents::teacherTrigger(bool entered) {
  const auto state = state_.lock();
  // The page is needed for its camera, which the teacher faces while he speaks.
  if (!state || !knight22) return;
  if (!entered) {
    Console::print("teacher out");
    // Stops the facing that entering started.
    Space::faceObjectAlwaysRemove(*knight22);
    Mob::setSpeech(knight22, {"Is my lesson boring you?"}, speechHeight, casualSpeech());
    return;
  }
  Console::print("teacher in");
  Space::faceObjectAlways(knight22, state->camera);
  Actor::playActionThen(knight22, "bow", "idle", {.duration = 1.0, .durationthen = 2});
  struct Passage {
    std::vector<std::string> lines;
    const char* action;
    const char* then;
  };
  // Each gesture is timed at 5 s × the number of lines queued so far, which falls near the
  // passage's last line. The counts run 3, 6, 15, 20 and 23, so the gestures play at 15, 30, 75,
  // 100 and 115 s. The two empty lines add two slots before the sit.
  const Passage passages[] = {
      {{"I'll give you a lesson if you like.", "Once your opponent is past your point, it is too difficult",
        "to clear your weapon and bring the point to bear again."},
       "wave",
       "idle"},
      {{"The long blades drag in the hand and even though they are",
        "made lightweight they exert a leverage that make them slow", "to respond to the hand."},
       "point",
       "idle"},
      {{"Also I dislike the dismissal of the cutting blow and", "subsequent reliance on thrusting only.",
        "A thrust is rarely a killing or incapacitating blow, ",
        "especially from a rapier, and so a wounded opponent isstill a threat; possibly a greater threat.",
        "I disregard the view that the thrust is a faster blow by",
        "pointing because delivering a thrust or cut a swordsman's", "hand moves the same distance.",
        "The thrust may be turned aside with little effort whereas", "a blow must be warded with manly strength."},
       "nod",
       "idle"},
      {{"I am critical of attitudes to duelling being taught in",
        "England by Foreign Masters. A major criticism is that they",
        "teach a man to seek duels readily for any real or", "imagined offence.", "This is what I mean."},
       "slash",
       "idle"},
      {{"", "", "Phew. I'll sit down for a moment."}, "sit", "sitidle"},
  };
  std::vector<std::string> lesson;
  for (const Passage& passage : passages) {
    lesson.insert(lesson.end(), passage.lines.begin(), passage.lines.end());
    gesture(knight22, passage.action, passage.then, 5.0 * static_cast<double>(lesson.size()));
  }
  // `timedSpeech()` defaults to 5 s per line, which matches the 5.0 factor used for the gestures.
  Mob::setSpeech(knight22, std::move(lesson), speechHeight, timedSpeech());
}

void AcropolisResidents::catTrigger(bool entered) {
  if (!cat) return;
  // Leaving only prints; the walk started on entering is not stopped here.
  if (!entered) {
    Console::print("cat out");
    return;
  }
  Console::print("cat in");
  report("the cat's walk",
         Mob::randomwalk(cat, 0.5, 0.15, 0.1,
                         {.action = "walk", .actionduration = 0.7, .reset = true, .stopaction = "idle"}));
}

// Runs on the cat's "deadtrigger" event. Each step checks its own object, and the clap plays after
// 3 s regardless.
void AcropolisResidents::catDied() {
  if (postulant2) Mob::setSpeech(postulant2, {"Good job", "I never liked that cat!"}, speechHeight, timedSpeech());
  report("the clap", terravox::Sound::play("sounds/clap.mp3", 1.0, {.delay = 3.0}));
  if (acropolisStoaRoom) terravox::Room::clearRandomSound(*acropolisStoaRoom);
}

void AcropolisResidents::fluteMenu(const std::string& choice) {
  const auto state = state_.lock();
  if (!state || !flute) return;
  // Shows and unhides the flute, marks it wielded, attaches it to the player's bone, plays its
  // sound, then calls `unwield` with 7. Any choice other than "play" or "drop" is ignored.
  if (choice == "play") {
    flute->visible = true;
    Space::removeObjFromHide(*flute);
    state->setWeaponWield(flute, true, "flute");
    if (state->me) Actor::wield(state->me, flute, StateKelvara3D::wieldBone);
    // The tune is skipped under the sea.
    if (!state->underSea()) report("the flute", terravox::Sound::play("sounds/flute.mp3", 0.2));
    if (state->me) Actor::unwield(state->me, StateKelvara3D::wieldBone, 7);
    // `state` is held by the lock above, so capturing by reference is valid for this call.
    state->setState([&] { state->weaponIcon = "icons/flute.png"; });
  } else if (choice == "drop") {
    state->setWeaponWield(flute, false, "flute");
    state->dropItem("flute", flute);
    state->setState([&] { state->weaponIcon = StateKelvara3D::fistIcon; });
  }
}

}  // namespace kelvara3d
