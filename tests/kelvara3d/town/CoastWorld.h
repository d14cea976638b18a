#pragma once

// The coast on a started page, for the tests of its placement and scripts: a town fixture without districts whose
// world is given the templates the coast copies (made here as the earlier districts make them: the same asset
// paths, scales, clips and poses) and then the coast itself. Helpers read what characters say, which sounds play,
// and pause the frame loop for waits in which nothing has to be drawn (timers and delays still run).

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "kelvara3d/StateKelvara3D.h"
#include "kelvara3d/town/Coast.h"
#include "kelvara3d/town/CoastScripts.h"
#include "kelvara3d/town/FieldScripts.h"
#include "kelvara3d/world/World.h"
#include "platform/AudioPlayer.h"
#include "platform/Future.h"
#include "support/TownFixture.h"
#include "terravox/Actor.h"
#include "terravox/Camera.h"
#include "terravox/Model.h"
#include "terravox/ObjectExtra.h"
#include "terravox/Space.h"
#include "terravox/Sprite.h"
#include "terravox/System.h"

namespace kelvara3d::coast_test {

using terravox_test::TownFixture;
using Pointer = std::shared_ptr<terravox::engine::Object3D>;

// Waits (running the loop) for the future and gives its value; throws when it does not come.
template <typename T>
T await(TownFixture& town, platform::Future<T> future) {
  if (!town.settle([&] { return future.isReady(); })) throw std::runtime_error("a future never completed");
  return future.get();
}

// The sounds the coast's scripts play, known to the recording back end.
inline std::vector<std::pair<std::string, int64_t>> coastSounds() {
  return {{"sounds/jump.mp3", 1000},  {"sounds/cannon.mp3", 2000}, {"sounds/shotgun.mp3", 1000},
          {"sounds/hey.mp3", 1000},   {"sounds/bag.mp3", 500},     {"sounds/die.mp3", 1000},
          {"sounds/punch.mp3", 500},  {"sounds/yelp.mp3", 500},    {"sounds/bah.mp3", 500},
          {"sounds/surf.mp3", 10000}, {"sounds/field.mp3", 10000}, {"sounds/fire.mp3", 10000}};
}

// Gives the world what the earlier districts leave for the coast, then places the coast and checks that it went
// in without a failure.
inline void placeCoast(TownFixture& town) {
  using terravox::Actor;
  auto& state = *town.state;
  auto& world = *state.world;
  const Pointer armourer = await(town, Actor::createActor("assets/actors/armourer.glb"));
  state.armourer = armourer;
  state.setDefaultActor(armourer);
  const auto standard = [&](std::string path, std::string action) {
    const Pointer actor =
        await(town, Actor::createActor(std::move(path), {.action = action, .shareanimations = armourer, .z = 38}));
    state.setDefaultActor(actor);
    return actor;
  };
  const Pointer citizen = standard("assets/actors/citizen.glb", "idle2");
  const Pointer citizen2 = standard("assets/actors/citizen2.glb", "starjump");
  const Pointer prisoner =
      await(town, Actor::copyActor(citizen2, {.action = "shackled", .texture = "assets/actors/citizen25.jpg"}));
  state.setDefaultActor(prisoner);
  const Pointer knight2 = standard("assets/actors/knight2.glb", "idle");
  const Pointer postulant = await(town, Actor::copyActor(knight2, {.action = "sitidle"}));
  state.setDefaultActor(postulant);
  state.postulant = postulant;
  const Pointer dog = await(town, Actor::createActor("assets/actors/dog.glb"));
  dog->scale.set(0.005, 0.005, 0.005);
  const Pointer meat = await(town, terravox::Model::createModel("assets/models/meat.glb"));
  meat->scale.set(0.04, 0.04, 0.04);
  const Pointer sword = await(town, terravox::Model::createModel("assets/models/sword.glb"));
  sword->scale.set(0.002, 0.002, 0.002);
  terravox::Space::objTurn(*sword, 90);
  if (sword->children().empty()) throw std::runtime_error("the sword model has no blade node");
  terravox::Space::objPitch(*sword->children().front(), 90);
  terravox::Space::objTurn(*sword->children().front(), 90);
  state.setWeaponWield(sword, false, "sword");
  const Pointer deadParrot =
      await(town, terravox::Sprite::loadSprite("assets/textures/deadparrot.png", 0.09, 0.16, false));

  world.templates.emplace("assets/actors/citizen.glb", citizen);
  world.templates.emplace("assets/actors/citizen2.glb", citizen2);
  world.templates.emplace("assets/actors/citizen25.jpg", prisoner);
  world.templates.emplace("assets/actors/knight2.glb", knight2);
  world.templates.emplace("assets/actors/dog.glb", dog);
  world.templates.emplace("assets/models/meat.glb", meat);
  world.templates.emplace("assets/models/sword.glb", sword);
  world.templates.emplace("assets/textures/deadparrot.png", deadParrot);

  await(town, Coast::place(state, world));
}

// The scripts the coast registered under `key`; throws when it registered none.
template <typename Scripts>
std::shared_ptr<Scripts> scriptsOf(TownFixture& town, const std::string& key) {
  const platform::Value* held = town.state->world->scripts.find(key);
  const auto scripts = held != nullptr ? held->asObject<Scripts>() : nullptr;
  if (!scripts) throw std::runtime_error("the coast registered no scripts under " + key);
  return scripts;
}
inline std::shared_ptr<CoastScripts> coastOf(TownFixture& town) {
  return scriptsOf<CoastScripts>(town, CoastScripts::key);
}
inline std::shared_ptr<FieldScripts> fieldsOf(TownFixture& town) {
  return scriptsOf<FieldScripts>(town, FieldScripts::key);
}

// The lines of the speech the character is giving now, empty when none.
inline std::vector<std::string> speech(const terravox::engine::Object3D& character) {
  std::vector<std::string> lines;
  const platform::Value* value = character.extra.find(terravox::ObjectExtra::speech);
  if (!value || !value->isList()) return lines;
  for (const auto& line : value->asList()) lines.push_back(line.isString() ? line.asString() : "");
  return lines;
}
inline std::string firstLine(const terravox::engine::Object3D& character) {
  const auto lines = speech(character);
  return lines.empty() ? "" : lines.front();
}
inline void forgetSpeech(terravox::engine::Object3D& character) {
  character.extra.erase(terravox::ObjectExtra::speech);
}

// Whether a player of the recording back end plays `path` now.
inline bool playing(const TownFixture& town, const std::string& path) {
  for (const auto& player : town.audio.players()) {
    if (player->source == path && player->state() == platform::AudioPlayer::State::Playing) return true;
  }
  return false;
}
// Stops every recorded player, so a later play of a path shows.
inline void stopSounds(const TownFixture& town) {
  for (const auto& player : town.audio.players()) player->stop();
}

// The frame loop stops after its next frame; timers and plain delays go on with the virtual clock.
inline void pauseFrames(TownFixture& town) {
  town.state->loaded = false;
  town.advance(0.05);
}
inline void resumeFrames(TownFixture& town) {
  town.state->loaded = true;
  town.state->animate();
}

// Walks to (x, y) and stays there for ten frames, so that hiding by distance (every tenth frame) has shown what is
// near before the next step.
inline void arriveAt(TownFixture& town, double x, double y) {
  town.walkTo(x, y);
  town.advance(0.4);
}

// A suite on the coast world (frames do not draw): started and placed at the suite's first use and closed with the
// suite, as the town's other suites do with the shared fixture.
class CoastWorldTest : public ::testing::Test {
 protected:
  static void TearDownTestSuite() {
    TownFixture::release();
    placed() = false;
  }
  // The coast world, put back for this test where a fresh one stands (`beginTest`).
  static TownFixture& world() {
    TownFixture::Options options;
    options.sounds = coastSounds();
    auto& town = TownFixture::shared(options);
    if (!placed()) {
      placeCoast(town);
      placed() = true;
      startTurn() = terravox::Camera::turn;
      startPitch() = terravox::Camera::pitch;
      startOffset() = terravox::Camera::cameraoffset;
    }
    beginTest(town);
    return town;
  }

  // Ends what earlier tests on the shared world left running (`TownFixture::freePlayer`, and the field's shepherd's
  // and wild dog's attacks, a paused frame loop, a clock of their own, a ride in the boat) and walks the player to
  // the default place, away from every trigger of the coast, with half a second of frames so that the triggers he
  // was inside report his leaving. Then the frame phase and the random draws start again (`TownFixture::beginTest`).
  static void beginTest(TownFixture& town) {
    auto& state = *town.state;
    const auto fields = fieldsOf(town);
    for (const auto& character : {fields->shepherd, fields->wilddog}) {
      if (character) TownFixture::stopAttack(*character);
    }
    terravox::System::setMillisecondsSource([&game = town.game] { return game.now(); });
    terravox::Camera::cameraoffset = startOffset();
    town.freePlayer(defaultX, defaultY, startTurn(), startPitch());
    if (!state.loaded) resumeFrames(town);
    state.sailing = false;
    town.walkTo(defaultX, defaultY);
    town.advance(0.5);
    town.beginTest();
  }

  // Where each test starts.
  static constexpr double defaultX = 379.08;
  static constexpr double defaultY = 338.82;

 private:
  static bool& placed() {
    static bool value = false;
    return value;
  }
  // The view's turn, pitch and height over the ground when the coast was placed.
  static double& startTurn() {
    static double value = 0;
    return value;
  }
  static double& startPitch() {
    static double value = 0;
    return value;
  }
  static double& startOffset() {
    static double value = 0;
    return value;
  }
};

}  // namespace kelvara3d::coast_test
