/*
 * Builds the town's market quarter from one ordered table of rows, each a room, a character, a
 * prop or a free step, and `placeMarketQuarter` runs them one at a time, awaiting each before the
 * next. Every row that makes an object stores it in a `MarketQuarter` member through a member
 * pointer (`Slot`), and later rows read those slots: as rooms to place against, as actors or props
 * to copy, or as objects to hand to a `Shop`. Row order is therefore a dependency order, and
 * `required` throws `std::runtime_error` when a row reads a slot that is still null. A `Placing`
 * value carries the state, the world, the quarter and the hardware store's buttons through all the
 * rows. Objects loaded from an asset path, and actor copies made with a texture, are kept in
 * `World::templates` under that path or texture.
 */
#include "kelvara3d/town/MarketQuarter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "kelvara3d/InventoryButton.h"
#include "kelvara3d/StateKelvara3D.h"
#include "kelvara3d/town/Shop.h"
#include "kelvara3d/world/World.h"
#include "platform/Value.h"
#include "terravox/Actor.h"
#include "terravox/BaseObject.h"
#include "terravox/Config.h"
#include "terravox/FireEffect.h"
#include "terravox/Light.h"
#include "terravox/Math.h"
#include "terravox/Mob.h"
#include "terravox/Model.h"
#include "terravox/Plane.h"
#include "terravox/Room.h"
#include "terravox/Space.h"
#include "terravox/Sprite.h"
#include "terravox/Updateables.h"
#include "terravox/engine/lights/PointLight.h"
#include "terravox/engine/math/Color.h"

namespace kelvara3d {

namespace {

using platform::Future;
using terravox::Actor;
using terravox::BaseObject;
using terravox::Room;
using terravox::Space;
using Pointer = MarketQuarter::Pointer;
using Slot = Pointer MarketQuarter::*;

// What the rows' routines share while the quarter is placed.
struct Placing {
  // The three references point into the caller's objects; the `Placing` lives in
  // `placeMarketQuarter`'s coroutine frame for the whole loop, so rows and hooks can keep using
  // them across their awaits.
  StateKelvara3D& state;
  World& world;
  MarketQuarter& quarter;
  // The hardware store's inventory buttons by word: the pick-ups' and the shop's rows' are the same.
  std::map<std::string, std::shared_ptr<InventoryButton>> buttons = {};
};

// A world place: (x, y) and the height above the ground, or an offset from a room's point.
struct Place {
  // With `room` null, x and y are world coordinates; with a room slot they are offsets added to
  // that room's point, so {0.3, -1, 0, &bankRoom} with the bank at (375.4, 254.8) lands at (375.7,
  // 253.8).
  double x = 0;
  double y = 0;
  double z = 0;
  // The room's slot must already have been filled by an earlier row, or `worldPoint` throws
  // through `required`; `z` is never offset by the room and always goes to the placement call as
  // the height.
  Slot room = nullptr;
};

// A room: its point, its trigger, its ambient sound and its guide lines; `placeRoom` stores the
// result in `slot`.
struct RoomRow {
  Slot slot;
  double x;
  double y;
  // Either a distance (`.dist`) or a box (`minx`, `maxx`, `miny`, `maxy`), as the rows below use
  // it; passed unchanged to `Room::setDistanceTrigger`.
  Room::Bounds trigger;
  std::string sound;
  double volume;
  // An extra sound repeated with `gap` as its spacing, both passed as they stand to
  // `Room::createRoom`.
  std::optional<std::string> randomSound = std::nullopt;
  double gap = 30;
  // When true the room gets `Room::setAutoIndoors`; the courtyard row is the one that turns it
  // off.
  bool indoors = true;
  // Stored on the room as a "guide" list in its `extra` values, only when non-empty.
  std::vector<std::string> guide = {};
};

// Picks the state call that registers a placed character: citizen and fighter both use
// `addcitizennpc` and differ only in its flag, npc uses `addnpc` with the corpse flag and death
// sound, knight uses `addknightnpc`, none registers nothing.
enum class Registration { none, citizen, fighter, npc, knight };

// A hook that runs after its row is placed.
using Then = std::function<Future<void>(Placing& placing, Pointer object)>;

// A character, made either by loading `path` or by copying the actor that `source` returns, then
// placed, set up, turned, added to the scene, registered and given a trigger, in that order.
struct CharacterRow {
  Slot slot;
  // The name the character is registered under.
  std::string name;
  // A model to load, or (when empty) a copy of the actor that `source` gives.
  std::string path = "";
  // Called only when `path` is empty; it must return the actor to copy, and the rows wrap that in
  // `required` where the actor is a slot of this quarter.
  std::function<Pointer(Placing&)> source = nullptr;
  // Used only for copies: it is passed to `Actor::copyActor` and becomes the template key; loads
  // from `path` ignore it.
  std::optional<std::string> texture = std::nullopt;
  std::string action = "idle2";
  // Loaded with the armourer's clips (the other loads carry only their own).
  bool sharesAnimations = true;
  // Passed as `z` to `Actor::createActor`, so it matters only for loads from `path`; the rat sets
  // it to 0.
  std::optional<double> modelZ = 38;
  // Applied uniformly on all three axes right after the actor is stored in its slot.
  std::optional<double> scale = std::nullopt;
  // When true, `StateKelvara3D::setDefaultActor` is called on the actor before it is placed.
  bool standard = true;
  // Several places: one is chosen at random with equal chance. None: never placed nor added.
  std::vector<Place> places = {};
  // Passed to the hiding placement; characters are always placed with a hide distance of 4.
  std::optional<double> fadeIn = std::nullopt;
  // A heading, or a random one, or facing the player.
  std::optional<double> heading = std::nullopt;
  // Takes precedence over `heading` when both are set.
  bool randomHeading = false;
  // Keeps the actor turned towards the state's camera through `Space::faceObjectAlways`.
  bool facesPlayer = false;
  Registration registration = Registration::citizen;
  // Read only by the npc registration, together with `deathSound`.
  bool getcorpse = false;
  std::optional<std::string> deathSound = std::nullopt;
  // Half-size of the distance trigger (none when 0).
  double trigger = 0;
  // Left where it is made until a later step places it.
  bool placedLater = false;
  // After the place and before the facing (health, chatter).
  std::function<void(Placing&, const Pointer&)> setUp = nullptr;
  // Awaited last, after the registration and the trigger, so it can rely on both.
  Then then = nullptr;
};

// Model, plane and sprite load `path`; the two copy kinds clone the object in the row's `source`
// slot; light builds a point light in code.
enum class PropKind { model, plane, sprite, modelCopy, spriteCopy, light };

// `opacity` and `scale` are the selected look handed to `BaseObject::setHighlight`; the rest
// values are applied at once with `highlight(true, ...)`, so the outline shows before any
// selection.
struct Highlight {
  double opacity = 1;
  double scale = 1.05;
  double restScale = 1.05;
  double restOpacity = 1;
};

// Text shown over the object through `addMsgToObj`, with its scale and height; `placeProp` awaits
// it.
struct Label {
  std::string text;
  double scale = 0.3;
  double z = 20;
};

// A prop: made according to `kind`, stored in `slot` when set, scaled, placed, turned, added to
// the scene, then labelled, highlighted, made touchable and finally handed to `then`.
struct PropRow {
  Slot slot;
  PropKind kind;
  // The asset (models, planes, sprites) or the light's colour.
  std::string path = "";
  // For the copy kinds, the slot whose object is cloned; it must have been filled by an earlier
  // row.
  Slot source = nullptr;
  // Width and height are read only by the plane and sprite loads.
  double width = 0;
  double height = 0;
  std::optional<double> scale = std::nullopt;
  std::optional<std::string> texture = std::nullopt;
  // Lights: intensity 1, flickering, night only, this distance.
  double distance = 0;
  Place place = {};
  // Shown within this distance; none: shown at any distance.
  std::optional<double> hide = std::nullopt;
  // Heading, pitch and `turnPitchRoll` are applied in that order, each only when set.
  std::optional<double> heading = std::nullopt;
  std::optional<double> pitch = std::nullopt;
  std::optional<std::array<double, 3>> turnPitchRoll = std::nullopt;
  std::optional<Label> label = std::nullopt;
  std::optional<Highlight> highlight = std::nullopt;
  // When true the prop gets a touch trigger, which the shop rows pair with their label and
  // highlight.
  bool touch = false;
  Then then = nullptr;
};

// A step between rows: the shops' wiring and what the tables do not say.
struct StepRow {
  // Awaited by `placeRow` like any other row; it reads and writes the quarter through the
  // `Placing` it gets.
  std::function<Future<void>(Placing& placing)> run;
};

using Row = std::variant<RoomRow, CharacterRow, PropRow, StepRow>;

// Returns the pointer unchanged when it is non-null, otherwise throws `std::runtime_error` with
// the slot's name, so a row placed before the one it reads fails with that name.
Pointer required(const Pointer& object, const std::string& name) {
  if (!object) throw std::runtime_error("market quarter: \"" + name + "\" has not been placed");
  return object;
}

// The first object made from an asset path is the template of later copies.
void keepTemplate(World& world, const std::string& key, const Pointer& object) {
  // `emplace` leaves an existing entry in place, so the first object made under a key stays the
  // template: of the three meat props sharing one path, only the first is kept. An empty key or a
  // null object is skipped.
  if (!key.empty() && object) world.templates.emplace(key, object);
}

// Returns the world (x, y) of a place: the plain coordinates, or the room's point plus the
// offsets.
std::pair<double, double> worldPoint(const Placing& placing, const Place& place) {
  if (!place.room) return {place.x, place.y};
  const Pointer& room = required(placing.quarter.*place.room, "room");
  // A room whose coordinates come back empty counts as standing at 0 on that axis, so the offset
  // alone is used.
  return {Room::getX(*room).value_or(0) + place.x, Room::getY(*room).value_or(0) + place.y};
}

// With a hide distance the object is placed through the hiding call, which also takes the optional
// fade-in; without one it gets the plain surface placement and shows at any distance.
void setPlace(const Placing& placing, const Pointer& object, const Place& place, std::optional<double> hide,
              std::optional<double> fadeIn = std::nullopt) {
  const auto [x, y] = worldPoint(placing, place);
  if (hide) {
    Space::worldToLocalSurfaceObjHide(object, x, y, place.z, *hide, fadeIn);
  } else {
    Space::worldToLocalSurfaceObj(object, x, y, place.z);
  }
}

// Wraps the half-size in a `platform::Value` as the trigger's `dist`.
void setTrigger(const Pointer& object, double half) {
  BaseObject::setDistanceTrigger(object, {.dist = platform::Value(half)});
}

// Creates the room with the world's default room as its exit, adds it to the scene when there is
// one, sets its trigger, indoors flag and guide lines, then fills the slot; it never awaits.
Future<void> placeRoom(Placing& placing, const RoomRow& row) {
  const Pointer room = Room::createRoom(row.x, row.y,
                                        {.soundpath = row.sound,
                                         .volume = row.volume,
                                         .randomsoundpath = row.randomSound,
                                         .randomsoundgap = row.gap,
                                         .exitroom = placing.world.defaultRoom});
  // Without a scene the room is not added, but it is still configured and stored.
  if (placing.state.scene) placing.state.scene->add(room);
  Room::setDistanceTrigger(room, row.trigger);
  if (row.indoors) Room::setAutoIndoors(*room);
  if (!row.guide.empty()) {
    platform::ValueList lines;
    for (const std::string& line : row.guide) lines.emplace_back(line);
    room->extra.set("guide", std::move(lines));
  }
  placing.quarter.*row.slot = room;
  // The `co_return` makes this a coroutine so that `placeRow` can await every kind of row the same
  // way.
  co_return;
}

// Makes or copies the actor, keeps it as a template, stores it in its slot, then places, sets up,
// turns and registers it, and awaits the row's hook.
Future<void> placeCharacter(Placing& placing, const CharacterRow& row) {
  StateKelvara3D& state = placing.state;
  Pointer actor;
  // A loaded actor is kept under its path; a copy's key is replaced by its texture below.
  std::string key = row.path;
  if (!row.path.empty()) {
    // When `sharesAnimations` is set the armourer must already exist on the state, or `required`
    // throws before anything loads.
    auto creating = Actor::createActor(
        row.path, {.action = row.action,
                   .shareanimations = row.sharesAnimations ? required(state.armourer, "armourer") : nullptr,
                   .z = row.modelZ});
    actor = co_await creating;
  } else {
    auto copying = Actor::copyActor(row.source(placing), {.action = row.action, .texture = row.texture});
    actor = co_await copying;
    // A copy without a texture gets an empty key and so is not kept as a template, as with the
    // `storeman2` and `jeremy` rows.
    key = row.texture.value_or("");
  }
  keepTemplate(placing.world, key, actor);
  // The slot is filled before placement, so `setUp`, `then` and later rows all find the actor
  // there.
  placing.quarter.*row.slot = actor;
  if (row.scale) actor->scale.set(*row.scale, *row.scale, *row.scale);
  if (row.standard) state.setDefaultActor(actor);
  // With no places, or with `placedLater`, the actor is neither placed nor added to the scene, yet
  // it is still registered and given its trigger.
  if (!row.places.empty() && !row.placedLater) {
    size_t chosen = 0;
    // One place needs no draw. For the rat's three places a draw of 0.5 gives floor(1.5) = 1, the
    // second place; the `min` keeps a draw that reaches 1 from indexing past the last place.
    if (row.places.size() > 1) {
      const double r = terravox::Math::random();
      chosen =
          std::min(row.places.size() - 1, static_cast<size_t>(std::floor(r * static_cast<double>(row.places.size()))));
    }
    // Characters always use a hide distance of 4, with the row's fade-in when it has one.
    setPlace(placing, actor, row.places[chosen], 4, row.fadeIn);
  }
  // `setUp` runs after placement and before the heading and scene add, so chatter and health are
  // in place before the actor shows.
  if (row.setUp) row.setUp(placing, actor);
  if (!row.places.empty() && !row.placedLater) {
    if (row.randomHeading) {
      Space::objTurn(*actor, terravox::Math::random() * 360);
    } else if (row.heading) {
      Space::objTurn(*actor, *row.heading);
    }
    // The scene add comes after the heading, so the actor never shows facing the wrong way.
    if (state.scene) state.scene->add(actor);
    if (row.facesPlayer) Space::faceObjectAlways(actor, state.camera);
  }
  // Every case is handled, so `Registration::none` is the only way to skip registration.
  switch (row.registration) {
    case Registration::none:
      break;
    case Registration::citizen:
      state.addcitizennpc(actor, row.name, false);
      break;
    case Registration::fighter:
      state.addcitizennpc(actor, row.name, true);
      break;
    case Registration::npc:
      state.addnpc(actor, row.name, row.getcorpse, row.deathSound);
      break;
    case Registration::knight:
      state.addknightnpc(actor, row.name);
      break;
  }
  // A trigger of 0, the default, sets none.
  if (row.trigger > 0) setTrigger(actor, row.trigger);
  // The hook is awaited so the next row starts only after its work, such as a wielded picture, is
  // done.
  if (row.then) {
    auto then = row.then(placing, actor);
    co_await then;
  }
}

// Makes the object by kind, throws if nothing was made, then keeps the template, fills the slot
// and places, turns, shows, labels, highlights and hooks it, in that order.
Future<void> placeProp(Placing& placing, const PropRow& row) {
  StateKelvara3D& state = placing.state;
  Pointer object;
  // Loaded kinds are kept under their path; copies and lights clear the key so they never become
  // templates.
  std::string key = row.path;
  switch (row.kind) {
    case PropKind::model: {
      // Models take the row's optional texture as well as the path.
      auto loading = terravox::Model::createModel(row.path, row.texture);
      object = co_await loading;
      break;
    }
    case PropKind::plane: {
      auto loading = terravox::Plane::loadPlane(row.path, row.width, row.height, false);
      object = co_await loading;
      break;
    }
    case PropKind::sprite: {
      auto loading = terravox::Sprite::loadSprite(row.path, row.width, row.height, false);
      object = co_await loading;
      break;
    }
    case PropKind::modelCopy:
      // `clone(true)` copies the source slot's object; the source row must come earlier, as the
      // bucket and broom rows do for the homes' copies.
      object = required(placing.quarter.*row.source, "model")->clone(true);
      key.clear();
      break;
    case PropKind::spriteCopy:
      object = terravox::Sprite::cloneSprite(*required(placing.quarter.*row.source, "sprite"));
      key.clear();
      break;
    case PropKind::light: {
      // Lights get a fixed colour, intensity 1, the row's distance, flicker and night-only
      // behaviour; `lightTorch` builds its light with the same colour literal.
      auto light = std::make_shared<terravox::engine::PointLight>(int64_t{0xFFA500});
      light->intensity = 1;
      light->distance = row.distance;
      terravox::Light::addFlicker(light);
      terravox::Light::addNightOnly(light);
      object = light;
      key.clear();
      break;
    }
  }
  // The message names the row's path, which is empty for lights and copies.
  if (!object) throw std::runtime_error("market quarter: \"" + row.path + "\" made nothing");
  keepTemplate(placing.world, key, object);
  // Rows with a null slot are placed and shown but stored nowhere in the quarter.
  if (row.slot) placing.quarter.*row.slot = object;
  if (row.scale) object->scale.set(*row.scale, *row.scale, *row.scale);
  // Props have no fade-in; a row without `hide` is visible at any distance, like the barrel and
  // the chapel light.
  setPlace(placing, object, row.place, row.hide);
  if (row.heading) Space::objTurn(*object, *row.heading);
  if (row.pitch) Space::objPitch(*object, *row.pitch);
  // The three angles are applied together after any heading or pitch from the row.
  if (row.turnPitchRoll) {
    Space::setTurnPitchRoll(*object, (*row.turnPitchRoll)[0], (*row.turnPitchRoll)[1], (*row.turnPitchRoll)[2]);
  }
  // The scene add comes before the label, highlight and touch setup, so those act on an object
  // already in the scene.
  if (state.scene) state.scene->add(object);
  if (row.label) {
    auto labelling = state.addMsgToObj(object, row.label->text, row.label->scale, row.label->z);
    co_await labelling;
  }
  if (row.highlight) {
    // Highlights are set up with one fixed colour literal and the row's selected opacity and
    // scale; the deselect opacity is the row's rest opacity.
    BaseObject::setHighlight(object, state.scene, std::make_shared<terravox::engine::Color>(int64_t{0x0000FF}),
                             row.highlight->opacity,
                             {.deselectopacity = row.highlight->restOpacity, .scale = row.highlight->scale});
    // Turning the highlight on here, with the rest values, shows the outline as soon as the prop
    // is placed.
    BaseObject::highlight(object, true, {.opacity = row.highlight->restOpacity, .scale = row.highlight->restScale});
  }
  // The touch trigger is set before `then`, so a shop made in the hook is built on a prop that
  // already reacts to touch.
  if (row.touch) BaseObject::setTouchTrigger(*object);
  if (row.then) {
    auto then = row.then(placing, object);
    co_await then;
  }
}

// Dispatches on the row's alternative and awaits it; because `placeMarketQuarter` awaits this in
// turn, no two rows ever run at the same time.
Future<void> placeRow(Placing& placing, const Row& row) {
  if (const auto* room = std::get_if<RoomRow>(&row)) {
    auto placed = placeRoom(placing, *room);
    co_await placed;
  } else if (const auto* character = std::get_if<CharacterRow>(&row)) {
    auto placed = placeCharacter(placing, *character);
    co_await placed;
  } else if (const auto* prop = std::get_if<PropRow>(&row)) {
    auto placed = placeProp(placing, *prop);
    co_await placed;
  } else if (const auto* step = std::get_if<StepRow>(&row)) {
    auto ran = step->run(placing);
    co_await ran;
  }
}

// ---- Hooks of single rows -----------------------------------------------------------------------------------

// A takeable pick-up of the hardware store's kind: value, take handling without a shown highlight, its button.
Then shopGood(std::string word, double value, bool wield, std::string icon) {
  // The word, value, wield flag and icon are copied into the returned hook, so one hook can be
  // kept and called after `shopGood` returns, as the torch row does.
  return
      [word = std::move(word), value, wield, icon = std::move(icon)](Placing& placing, Pointer object) -> Future<void> {
        StateKelvara3D& state = placing.state;
        // The word is also the value's key, so the shop's goods and the pick-up refer to the same
        // item.
        state.setValue(*object, word, value);
        // Take handling is set with `on` false, so the pick-up starts without its take highlight
        // showing.
        state.setGetObject(object, {.on = false});
        // A wieldable good gets a wield drop button, any other a plain drop button; the torch is
        // the only wielded one here.
        auto button = wield ? state.dropWieldButton(word, object, icon) : state.dropButton(word, object, icon);
        // The button is kept by word so the step that fills the hardware store can hand the shop
        // the same button the pick-up uses.
        placing.buttons[word] = button;
        // The pick-up uses the word as both its name and its kind.
        auto picking = state.setPickupObject(object, word, button, word);
        co_await picking;
      };
}

// A takeable copy lying in a home: default take handling, its drop button and pick-up.
Then homeGood(std::string word, std::optional<double> value, std::string icon) {
  // The home copies get default take handling; the value is set only when given, so the home
  // bucket has none and the home broom 20.
  return [word = std::move(word), value, icon = std::move(icon)](Placing& placing, Pointer object) -> Future<void> {
    StateKelvara3D& state = placing.state;
    if (value) state.setValue(*object, word, *value);
    state.setGetObject(object);
    // Unlike `shopGood`, the button is made inline and not recorded in `placing.buttons`.
    auto picking = state.setPickupObject(object, word, state.dropButton(word, object, icon), word);
    co_await picking;
  };
}

// The torch's flame (a volumetric fire for the page's camera) and its light, both carried by the torch.
Future<void> lightTorch(Placing& placing, Pointer torch) {
  // Attaches a fire mesh and a light to the torch and stores both in the quarter; it throws if no
  // fire maker has been configured.
  StateKelvara3D& state = placing.state;
  if (!terravox::Config::makeFire) throw std::runtime_error("market quarter: no fire maker for the shop torch");
  // The fire is made for the state's camera, as `Config::makeFire` requires one.
  const std::shared_ptr<terravox::FireEffect> fire = terravox::Config::makeFire(state.camera);
  // The mesh is read only after `init` finishes, so it is awaited first.
  auto starting = fire->init();
  co_await starting;
  const Pointer mesh = fire->mesh();
  // Scale, position and pitch are relative to the torch, because the mesh is added as the torch's
  // child next.
  mesh->scale.set(5, 5, 5);
  mesh->position.set(18, 0, 8);
  Space::objPitch(*mesh, -90);
  // As the torch's child the flame moves with the torch wherever it is carried or wielded.
  torch->add(mesh);
  // Registered with `Updateables` so the fire effect is advanced along with the engine's other
  // updateables.
  terravox::Updateables::add(fire);
  placing.quarter.torchFire = fire;
  // The shared Light clock is set from the state's clock before this light's flicker and
  // night-only behaviour are added.
  terravox::Light::clock = state.clock;
  auto light = std::make_shared<terravox::engine::PointLight>(int64_t{0xFFA500});
  light->intensity = 1;
  light->distance = 1.2;
  // Set relative to the torch, just above the flame mesh's anchor; distance 1.2 matches the home
  // candles' lights.
  light->position.y = 0.33;
  terravox::Light::addFlicker(light);
  terravox::Light::addNightOnly(light);
  torch->add(light);
  placing.quarter.torchLight = light;
}

// ---- The quarter, in the order it is built --------------------------------------------------------------------

constexpr const char* shopSound = "sounds/shop.mp3";
// The ambient loops shared by the shop rooms and the home rooms respectively.
constexpr const char* homeSound = "sounds/home.mp3";

// Builds the whole table afresh on each call; its order is the build order, and each row that
// reads a slot comes after the row that fills it.
std::vector<Row> rows() {
  using MQ = MarketQuarter;
  // Zero offsets from a room: the hardware goods and the shop bottle stand exactly on their room's
  // point.
  const Place bottleShopPoint{0, 0, 0, &MQ::bottleShopRoom};
  const Place hardwarePoint{0, 0, 0, &MQ::hardwareRoom};
  std::vector<Row> list;

  // 1. Bank.
  list.push_back(RoomRow{.slot = &MQ::bankRoom,
                         .x = 375.4,
                         .y = 254.8,
                         .trigger = {.dist = 0.5},
                         .sound = shopSound,
                         .volume = 0.05,
                         .guide = {"Place your money here", "for safe keeping"}});
  // Because of `placedLater` this row loads, registers and gives a trigger to the manager but
  // leaves it unplaced; the step after the money row places it at the same offset.
  list.push_back(CharacterRow{.slot = &MQ::bankManager,
                              .name = "bankmanager",
                              .path = "assets/actors/bankmanager.glb",
                              .places = {{0.3, -1, 0, &MQ::bankRoom}},
                              .heading = 0,
                              .trigger = 1,
                              .placedLater = true});
  // The banking counter: a money model that shows within 4, labelled, outlined and touchable; it
  // uses the default selected scale of 1.05.
  list.push_back(PropRow{.slot = &MQ::bankMoney,
                         .kind = PropKind::model,
                         .path = "assets/models/money.glb",
                         .scale = 0.004,
                         .place = {375.77, 254.11, 0},
                         .hide = 4,
                         .label = Label{"Click for banking"},
                         .highlight = Highlight{.opacity = 1, .restScale = 1.05, .restOpacity = 0.7},
                         .touch = true});
  // Places the manager at the bank offset, turns it to heading 0 and adds it to the scene, which
  // `placeCharacter` skipped for this row.
  list.push_back(StepRow{[](Placing& placing) -> Future<void> {
    const Pointer manager = required(placing.quarter.bankManager, "bankmanager");
    setPlace(placing, manager, {0.3, -1, 0, &MQ::bankRoom}, 4);
    Space::objTurn(*manager, 0);
    if (placing.state.scene) placing.state.scene->add(manager);
    co_return;
  }});

  // 2. Beggar's courtyard.
  list.push_back(RoomRow{.slot = &MQ::courtyardRoom,
                         .x = 373.936,
                         .y = 267.67,
                         .trigger = {.dist = 0.5},
                         .sound = "sounds/courtyard.mp3",
                         .volume = 0.05,
                         .indoors = false});
  // Registered as an npc with a death sound; its chatter lines are attached in `setUp`, after
  // placement and before the heading.
  list.push_back(CharacterRow{
      .slot = &MQ::beggar,
      .name = "begger",
      .path = "assets/actors/citizen4.glb",
      .action = "sitidle",
      .places = {{-0.45, 0, -0.04, &MQ::courtyardRoom}},
      .heading = 90,
      .registration = Registration::npc,
      .deathSound = "sounds/die.mp3",
      .trigger = 2,
      .setUp = [](Placing&, const Pointer& beggar) {
        // The lines and the numeric arguments go to `Mob::setChatter` as they stand, with no delay
        // and a text scale of 0.4.
        terravox::Mob::setChatter(
            beggar,
            {"I just need a little money to buy to some food. Can you spare a few coins?",
             "I lost my money somewhere. Can I have a little just to tide me over for a while?",
             " ... in heavan all the interesting people are missing!",
             "Don't discourage someone who continually makes progress, no matter how slow",
             "Wise men talk because they have something to say unlike fools who talk because they have to say "
             "something",
             "People aren't against injustice because they hate injustice, they just dont want it to happen to them",
             "Give me some money."},
            300, 80, {.delay = std::nullopt, .scale = 0.4});
      }});
  // A flat sign near the courtyard with no slot, so nothing later refers to it.
  list.push_back(PropRow{.slot = nullptr,
                         .kind = PropKind::plane,
                         .path = "assets/textures/beggarsign.jpg",
                         .width = 0.15,
                         .height = 0.15,
                         .place = {373.47, 267.29, 0.07},
                         .hide = 4,
                         .heading = 12});

  // 3. Gaming room.
  list.push_back(RoomRow{.slot = &MQ::gamingRoom,
                         .x = 364.31,
                         .y = 247.71,
                         .trigger = {.dist = 0.5},
                         .sound = shopSound,
                         .volume = 0.05,
                         .randomSound = "sounds/dice.mp3",
                         .gap = 30,
                         .guide = {"Gaming room is currently", "only available to Marenta", "residence"}});
  // A copy of the state's `amon` actor with another texture; since it is a copy, its template key
  // is that texture path.
  list.push_back(CharacterRow{.slot = &MQ::dealer2,
                              .name = "dealer2",
                              .source = [](Placing& placing) { return required(placing.state.amon, "amon"); },
                              .texture = "assets/actors/citizen3h4.jpg",
                              .action = "carddeal",
                              .places = {{364.18, 248.16, 0}},
                              .heading = 90,
                              .trigger = 1});
  // Copies the template the world keeps under the citizen6 model path, and registers it as a
  // fighter.
  list.push_back(
      CharacterRow{.slot = &MQ::citizen62,
                   .name = "citizen62",
                   .source = [](Placing& placing) { return placing.world.templateOf("assets/actors/citizen6.glb"); },
                   .texture = "assets/actors/citizen62.jpg",
                   .action = "idle2",
                   .places = {{364.84, 248.1, 0}},
                   .heading = 270,
                   .registration = Registration::fighter});

  // 4. Bottle shop.
  list.push_back(RoomRow{.slot = &MQ::bottleShopRoom,
                         .x = 375.64,
                         .y = 267.14,
                         .trigger = {.dist = 0.5},
                         .sound = shopSound,
                         .volume = 0.05,
                         .guide = {"You can buy drinks from ", "here and take them with you.",
                                   "These drinks can give you a", "boost when your under the weather"}});
  // Placed 0.8 from the bottle shop's point; default registration as a citizen, so the shop below
  // can use it as its owner.
  list.push_back(CharacterRow{.slot = &MQ::bottleShopOwner,
                              .name = "bottleshopowner",
                              .path = "assets/actors/citizen7.glb",
                              .places = {{0.8, 0, 0, &MQ::bottleShopRoom}},
                              .heading = 270});
  // The shop's clickable sign, whose label sits 0.27 above it at scale 0.0017.
  list.push_back(PropRow{.slot = &MQ::bottleShopSign,
                         .kind = PropKind::plane,
                         .path = "assets/textures/bottleshop.png",
                         .width = 0.5,
                         .height = 0.32,
                         .place = {378, 267.6, 0.37},
                         .hide = 4,
                         .heading = 195,
                         .label = Label{"Click for drinks", 0.0017, 0.27},
                         .highlight = Highlight{.opacity = 1, .scale = 1.025, .restScale = 1.01, .restOpacity = 0.7},
                         .touch = true});
  // The shop is built from the sign and the owner and its opener is attached; this comes before
  // the bottle row, whose hook calls this shop's `attachCommands`.
  list.push_back(StepRow{[](Placing& placing) -> Future<void> {
    MarketQuarter& quarter = placing.quarter;
    quarter.bottleShop = Shop::bottleShop(placing.state, required(quarter.bottleShopSign, "bottle-shop sign"),
                                          quarter.bottleShopOwner, {1.02, 1});
    quarter.bottleShop->attachOpener(placing.world);
    co_return;
  }});
  // The bottle pick-up stands on the bottle shop's point and shows within 4.
  list.push_back(PropRow{.slot = &MQ::shopBottle,
                         .kind = PropKind::model,
                         .path = "assets/models/bottle.glb",
                         .scale = 0.04,
                         .place = bottleShopPoint,
                         .hide = 4,
                         .then = [](Placing& placing, Pointer bottle) -> Future<void> {
                           // Default take handling is set and its highlight is then switched off,
                           // so the bottle starts without an outline.
                           StateKelvara3D& state = placing.state;
                           state.setGetObject(bottle);
                           BaseObject::highlight(bottle, false);
                           // The bottle's button comes from the shop and is stored on the state,
                           // and the pick-up uses it with the "bottledrink" kind.
                           state.bottlebutton = Shop::makeBottleButton(state, bottle);
                           auto picking = state.setPickupObject(bottle, "bottle", state.bottlebutton, "bottledrink");
                           co_await picking;
                           // The shop's commands are attached only after the pick-up and its
                           // button exist.
                           placing.quarter.bottleShop->attachCommands(placing.world);
                           // The owner holds a bottle of his own.
                           const Pointer held = bottle->clone(true);
                           held->scale.set(5, 5, 5);
                           held->position.set(0, 0, 0);
                           Actor::wield(required(placing.quarter.bottleShopOwner, "bottleshopowner"), held,
                                        "Bip01_R_Finger11");
                         }});

  // 5. Brewery.
  list.push_back(
      RoomRow{.slot = &MQ::breweryRoom,
              .x = 373.351,
              .y = 241.526,
              .trigger = {.dist = 0.5},
              .sound = shopSound,
              .volume = 0.05,
              .guide = {"Many of the hotels", "and restaurants", "of Marenta", "get their drinks from here"}});
  // Registered under the name "citizen" with a trigger of 1.
  list.push_back(CharacterRow{.slot = &MQ::brewer,
                              .name = "citizen",
                              .path = "assets/actors/citizen.glb",
                              .places = {{374.39, 242.26, 0}},
                              .heading = 180,
                              .trigger = 1});
  // Without `hide` the barrel is visible at any distance; its touch opens the information panel
  // made in its hook.
  list.push_back(PropRow{.slot = &MQ::barrel,
                         .kind = PropKind::model,
                         .path = "assets/models/barrel.glb",
                         .scale = 0.005,
                         .place = {373.6, 243, 0},
                         .highlight = Highlight{.opacity = 1, .restScale = 1.025, .restOpacity = 0.5},
                         .touch = true,
                         .then = [](Placing& placing, Pointer barrel) -> Future<void> {
                           // An information panel rather than a shop, built on the barrel with one
                           // line of text, and only its opener is attached.
                           placing.quarter.brewery = Shop::information(
                               placing.state, barrel, {1.05, 1}, {"This is where most Marenta's alcohol is brewed"});
                           placing.quarter.brewery->attachOpener(placing.world);
                           co_return;
                         }});

  // 6. Butcher.
  list.push_back(RoomRow{.slot = &MQ::butcherRoom,
                         .x = 389.52,
                         .y = 245.9,
                         .trigger = {.minx = 389, .maxx = 391.2, .miny = 244.25, .maxy = 248.1},
                         .sound = shopSound,
                         .volume = 0.05,
                         .randomSound = "sounds/fly.mp3",
                         .gap = 30,
                         .guide = {"The butcher will", "buy any sort of meat", "not questions asked."}});
  // Placed 1 from the butcher room's point; it becomes the butcher shop's keeper below.
  list.push_back(CharacterRow{.slot = &MQ::butcher,
                              .name = "butcher",
                              .path = "assets/actors/butcher.glb",
                              .places = {{1, 0, 0, &MQ::butcherRoom}},
                              .heading = 270,
                              .trigger = 1});
  // A small npc loaded without the armourer's clips, at model height 0 and scale 0.01, placed at
  // one of three spots with a random heading; its health is set to 0.3 in `setUp` and it leaves a
  // corpse.
  list.push_back(
      CharacterRow{.slot = &MQ::rat,
                   .name = "rat",
                   .path = "assets/actors/rat.glb",
                   .action = "idle",
                   .sharesAnimations = false,
                   .modelZ = 0,
                   .scale = 0.01,
                   .standard = false,
                   .places = {{389.76, 245.18, 0}, {390.08, 247.31, 0}, {389.45, 246.78, 0}},
                   .randomHeading = true,
                   .registration = Registration::npc,
                   .getcorpse = true,
                   .deathSound = "sounds/rat.mp3",
                   .trigger = 4,
                   .setUp = [](Placing&, const Pointer& rat) { StateKelvara3D::setActorHealth(*rat, 0.3); }});
  // Three meat props from one path; only the first becomes the template, as `keepTemplate` keeps
  // the first entry.
  for (const auto& [x, y] : {std::pair{390.07, 245.45}, std::pair{389.9, 245.94}, std::pair{389.79, 246.3}}) {
    list.push_back(PropRow{.slot = nullptr,
                           .kind = PropKind::model,
                           .path = "assets/models/meat.glb",
                           .scale = 0.04,
                           .place = {x, y, 0},
                           .hide = 4,
                           .heading = 0});
  }
  // The selling counter: pitched flat, with a two-line label and a faint outline that keeps one
  // scale selected or not.
  list.push_back(PropRow{
      .slot = &MQ::butcherCounter,
      .kind = PropKind::model,
      .path = "assets/models/meat3.glb",
      .scale = 0.2,
      .place = {390.04, 246.33, 0},
      .hide = 4,
      .pitch = -90,
      .label = Label{"Click to sell meat\n", 0.007, 1.5},
      .highlight = Highlight{.opacity = 0.2, .scale = 1.08, .restScale = 1.08, .restOpacity = 0.2},
      .touch = true,
      .then = [](Placing& placing, Pointer counter) -> Future<void> {
        // The butcher shop gets both its opener and its commands here, using the counter and the
        // butcher actor.
        placing.quarter.butcherShop = Shop::butcher(placing.state, counter, placing.quarter.butcher, {1.2, 0.2});
        placing.quarter.butcherShop->attachOpener(placing.world);
        placing.quarter.butcherShop->attachCommands(placing.world);
        co_return;
      }});
  // A copy of the beggar with another texture, unregistered, placed near the rat; it must follow
  // both the beggar and the rat rows.
  list.push_back(CharacterRow{.slot = &MQ::ratWatcher,
                              .name = "",
                              .source = [](Placing& placing) { return required(placing.quarter.beggar, "begger"); },
                              .texture = "assets/actors/citizen42.jpg",
                              .action = "idle",
                              .standard = false,
                              .places = {{389.76, 245.47, 0}},
                              .heading = 90,
                              .registration = Registration::none,
                              .trigger = 1,
                              .then = [](Placing& placing, Pointer watcher) -> Future<void> {
                                // A custom trigger is set on top of the distance trigger the row
                                // already gave it.
                                BaseObject::setCustomTrigger(*watcher);
                                // The watcher keeps turning towards the rat, which is why the rat
                                // row comes first.
                                Space::faceObjectAlways(watcher, required(placing.quarter.rat, "rat"));
                                co_return;
                              }});

  // 7. Prison exercise yard.
  list.push_back(
      RoomRow{.slot = &MQ::exerciseYardRoom,
              .x = 365.82,
              .y = 279.45,
              .trigger = {.dist = 1.0},
              .sound = "sounds/courtyard.mp3",
              .volume = 0.01,
              .guide = {"Sometimes they let", "prisoners out for", "exercise.", "They get a really long workout"}});
  // Clears the quarter's exercise sound each time the quarter is placed.
  list.push_back(StepRow{[](Placing& placing) -> Future<void> {
    placing.quarter.exerciseSound = nullptr;
    co_return;
  }});
  // A model loaded only as the source for the two prisoners: with no places it is never placed or
  // shown, and it is left unregistered.
  list.push_back(CharacterRow{.slot = &MQ::exerciseTemplate,
                              .name = "",
                              .path = "assets/actors/citizen2.glb",
                              .action = "starjump",
                              .registration = Registration::none});
  // Both prisoners copy the exercise template with their own textures and fade in over 1; only
  // this one is a default actor and has a trigger.
  list.push_back(CharacterRow{
      .slot = &MQ::prisoner,
      .name = "prisoner",
      .source = [](Placing& placing) { return required(placing.quarter.exerciseTemplate, "exercise template"); },
      .texture = "assets/actors/citizen22.jpg",
      .action = "starjump",
      .places = {{366.417, 279.493, 0}},
      .fadeIn = 1,
      .heading = 180,
      .registration = Registration::fighter,
      .trigger = 2});
  list.push_back(CharacterRow{
      .slot = &MQ::prisoner2,
      .name = "prisoner2",
      .source = [](Placing& placing) { return required(placing.quarter.exerciseTemplate, "exercise template"); },
      .texture = "assets/actors/citizen23.jpg",
      .action = "starjump",
      .standard = false,
      .places = {{366.217, 279.493, 0}},
      .fadeIn = 1,
      .heading = 180,
      .registration = Registration::fighter});
  // The knight-registered guard, which the lodging's table knight copies later.
  list.push_back(CharacterRow{.slot = &MQ::guard,
                              .name = "guard",
                              .path = "assets/actors/knight.glb",
                              .places = {{365.81, 278.74, 0}},
                              .heading = 45,
                              .registration = Registration::knight,
                              .trigger = 2});

  // 8. Chapel.
  list.push_back(
      RoomRow{.slot = &MQ::chapelRoom,
              .x = 374.846,
              .y = 272.103,
              .trigger = {.dist = 0.5},
              .sound = "sounds/church.mp3",
              .volume = 0.05,
              .guide = {"If you die sometimes", "your spirit comes here", "and if you prey you", "are resurrected"}});
  // Placed at a 0.3, 0.3 offset from the chapel's point, registered as a fighter.
  list.push_back(CharacterRow{.slot = &MQ::prayingCitizen,
                              .name = "citizen5",
                              .path = "assets/actors/citizen5.glb",
                              .action = "pray",
                              .places = {{0.3, 0.3, 0, &MQ::chapelRoom}},
                              .heading = 0,
                              .registration = Registration::fighter,
                              .trigger = 2});
  // A night-only light 5 above the chapel floor with reach 20, shown at any distance since it has
  // no `hide`.
  list.push_back(
      PropRow{.slot = &MQ::chapelLight, .kind = PropKind::light, .distance = 20, .place = {374.65, 272.26, 5}});

  // 9. Hardware store.
  list.push_back(RoomRow{.slot = &MQ::hardwareRoom,
                         .x = 380.48,
                         .y = 258.71,
                         .trigger = {.dist = 0.5},
                         .sound = shopSound,
                         .volume = 0.2,
                         .guide = {"This general store", "buy and sells", "general items"}});
  // The storekeeper, loaded without the armourer's clips; the trading store's keeper copies it
  // later.
  list.push_back(CharacterRow{.slot = &MQ::storeman,
                              .name = "storeman",
                              .path = "assets/actors/storeman.glb",
                              .action = "idle",
                              .sharesAnimations = false,
                              .places = {{-0.9, 0, 0, &MQ::hardwareRoom}},
                              .heading = 90});
  // The store counter; its hook builds a fixed-stock shop from the counter and the storekeeper and
  // attaches only the opener, since the goods are added after the pick-ups exist.
  list.push_back(PropRow{.slot = &MQ::hardwareCounter,
                         .kind = PropKind::model,
                         .path = "assets/models/newspapers.glb",
                         .scale = 0.005,
                         .place = {380.34, 259.14, 0},
                         .hide = 4,
                         .label = Label{"Click for store"},
                         .highlight = Highlight{.opacity = 1, .restScale = 1.05, .restOpacity = 0.5},
                         .touch = true,
                         .then = [](Placing& placing, Pointer counter) -> Future<void> {
                           placing.quarter.hardwareStore =
                               Shop::fixedStock(placing.state, counter, placing.quarter.storeman, {1.1, 1}, 1.2, 0.8);
                           placing.quarter.hardwareStore->attachOpener(placing.world);
                           co_return;
                         }});
  // Bucket and broom are priced 20 and use plain drop buttons, recorded in `placing.buttons` for
  // the shop.
  list.push_back(PropRow{.slot = &MQ::shopBucket,
                         .kind = PropKind::model,
                         .path = "assets/models/bucket.glb",
                         .scale = 0.005,
                         .place = hardwarePoint,
                         .hide = 4,
                         .then = shopGood("bucket", 20, false, "icons/bucket.png")});
  list.push_back(PropRow{.slot = &MQ::shopBroom,
                         .kind = PropKind::model,
                         .path = "assets/models/broom.glb",
                         .scale = 0.01,
                         .place = hardwarePoint,
                         .hide = 4,
                         .then = shopGood("broom", 20, false, "icons/broom.png")});
  // The torch is the one wieldable good, priced 5.
  list.push_back(PropRow{
      .slot = &MQ::shopTorch,
      .kind = PropKind::model,
      .path = "assets/models/torch.glb",
      .scale = 0.007,
      .place = hardwarePoint,
      .hide = 4,
      .then = [good = shopGood("torch", 5, true, "icons/torch.png")](Placing& placing, Pointer torch) -> Future<void> {
        // The flame comes after the take handling, so that the highlight copy outlines the torch alone.
        auto taking = good(placing, torch);
        // The take handling is awaited before the flame is made, as the comment above explains.
        co_await taking;
        auto lighting = lightTorch(placing, torch);
        co_await lighting;
      }});
  // Runs after the three goods rows, so their buttons are in `placing.buttons`; the goods are
  // added first and the commands attached last.
  list.push_back(StepRow{[](Placing& placing) -> Future<void> {
    MarketQuarter& quarter = placing.quarter;
    // Each good gets its word, two text prefixes, its price and the pick-up's button.
    quarter.hardwareStore->addGood({"torch", "Torch: ", "Torch ", 5, placing.buttons["torch"]});
    quarter.hardwareStore->addGood({"bucket", "Bucket: ", "Bucket ", 20, placing.buttons["bucket"]});
    quarter.hardwareStore->addGood({"broom", "Broom: ", "Broom ", 20, placing.buttons["broom"]});
    quarter.hardwareStore->attachCommands(placing.world);
    co_return;
  }});

  // 10. Knights' lodging.
  list.push_back(RoomRow{.slot = &MQ::lodgingRoom,
                         .x = 383.968,
                         .y = 251.565,
                         .trigger = {.dist = 1.5},
                         .sound = homeSound,
                         .volume = 0.2,
                         .guide = {"Sometimes Knights Hospitaller", "stay here", "This place can get messy"}});
  // The lodging's wall decorations use a hide distance of 5 instead of the 4 used elsewhere.
  list.push_back(PropRow{.slot = nullptr,
                         .kind = PropKind::plane,
                         .path = "assets/textures/coatarms.png",
                         .width = 0.18,
                         .height = 0.2,
                         .place = {385.27, 248.1, 0.6},
                         .hide = 5,
                         .heading = 270});
  // The banner is oriented through all three angles at once rather than a heading.
  list.push_back(PropRow{.slot = nullptr,
                         .kind = PropKind::model,
                         .path = "assets/models/banner.glb",
                         .scale = 0.005,
                         .place = {386.1, 248.2, 0.6},
                         .hide = 5,
                         .turnPitchRoll = std::array<double, 3>{90, 90, 0}});
  // A copy of the guard, not a default actor and unregistered, seated writing at the table.
  list.push_back(CharacterRow{.slot = &MQ::tableKnight,
                              .name = "",
                              .source = [](Placing& placing) { return required(placing.quarter.guard, "guard"); },
                              .texture = "assets/actors/knight15.jpg",
                              .action = "sittablewrite",
                              .standard = false,
                              .places = {{383.5, 251.81, 0}},
                              .heading = 180,
                              .registration = Registration::none,
                              .then = [](Placing& placing, Pointer knight) -> Future<void> {
                                // The picture is loaded in the hook and kept as a template under
                                // its own path, as a path row would be.
                                auto loading = terravox::Plane::loadPlane("assets/textures/lady.jpg", 6, 18, false);
                                const Pointer picture = co_await loading;
                                keepTemplate(placing.world, "assets/textures/lady.jpg", picture);
                                // When the loaded plane has a child mesh, the first one is pitched
                                // and moved back so it faces out of the knight's hand.
                                if (!picture->children().empty()) {
                                  const Pointer mesh = picture->children().front();
                                  Space::objPitch(*mesh, 90);
                                  mesh->position.set(0, 0, -10);
                                }
                                // The picture is wielded on the left finger bone; the trigger of
                                // 1.3 is set here, since the row itself sets none.
                                Actor::wield(knight, picture, "Bip01_L_Finger11");
                                setTrigger(knight, 1.3);
                                // Set only after the picture is wielded and the trigger is set.
                                placing.quarter.tableKnightSeated = true;
                              }});

  // 11. Old lady's home.
  list.push_back(RoomRow{
      .slot = &MQ::oldLadyRoom, .x = 396.51, .y = 240.98, .trigger = {.dist = 1.5}, .sound = homeSound, .volume = 0.2});
  // No heading: the old lady keeps turning towards the camera, registered as an npc.
  list.push_back(CharacterRow{.slot = &MQ::oldLady,
                              .name = "oldlady",
                              .path = "assets/actors/citizenf2.glb",
                              .action = "idle",
                              .sharesAnimations = false,
                              .places = {{397.66, 241.29, 0}},
                              .facesPlayer = true,
                              .registration = Registration::npc,
                              .trigger = 1.5});
  // The pie stands 0.4 from the room's point and 0.2 up; its take action is labelled "Eat".
  list.push_back(PropRow{.slot = &MQ::applePie,
                         .kind = PropKind::model,
                         .path = "assets/models/applepie.glb",
                         .scale = 0.003,
                         .place = {0.4, 0, 0.2, &MQ::oldLadyRoom},
                         .hide = 4,
                         .label = Label{"Click eat"},
                         .then = [](Placing& placing, Pointer pie) -> Future<void> {
                           placing.state.setGetObject(pie, {.takelabel = "Eat"});
                           co_return;
                         }});
  // A clone of the hardware store's bucket, so it must come after that row; it gets no value.
  list.push_back(PropRow{.slot = &MQ::oldLadyBucket,
                         .kind = PropKind::modelCopy,
                         .source = &MQ::shopBucket,
                         .place = {0.6, 0.4, 0, &MQ::oldLadyRoom},
                         .hide = 4,
                         .then = homeGood("bucket", std::nullopt, "icons/bucket.png")});
  // The candle's light and sprite share one point; the sprite's slot is cloned for the next home's
  // candle.
  list.push_back(
      PropRow{.slot = nullptr, .kind = PropKind::light, .distance = 1.2, .place = {397.32, 240.97, 0.2}, .hide = 4});
  list.push_back(PropRow{.slot = &MQ::candle,
                         .kind = PropKind::sprite,
                         .path = "assets/textures/candle.png",
                         .width = 0.015,
                         .height = 0.08,
                         .place = {397.32, 240.97, 0.2},
                         .hide = 4});

  // 12. Leanne's home.
  list.push_back(RoomRow{
      .slot = &MQ::leanneRoom, .x = 399.82, .y = 233.65, .trigger = {.dist = 0.5}, .sound = homeSound, .volume = 0.2});
  // Faces the camera like the old lady, but is registered as a fighter; the `sarah` row copies it.
  list.push_back(CharacterRow{.slot = &MQ::leanne,
                              .name = "leanne",
                              .path = "assets/actors/citizenf.glb",
                              .action = "idle",
                              .sharesAnimations = false,
                              .places = {{400.1, 234.13, 0}},
                              .facesPlayer = true,
                              .registration = Registration::fighter,
                              .trigger = 1.5});
  // A clone of the store's broom, valued 20 like the shop's broom.
  list.push_back(PropRow{.slot = &MQ::leanneBroom,
                         .kind = PropKind::modelCopy,
                         .source = &MQ::shopBroom,
                         .place = {400.35, 234.0, 0},
                         .hide = 4,
                         .then = homeGood("broom", 20, "icons/broom.png")});

  // 13. Jeremy's home.
  list.push_back(RoomRow{
      .slot = &MQ::jeremyRoom, .x = 396.61, .y = 302.11, .trigger = {.dist = 0.5}, .sound = homeSound, .volume = 0.2});
  // Copies `citizen62` with no texture, so the copy keeps that actor's look and is not kept as a
  // template.
  list.push_back(
      CharacterRow{.slot = &MQ::jeremy,
                   .name = "jeremy",
                   .source = [](Placing& placing) { return required(placing.quarter.citizen62, "citizen62"); },
                   .action = "sittableidle",
                   .standard = false,
                   .places = {{-0.05, -0.5, -0.05, &MQ::jeremyRoom}},
                   .heading = 90,
                   .registration = Registration::fighter});
  // Copies `leanne` with its own texture; both diners sit at the same table offset from the room,
  // 0.8 apart along x.
  list.push_back(CharacterRow{.slot = &MQ::sarah,
                              .name = "sarah",
                              .source = [](Placing& placing) { return required(placing.quarter.leanne, "leanne"); },
                              .texture = "assets/actors/sarah.jpg",
                              .action = "sittableidle",
                              .standard = false,
                              .places = {{0.75, -0.5, -0.05, &MQ::jeremyRoom}},
                              .heading = 270,
                              .registration = Registration::fighter});
  // Resets the quarter's `jeremyWarned` flag each time the quarter is placed.
  list.push_back(StepRow{[](Placing& placing) -> Future<void> {
    placing.quarter.jeremyWarned = false;
    co_return;
  }});
  // Bread on the table offset, shown at any distance; its take handling keeps one scale whether
  // selected or not.
  list.push_back(PropRow{.slot = &MQ::bread,
                         .kind = PropKind::model,
                         .path = "assets/models/bread.glb",
                         .scale = 0.003,
                         .place = {0.3, -0.5, 0.15, &MQ::jeremyRoom},
                         .then = [](Placing& placing, Pointer bread) -> Future<void> {
                           placing.state.setGetObject(bread, {.scalenotselected = 1.1, .scaleselected = 1.1});
                           co_return;
                         }});
  // The second candle: a light and a sprite cloned from the `candle` slot, at the same point.
  list.push_back(
      PropRow{.slot = nullptr, .kind = PropKind::light, .distance = 1.2, .place = {397.15, 301.6, 0.15}, .hide = 4});
  list.push_back(PropRow{
      .slot = nullptr, .kind = PropKind::spriteCopy, .source = &MQ::candle, .place = {397.15, 301.6, 0.15}, .hide = 4});
  // The bed is loaded with a wood texture and gets a trigger of 0.5 in its hook.
  list.push_back(PropRow{.slot = &MQ::bed,
                         .kind = PropKind::model,
                         .path = "assets/models/bed.glb",
                         .scale = 0.0017,
                         .texture = "assets/textures/wood.jpg",
                         .place = {398, 302.1, 0},
                         .heading = 257,
                         .then = [](Placing&, Pointer bed) -> Future<void> {
                           setTrigger(bed, 0.5);
                           co_return;
                         }});

  // 14. Trading store.
  list.push_back(RoomRow{.slot = &MQ::tradingRoom,
                         .x = 384.037,
                         .y = 286.318,
                         .trigger = {.minx = 381.9, .maxx = 386.1, .miny = 283.5, .maxy = 287.5},
                         .sound = shopSound,
                         .volume = 0.05,
                         .guide = {"This general store", "will buy and sell", "anything of value.",
                                   "The markup is quite", "steep though!"}});
  // A copy of the storekeeper without a texture, so it is not kept as a template; the trading
  // store below uses it as keeper.
  list.push_back(CharacterRow{.slot = &MQ::storeman2,
                              .name = "storeman2",
                              .source = [](Placing& placing) { return required(placing.quarter.storeman, "storeman"); },
                              .action = "idle",
                              .standard = false,
                              .places = {{384.69, 284.81, 0}},
                              .heading = 315,
                              .trigger = 1.5});
  // The trading counter stands 0.24 up, is visible at any distance and keeps a 1.15 outline
  // selected or not.
  list.push_back(PropRow{
      .slot = &MQ::tradingCounter,
      .kind = PropKind::model,
      .path = "assets/models/clothes.glb",
      .scale = 0.005,
      .place = {384.14, 285.03, 0.24},
      .label = Label{"Click to trade"},
      .highlight = Highlight{.opacity = 1, .scale = 1.15, .restScale = 1.15, .restOpacity = 0.5},
      .touch = true,
      .then = [](Placing& placing, Pointer counter) -> Future<void> {
        MarketQuarter& quarter = placing.quarter;
        // The trading store gets both its opener and its commands here, from the counter and the
        // copied storekeeper.
        quarter.tradingStore = Shop::tradingStore(placing.state, counter, quarter.storeman2, {1.1, 1}, 1.3, 0.7);
        quarter.tradingStore->attachOpener(placing.world);
        quarter.tradingStore->attachCommands(placing.world);
        co_return;
      }});
  // A decorative sprite near the counter with no slot.
  list.push_back(PropRow{.slot = nullptr,
                         .kind = PropKind::sprite,
                         .path = "assets/textures/deadparrot.png",
                         .width = 0.09,
                         .height = 0.16,
                         .place = {384.65, 285.39, 0.23},
                         .hide = 4});
  return list;
}

}  // namespace

// Replaces the world's quarter with a fresh one, then runs every row in table order, awaiting
// each; an exception from a row ends the placing and leaves the quarter filled only up to that
// row.
platform::Future<void> placeMarketQuarter(StateKelvara3D& state, World& world) {
  world.marketQuarter = std::make_shared<MarketQuarter>();
  // `Placing` refers to the quarter owned by `world.marketQuarter`, which holds it for as long as
  // the rows run.
  Placing placing{state, world, *world.marketQuarter};
  // The range-for keeps the temporary table alive for the whole loop, so the row references that
  // `placeRow` and its callees hold across their awaits stay valid.
  for (const Row& row : rows()) {
    auto placed = placeRow(placing, row);
    co_await placed;
  }
}

}  // namespace kelvara3d
