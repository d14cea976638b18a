#pragma once

// The page with its world started and the newsroom quarter (and, when asked, the bandit's hideout) placed on it, for
// the tests of the spy hunt and the town characters. The templates the quarter copies from earlier districts are made
// here from their asset files when no district placed them, so the quarter can be built on its own; so are the
// stand-ins for the ending's Trixie and job knight. Helpers read what the characters say and strike them.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "kelvara3d/StateKelvara3D.h"
#include "kelvara3d/town/BanditHideout.h"
#include "kelvara3d/town/NewsroomQuarter.h"
#include "kelvara3d/town/Town.h"
#include "kelvara3d/world/World.h"
#include "support/TownFixture.h"
#include "terravox/Actor.h"
#include "terravox/BaseObject.h"
#include "terravox/Camera.h"
#include "terravox/DistanceTrigger.h"
#include "terravox/Math.h"
#include "terravox/Mob.h"
#include "terravox/Model.h"
#include "terravox/ObjectExtra.h"
#include "terravox/Space.h"
#include "terravox/engine/objects/Group.h"

namespace kelvara3d::town_test {

using Pointer = World::Pointer;
using terravox_test::TownFixture;
using terravox_test::TownOptions;

// What a newsroom town is built with.
struct NewsroomOptions {
  TownOptions town;
  bool hideout = true;
  // Placed by the world start after the districts before it (with their templates) rather than on its own.
  bool throughStart = false;
};

// Options with only the store's contents (and sounds the fake audio knows).
inline NewsroomOptions withStore(std::vector<std::pair<std::string, platform::KeyValueStore::StoredValue>> store,
                                 std::vector<std::pair<std::string, int64_t>> sounds = {}) {
  NewsroomOptions options;
  options.town.store = std::move(store);
  options.town.sounds = std::move(sounds);
  return options;
}

class NewsroomTown {
 public:
  explicit NewsroomTown(NewsroomOptions options = {}) : town(startOptions(options)) {
    town.start();
    makeTemplates();
    if (!options.throughStart) run(NewsroomQuarter::place(*town.state, *town.state->world));
    if (options.hideout) run(BanditHideout::place(*town.state, *town.state->world));
    town.advance(0.1);
    startConsole = town.consoleLines();
    startPlace = at(town.state->camera);
    startTurn = terravox::Camera::turn;
    startPitch = terravox::Camera::pitch;
  }

  ~NewsroomTown() { StateKelvara3D::weapon.clear(); }

  NewsroomTown(const NewsroomTown&) = delete;
  NewsroomTown& operator=(const NewsroomTown&) = delete;

  StateKelvara3D& state() { return *town.state; }

  // Waits for a placement, rethrowing its failure.
  void run(platform::Future<void> placing) {
    ASSERT_TRUE(town.settle([&] { return placing.isReady(); }));
    placing.get();
  }

  template <typename T>
  T await(platform::Future<T> future) {
    EXPECT_TRUE(town.settle([&] { return future.isReady(); }));
    return future.get();
  }

  // The world (x, y, height) of an object.
  static terravox::engine::Vector3 at(const Pointer& object) { return terravox::Space::localToWorldObj(*object); }

  // Puts the player at (x, y) and lets half a second of frames pass, so hiding by distance and the triggers catch up.
  void stand(double x, double y) {
    town.walkTo(x, y);
    town.advance(0.5);
  }

  // Puts the player 0.4 south of the character facing it, and strikes once through the attack button.
  void strike(const Pointer& character) {
    const auto p = at(character);
    terravox::Space::worldToLocalSurfaceObj(town.state->camera, p.x, p.y - 0.4, terravox::Camera::cameraoffset);
    terravox::Camera::setTurn(0);
    town.advance(0.04);
    town.press(TownFixture::Control::attack);
  }

  // When (game clock, ms) the character called `name` first said `text` at or after `since`; none when not.
  std::optional<int64_t> saidAt(const std::string& name, const std::string& text, int64_t since = 0) const {
    for (const auto& line : town.speech()) {
      if (line.name == name && line.text == text && line.time >= since) return line.time;
    }
    return std::nullopt;
  }

  // The registered character with this corpse name, or null.
  Pointer npc(const std::string& name) {
    for (const auto& character : town.state->npcs) {
      const platform::Value* value = character->extra.find("corpsename");
      if (value != nullptr && value->isString() && value->asString() == name) return character;
    }
    return nullptr;
  }

  // The lines of the character's current speech, and of its chatter.
  static std::vector<std::string> lines(const Pointer& character, const char* key) {
    std::vector<std::string> found;
    const platform::Value* value = character ? character->extra.find(key) : nullptr;
    if (value == nullptr || !value->isList()) return found;
    for (const auto& line : value->asList()) found.push_back(line.isString() ? line.asString() : line.toString());
    return found;
  }
  static std::vector<std::string> speech(const Pointer& character) {
    return lines(character, terravox::ObjectExtra::speech);
  }
  static std::vector<std::string> chatter(const Pointer& character) {
    return lines(character, terravox::ObjectExtra::chatter);
  }

  // Whether the actor's clip of that name is playing.
  static bool playing(const Pointer& actor, const std::string& clip) {
    const auto action = terravox::Actor::getActionNow(actor, clip, {});
    return action && action->isRunningInMixer();
  }

  // The scene's direct child standing at world (x, y) (within 0.01), preferring one with a touch trigger.
  Pointer nodeAt(double x, double y, bool touchable = false) {
    for (const auto& child : town.state->scene->children()) {
      const auto p = at(child);
      if (std::abs(p.x - x) > 0.01 || std::abs(p.y - y) > 0.01) continue;
      if (touchable && !terravox::BaseObject::getTouchTrigger(*child)) continue;
      return child;
    }
    return nullptr;
  }

  // The size of the object's distance trigger box (its north reach), -1 without one.
  static double triggerSize(const Pointer& object) {
    const auto trigger = terravox::BaseObject::getDistanceTrigger(*object);
    return trigger ? trigger->ndist : -1;
  }

  // How many console lines are exactly `text`.
  size_t printed(const std::string& text) const {
    size_t count = 0;
    for (const auto& line : town.consoleLines()) count += line == text ? 1 : 0;
    return count;
  }
  // How many console lines start with `text`.
  size_t printedStart(const std::string& text) const {
    size_t count = 0;
    for (const auto& line : town.consoleLines()) count += line.rfind(text, 0) == 0 ? 1 : 0;
    return count;
  }

  // The saved flag under `key`, none when absent or not a flag.
  std::optional<bool> savedFlag(const std::string& key) const {
    const auto value = town.store->get(key);
    if (!value || !std::holds_alternative<bool>(*value)) return std::nullopt;
    return std::get<bool>(*value);
  }

  // Puts a town that earlier tests ran on back where its start left it, for the next test that takes it: what those
  // tests left running ends (`TownFixture::freePlayer`), and the player stands at his start place and turn with no
  // menu open, while half a second of frames lets every trigger he was inside report his leaving. Then the frame
  // phase and the random draws start again (`TownFixture::beginTest`).
  void beginTest() {
    auto& state = *town.state;
    town.freePlayer(startPlace.x, startPlace.y, startTurn, startPitch);
    state.popupX = -1;
    state.popupItems.clear();
    state.menuobj = nullptr;
    stand(startPlace.x, startPlace.y);
    town.beginTest();
  }

  TownFixture town;
  // What the console held when the town was built, and where the player stood and faced then.
  std::vector<std::string> startConsole;
  terravox::engine::Vector3 startPlace;
  double startTurn = 0;
  double startPitch = 0;

 private:
  static TownOptions startOptions(NewsroomOptions& options) {
    TownOptions town = std::move(options.town);
    if (options.throughStart) town.districts = newsroomDistricts();
    return town;
  }
  // The districts up to and including the newsroom quarter.
  static size_t newsroomDistricts() {
    const auto& districts = Town::districts();
    for (size_t i = 0; i < districts.size(); ++i) {
      if (districts[i].name == "newsroom quarter") return i + 1;
    }
    return 0;
  }

  Pointer load(platform::Future<Pointer> loading) { return await(std::move(loading)); }

  // The templates of the earlier districts, as they make them, when none is there yet; the ending's stand-ins.
  void makeTemplates() {
    auto& state = *town.state;
    auto& templates = state.world->templates;
    if (!state.armourer) {
      state.armourer = load(terravox::Actor::createActor("assets/actors/armourer.glb", {.z = 38}));
    }
    for (const char* path : {"assets/actors/citizen5.glb", "assets/actors/knight.glb", "assets/actors/citizen2.glb",
                             "assets/actors/citizen4.glb"}) {
      if (templates.contains(path)) continue;
      const Pointer actor = load(terravox::Actor::createActor(path, {.action = "idle", .z = 38}));
      state.setDefaultActor(actor);
      templates.emplace(path, actor);
    }
    if (!templates.contains("assets/actors/dog.glb")) {
      const Pointer dog = load(terravox::Actor::createActor("assets/actors/dog.glb"));
      dog->scale.set(0.005, 0.005, 0.005);
      templates.emplace("assets/actors/dog.glb", dog);
    }
    if (!templates.contains("assets/models/board.glb")) {
      templates.emplace("assets/models/board.glb", load(terravox::Model::createModel("assets/models/board.glb")));
    }
    if (!state.trixie) {
      state.trixie = std::dynamic_pointer_cast<terravox::engine::Group>(
          load(terravox::Actor::copyActor(templates.at("assets/actors/citizen5.glb"), {.texture = std::nullopt})));
    }
    if (!state.jobknight) {
      state.jobknight = std::dynamic_pointer_cast<terravox::engine::Group>(
          load(terravox::Actor::copyActor(templates.at("assets/actors/knight.glb"))));
    }
  }
};

// One newsroom town placed by the world start on the earlier districts (flags unset, hideout placed, sounds the
// scripts play known to the fake audio) for the tests that can share it: built by the first test, dropped after the
// suite.
class NewsroomSharedTest : public ::testing::Test {
 public:
  // What the shared town is built with; a test that changes the town for good builds its own with these.
  static NewsroomOptions sharedOptions() {
    std::vector<std::pair<std::string, int64_t>> sounds;
    for (const char* path : {"sounds/bark.mp3", "sounds/starjump.mp3", "sounds/fart.wav", "sounds/fart2.mp3",
                             "sounds/laugh.wav", "sounds/die.mp3", "sounds/punch.mp3", "sounds/struck.mp3"}) {
      sounds.emplace_back(path, 1000);
    }
    NewsroomOptions options = withStore({}, sounds);
    options.throughStart = true;
    return options;
  }

 protected:
  static std::unique_ptr<NewsroomTown>& held() {
    static std::unique_ptr<NewsroomTown> town;
    return town;
  }
  // The shared town, put back where its start left it for this test (`NewsroomTown::beginTest`).
  static NewsroomTown& shared() {
    if (!held()) held() = std::make_unique<NewsroomTown>(sharedOptions());
    held()->beginTest();
    return *held();
  }
  static void TearDownTestSuite() { held().reset(); }
  NewsroomTown& town = shared();
};

}  // namespace kelvara3d::town_test
