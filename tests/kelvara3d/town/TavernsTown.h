#pragma once

// Helpers of the tests of the taverns quarter, the bank and the market townsfolk: a started town whose earlier
// districts are stood in for by the templates they make (loaded here from the same asset files), so each script is
// tested on its own district's real placement; the scripted speech and chatter of a character; the pop-up panel's
// texts; waiting for a future on the fixture's loop.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "kelvara3d/StateKelvara3D.h"
#include "kelvara3d/town/TavernsQuarter.h"
#include "kelvara3d/world/World.h"
#include "platform/BuildContext.h"
#include "platform/Future.h"
#include "platform/PointerEvent.h"
#include "platform/ViewHost.h"
#include "support/TownFixture.h"
#include "terravox/Actor.h"
#include "terravox/BaseObject.h"
#include "terravox/Camera.h"
#include "terravox/Model.h"
#include "terravox/ObjectExtra.h"
#include "terravox/Space.h"
#include "terravox/TouchTrigger.h"
#include "terravox/addons/extra/WebPointerEvent.h"
#include "terravox/engine/objects/Group.h"

namespace kelvara3d::tavern_test {

using terravox_test::TownFixture;
using Pointer = std::shared_ptr<terravox::engine::Object3D>;

// Runs the fixture's loop until the future is ready, then gives its value (rethrowing its failure).
template <typename T>
T await(TownFixture& town, platform::Future<T> future) {
  if (!town.settle([&] { return future.isReady(); })) throw std::runtime_error("the future never completed");
  return future.get();
}

// A tap at view (x, y) as the touch triggers receive it, and its delivery to the object's touch trigger: the
// handlers' part of a tap, without the pick by rays.
inline platform::Value tapEvent(double x, double y) {
  static platform::ViewHost host(0, TownFixture::width, TownFixture::height);
  const platform::BuildContext context(host, platform::Rect{0, 0, TownFixture::width, TownFixture::height});
  platform::PointerEvent event;
  event.kind = platform::PointerEventKind::Up;
  event.positionX = x;
  event.positionY = y;
  return platform::Value(terravox::addons::WebPointerEvent::convertEvent(context, event));
}
inline void tapOn(TownFixture& town, const Pointer& object, double x = 80, double y = 60) {
  terravox::BaseObject::getTouchTrigger(*object)->trigger(tapEvent(x, y));
  town.advance(0.04);
}

// The lines of a character's speech or chatter as last given (empty when none).
inline std::vector<std::string> linesOf(const terravox::engine::Object3D& character, const char* key) {
  std::vector<std::string> lines;
  const platform::Value* value = character.extra.find(key);
  if (!value || !value->isList()) return lines;
  for (size_t i = 0; i < value->size(); ++i) lines.push_back((*value)[i].asString());
  return lines;
}
inline std::vector<std::string> speechOf(const Pointer& character) {
  return linesOf(*character, terravox::ObjectExtra::speech);
}
inline std::vector<std::string> chatterOf(const Pointer& character) {
  return linesOf(*character, terravox::ObjectExtra::chatter);
}
// Forgets what the character said, so a later line shows as new.
inline void forgetLines(const Pointer& character) {
  character->extra.set(terravox::ObjectExtra::speech, platform::Value());
  character->extra.set(terravox::ObjectExtra::chatter, platform::Value());
}

// The pop-up panel's entries: the texts, and the command of the entry with that text ("" without one).
inline std::vector<std::string> panelTexts(const StateKelvara3D& state) {
  std::vector<std::string> texts;
  for (const auto& entry : state.popupItems) {
    const platform::Value* text = entry.find("text");
    texts.push_back(text && text->isString() ? text->asString() : std::string());
  }
  return texts;
}
inline std::string commandOf(const StateKelvara3D& state, const std::string& text) {
  for (const auto& entry : state.popupItems) {
    const platform::Value* found = entry.find("text");
    if (!found || !found->isString() || found->asString() != text) continue;
    const platform::Value* command = entry.find("command");
    return command && command->isString() ? command->asString() : std::string();
  }
  return "";
}

// What choosing a panel entry does: its command comes back to the menu object's touch trigger.
inline void sendCommand(const Pointer& object, const platform::Value& command) {
  terravox::BaseObject::getTouchTrigger(*object)->triggermenu(command);
}

// The player's world place.
inline terravox::engine::Vector3 playerPlace(TownFixture& town) {
  return terravox::Space::localToWorldObj(*town.state->camera);
}

// The templates of the earlier districts that the taverns quarter copies, made from their files as those
// districts make them, and the page fields it reads; then the quarter's own placement. Prints nothing itself; the
// placement's failures are on the console.
inline std::shared_ptr<TavernsQuarter> placeTavernsQuarter(TownFixture& town) {
  StateKelvara3D& state = *town.state;
  World& world = *state.world;
  using terravox::Actor;
  if (!state.armourer) {
    state.armourer = await(town, Actor::createActor("assets/actors/armourer.glb", {.action = "idle2", .z = 38.0}));
    state.setDefaultActor(state.armourer);
  }
  if (!state.amon) {
    const Pointer amon = await(
        town, Actor::createActor("assets/actors/citizen3.glb", {.shareanimations = state.armourer, .z = 38.0}));
    state.setDefaultActor(amon);
    state.amon = std::dynamic_pointer_cast<terravox::engine::Group>(amon);
  }
  const auto actor = [&](const std::string& path) {
    if (world.templates.count(path)) return;
    const Pointer made = await(town, Actor::createActor(path, {.shareanimations = state.armourer, .z = 38.0}));
    state.setDefaultActor(made);
    world.templates.emplace(path, made);
  };
  actor("assets/actors/citizenf2.glb");
  actor("assets/actors/citizenf4.glb");
  actor("assets/actors/citizen.glb");
  actor("assets/actors/citizen2.glb");
  if (!world.templates.count("assets/actors/citizen42.jpg")) {
    actor("assets/actors/citizen4.glb");
    world.templates.emplace("assets/actors/citizen42.jpg",
                            await(town, Actor::copyActor(world.templates.at("assets/actors/citizen4.glb"),
                                                         {.texture = "assets/actors/citizen42.jpg"})));
  }
  if (!world.templates.count("assets/models/board.glb")) {
    world.templates.emplace("assets/models/board.glb", await(town, terravox::Model::createModel("assets/models/board.glb")));
  }
  if (!world.templates.count("assets/models/bag.glb")) {
    const Pointer bag = await(town, terravox::Model::createModel("assets/models/bag.glb"));
    bag->scale.set(0.015, 0.015, 0.015);
    world.templates.emplace("assets/models/bag.glb", bag);
  }
  if (!world.templates.count("assets/models/sword.glb")) {
    // The prison guard's sword: posed at rest, recorded, then posed for his hand.
    const Pointer sword = await(town, terravox::Model::createModel("assets/models/sword.glb"));
    sword->scale.set(0.002, 0.002, 0.002);
    terravox::Space::objTurn(*sword, 90);
    const Pointer child = sword->children().front();
    terravox::Space::objPitch(*child, 90);
    terravox::Space::objTurn(*child, 90);
    state.setWeaponWield(sword, false, "sword");
    state.setWeaponWield(sword, true, "sword");
    world.templates.emplace("assets/models/sword.glb", sword);
  }
  await(town, TavernsQuarter::place(state, world));
  return TavernsQuarter::of(world);
}

// One started town for every suite of these tests (a start costs seconds under the sanitizers), with the taverns
// quarter placed; dropped when the test program ends. Tests set up the gold, health, inventory and the player's
// place they need, and wait out what they start.
inline std::unique_ptr<TownFixture>& townSlot() {
  static std::unique_ptr<TownFixture> slot;
  return slot;
}
class TownRelease : public ::testing::Environment {
 public:
  void TearDown() override { townSlot().reset(); }
};
inline TownFixture& tavernTown() {
  static const bool registered = (::testing::AddGlobalTestEnvironment(new TownRelease), true);
  (void)registered;
  auto& slot = townSlot();
  if (!slot) {
    TownFixture::Options options;
    options.sounds = {{"sounds/bag.mp3", 500},   {"sounds/burp.wav", 800},      {"sounds/burp2.wav", 900},
                      {"sounds/eat.mp3", 1500},  {"sounds/starjump.mp3", 4000}};
    slot = std::make_unique<TownFixture>(options);
    slot->start();
    placeTavernsQuarter(*slot);
  }
  return *slot;
}
inline TavernsQuarter& quarterOf(TownFixture& town) { return *TavernsQuarter::of(*town.state->world); }

// The lines the taverns quarter's placement reported as failed.
inline std::vector<std::string> placementFailures(TownFixture& town) {
  std::vector<std::string> found;
  for (const auto& line : town.consoleLines()) {
    if (line.find("failed") != std::string::npos) found.push_back(line);
  }
  return found;
}

}  // namespace kelvara3d::tavern_test
