/*
 * Builds the coast district. Templates from earlier districts and the page field `postulant` are
 * read first. The two script objects are then created and registered, followed by the rooms, the
 * characters and the props. Each load or copy is awaited before the next one starts, so the
 * `Math::random` draws in `around` always come in the same order. Every character or prop a
 * handler needs is stored on `CoastScripts` or `FieldScripts` before that object's matching
 * `listen…` call. Most objects are placed through `put`, which registers them for distance hiding
 * and adds them to the scene.
 */
#include "kelvara3d/town/Coast.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "kelvara3d/InventoryButton.h"
#include "kelvara3d/StateKelvara3D.h"
#include "kelvara3d/town/CoastScripts.h"
#include "kelvara3d/town/FieldScripts.h"
#include "kelvara3d/world/World.h"
#include "platform/Value.h"
#include "terravox/Actor.h"
#include "terravox/BaseObject.h"
#include "terravox/Math.h"
#include "terravox/Model.h"
#include "terravox/Plane.h"
#include "terravox/Room.h"
#include "terravox/Space.h"
#include "terravox/Sprite.h"
#include "terravox/Texture.h"
#include "terravox/engine/math/Color.h"
#include "terravox/engine/math/Vector2.h"

namespace kelvara3d {

using platform::Future;
using terravox::Actor;
using terravox::BaseObject;
using terravox::Math;
using terravox::Room;
using terravox::Space;
using Pointer = std::shared_ptr<terravox::engine::Object3D>;

namespace {

// One room of the coast: its place, its square trigger, its sounds and the guide's lines; the default room is
// where the player is when he leaves it.
struct RoomRow {
  // Room centre in world coordinates, passed straight to `Room::createRoom`; `around` and the
  // shepherds read it back through `Room::getX`/`getY`.
  double x;
  double y;
  // Distance handed to `Room::setDistanceTrigger`; the rows use 0.5 for small spots like the boat
  // and tent, and up to 10 for open fields.
  double trigger;
  std::string sound;
  // Only the sheep fields set a random sound (the bleat); every other row passes nullopt and still
  // carries a gap of 30.
  std::optional<std::string> randomSound;
  double randomGap;
  // Stored as a `ValueList` under the room's "guide" key only when non-empty, so the sheep, dog
  // and shepherd fields get no such key.
  std::vector<std::string> guide;
};

// Every room plays its sound at volume 0.05 and exits to `world.defaultRoom`, so that room must
// already exist. The result is kept only when a later step places objects around the room or a
// script needs it.
Pointer makeRoom(const World& world, const RoomRow& row) {
  const Pointer room = Room::createRoom(row.x, row.y,
                                        {.soundpath = row.sound,
                                         .volume = 0.05,
                                         .randomsoundpath = row.randomSound,
                                         .randomsoundgap = row.randomGap,
                                         .exitroom = world.defaultRoom});
  Room::setDistanceTrigger(room, {.dist = row.trigger});
  if (!row.guide.empty()) {
    platform::ValueList lines;
    for (const auto& line : row.guide) lines.emplace_back(line);
    room->extra["guide"] = std::move(lines);
  }
  return room;
}

// Places a character or prop on the ground, hidden beyond `hide`, turned when a heading is given, in the scene.
void put(StateKelvara3D& state, const Pointer& object, double x, double y, double height, double hide,
         std::optional<double> heading = std::nullopt) {
  // Positions on the surface and registers the object to hide beyond `hide`. The shepherd at the
  // sheep field must later be taken out of that registration explicitly.
  Space::worldToLocalSurfaceObjHide(object, x, y, height, hide);
  // A heading of 0 still turns the object, because only nullopt skips the turn. The wild dog and
  // the battery cannon pass 0 on purpose.
  if (heading) Space::objTurn(*object, *heading);
  state.scene->add(object);
}

// By default a hidden object's trigger does not fire; `sheperd2` is the one caller that passes
// false.
void setTrigger(const Pointer& object, double distance, bool ignoreIfHidden = true) {
  BaseObject::setDistanceTrigger(object, {.dist = platform::Value(distance), .ignoreifhidden = ignoreIfHidden});
}

Pointer firstChild(const Pointer& object) {
  // Callers reach into a loaded model's first child (sprite plane, blade, mesh), so a null or
  // childless object stops placement with this error.
  if (!object || object->children().empty()) throw std::runtime_error("coast: a model without a child");
  return object->children().front();
}

// A random offset in -spread / 2 .. spread / 2 around a room's centre, x drawn first.
terravox::engine::Vector2 around(const Pointer& room, double spread) {
  // With a draw r, the offset is r·spread − spread/2. For spread 5 and r = 0.2 that is 1 − 2.5 =
  // −1.5. A room without a coordinate is treated as 0 on that axis.
  const double x = Room::getX(*room).value_or(0) + Math::random() * spread - spread / 2;
  const double y = Room::getY(*room).value_or(0) + Math::random() * spread - spread / 2;
  return {x, y};
}

}  // namespace

Future<void> Coast::place(StateKelvara3D& state, World& world) {
  // Every template is looked up before any script is registered or object added. The asset paths
  // must match the keys the earlier districts stored them under.
  const Pointer swordModel = world.templateOf("assets/models/sword.glb");
  const Pointer deadParrot = world.templateOf("assets/textures/deadparrot.png");
  const Pointer citizen = world.templateOf("assets/actors/citizen.glb");
  const Pointer citizen2 = world.templateOf("assets/actors/citizen2.glb");
  const Pointer prisoner = world.templateOf("assets/actors/citizen25.jpg");
  const Pointer knight2 = world.templateOf("assets/actors/knight2.glb");
  const Pointer dog = world.templateOf("assets/actors/dog.glb");
  const Pointer meatModel = world.templateOf("assets/models/meat.glb");
  // A missing `postulant` stops placement before any script is registered or any room or object is
  // made.
  if (!state.postulant) throw std::runtime_error("the page field postulant is not set");
  const Pointer postulant = state.postulant;

  // Both script objects hold the state only weakly. The world's `scripts` map is what keeps them
  // alive.
  const auto coast = std::make_shared<CoastScripts>(state.weak_from_this());
  const auto fields = std::make_shared<FieldScripts>(state.weak_from_this());
  world.scripts.set(CoastScripts::key, coast);
  world.scripts.set(FieldScripts::key, fields);

  // ---- Rooms ----
  makeRoom(world,
           {407.021,
            324.839,
            0.5,
            "sounds/surf.mp3",
            std::nullopt,
            30,
            {"Here is a boat", "for people of Marenta", "to sail around as they please.", "Maybe you could use it"}});
  makeRoom(world, {673.399,
                   546.944,
                   4.0,
                   "sounds/surf.mp3",
                   std::nullopt,
                   30,
                   {"Due to the coming", "invasion from Vashtir", "extra fortifications are being", "built"}});
  makeRoom(world, {373.5,
                   334.056,
                   0.5,
                   "sounds/fire.mp3",
                   std::nullopt,
                   30,
                   {"Here is a basic field", "tent for Knights Hospitaller", "in case of a battle"}});
  const Pointer kindlingField =
      makeRoom(world, {197.269,
                       114.397,
                       4,
                       "sounds/field.mp3",
                       std::nullopt,
                       30,
                       {"Ahh kindling.", "I know the smithy", "is always begging for kindling."}});
  // The north sheep field and the wild dog's room are stored on `fields` because the shepherd, the
  // flock, the dog and `listenSheepField` all read them.
  fields->sheepFieldRoom = makeRoom(world, {414.479, 260.357, 8, "sounds/field.mp3", "sounds/bah.mp3", 50, {}});
  const Pointer southSheepField = makeRoom(world, {393.97, 316.09, 8, "sounds/field.mp3", "sounds/bah.mp3", 50, {}});
  fields->wildDogRoom = makeRoom(world, {123.096, 512.404, 10, "sounds/field.mp3", std::nullopt, 30, {}});
  makeRoom(world, {467.69,
                   351.81,
                   0.5,
                   "sounds/field.mp3",
                   std::nullopt,
                   30,
                   {"Here is a battery", "that keeps Marenta safe.", "It is the front line of", "defense for Marenta",
                    "Vashtir would love to know", "more about this place"}});
  const Pointer shepherdsField = makeRoom(world, {363.45, 314.27, 8, "sounds/field.mp3", std::nullopt, 30, {}});
  // Called only after `sheepFieldRoom` is set two lines up.
  fields->listenSheepField(world);

  // ---- Characters ----
  // The old sailor with his parrot on his arm.
  {
    auto copying = Actor::copyActor(citizen2, {.action = "idle"});
    const Pointer drhector = co_await copying;
    // Only actors created here or from their own file are made default actors. The copies from
    // templates (gunner, guard, shepherds) skip this call.
    state.setDefaultActor(drhector);
    auto loading = terravox::Sprite::loadSprite("assets/textures/parrot.png", 0.15, 0.09, false);
    const Pointer parrot = co_await loading;
    // The sprite is scaled and its plane lifted before wielding, so it sits on the sailor's
    // left-arm bone with that offset.
    parrot->scale.set(100, 100, 100);
    firstChild(parrot)->position.set(0, 0, 0.03);
    Actor::wield(drhector, parrot, "Bip01_L_Arm");
    put(state, drhector, 409.07, 327.49, 0, 4);
    Space::faceObjectAlways(drhector, state.camera);
    state.addcitizennpc(drhector, "drhector", true);
    setTrigger(drhector, 3);
    coast->drhector = drhector;
    coast->listenSailor(world);
  }
  // The diggers.
  {
    auto creating = Actor::createActor("assets/actors/shoveler.glb",
                                       {.action = "shovel", .shareanimations = state.armourer, .z = 38});
    const Pointer shoveler = co_await creating;
    state.setDefaultActor(shoveler);
    put(state, shoveler, 672.72, 543.83, 0, 4, 90);
    state.addcitizennpc(shoveler, "shoveler", true);
    coast->shoveler = shoveler;

    // The second digger copies the first, already posed, with its own texture and a small random
    // animation duration.
    auto copying = Actor::copyActor(
        shoveler, {.action = "shovel", .randomduration = 0.1, .texture = "assets/actors/shoveler2.jpg"});
    const Pointer shoveler2 = co_await copying;
    put(state, shoveler2, 670.67, 543.69, 0, 4, 90);
    state.addcitizennpc(shoveler2, "shoveler2", true);
    setTrigger(shoveler2, 4);
    coast->shoveler2 = shoveler2;

    auto copyingCitizen = Actor::copyActor(citizen, {.action = "idle2"});
    const Pointer citizeniii = co_await copyingCitizen;
    put(state, citizeniii, 671.17, 545.19, 0, 4, 0);
    Space::faceObjectAlways(citizeniii, state.camera);
    state.addcitizennpc(citizeniii, "citizeniii", true);
    setTrigger(citizeniii, 4);
    coast->citizeniii = citizeniii;

    // Both digger listeners run only after all three diggers are stored on `coast`.
    coast->listenDiggerChatter(world);
    coast->listenDiggerDeaths(world);
  }
  // The dozing guard in the field tent; his startle state starts with him.
  {
    auto copying = Actor::copyActor(postulant, {.action = "sitidle"});
    const Pointer postulant3 = co_await copying;
    put(state, postulant3, 371.57, 331.48, 0, 4, 50);
    state.addknightnpc(postulant3, "postulant3");
    setTrigger(postulant3, 1);
    coast->postulant3 = postulant3;
    // −1 marks that the guard has not been startled yet. These startle fields are set before
    // `listenTentGuard` reads them.
    coast->tentGuardLastStartle = -1;
    coast->tentGuardSeated = true;
    coast->listenTentGuard(world);
  }
  // The shepherd who hides near the north sheep field.
  {
    auto copying = Actor::copyActor(prisoner, {.action = "idle2"});
    const Pointer shepherd = co_await copying;
    // Puts him 0.3 along x and 0.7 back along y from the north field's centre, slightly raised at
    // 0.05.
    put(state, shepherd, Room::getX(*fields->sheepFieldRoom).value_or(0) + 0.3,
        Room::getY(*fields->sheepFieldRoom).value_or(0) - 0.7, 0.05, 4);
    // Out of sight until he comes: hiding by distance would show him to a player who walks near his spot.
    shepherd->visible = false;
    Space::removeObjFromHide(*shepherd);
    fields->shepherd = shepherd;
  }
  // The flock, three sheep around each sheep field, sharing the dog's clips.
  {
    auto creating = Actor::createActor("assets/actors/sheep.glb", {.shareanimations = dog});
    const Pointer sheepTemplate = co_await creating;
    sheepTemplate->scale.set(0.005, 0.005, 0.005);
    // Each field appears three times, so the loop makes six sheep. The first three draw their
    // spots around the north field, the last three around the south field.
    for (const Pointer& field : {fields->sheepFieldRoom, fields->sheepFieldRoom, fields->sheepFieldRoom,
                                 southSheepField, southSheepField, southSheepField}) {
      auto copying = Actor::copyActor(sheepTemplate);
      const Pointer sheep = co_await copying;
      const auto spot = around(field, 5);
      // Each sheep's model child is turned to heading 0 before placing; the sheep themselves get
      // no heading.
      Space::objTurn(*firstChild(sheep), 0);
      put(state, sheep, spot.x, spot.y, 0, 5);
      state.addnpc(sheep, "sheep", true, std::string("sounds/bah.mp3"));
      setTrigger(sheep, 5);
      fields->listenSheep(world, sheep);
    }
  }
  // The wild dog, and its spot for the meat.
  terravox::engine::Vector2 dogSpot;
  {
    auto creating = Actor::createActor("assets/actors/wilddog.glb", {.duration = 3, .shareanimations = dog});
    const Pointer wilddog = co_await creating;
    wilddog->scale.set(0.005, 0.005, 0.005);
    Space::objTurn(*firstChild(wilddog), 0);
    // Kept outside the block because the meat is placed relative to this random spot further down.
    dogSpot = around(fields->wildDogRoom, 5);
    put(state, wilddog, dogSpot.x, dogSpot.y, 0, 8, 0);
    state.addnpc(wilddog, "wilddog", true, std::string("sounds/yelp.mp3"));
    setTrigger(wilddog, 1);
    fields->wilddog = wilddog;
    fields->listenWildDog(world);
  }
  // The battery's gunner.
  {
    auto copying = Actor::copyActor(knight2, {.texture = "assets/actors/knight22.jpg"});
    const Pointer knight23 = co_await copying;
    put(state, knight23, 470.51, 353.81, 0, 6);
    state.addknightnpc(knight23, "knight23");
    setTrigger(knight23, 4);
    coast->knight23 = knight23;
    coast->listenGunner(world);
  }
  // The shepherd who walks the fields; his trigger counts while he is hidden.
  {
    auto copying = Actor::copyActor(prisoner, {.action = "idle2"});
    const Pointer sheperd2 = co_await copying;
    terravox::Texture::setEmissive(*sheperd2, std::make_shared<terravox::engine::Color>(0x222222));
    put(state, sheperd2, Room::getX(*shepherdsField).value_or(0), Room::getY(*shepherdsField).value_or(0), 0.0, 20);
    state.addcitizennpc(sheperd2, "sheperd2", true);
    // Trigger radius and hide distance are both 20.
    setTrigger(sheperd2, 20, false);
    fields->sheperd2 = sheperd2;
    fields->listenSheperd2(world);
  }

  // ---- Props ----
  // The sword by the hideout, at rest in its template's pose.
  {
    // The clone's rotation is copied from the template, so the sword rests in the template's pose
    // before the blade is pitched and turned.
    const Pointer sword = swordModel->clone();
    StateKelvara3D::copyQuaternion(*sword, *swordModel);
    state.setWeaponWield(sword, false, "sword");
    const Pointer blade = firstChild(sword);
    Space::objPitch(*blade, 90);
    Space::objTurn(*blade, 90);
    put(state, sword, 322.93, 390.61, 0, 10, 90);
    state.setGetObject(sword, {.scalenotselected = 1.1, .scaleselected = 1.1});
    auto pickingUp = state.setPickupObject(sword, "sword", state.dropWieldButton("sword", sword, "icons/sword.png"),
                                           std::string("sword"));
    // Awaited so the pickup registration finishes before the next prop starts.
    co_await pickingUp;
  }
  {
    // `cloneSprite` can give null when the template holds no sprite; that stops placement here.
    const Pointer parrot = terravox::Sprite::cloneSprite(*deadParrot);
    if (!parrot) throw std::runtime_error("the dead parrot template holds no sprite");
    parrot->scale.set(2.0, 2.0, 2.0);
    put(state, parrot, 323.23, 390.61, 0, 10);
  }
  {
    auto loading = terravox::Model::createModel("assets/models/boat2.glb");
    const Pointer boat = co_await loading;
    boat->scale.set(0.03, 0.03, 0.03);
    // The outer object and its first child get different names, "boat" and "boat2".
    boat->extra["name"] = "boat";
    firstChild(boat)->extra["name"] = "boat2";
    put(state, boat, 408.18, 328.47, 0, 20);
    // Also kept on the state as `boat2`, besides being passed to `listenBoat`.
    state.boat2 = boat;
    setTrigger(boat, 0.5);
    coast->listenBoat(world, boat);
  }
  // Declared outside the block because the battery cannon and all the cannons after it are cloned
  // from it.
  Pointer fortificationCannon;
  {
    auto loading = terravox::Model::createModel("assets/models/cannon.glb");
    fortificationCannon = co_await loading;
    fortificationCannon->scale.set(0.005, 0.005, 0.005);
    put(state, fortificationCannon, 668.8, 542.78, 0, 8);
    // The second fortification cannon is an unstored clone; only the first stays in reach.
    put(state, fortificationCannon->clone(), 674.8, 545.43, 0, 8);
  }
  {
    auto loading = terravox::Model::createModel("assets/models/kindling.glb");
    const Pointer kindling = co_await loading;
    kindling->scale.set(0.04, 0.04, 0.04);
    Space::objPitch(*kindling, -15);
    // Three piles, each with its own random spot around the kindling field and its own kindling
    // listener.
    for (int i = 0; i < 3; ++i) {
      const Pointer pile = kindling->clone();
      const auto spot = around(kindlingField, 4);
      put(state, pile, spot.x, spot.y, 0, 15);
      state.setGetObject(pile);
      fields->listenKindling(world, pile);
    }
  }
  {
    const Pointer meat = meatModel->clone();
    // The meat sits 0.18 from the wild dog's spot, moved from it at heading 0.
    const auto spot = Math::vectorMoveFoward(dogSpot.x, dogSpot.y, 0, 0.18);
    put(state, meat, spot.x, spot.y, 0, 6);
  }
  // Placed with heading 0; the firing cannon and the last cannon are clones of this one.
  const Pointer batteryCannon = fortificationCannon->clone();
  put(state, batteryCannon, 467.77, 355.13, 0, 8, 0);
  {
    auto loading = terravox::Model::createModel("assets/models/cannonballs.glb");
    const Pointer balls = co_await loading;
    balls->scale.set(0.01, 0.01, 0.01);
    put(state, balls, 469.84, 353.82, 0, 6, 0);
    put(state, balls->clone(), 473.92, 351.86, 0, 8);
    put(state, balls->clone(), 468.32, 354.91, 0, 8);
  }
  {
    // The flash is parented to this cannon and starts hidden; `CoastScripts` gets both through
    // `firingCannon` and `muzzleFlash`.
    const Pointer firing = batteryCannon->clone();
    put(state, firing, 470.6, 354.04, 0, 8);
    coast->firingCannon = firing;
    auto loading = terravox::Plane::loadPlane("assets/models/cannonfired.png", 60, 32, false, {.doublesided = true});
    const Pointer flash = co_await loading;
    const Pointer mesh = firstChild(flash);
    Space::objTurn(*mesh, 90);
    mesh->position.y = 35;
    mesh->position.z = 75;
    firing->add(flash);
    flash->visible = false;
    coast->muzzleFlash = flash;
  }
  {
    auto loading = terravox::Sprite::loadSprite("assets/models/cannonsplash.png", 0.6, 1.2, false);
    const Pointer splash = co_await loading;
    // Placed without `put`, so the splash is not registered for distance hiding. Its `position.y`
    // is then set to 0, overriding what the placement gave it.
    Space::worldToLocalSurfaceObj(splash, 476.31, 371.05, 0.47);
    splash->position.y = 0;
    splash->visible = false;
    state.scene->add(splash);
    coast->splash = splash;
  }
  {
    auto loading = terravox::Sprite::loadSprite("assets/textures/buoy.png", 0.2, 0.2, false);
    const Pointer buoy = co_await loading;
    // Placed at `coast->buoyPoint`, a value the script object holds before this step; it is not
    // set here.
    Space::worldToLocalSurfaceObj(buoy, coast->buoyPoint.x, coast->buoyPoint.y, 0);
    buoy->position.y = 0;
    state.scene->add(buoy);
  }
  // The last step: another clone of the battery cannon, with no heading passed.
  put(state, batteryCannon->clone(), 473.87, 352.38, 0, 8);
}

}  // namespace kelvara3d
