/*
 * Places the upper town and its acropolis. It first registers an ArmourOrderJob and an
 * AcropolisResidents in the world's script state, then builds the rooms, then awaits each
 * character, prop, light and pick-up in turn, filling the two scripts' fields as it goes. Many
 * characters and props are copies of templates found through world.templateOf, and the models it
 * loads itself are stored in world.templates. The job knight is placed last, after his saved flag
 * is read, and only then do both scripts listen; a missing armourer or scene, a non-group Trixie
 * or job knight, a candle template with no sprite or an absent fire maker throws and ends the
 * placement at that step.
 */
#include "kelvara3d/town/UpperTown.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "kelvara3d/InventoryButton.h"
#include "kelvara3d/StateKelvara3D.h"
#include "kelvara3d/town/AcropolisResidents.h"
#include "kelvara3d/town/ArmourOrderJob.h"
#include "kelvara3d/world/World.h"
#include "kelvara3d/world/detail/SavedValues.h"
#include "platform/Console.h"
#include "terravox/Actor.h"
#include "terravox/BaseObject.h"
#include "terravox/Config.h"
#include "terravox/Light.h"
#include "terravox/Mob.h"
#include "terravox/Model.h"
#include "terravox/Plane.h"
#include "terravox/Room.h"
#include "terravox/Space.h"
#include "terravox/Sprite.h"
#include "terravox/Updateables.h"
#include "terravox/engine/lights/Light.h"
#include "terravox/engine/lights/PointLight.h"
#include "terravox/engine/materials/ShaderMaterial.h"
#include "terravox/engine/objects/Group.h"

namespace kelvara3d {

namespace {

using platform::Future;
using terravox::Actor;
using terravox::BaseObject;
using terravox::Room;
using terravox::Space;
using Pointer = std::shared_ptr<terravox::engine::Object3D>;

// Wraps each text as a Value, so that a list of guide lines can be stored in a room's extra data.
platform::ValueList lines(std::initializer_list<const char*> texts) {
  platform::ValueList list;
  for (const char* text : texts) list.emplace_back(text);
  return list;
}

// Creates a room and gives it a distance trigger over `bounds` (a box or a radius `dist`). The
// guide lines are stored under "guide" only when some are given, so a room without a guide gets no
// such key at all.
Pointer room(double x, double y, Room::Options options, const Room::Bounds& bounds,
             const platform::ValueList& guide = {}) {
  Pointer made = Room::createRoom(x, y, options);
  Room::setDistanceTrigger(made, bounds);
  if (!guide.empty()) made->extra["guide"] = guide;
  return made;
}

// Places a node on the ground, hidden beyond `hide`, turned to `heading` when given, and adds it to the scene.
void put(StateKelvara3D& state, const Pointer& node, double x, double y, double z, double hide,
         std::optional<double> heading = std::nullopt, std::optional<double> fadeIn = std::nullopt) {
  Space::worldToLocalSurfaceObjHide(node, x, y, z, hide, fadeIn);
  if (heading) Space::objTurn(*node, *heading);
  state.scene->add(node);
}

// Sets an object's distance trigger. ignoreIfHidden defaults to true; only the two storeman
// walkers pass false.
void distanceTrigger(const Pointer& node, double dist, bool ignoreIfHidden = true) {
  BaseObject::setDistanceTrigger(node, {.dist = dist, .ignoreifhidden = ignoreIfHidden});
}

// Loads a model and scales it evenly on all three axes; a failed load throws out of the await and
// so ends the placement step that awaits it.
Future<Pointer> model(std::string path, double scale) {
  auto loading = terravox::Model::createModel(std::move(path));
  Pointer made = co_await loading;
  made->scale.set(scale, scale, scale);
  co_return made;
}

// A flickering, night-only lamp of the town's orange.
std::shared_ptr<terravox::engine::PointLight> lamp(double distance) {
  auto light = std::make_shared<terravox::engine::PointLight>(0xFFA500);
  light->intensity = 1;
  light->distance = distance;
  terravox::Light::addFlicker(light);
  terravox::Light::addNightOnly(light);
  return light;
}

// A new flame for the scene camera, in the per-frame update list.
Future<std::shared_ptr<terravox::FireEffect>> fire(std::shared_ptr<terravox::engine::Camera> camera) {
  // Fails before any flame is made when no fire maker is configured. init is awaited before the
  // flame joins the updateables, so the per-frame update never receives a flame that has not
  // finished starting.
  if (!terravox::Config::makeFire) throw std::runtime_error("the upper town's fires need the fire maker");
  auto flame = terravox::Config::makeFire(camera);
  auto starting = flame->init();
  co_await starting;
  terravox::Updateables::add(flame);
  co_return flame;
}

// A copy of the hardware store's torch without the flame mesh and light it carries: the copied mesh would be a
// frozen picture of a flame that no update moves, and the acropolis torch gets a flame and light of its own.
Pointer bareTorch(const Pointer& shopTorch) {
  // The deep clone's root has no parent and is skipped, so only nodes beneath it can be stripped:
  // any Light, and any node whose single material is a ShaderMaterial. They are collected first
  // and removed after the walk, so the traversal does not run over child lists it is changing.
  Pointer copy = shopTorch->clone(true);
  std::vector<Pointer> strip;
  copy->traverse([&strip](terravox::engine::Object3D& node) {
    if (node.parent() == nullptr) return;
    const bool light = dynamic_cast<terravox::engine::Light*>(&node) != nullptr;
    const auto& material = node.material.single();
    const bool flame = material && dynamic_cast<terravox::engine::ShaderMaterial*>(material.get()) != nullptr;
    if (light || flame) strip.push_back(node.shared_from_this());
  });
  for (const Pointer& node : strip) {
    if (auto* parent = node->parent()) parent->remove(node);
  }
  return copy;
}

// Throws with `what` in the message when the node is not a Group, because Trixie and the job
// knight are stored in Group-typed fields.
std::shared_ptr<terravox::engine::Group> asGroup(const Pointer& node, const char* what) {
  auto group = std::dynamic_pointer_cast<terravox::engine::Group>(node);
  if (!group) throw std::runtime_error(std::string("the upper town's ") + what + " is not a group");
  return group;
}

}  // namespace

Future<void> UpperTown::place(StateKelvara3D& state, World& world) {
  // Both checks run before any script is registered or anything is added to the scene, so a
  // missing armourer or scene leaves the world untouched.
  if (!state.armourer) throw std::runtime_error("the upper town's people need the armourer's clips");
  if (!state.scene) throw std::runtime_error("the upper town needs the scene");
  const Pointer armourer = state.armourer;
  const Pointer defaultRoom = world.defaultRoom;
  // Both scripts go into world.scripts before the first await, so they are reachable under their
  // keys even if a later step throws; any field whose step never ran stays empty.
  auto job = std::make_shared<ArmourOrderJob>(state.weak_from_this(), state.world);
  auto residents = std::make_shared<AcropolisResidents>(state.weak_from_this());
  world.scripts[ArmourOrderJob::key] = job;
  world.scripts[AcropolisResidents::key] = residents;

  // ---- Rooms --------------------------------------------------------------------------------------------------
  {
    // A box from 393.8 to 395.1 in x and 295.2 to 296.9 in y around the room's point at 394.9,
    // 296.43; Trixie is placed inside it further down.
    const Pointer trixieHouse =
        room(394.9, 296.43, {.soundpath = "sounds/home.mp3", .volume = 0.2, .exitroom = defaultRoom},
             {.minx = 393.8, .maxx = 395.1, .miny = 295.2, .maxy = 296.9});
    Room::setAutoIndoors(*trixieHouse);
  }
  room(391.787, 253.682,
       {.soundpath = "sounds/home.mp3",
        .volume = 0.2,
        .randomsoundpath = "sounds/trixie.mp3",
        .randomsoundgap = 50,
        .exitroom = defaultRoom},
       {.dist = 1.5});
  room(438.84, 280.25, {.soundpath = "sounds/acropolis.mp3", .volume = 0.05, .exitroom = defaultRoom}, {.dist = 2},
       lines({"This is the walkway", "up to the grand stoa", "where the Knights Hospitaller", "are based"}));
  // One guide text, shared by the acropolis stoa room and the grand stoa room.
  const platform::ValueList stoaGuide = lines(
      {"You are at the acropolis", "& this stoa was part", "of the temple of Athena Marentia",
       "which was completed around 300 BC.", "And this stoa was completed in the first century BC",
       "by the Greeks. It originally had a roof", "as part of a covered walkway", "& originally had 42 columns."});
  residents->acropolisStoaRoom = room(431.06, 273.42,
                                      {.soundpath = "sounds/acropolis.mp3",
                                       .volume = 0.05,
                                       .randomsoundpath = "sounds/meow.mp3",
                                       .randomsoundgap = 30,
                                       .exitroom = defaultRoom},
                                      {.dist = 1.5}, stoaGuide);
  // Unlike the rooms around it, the doorway has a 0.5 radius and no exitroom. It is kept both on
  // the job and in state.roomQuartersdoorway, and the order card is later put on this same point,
  // 430.08, 278.29.
  job->quartersDoorway = room(430.08, 278.29, {.soundpath = "sounds/home.mp3", .volume = 0.05}, {.dist = 0.5},
                              lines({"This is the Church of Saint John &was build in the 12th century AD.",
                                     "It has become the ", "Knights Hospitaller headquarters."}));
  Room::setAutoIndoors(*job->quartersDoorway);
  state.roomQuartersdoorway = job->quartersDoorway;
  job->grandStoaRoom =
      room(428.58, 275.84, {.soundpath = "sounds/acropolis.mp3", .volume = 0.2, .exitroom = defaultRoom}, {.dist = 1.5},
           stoaGuide);
  room(431.09, 267.41, {.soundpath = "sounds/acropolis.mp3", .volume = 0.2, .exitroom = defaultRoom}, {.dist = 4},
       lines({"The Propylaea is a monumental stair case", "leading to the stoa below.",
              "It is part of the acropolis sanctury", "which was part of the temple of Athena Marentia",
              "that was finished around 300 BC.", "The Propylaea was built around that time too."}));
  room(427.39, 261.71, {.soundpath = "sounds/acropolis.mp3", .volume = 0.2, .exitroom = defaultRoom}, {.dist = 4},
       lines({"This is the Stoa of Psithyros & was built", "during the Roman period around 200 AD",
              "and is dedicated to the", "guiding spirit Psithyros."}));

  // ---- Characters -----------------------------------------------------------------------------------------------
  {
    // Trixie is loaded rather than copied and shares the armourer's animations. She is kept as a
    // template, and the trixie3 copy further down is made from her.
    auto loading = Actor::createActor("assets/actors/trixie.glb",
                                      {.action = "sexypose", .duration = 4.0, .shareanimations = armourer, .z = 38.0});
    const Pointer trixie = co_await loading;
    world.templates.emplace("assets/actors/trixie.glb", trixie);
    state.setDefaultActor(trixie);
    // Offset from the house's point: 394.9 - 0.1 = 394.8 and 296.43 - 0.6 = 295.83, inside the
    // house's box, at height 0.165, hidden beyond 2 and turned to 0.
    put(state, trixie, 394.9 - 0.1, 296.43 - 0.6, 0.165, 2, 0);
    state.addcitizennpc(trixie, "trixie", true);
    distanceTrigger(trixie, 2);
    state.trixie = asGroup(trixie, "Trixie");
    residents->trixie = trixie;
  }
  // One template, copied twice. Each copy is awaited before the next one starts, so the two
  // walkers are always made in this order.
  const Pointer storeman = world.templateOf("assets/actors/storeman.glb");
  {
    auto copying = Actor::copyActor(storeman);
    const Pointer walker = co_await copying;
    state.setDefaultActor(walker);
    put(state, walker, 393.03, 297.87, 0, 10, 45);
    state.addcitizennpc(walker, "storemanii", true);
    // Hide distance and trigger distance are both 10, and ignoreIfHidden is false, unlike every
    // other trigger set in this placement.
    distanceTrigger(walker, 10, false);
    residents->storemanii = walker;
  }
  {
    auto copying = Actor::copyActor(storeman);
    const Pointer walker = co_await copying;
    state.setDefaultActor(walker);
    put(state, walker, 389.64, 238.58, 0, 4, 45);
    state.addcitizennpc(walker, "smithyii", true);
    distanceTrigger(walker, 10, false);
    residents->smithyii = walker;
  }
  {
    // Copied from the residents' Trixie with the idle2 action and another texture; this copy keeps
    // facing the camera.
    auto copying =
        Actor::copyActor(residents->trixie, {.action = "idle2", .texture = std::string("assets/actors/trixie3.jpg")});
    const Pointer trixie3 = co_await copying;
    state.setDefaultActor(trixie3);
    put(state, trixie3, 392.69, 253.7, 0, 4);
    Space::faceObjectAlways(trixie3, state.camera);
    state.addcitizennpc(trixie3, "trixie3", true);
    distanceTrigger(trixie3, 4);
    residents->trixie3 = trixie3;
  }
  {
    auto copying = Actor::copyActor(world.templateOf("assets/actors/citizen.glb"),
                                    {.action = "sittable", .texture = std::string("assets/actors/citizen12.jpg")});
    const Pointer joker = co_await copying;
    state.setDefaultActor(joker);
    put(state, joker, 439.33, 280.35, 0, 4, 0, 1.0);
    state.addcitizennpc(joker, "fluteresident", true);
    distanceTrigger(joker, 1.5);
    residents->fluteresident = joker;
  }
  {
    auto copying = Actor::copyActor(world.templateOf("assets/actors/knight2.glb"),
                                    {.texture = std::string("assets/actors/knight22.jpg")});
    const Pointer teacher = co_await copying;
    state.setDefaultActor(teacher);
    put(state, teacher, 430.8, 274.1, 0, 4, 180, 1.0);
    state.addknightnpc(teacher, "knight22");
    const Pointer swordModel = world.templateOf("assets/models/sword.glb");
    // A deep clone of the sword template, given the template's rotation so the wielded blade sits
    // as the template does.
    const Pointer sword = swordModel->clone(true);
    StateKelvara3D::copyQuaternion(*sword, *swordModel);
    // Posing a character's sword leaves the player's own hand as it is.
    const std::string held = StateKelvara3D::weapon;
    state.setWeaponWield(sword, true, "sword");
    StateKelvara3D::weapon = held;
    Actor::wield(teacher, sword, "Bip01_R_Finger11");
    distanceTrigger(teacher, 0.7);
    state.knight22 = teacher;
    residents->knight22 = teacher;
  }
  {
    auto copying = Actor::copyActor(world.templateOf("assets/actors/knight.glb"),
                                    {.action = "sitidle", .texture = std::string("assets/actors/knight13.jpg")});
    const Pointer postulant = co_await copying;
    state.setDefaultActor(postulant);
    put(state, postulant, 431.42, 273.7, 0, 4, 270, 1.0);
    state.addknightnpc(postulant, "postulant");
    state.postulant = postulant;
  }
  Pointer jobKnight;
  {
    // Loaded here because the second postulant below is copied from him. He is placed only at the
    // end, once the saved job flag has been read.
    auto loading = Actor::createActor("assets/actors/knight3.glb",
                                      {.action = "sittableidle", .shareanimations = armourer, .z = 38.0});
    jobKnight = co_await loading;
    world.templates.emplace("assets/actors/knight3.glb", jobKnight);
    state.setDefaultActor(jobKnight);
  }
  {
    auto copying =
        Actor::copyActor(jobKnight, {.action = "sitidle", .texture = std::string("assets/actors/knight32.jpg")});
    const Pointer postulant2 = co_await copying;
    state.setDefaultActor(postulant2);
    put(state, postulant2, 431.4, 274.1, 0, 4, 270, 1.0);
    state.addknightnpc(postulant2, "postulant2");
    residents->postulant2 = postulant2;
  }
  {
    // The cat's first child, when it has one, is turned to 0. The cat sits on the acropolis stoa
    // room's point (431.06, 273.42) and gets a custom trigger as well as its distance trigger.
    auto loading = Actor::createActor("assets/actors/cat.glb", {.z = 0.0});
    const Pointer cat = co_await loading;
    world.templates.emplace("assets/actors/cat.glb", cat);
    cat->scale.set(0.01, 0.01, 0.01);
    if (!cat->children().empty()) Space::objTurn(*cat->children().front(), 0);
    put(state, cat, 431.06, 273.42, 0, 4, 0, 1.0);
    state.addnpc(cat, "cat", true, std::string("sounds/catfight.mp3"));
    BaseObject::setCustomTrigger(*cat);
    distanceTrigger(cat, 4);
    residents->cat = cat;
  }

  // ---- Props, lights and pick-ups ----------------------------------------------------------------------------
  {
    // Each pick-up is placed, given a value, made gettable and then registered. The registration
    // is awaited before the next object, so pick-ups are set up strictly in this order.
    auto loading = model("assets/models/opium.glb", 0.002);
    const Pointer opium = co_await loading;
    world.templates.emplace("assets/models/opium.glb", opium);
    put(state, opium, 394.04, 295.84, 0.25, 4);
    state.setValue(*opium, "opium", 50);
    state.setGetObject(opium, {.scalenotselected = 1.1, .scaleselected = 1.15});
    auto taking = state.setPickupObject(opium, "opium", state.dropButton("opium", opium, "icons/opium.png"));
    co_await taking;
  }
  {
    // Lamp and candle share one point next to the opium. When cloneSprite yields no sprite the
    // step throws, leaving the lamp already in the scene.
    const Pointer light = lamp(1.2);
    put(state, light, 394.1, 295.83, 0.25, 4);
    const auto candle = terravox::Sprite::cloneSprite(*world.templateOf("assets/textures/candle.png"));
    if (!candle) throw std::runtime_error("the candle template holds no sprite");
    put(state, candle, 394.1, 295.83, 0.25, 4);
  }
  {
    auto loading = model("assets/models/flute.glb", 0.01);
    const Pointer flute = co_await loading;
    world.templates.emplace("assets/models/flute.glb", flute);
    put(state, flute, 439.6, 280.35, 0.18, 4, 225);
    state.setValue(*flute, "flute", 50);
    state.setGetObject(flute, {.scalenotselected = 1.1, .scaleselected = 1.1});
    residents->flute = flute;
    // The flute's button comes from the residents' script rather than from a plain drop button.
    auto taking = state.setPickupObject(flute, "flute", residents->fluteButton(), std::string("flute"));
    co_await taking;
  }
  {
    // The flame mesh's scale, its offsets of 18 and 8 and its -90 pitch are set before the mesh is
    // attached, so they are in the torch's local space; the new lamp sits 0.33 up the torch.
    const Pointer torch = bareTorch(world.templateOf("assets/models/torch.glb"));
    auto lighting = fire(state.camera);
    const auto flame = co_await lighting;
    const Pointer mesh = flame->mesh();
    mesh->scale.set(5, 5, 5);
    mesh->position.x = 18;
    mesh->position.z = 8;
    Space::objPitch(*mesh, -90);
    torch->add(mesh);
    const auto light = lamp(1.2);
    light->position.y = 0.33;
    torch->add(light);
    terravox::Light::clock = state.clock;
    put(state, torch, 432.6, 272.96, 0.0, 4);
    state.setValue(*torch, "torch", 5);
    state.setGetObject(torch, {.scalenotselected = 1.2, .scaleselected = 1.3});
    auto taking = state.setPickupObject(torch, "torch", state.dropWieldButton("torch", torch, "icons/torch.png"),
                                        std::string("torch"));
    co_await taking;
  }
  {
    // A wide lamp (distance 20) over the flaming brand's point, 429.43, 268.65. It is placed
    // without a hide distance, unlike the other objects here.
    const Pointer light = lamp(20);
    Space::worldToLocalSurfaceObj(light, 429.43, 268.65, 0.5);
    state.scene->add(light);
  }
  {
    // The wood and its own small flame go into one group, raised 0.4, so that the brand is placed
    // as a single node.
    auto brand = std::make_shared<terravox::engine::Group>();
    auto loading = model("assets/models/flamingbrand.glb", 0.012);
    const Pointer wood = co_await loading;
    brand->add(wood);
    auto lighting = fire(state.camera);
    const auto flame = co_await lighting;
    flame->mesh()->scale.set(0.04, 0.04, 0.04);
    flame->mesh()->position.y = 0.4;
    brand->add(flame->mesh());
    put(state, brand, 429.43, 268.65, 0, 6);
  }
  {
    const Pointer arms = world.templateOf("assets/textures/coatarms.png")->clone(true);
    put(state, arms, 430.02, 280.4, 0.8, 4, 100);
  }
  {
    const Pointer banner = world.templateOf("assets/models/banner.glb")->clone(true);
    put(state, banner, 432.2, 276.8, 0.7, 4);
    Space::setTurnPitchRoll(*banner, 40, 90, 0);
  }
  {
    auto loading = model("assets/models/card.glb", 0.007);
    const Pointer card = co_await loading;
    world.templates.emplace("assets/models/card.glb", card);
    put(state, card, 430.08, 278.29, 0.0, 4);
    state.setGetObject(card, {.on = false});
    // The receipt action holds the job weakly, so the button does not keep the script alive and
    // does nothing once the script is gone.
    const std::weak_ptr<ArmourOrderJob> weakJob = job;
    job->orderCard = card;
    job->orderCardButton = state.dropReadButton(
        "card", card, {"ORDER for the armourers", "Leather pants", "Leather greaves.", "", "Yours sincerely", "Gerard"},
        "icons/card.png", {.extracustomlabel = std::string("Give receipt"), .extracustomfunc = [weakJob] {
                             if (const auto alive = weakJob.lock()) alive->givefunc();
                           }});
    auto taking = state.setPickupObject(card, "card", job->orderCardButton, std::string("card"));
    co_await taking;
  }
  {
    auto loading = model("assets/models/knife.glb", 0.01);
    const Pointer dagger = co_await loading;
    world.templates.emplace("assets/models/knife.glb", dagger);
    put(state, dagger, 431.16, 275.86, 0.0, 4);
    state.setValue(*dagger, "dagger", 50);
    state.setGetObject(dagger, {.scalenotselected = 1.1, .scaleselected = 1.1});
    auto taking = state.setPickupObject(dagger, "dagger", state.dropWieldButton("dagger", dagger, "icons/dagger.png"),
                                        std::string("dagger"));
    co_await taking;
  }
  {
    auto loading = model("assets/models/book.glb", 0.004);
    const Pointer book = co_await loading;
    world.templates.emplace("assets/models/book.glb", book);
    put(state, book, 430.3, 275.35, 0.25, 4);
    state.setValue(*book, "book", 50);
    state.setGetObject(book, {.scalenotselected = 1.1, .scaleselected = 1.1});
    auto button = state.dropReadButton("book", book,
                                       {"REVELATIONS", "And I stood upon the sand of the sea,",
                                        "and saw a beast rise up out of the sea,", "having seven heads and ten horns,",
                                        "and upon his horns ten crowns,", "and upon his heads the name of blasphemy."},
                                       "icons/book.png");
    auto taking = state.setPickupObject(book, "book", button, std::string("book"));
    co_await taking;
  }
  {
    auto loading = terravox::Plane::loadPlane("assets/textures/rosary.png", 0.11, 0.11, false);
    const Pointer rosary = co_await loading;
    world.templates.emplace("assets/textures/rosary.png", rosary);
    put(state, rosary, 430.6, 276.0, 0.125, 4);
    Space::setTurnPitchRoll(*rosary, 0, 90, 0);
    state.setValue(*rosary, "rosary", 0);
    state.setGetObject(rosary, {.color = 0x000088, .scalenotselected = 1.1, .scaleselected = 1.1});
    auto button = state.dropReadButton(
        "rosary", rosary,
        {"Our Father, Who art in heaven, Hallowed be Thy Name.",
         "Thy Kingdom come. Thy Will be done, on earth as it is in Heaven.", "Give us this day our daily bread.",
         "And forgive us our trespasses,", "as we forgive those who trespass against us.",
         "And lead us not into temptation, but deliver us from evil. Amen."},
        "assets/textures/rosary.png");
    auto taking = state.setPickupObject(rosary, "rosary", button, std::string("rosary"));
    co_await taking;
  }
  {
    const Pointer hauberk = world.templateOf("assets/models/hauberk.glb");
    // Two clones of one hauberk at two points. The first pass finds hauberk1 empty and fills it;
    // the second finds it set and fills hauberk2.
    const std::pair<double, double> places[] = {{430.6, 279.2}, {428.54, 280.53}};
    for (const auto& [x, y] : places) {
      const Pointer guarded = hauberk->clone(true);
      put(state, guarded, x, y, 0, 4, -75);
      state.setGetObject(guarded, {.color = 0x0000FF, .takelabel = "Take"});
      (job->hauberk1 ? job->hauberk2 : job->hauberk1) = guarded;
    }
  }
  {
    // A deep clone of the picture template, shrunk to 0.008 and rolled 90 degrees after placing.
    const Pointer lady = world.templateOf("assets/textures/lady.jpg")->clone(true);
    lady->scale.set(0.008, 0.008, 0.008);
    put(state, lady, 429.02, 279.45, 0.05, 4);
    Space::objRoll(*lady, 90);
  }
  {
    auto writing = terravox::Plane::makeTextPlane("Trixie was here", 0xFF000000u, 0, {.fontSize = 20, .width = 300});
    const Pointer bunk = co_await writing;
    bunk->scale.set(0.1, 0.1, 0.1);
    put(state, bunk, 428.84, 279.15, 0.4, 4, -90);
  }
  {
    // Fades in over 1.0 and keeps its own heading, because none is given.
    const Pointer bottle = world.templateOf("assets/models/bottle.glb")->clone(true);
    bottle->scale.set(0.05, 0.05, 0.05);
    put(state, bottle, 430.59, 276.81, 0, 4, std::nullopt, 1.0);
    state.setValue(*bottle, "bottle", 5);
    state.setGetObject(bottle, {.scalenotselected = 1.1, .scaleselected = 1.1});
    auto button = state.dropReadButton(
        "bottle", bottle, {"There is a note in the bottle. It reads:", "'Note to self. Dagger is under the bunk'"},
        "icons/bottle.png", {.label = "Examine"});
    auto taking = state.setPickupObject(bottle, "bottle", button);
    co_await taking;
  }

  // ---- The job knight at his desk, and the scripts ------------------------------------------------------------
  {
    // The saved "donejob" flag, false when unset, is awaited before the knight is placed. The job
    // therefore knows whether it was done before its knight appears and before listen runs.
    auto reading = detail::saved::readFlag("donejob", false);
    job->jobDone = co_await reading;
    put(state, jobKnight, ArmourOrderJob::homeX, ArmourOrderJob::homeY, 0, 6, ArmourOrderJob::homeHeading, 1.0);
    state.addknightnpc(jobKnight, "jobknight");
    distanceTrigger(jobKnight, 0.9);
    job->knight = asGroup(jobKnight, "job knight");
    state.jobknight = job->knight;
  }
  // The scripts start listening only after the steps above have filled their fields.
  job->listen(world);
  residents->listen(world);
}

}  // namespace kelvara3d
