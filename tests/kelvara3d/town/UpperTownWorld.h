#pragma once

// The upper town placed on its own on a started world: the fixture's world is started without districts, then the
// few things the upper town takes from the districts before it are made here as those districts make them (the
// armourer with his clips and the armour shop's room, the actor, model and picture templates under their asset
// paths, the hardware store's torch with its flame and light), and the upper town is placed. This keeps each test's
// start to what the upper town needs.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kelvara3d/StateKelvara3D.h"
#include "kelvara3d/town/AcropolisResidents.h"
#include "kelvara3d/town/ArmourOrderJob.h"
#include "kelvara3d/town/UpperTown.h"
#include "kelvara3d/world/World.h"
#include "support/TownFixture.h"
#include "terravox/Actor.h"
#include "terravox/BaseObject.h"
#include "terravox/Config.h"
#include "terravox/Light.h"
#include "terravox/Mob.h"
#include "terravox/Model.h"
#include "terravox/ObjectExtra.h"
#include "terravox/Plane.h"
#include "terravox/Room.h"
#include "terravox/Space.h"
#include "terravox/Sprite.h"
#include "terravox/TouchTrigger.h"
#include "terravox/Updateables.h"
#include "terravox/You.h"
#include "terravox/engine/lights/PointLight.h"

namespace kelvara3d_test {

using Pointer = std::shared_ptr<terravox::engine::Object3D>;

// Runs a future of the game on the fixture's loop to its end and answers its value (rethrowing its failure).
template <typename T>
T await(terravox_test::TownFixture& town, const platform::Future<T>& future) {
  if (!town.settle([&] { return future.isReady(); })) throw std::runtime_error("the future never completed");
  return future.get();
}
inline void await(terravox_test::TownFixture& town, const platform::Future<void>& future) {
  if (!town.settle([&] { return future.isReady(); })) throw std::runtime_error("the future never completed");
  future.get();
}

constexpr double armourShopX = 384.26;
constexpr double armourShopY = 264.9;

// Takes a takeable object as the player does: a tap on it opens its one-entry panel, whose take icon sends the
// object its menu command (an icon entry carries none). Fails the test when the tap opens no such panel.
inline void take(terravox_test::TownFixture& town, const Pointer& object) {
  town.state->popupItems.clear();
  town.tap(object);
  ASSERT_EQ(town.state->menuobj, object);
  ASSERT_EQ(town.menu(), std::vector<std::string>{"Take"});
  terravox::BaseObject::getTouchTrigger(*object)->triggermenu(platform::Value());
  town.advance(0.04);
}

// Walks to `place` and on, frame by frame, until the game prints `line` (a character hidden by distance is shown
// again within ten frames, and only then is his box tested); answers the game time it did. Fails the test when
// nothing is printed within two seconds.
inline int64_t enter(terravox_test::TownFixture& town, std::pair<double, double> place, const std::string& line) {
  const auto count = [&] {
    const auto lines = town.consoleLines();
    return std::count(lines.begin(), lines.end(), line);
  };
  const auto before = count();
  town.walkTo(place.first, place.second);
  for (int frame = 0; frame < 50 && count() == before; ++frame) town.advance(0.04);
  EXPECT_GT(count(), before) << line;
  return town.game.now();
}

// Makes what the earlier districts leave for the upper town, then places the upper town.
inline void placeUpperTown(terravox_test::TownFixture& town) {
  using terravox::Actor;
  using terravox::Model;
  auto& state = *town.state;
  auto& world = *state.world;
  const auto actor = [&](const std::string& path, terravox::ActorCreateOptions options) {
    options.z = 38.0;
    Pointer made = await(town, Actor::createActor(path, options));
    state.setDefaultActor(made);
    world.templates.emplace(path, made);
    return made;
  };
  const auto model = [&](const std::string& path, double scale) {
    Pointer made = await(town, Model::createModel(path));
    made->scale.set(scale, scale, scale);
    world.templates.emplace(path, made);
    return made;
  };

  state.armourer = actor("assets/actors/armourer.glb", {.action = "idle2"});
  terravox::Space::worldToLocalSurfaceObjHide(state.armourer, 384.96, 264.4, 0, 4);
  state.scene->add(state.armourer);
  // The armour shop's room, as the beach district makes it.
  auto shop = terravox::Room::createRoom(
      armourShopX, armourShopY, {.soundpath = "sounds/shop.mp3", .volume = 0.05, .exitroom = world.defaultRoom});
  terravox::Room::setDistanceTrigger(shop, {.dist = 0.5});

  actor("assets/actors/storeman.glb", {});
  actor("assets/actors/citizen.glb", {.action = "idle2", .shareanimations = state.armourer});
  actor("assets/actors/knight.glb", {.action = "idle2", .shareanimations = state.armourer});
  actor("assets/actors/knight2.glb", {.shareanimations = state.armourer});
  model("assets/models/sword.glb", 0.002);
  model("assets/models/banner.glb", 0.005);
  model("assets/models/bottle.glb", 0.04);
  model("assets/models/hauberk.glb", 0.009);
  // The hardware store's torch carries a flame and a light of its own.
  const Pointer torch = model("assets/models/torch.glb", 0.007);
  auto flame = terravox::Config::makeFire(state.camera);
  await(town, flame->init());
  flame->mesh()->scale.set(5, 5, 5);
  torch->add(flame->mesh());
  terravox::Updateables::add(flame);
  auto light = std::make_shared<terravox::engine::PointLight>(0xFFA500);
  light->position.y = 0.33;
  torch->add(light);
  world.templates.emplace("assets/textures/candle.png",
                          await(town, terravox::Sprite::loadSprite("assets/textures/candle.png", 0.015, 0.08, true)));
  world.templates.emplace("assets/textures/coatarms.png",
                          await(town, terravox::Plane::loadPlane("assets/textures/coatarms.png", 0.18, 0.2, true)));
  const Pointer lady = await(town, terravox::Plane::loadPlane("assets/textures/lady.jpg", 6.0, 18.0, true));
  world.templates.emplace("assets/textures/lady.jpg", lady);

  await(town, kelvara3d::UpperTown::place(state, world));
}

// The scripts the upper town left in its world.
inline std::shared_ptr<kelvara3d::ArmourOrderJob> job(terravox_test::TownFixture& town) {
  return town.state->world->scripts.at(kelvara3d::ArmourOrderJob::key).asObject<kelvara3d::ArmourOrderJob>();
}
inline std::shared_ptr<kelvara3d::AcropolisResidents> residents(terravox_test::TownFixture& town) {
  return town.state->world->scripts.at(kelvara3d::AcropolisResidents::key).asObject<kelvara3d::AcropolisResidents>();
}

// The world (x, y) of a node.
inline std::pair<double, double> placeOf(const terravox::engine::Object3D& node) {
  const auto at = terravox::Space::localToWorldObj(node);
  return {at.x, at.y};
}

// Whether a console line starts with `prefix`.
inline bool printed(const terravox_test::TownFixture& town, const std::string& prefix) {
  const auto lines = town.consoleLines();
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.starts_with(prefix); });
}

}  // namespace kelvara3d_test
