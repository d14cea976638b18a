// The newsroom quarter's placement, step by step in its fixed order (it fixes the order of random draws and of
// registrations): the newsroom with Simon and its back room, the first post office, the property office, the dog's
// and the child's courtyards, the prison and the prisoners' cell. Each load is awaited before the next step.
#include "kelvara3d/town/NewsroomQuarter.h"

#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "kelvara3d/StateKelvara3D.h"
#include "kelvara3d/town/PropertyOffice.h"
#include "kelvara3d/town/SpyHunt.h"
#include "kelvara3d/town/TownCharacters.h"
#include "kelvara3d/town/detail/NewsroomParts.h"
#include "kelvara3d/town/detail/PlacementSteps.h"
#include "kelvara3d/world/World.h"
#include "platform/Console.h"
#include "terravox/Actor.h"
#include "terravox/BaseObject.h"
#include "terravox/Math.h"
#include "terravox/Mob.h"
#include "terravox/Model.h"
#include "terravox/Plane.h"
#include "terravox/Room.h"
#include "terravox/Space.h"
#include "terravox/Sprite.h"
#include "terravox/engine/objects/Group.h"

namespace kelvara3d {

using platform::Future;
using terravox::Actor;
using terravox::BaseObject;
using terravox::Space;
using Pointer = World::Pointer;

namespace {

constexpr uint32_t kBlue = 0xFF0000FFu;
constexpr uint32_t kBlack = 0xFF000000u;

// 1. The newsroom, Simon, the newspapers and the back room.
Future<void> newsroom(StateKelvara3D& state, World& world) {
  // The hunt object fetched here is used to register watchers on the room, the hidden message, the
  // desk journalist and the back room, and to set up Simon.
  const auto hunt = SpyHunt::of(state, world);
  const Pointer room =
      detail::makeRoom(state, world,
                       {.x = 378.26,
                        .y = 281.06,
                        .halfSize = 1,
                        .sound = "sounds/writing.mp3",
                        .volume = 0.1,
                        .indoors = true,
                        .guide = {"This is where", "news of Marenta", "is published.", "Simon is always around",
                                  "getting information about", "everything and everyone"}},
                       false);
  // The newsroom room is recorded on the state right after it is made, before the first await of
  // this step.
  state.roomNewsroom = room;

  // Each load is started into a named future and then awaited, so the next object is only created
  // once this one exists; the sign's text plane is halved in scale and wrapped in a group before
  // placement.
  auto makingSign = terravox::Plane::makeTextPlane("Marenta News", kBlack, 0);
  const auto signPlane = co_await makingSign;
  signPlane->scale.multiplyScalar(0.5);
  const auto sign = std::make_shared<terravox::engine::Group>();
  sign->add(signPlane);
  Space::worldToLocalSurfaceObjHide(sign, 379.23, 280.95, 1.3, 4);
  Space::objTurn(*sign, 0);
  state.scene->add(sign);

  // The message plane starts hidden and is handed to the hunt's newsroom watcher together with the
  // room.
  auto loadingMessage = terravox::Plane::loadPlane("assets/textures/newsroommessage.jpg", 0.15, 0.15, false);
  const Pointer message = co_await loadingMessage;
  Space::worldToLocalSurfaceObj(message, 378.89, 281.27, 0.2);
  Space::setTurnPitchRoll(*message, 45, 90, 0);
  message->visible = false;
  state.scene->add(message);

  // The room's distance trigger is set before the hunt registers its listener on that room.
  terravox::Room::setDistanceTrigger(room, {.dist = 1.0});
  hunt->watchNewsroom(room, message);

  auto loadingQuill = terravox::Sprite::loadSprite("assets/textures/quill.png", 0.02, 0.1, false);
  const Pointer quill = co_await loadingQuill;
  quill->scale.set(140, 140, 140);
  // The quill's first child is offset only when the sprite has children, so an empty sprite is
  // left unchanged.
  if (!quill->children().empty()) quill->children().front()->position.set(0, 0, 0.03);

  // The desk journalist is a copy of a template loaded earlier, with its own texture and a writing
  // action of about 1.5 s plus up to 0.2 s of random extra.
  const Pointer praying = world.templateOf("assets/actors/citizen5.glb");
  auto copyingDesk = Actor::copyActor(
      praying,
      {.action = "sittablewrite", .duration = 1.5, .randomduration = 0.2, .texture = "assets/actors/citizen52.jpg"});
  const Pointer desk = co_await copyingDesk;
  Space::worldToLocalSurfaceObjHide(desk, 378.33, 280.66, -0.022, 4);
  Space::objTurn(*desk, 0);
  state.scene->add(desk);
  state.addcitizennpc(desk, "journalist", false);
  BaseObject::setDistanceTrigger(desk, {.dist = 1.0});
  hunt->watchDeskJournalist(desk);
  // The quill is attached to the finger bone only after the desk actor is in the scene and
  // registered as a citizen.
  Actor::wield(desk, quill, "Bip01_R_Finger11");

  // Simon's setup is awaited in full, so the newspapers are loaded only after it completes.
  auto settingUpSimon = SpyHunt::setUpSimon(hunt, desk, quill);
  co_await settingUpSimon;

  auto loadingPapers = terravox::Model::createModel("assets/models/newspapers.glb");
  const Pointer papers = co_await loadingPapers;
  papers->scale.set(0.006, 0.0005, 0.005);
  Space::worldToLocalSurfaceObjHide(papers, 378.44, 281.04, 0.2, 4);
  Space::objTurn(*papers, 45);
  state.scene->add(papers);
  auto makingLabel = terravox::Sprite::makeTextSprite("Click to read", kBlue, 0, 300, {.bold = true});
  const Pointer label = co_await makingLabel;
  label->scale.set(0.1, 0.03, 1);
  Space::worldToLocalSurfaceObjHide(label, 378.44, 281.04, 0.25, 4);
  state.scene->add(label);
  // The papers get a blue highlight and a touch trigger, and clicking them shows the newspaper
  // lines through the town characters' reading watcher.
  detail::blueHighlight(state, papers, 1.1, 1.1, 0.5);
  BaseObject::setTouchTrigger(*papers);
  TownCharacters::of(state, world)->watchReading(papers, TownCharacters::newspaperLines());

  // The back room is created with exitToDefault set to false, and only the hunt watches it.
  const Pointer backRoom = detail::makeRoom(
      state, world,
      {.x = 376.17, .y = 281.29, .halfSize = 1.3, .sound = "sounds/home.mp3", .exitToDefault = false, .indoors = true});
  hunt->watchBackRoom(backRoom);

  // The back-room message is a clone of the newsroom message, placed near the back room with the
  // same turn, pitch and roll.
  const Pointer backMessage = message->clone();
  Space::worldToLocalSurfaceObjHide(backMessage, 375.33, 280.57, 0.03, 4);
  Space::setTurnPitchRoll(*backMessage, 45, 90, 0);
  state.scene->add(backMessage);
}

// A standard actor loaded from its own file, raised 38 and given the armourer's clips.
Future<Pointer> standardActor(StateKelvara3D& state, std::string path, std::string action = "idle") {
  // The armourer's animations are shared into the new actor, and it is set up as a default actor
  // before being returned.
  auto loading = Actor::createActor(path, {.action = action, .shareanimations = state.armourer, .z = 38});
  const Pointer actor = co_await loading;
  state.setDefaultActor(actor);
  co_return actor;
}

// 2. The first post office: the postie and the post bag.
Future<void> postOffice(StateKelvara3D& state, World& world) {
  // The room's handle is not kept; the room is only placed with its sound and guide lines.
  detail::makeRoom(state, world,
                   {.x = 365.77,
                    .y = 273.56,
                    .halfSize = 0.5,
                    .sound = "sounds/shop.mp3",
                    .indoors = true,
                    .guide = {"The post office", "is where Marenta residents", "post and get mail"}});
  auto loadingPostie = standardActor(state, "assets/actors/shopkeeper.glb", "idle2");
  const Pointer postie = co_await loadingPostie;
  // The postie stands at an offset from the room centre, 0.9 east and 0.2 south (366.67, 273.36),
  // turned 270.
  Space::worldToLocalSurfaceObjHide(postie, 365.77 + 0.9, 273.56 - 0.2, 0, 4);
  Space::objTurn(*postie, 270);
  state.scene->add(postie);
  state.addcitizennpc(postie, "postie", false);
  terravox::Mob::setSpeech(postie,
                           {"I know this bench is a bit high.", "But the builders went a bit over board.",
                            "And now Im stuck with it", "Anyway what can I do for you?"},
                           80, detail::townSpeech());

  auto loadingBag = terravox::Model::createModel("assets/models/bag.glb");
  const Pointer bag = co_await loadingBag;
  bag->scale.set(0.015, 0.015, 0.015);
  // The loaded bag is registered in the world's templates under its own path so it can be looked
  // up by that path later.
  world.templates.emplace("assets/models/bag.glb", bag);
  Space::worldToLocalSurfaceObjHide(bag, 366.19, 272.9, -0.02, 4);
  Space::objTurn(*bag, 20);
  state.scene->add(bag);
  // The mail label is awaited before the highlight and the touch trigger are set, so the bag is
  // never clickable without its label.
  auto labelling = state.addMsgToObj(bag, "Click to check mail", 0.1, 11);
  co_await labelling;
  detail::blueHighlight(state, bag, 1.08, 1.08, 0.5);
  BaseObject::setTouchTrigger(*bag);
  // The postie is passed to the reading watcher along with the first mail lines.
  TownCharacters::of(state, world)->watchReading(bag, TownCharacters::firstMailLines(), postie);
}

// 3. The property office: the lady, the guide model with the property menu, the pictures and the clock.
Future<void> propertyOffice(StateKelvara3D& state, World& world) {
  detail::makeRoom(state, world,
                   {.x = 407.11,
                    .y = 308,
                    .halfSize = 1,
                    .sound = "sounds/shop.mp3",
                    .indoors = true,
                    .guide = {"Here Marenta residents", "buy and sell", "property"}});
  auto loadingLady = standardActor(state, "assets/actors/citizenf4.glb");
  const Pointer lady = co_await loadingLady;
  // The lady is registered in the templates under her actor path right after loading.
  world.templates.emplace("assets/actors/citizenf4.glb", lady);
  Space::worldToLocalSurfaceObjHide(lady, 407.01, 308.59, 0, 4);
  Space::objTurn(*lady, 180);
  state.scene->add(lady);
  state.addcitizennpc(lady, "realestatelady", false);
  BaseObject::setDistanceTrigger(lady, {.dist = 1.0});
  // The property office sets up the lady's listener here, and the guide model's listener below
  // also receives the lady.
  PropertyOffice::watchLady(state, world, lady);

  auto loadingGuide = terravox::Model::createModel("assets/models/guide.glb");
  const Pointer guide = co_await loadingGuide;
  guide->scale.set(0.015, 0.015, 0.015);
  Space::worldToLocalSurfaceObjHide(guide, 406.71, 308.19, 0.23, 4);
  Space::objTurn(*guide, 75);
  state.scene->add(guide);
  detail::blueHighlight(state, guide, 1.03, 1.03, 0.5);
  BaseObject::setTouchTrigger(*guide);
  PropertyOffice::watchGuideModel(state, world, guide, lady);

  struct Picture {
    const char* path;
    double width;
    double height;
    double x;
    double y;
    double z;
    double turn;
  };
  // The table is static, so it is built once; each entry gives the path, width, height, position
  // and turn of one wall picture or the clock.
  static const std::vector<Picture> pictures{
      {"assets/textures/realestate.jpg", 0.25, 0.25, 406.96, 309.63, 0.47, 80},
      {"assets/textures/realestate4.jpg", 0.25, 0.2, 406.56, 309.63, 0.47, 80},
      {"assets/textures/realestate5.jpg", 0.25, 0.15, 406.16, 309.53, 0.47, 80},
      {"assets/textures/clock.png", 0.1, 0.4, 405.74, 309.23, 0.5, 85},
  };
  // The pictures are loaded and placed one at a time, in table order, because each load is awaited
  // inside the loop.
  for (const Picture& picture : pictures) {
    auto loading = terravox::Plane::loadPlane(picture.path, picture.width, picture.height, false);
    const Pointer plane = co_await loading;
    Space::worldToLocalSurfaceObjHide(plane, picture.x, picture.y, picture.z, 4);
    Space::objTurn(*plane, picture.turn);
    state.scene->add(plane);
  }
}

// 4. The dog's courtyard: the town dog made at the start of the town.
Future<void> dogCourtyard(StateKelvara3D& state, World& world) {
  detail::makeRoom(state, world, {.x = 372.2, .y = 269.8, .halfSize = 0.5, .sound = "sounds/courtyard.mp3"});
  // The dog is not loaded here but taken from the templates, so this step has no await of its own.
  const Pointer dog = world.templateOf("assets/actors/dog.glb");
  Space::worldToLocalSurfaceObjHide(dog, 371.99, 270.54, 0, 4, 1);
  // The dog's first child is turned to 0 before the whole dog gets a random turn, so only the
  // outer object carries the random heading.
  if (!dog->children().empty()) Space::objTurn(*dog->children().front(), 0);
  // This is the quarter's random draw: a random value scaled by 360 for the dog's heading, taken
  // at this point in the fixed order of steps.
  Space::objTurn(*dog, terravox::Math::random() * 360);
  state.scene->add(dog);
  state.addnpc(dog, "dog", true, std::string("sounds/yelp.mp3"));
  BaseObject::setDistanceTrigger(dog, {.dist = 1.5});
  TownCharacters::of(state, world)->watchDog(dog);
  // The explicit co_return makes this function a coroutine even though it never awaits, so it
  // still yields a Future<void>.
  co_return;
}

// 5. The child's courtyard.
Future<void> childCourtyard(StateKelvara3D& state, World& world) {
  detail::makeRoom(state, world, {.x = 365.66, .y = 231.75, .halfSize = 0.5, .sound = "sounds/courtyard.mp3"});
  auto loadingChild = standardActor(state, "assets/actors/child.glb");
  const Pointer child = co_await loadingChild;
  // The child's model is scaled to 0.0036 on every axis after the standard load.
  child->scale.set(0.0036, 0.0036, 0.0036);
  Space::worldToLocalSurfaceObjHide(child, 365.33, 232.03, 0, 4, 1);
  state.scene->add(child);
  BaseObject::setDistanceTrigger(child, {.dist = 0.8});
  // The town characters object is fetched once and used for the child's watcher after the child is
  // registered as an npc with its groan sound.
  const auto scripts = TownCharacters::of(state, world);
  state.addnpc(child, "child", false, std::string("sounds/groan.mp3"));
  scripts->watchChild(child);
}

// 6. The prison and its guard with his sword.
Future<void> prison(StateKelvara3D& state, World& world) {
  detail::makeRoom(state, world,
                   {.x = 368.479,
                    .y = 281.857,
                    .halfSize = 0.5,
                    .sound = "sounds/home.mp3",
                    .randomSound = "sounds/groan.mp3",
                    .indoors = true,
                    .guide = {"This where the", "bad people go.", "Not many people", "tend to leave this place"}});
  const Pointer knight = world.templateOf("assets/actors/knight.glb");
  auto copying = Actor::copyActor(knight, {.action = "idle2", .texture = "assets/actors/knight15.jpg"});
  // The guard is a knight template copy with its own texture, kept on the state as guard2.
  const Pointer guard = co_await copying;
  state.guard2 = guard;
  state.setDefaultActor(guard);
  Space::worldToLocalSurfaceObjHide(guard, 368.47, 282.42, 0, 4);
  Space::objTurn(*guard, 225);
  state.scene->add(guard);
  // The guard gets a custom trigger instead of a distance trigger, and the prison guard watcher is
  // registered on it.
  BaseObject::setCustomTrigger(*guard);
  TownCharacters::of(state, world)->watchPrisonGuard(guard);

  auto loadingSword = terravox::Model::createModel("assets/models/sword.glb");
  const Pointer sword = co_await loadingSword;
  sword->scale.set(0.002, 0.002, 0.002);
  // The sword is turned 90; its first child, when present, is pitched and turned 90 more, so the
  // blade is set apart from the outer object.
  Space::objTurn(*sword, 90);
  if (!sword->children().empty()) {
    const Pointer blade = sword->children().front();
    Space::objPitch(*blade, 90);
    Space::objTurn(*blade, 90);
  }
  world.templates.emplace("assets/models/sword.glb", sword);
  // The sword's wield setting is applied with false before it enters the scene and with true
  // after, and only then is it attached to the guard's right hand.
  state.setWeaponWield(sword, false, "sword");
  state.scene->add(sword);
  state.setWeaponWield(sword, true, "sword");
  Actor::wield(guard, sword, "Bip01_R_Hand");
  state.addnpc(guard, "guard", false);
}

// 7. The prisoners' cell: two shackled prisoners, the first with his chatter.
Future<void> cell(StateKelvara3D& state, World& world) {
  detail::makeRoom(
      state, world,
      {.x = 368.98,
       .y = 280.33,
       .halfSize = 0.5,
       .sound = "sounds/courtyard.mp3",
       .randomSound = "sounds/groan.mp3",
       .indoors = true,
       .guide = {"These poor prisoners", "are chained in manacles", "which is fair given", "what they done"}});
  // Both prisoners are copies of the same template, each with its own texture and the shackled
  // action.
  const Pointer starJumper = world.templateOf("assets/actors/citizen2.glb");
  auto copyingFirst = Actor::copyActor(starJumper, {.action = "shackled", .texture = "assets/actors/citizen24.jpg"});
  const Pointer first = co_await copyingFirst;
  state.setDefaultActor(first);
  // The first prisoner sits 0.88 east and 0.075 north of the cell centre, turned 270.
  Space::worldToLocalSurfaceObjHide(first, 368.98 + 0.88, 280.33 + 0.075, 0, 4);
  Space::objTurn(*first, 270);
  state.scene->add(first);
  // Only the first prisoner gets a distance trigger of 2.0 and a watcher for his chatter; the
  // second has neither.
  BaseObject::setDistanceTrigger(first, {.dist = 2.0});
  TownCharacters::of(state, world)->watchPrisoner(first);

  auto copyingSecond = Actor::copyActor(starJumper, {.action = "shackled", .texture = "assets/actors/citizen25.jpg"});
  const Pointer second = co_await copyingSecond;
  world.templates.emplace("assets/actors/citizen25.jpg", second);
  state.setDefaultActor(second);
  // The second prisoner sits 0.63 east and 0.35 south of the cell centre, with the same turn as
  // the first.
  Space::worldToLocalSurfaceObjHide(second, 368.98 + 0.63, 280.33 - 0.35, 0, 4);
  Space::objTurn(*second, 270);
  state.scene->add(second);
}

}  // namespace

Future<void> NewsroomQuarter::place(StateKelvara3D& state, World& world) {
  using Place = Future<void> (*)(StateKelvara3D&, World&);
  // The table fixes the order in which the steps run, and each name is the label given to its
  // step.
  static const std::pair<const char*, Place> places[] = {
      {"newsroom", newsroom},
      {"post office", postOffice},
      {"property office", propertyOffice},
      {"dog's courtyard", dogCourtyard},
      {"child's courtyard", childCourtyard},
      {"prison", prison},
      {"prisoners' cell", cell},
  };
  // A place that cannot be built (a template of an earlier district missing) is reported, and the next is built.
  std::vector<detail::PlacementStep> steps;
  // Each step's lambda captures state and world by reference and the step function by value, so
  // state and world must outlive the returned future.
  for (const auto& [name, place] : places)
    steps.push_back({name, [&state, &world, place] { return place(state, world); }});
  // The stop check reports true once the state is disposed or the world is closed, and it is
  // handed to placeSteps with the quarter's label.
  return detail::placeSteps("newsroom quarter", std::move(steps),
                            [&state, &world] { return state.disposed || world.closed; });
}

}  // namespace kelvara3d
