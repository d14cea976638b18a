/*
 * Builds the taverns quarter: two taverns, the smithy, a second post office, the soup kitchen and
 * the weapons shop. `TavernsQuarter::place` creates the quarter and its four scripts, which share
 * a weak handle to the page, and stores the quarter in the world's scripts. It then hands one
 * placement coroutine per place to `detail::placeSteps`, in the listed order, together with a
 * check for a disposed page or a closed world. Each placer loads or copies models, stands them in
 * the scene, stores the handles on the quarter or its scripts and registers handlers that hold the
 * script weakly. The Smelly Bottle and soup kitchen steps clone the bowl and cheese models that
 * The Shepherds Baah step stores, and throw if they are missing.
 */
#include "kelvara3d/town/TavernsQuarter.h"

#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "kelvara3d/StateKelvara3D.h"
#include "kelvara3d/town/SecondPostOffice.h"
#include "kelvara3d/town/Shop.h"
#include "kelvara3d/town/Smithy.h"
#include "kelvara3d/town/Taverns.h"
#include "kelvara3d/town/WeaponsShop.h"
#include "kelvara3d/town/detail/PlacementSteps.h"
#include "kelvara3d/town/detail/TavernsQuarterParts.h"
#include "kelvara3d/world/World.h"
#include "platform/Console.h"
#include "terravox/Actor.h"
#include "terravox/BaseObject.h"
#include "terravox/Config.h"
#include "terravox/Model.h"
#include "terravox/Plane.h"
#include "terravox/Room.h"
#include "terravox/Space.h"
#include "terravox/Sprite.h"
#include "terravox/Updateables.h"
#include "terravox/engine/objects/Group.h"

namespace kelvara3d {

namespace {

using platform::Future;
using terravox::Actor;
using terravox::BaseObject;
using terravox::Room;
using terravox::Space;
using Pointer = TavernsQuarter::Pointer;
using Dispatcher = std::shared_ptr<terravox::engine::EventDispatcher>;

// Where the district's objects stand: hidden beyond 4 units of the player.
constexpr double hideDistance = 4;

// Registers `handler` for `type` on `trigger` through the world (so its close removes it), holding the script
// weakly: a handler that outlives its script does nothing.
template <typename Script>
void on(World& world, const Dispatcher& trigger, const char* type, const std::shared_ptr<Script>& script,
        std::function<void(Script&, const platform::Value&)> handler) {
  // Registering through the world, not on the trigger directly, lets the world remove the listener
  // when it closes. The lambda keeps only a weak pointer, so a listener never keeps its script
  // alive.
  world.listen(trigger, type,
               [weak = std::weak_ptr<Script>(script), handler = std::move(handler)](terravox::engine::Event& event) {
                 // The script is locked anew on each event. Once the script is gone the event is
                 // dropped, and the handler only ever sees the event's action value.
                 if (const auto alive = weak.lock()) handler(*alive, event.action);
               });
}

// Thin wrappers that fetch the dispatchers. The object must already have its trigger set, as every
// caller below does before registering.
Dispatcher distanceTrigger(const Pointer& object) {
  return BaseObject::getDistanceTrigger(*object);
}
Dispatcher touchTrigger(const Pointer& object) {
  return BaseObject::getTouchTrigger(*object);
}

// An indoor room with the default room as exit, added to the scene, with its trigger box and the guide's lines.
Pointer makeRoom(StateKelvara3D& state, World& world, double x, double y, const std::string& sound, double volume,
                 const Room::Bounds& bounds, const std::vector<std::string>& guide,
                 std::optional<std::string> randomSound = std::nullopt, double randomGap = 30) {
  // The room's exit is always the world's default room. The random sound is optional, and its gap
  // defaults to 30.
  const Pointer room = Room::createRoom(x, y,
                                        {.soundpath = sound,
                                         .volume = volume,
                                         .randomsoundpath = std::move(randomSound),
                                         .randomsoundgap = randomGap,
                                         .exitroom = world.defaultRoom});
  state.scene->add(room);
  // Bounds are either a distance (`{.dist = 1.4}`) or a box given by min and max x and y, as the
  // callers pass.
  Room::setDistanceTrigger(room, bounds);
  Room::setAutoIndoors(*room);
  // The guide lines are copied into a platform value list so they can be stored under the room's
  // extra "guide".
  platform::ValueList lines;
  for (const std::string& line : guide) lines.push_back(line);
  room->extra.set("guide", std::move(lines));
  return room;
}

// Places the object on the ground at (x, y) and height z, hidden beyond 4 units, turned to `heading`, in the scene.
void stand(StateKelvara3D& state, const Pointer& object, double x, double y, double z,
           std::optional<double> heading = std::nullopt) {
  // Every object placed here uses the shared 4-unit hide distance. With no heading given, the
  // object keeps the orientation it was created with.
  Space::worldToLocalSurfaceObjHide(object, x, y, z, hideDistance);
  if (heading) Space::objTurn(*object, *heading);
  state.scene->add(object);
}

// A character loaded from its file, raised 38 model units, with the armourer's clips and the standard scale.
Future<Pointer> standardActor(StateKelvara3D& state, std::string path, std::string action = "idle") {
  // Clips are shared from the page's armourer, so every standard actor uses the armourer's
  // animations, and the actor is raised 38 model units.
  auto loading =
      Actor::createActor(std::move(path), {.action = std::move(action), .shareanimations = state.armourer, .z = 38.0});
  Pointer actor = co_await loading;
  // The page's default actor setup runs only after loading finishes, and before the caller stands
  // the actor.
  state.setDefaultActor(actor);
  co_return actor;
}

// Copies an already loaded actor with a new starting action and, when given, another texture; the
// copy is returned once loading completes.
Future<Pointer> copyOf(Pointer source, std::string action, std::optional<std::string> texture = std::nullopt) {
  auto copying = Actor::copyActor(std::move(source), {.action = std::move(action), .texture = std::move(texture)});
  Pointer copy = co_await copying;
  co_return copy;
}

// A blue highlight copy under `parent`, shown at rest at `scale` and `opacity`; with no deselect opacity given, it
// returns to the resting opacity after a menu.
void restingHighlight(const Pointer& object, const Pointer& parent, double copyScale, double scale, double opacity) {
  // With this call a board given copy scale 1.05, scale 1.02 and opacity 0.5 rests at 1.02 and
  // 0.5, and after a menu closes it falls back to opacity 0.5.
  BaseObject::setHighlight(object, parent, town::highlightBlue(), 1.0,
                           {.deselectopacity = opacity, .scale = copyScale});
  BaseObject::highlight(object, true, {.opacity = opacity, .scale = scale});
}

// One table of dishes: a group scaled 0.005 at the place, not hidden by distance, holding the soup bowl and the
// plate of cheese, each highlighted under the group and labelled, both hidden until an order is served.
Future<void> placeTable(StateKelvara3D& state, Taverns::Tavern& tavern, Pointer soupBowl, Pointer cheese, double x,
                        double y) {
  // The 0.005 scale is on the group, so the dishes added under it keep their own scale. The group
  // is placed without a hide distance and sits at height 0.21.
  const Pointer table = std::make_shared<terravox::engine::Group>();
  table->scale.set(0.005, 0.005, 0.005);
  Space::worldToLocalSurfaceObj(table, x, y, 0.21);
  state.scene->add(table);
  // The dishes are labelled one after the other, each label awaited before the next dish is added.
  for (const Pointer& dish : {soupBowl, cheese}) {
    table->add(dish);
    BaseObject::setHighlight(dish, table, town::highlightBlue(), 1.0, {.deselectopacity = 0.5});
    auto labelling = state.addMsgToObj(dish, "Click to eat", 0.15, 15);
    co_await labelling;
  }
  // The tavern's fields are filled only once both labels exist, so `listenTable` and `hideDishes`
  // must run after this coroutine completes.
  tavern.table = table;
  tavern.soupBowl = soupBowl;
  tavern.cheese = cheese;
}

// Both dish handles are dereferenced here, so it may only run after `placeTable` has set them.
void hideDishes(const Taverns::Tavern& tavern) {
  tavern.soupBowl->visible = false;
  tavern.cheese->visible = false;
}

// The member pointer lets one function serve both taverns. The lambdas capture it and resolve it
// on the locked script, so no reference to a Tavern outlives the script.
void listenTable(World& world, const std::shared_ptr<Taverns>& taverns, Taverns::Tavern Taverns::*tavern) {
  // The touch trigger must be set before its dispatcher is fetched on the next line.
  BaseObject::setTouchTrigger(*(taverns.get()->*tavern).table);
  const Dispatcher trigger = touchTrigger((taverns.get()->*tavern).table);
  on<Taverns>(world, trigger, "trigger", taverns,
              [tavern](Taverns& self, const platform::Value& tap) { self.eatMenu(self.*tavern, tap); });
  on<Taverns>(world, trigger, "triggermenu", taverns,
              [tavern](Taverns& self, const platform::Value&) { self.meal(self.*tavern); });
}

// 1. The Shepherds Baah.
Future<void> placeShepherdsBaah(StateKelvara3D& state, World& world, TavernsQuarter& quarter) {
  const auto& taverns = quarter.taverns;
  Taverns::Tavern& tavern = taverns->shepherdsBaah;
  // A distance-bounded room of 1.4 with a quiet crowd sound at volume 0.05.
  quarter.shepherdsBaahRoom =
      makeRoom(state, world, 381.65, 254.19, "sounds/crowd.mp3", 0.05, {.dist = 1.4},
               {"The Shepherds Baah", "is where you can", "buy food. You always", "feel better after a good meal"});

  auto signLoading = terravox::Plane::loadPlane("assets/textures/sheperdsbaah.jpg", 0.3, 0.47, false);
  const Pointer sign = co_await signLoading;
  stand(state, sign, 381.97, 256.41, 1.2, 250);
  // The small sign is a clone of the loaded sign at half scale, standing lower (0.7) and turned to
  // 270.
  const Pointer smallSign = sign->clone();
  smallSign->scale.set(0.5, 0.5, 0.5);
  stand(state, smallSign, 382.05, 253.3, 0.7, 270);

  auto knightLoading = standardActor(state, "assets/actors/knight2.glb");
  const Pointer knight = co_await knightLoading;
  // The knight is stored as the template for its own path, so later `templateOf` calls with that
  // path get this actor.
  world.templates.emplace("assets/actors/knight2.glb", knight);
  stand(state, knight, 381.14, 255.25, 0, 0);
  state.addknightnpc(knight, "knight2");
  quarter.knight = knight;

  // The guest is copied from the page's `amon` actor, which must be set.
  auto guestCopying = copyOf(town::requireField(state.amon, "amon"), "sittableidle");
  const Pointer guest = co_await guestCopying;
  stand(state, guest, 381.44, 255.05, 0.05, 180);
  state.addcitizennpc(guest, "citizenii", true);

  // The flag is reset on each placement, so the old lady always starts unmoved in a new world.
  taverns->oldLadyMoved = false;
  auto gazerCopying = copyOf(world.templateOf("assets/actors/citizen42.jpg"), "sittableidle");
  const Pointer wallGazer = co_await gazerCopying;
  stand(state, wallGazer, 381.16, 254.63, 0, 90);
  state.addcitizennpc(wallGazer, "citizen42", true);
  taverns->wallGazer = wallGazer;
  // Both sitting and standing guests here use a 0.5 trigger distance, and each event is reduced to
  // entering or leaving before the script sees it.
  BaseObject::setDistanceTrigger(wallGazer, {.dist = 0.5});
  on<Taverns>(world, distanceTrigger(wallGazer), "trigger", taverns,
              [](Taverns& self, const platform::Value& action) { self.wallGazerTrigger(town::entering(action)); });

  auto ladyCopying = copyOf(world.templateOf("assets/actors/citizenf2.glb"), "idle");
  const Pointer oldLady = co_await ladyCopying;
  stand(state, oldLady, 381.54, 255.75, 0, 270);
  state.addcitizennpc(oldLady, "wench2", false);
  taverns->oldLady = oldLady;
  // The old lady is stored twice: as a guest for the scene triggers and as the tavern's server.
  tavern.server = oldLady;
  BaseObject::setDistanceTrigger(oldLady, {.dist = 0.5});
  on<Taverns>(world, distanceTrigger(oldLady), "trigger", taverns,
              [](Taverns& self, const platform::Value& action) { self.oldLadyTrigger(town::entering(action)); });

  // The board is a clone of the world's board template, so both taverns can use the same model.
  const Pointer board = world.templateOf("assets/models/board.glb")->clone();
  board->scale.set(0.005, 0.005, 0.005);
  stand(state, board, 381.88, 254.76, 0.2, 90);
  auto labelling = state.addMsgToObj(board, "Click for menu", 0.3, 30);
  co_await labelling;
  // The highlight copy is parented to the scene, not the board, and rests at 1.02 scale and 0.5
  // opacity.
  restingHighlight(board, state.scene, 1.05, 1.02, 0.5);
  BaseObject::setTouchTrigger(*board);
  tavern.board = board;
  on<Taverns>(world, touchTrigger(board), "trigger", taverns,
              [](Taverns& self, const platform::Value& tap) { self.menu(self.shepherdsBaah, tap); });

  auto bowlLoading = terravox::Model::createModel("assets/models/soupbowl.glb");
  const Pointer soupBowl = co_await bowlLoading;
  auto cheeseLoading = terravox::Model::createModel("assets/models/cheese.glb");
  const Pointer cheese = co_await cheeseLoading;
  // Unlabelled copies for the second table and the free soup.
  quarter.soupBowlModel = soupBowl->clone();
  quarter.cheeseModel = cheese->clone();
  // The original, labelled models go on this table, while the unlabelled clones above serve the
  // other places.
  auto placing = placeTable(state, tavern, soupBowl, cheese, 381.42, 254.6);
  co_await placing;
  // This must follow `placeTable`, which is what sets `tavern.table`.
  listenTable(world, taverns, &Taverns::shepherdsBaah);
  hideDishes(tavern);
  // The order handler is registered last, after the table exists and its dishes are hidden,
  // because ordering shows a dish on that table.
  on<Taverns>(world, touchTrigger(board), "triggermenu", taverns,
              [](Taverns& self, const platform::Value& command) { self.order(self.shepherdsBaah, command); });
}

// 2. The Smelly Bottle.
Future<void> placeSmellyBottle(StateKelvara3D& state, World& world, TavernsQuarter& quarter) {
  const auto& taverns = quarter.taverns;
  Taverns::Tavern& tavern = taverns->smellyBottle;
  // Unlike The Shepherds Baah, this room is a box, 392.6–396 in x and 299.1–300.4 in y.
  quarter.smellyBottleRoom = makeRoom(state, world, 392.83, 300.0, "sounds/crowd.mp3", 0.05,
                                      {.minx = 392.6, .maxx = 396, .miny = 299.1, .maxy = 300.4},
                                      {"The Smelly Bottle", "is a popular restaurant", "where you can buy fine food.",
                                       "When you aren't feelling well", "a fine meal does the trick"});
  // The room trigger, not the barmaid's own trigger, drives `barmaidRoom`.
  on<Taverns>(world, distanceTrigger(quarter.smellyBottleRoom), "trigger", taverns,
              [](Taverns& self, const platform::Value& action) { self.barmaidRoom(town::entering(action)); });

  auto barmaidCopying =
      copyOf(world.templateOf("assets/actors/citizenf4.glb"), "idle2", "assets/actors/citizenf42.jpg");
  const Pointer barmaid = co_await barmaidCopying;
  stand(state, barmaid, 393.35, 300.0, 0, 270);
  state.addcitizennpc(barmaid, "wench2ii", false);
  // The barmaid keeps turning to the camera, so the board she holds stays facing the player.
  Space::faceObjectAlways(barmaid, state.camera);
  taverns->barmaid = barmaid;
  tavern.server = barmaid;

  const Pointer board = world.templateOf("assets/models/board.glb")->clone();
  // The board's position is zeroed so that, once wielded, it sits at the hand bone. Its scale of
  // 0.3 is set for the bone, not for the world.
  board->scale.set(0.3, 0.3, 0.3);
  board->position.set(0, 0, 0);
  Actor::wield(barmaid, board, StateKelvara3D::wieldBone);
  // The board is parented to its own highlight copy, so the highlight follows the barmaid's hand;
  // it rests at scale 3 and opacity 0.8.
  restingHighlight(board, board, 3, 3, 0.8);
  BaseObject::setTouchTrigger(*board);
  tavern.board = board;
  on<Taverns>(world, touchTrigger(board), "trigger", taverns,
              [](Taverns& self, const platform::Value& tap) { self.menu(self.smellyBottle, tap); });

  // Reached only when The Shepherds Baah step did not store the models, for example if it stopped
  // before that point.
  if (!quarter.soupBowlModel || !quarter.cheeseModel) throw std::runtime_error("the dishes were not loaded");
  // Fresh clones are taken, so the stored models stay free for the soup kitchen.
  auto placing =
      placeTable(state, tavern, quarter.soupBowlModel->clone(), quarter.cheeseModel->clone(), 393.81, 299.61);
  co_await placing;
  listenTable(world, taverns, &Taverns::smellyBottle);
  hideDishes(tavern);
  on<Taverns>(world, touchTrigger(board), "triggermenu", taverns,
              [](Taverns& self, const platform::Value& command) { self.order(self.smellyBottle, command); });

  auto guestCopying = copyOf(world.templateOf("assets/actors/citizen.glb"), "sittable");
  const Pointer guest = co_await guestCopying;
  // The sitting guests stand at -0.05, slightly below the ground, unlike the standing ones at 0.
  stand(state, guest, 393.93, 299.85, -0.05, 270);
  state.addcitizennpc(guest, "citizenii", true);

  auto gazerCopying = copyOf(world.templateOf("assets/actors/citizen2.glb"), "sittable");
  const Pointer seaGazer = co_await gazerCopying;
  state.setDefaultActor(seaGazer);
  stand(state, seaGazer, 394, 299.38, -0.05, 315);
  state.addcitizennpc(seaGazer, "citizen22ii", true);
  // The flag is reset per placement, as with `oldLadyMoved`.
  taverns->seaGazerOutside = false;
  taverns->seaGazer = seaGazer;
  BaseObject::setDistanceTrigger(seaGazer, {.dist = 0.5});
  on<Taverns>(world, distanceTrigger(seaGazer), "trigger", taverns,
              [](Taverns& self, const platform::Value& action) { self.seaGazerTrigger(town::entering(action)); });

  // The barmaid's trigger reaches 0.8, farther than the guests' 0.5.
  BaseObject::setDistanceTrigger(barmaid, {.dist = 0.8});
  on<Taverns>(world, distanceTrigger(barmaid), "trigger", taverns,
              [](Taverns& self, const platform::Value& action) { self.barmaidTrigger(town::entering(action)); });
}

// 3. The smithy.
Future<void> placeSmithy(StateKelvara3D& state, World& world, TavernsQuarter& quarter) {
  const auto& smithy = quarter.smithy;
  // Besides the fire loop, the hammer sound plays at random with a gap of 60.
  quarter.smithyRoom =
      makeRoom(state, world, 381.064, 239.75, "sounds/fire.mp3", 0.05, {.dist = 0.5},
               {"The smithy is where", "armourers and weaponers", "buy and repair their", "weapons and armour.",
                "The smithy always complains about", "never having enough wood."},
               "sounds/smithyhammer.mp3", 60);

  // The fire factory comes from the scene configuration, and without it no forge can be built.
  if (!terravox::Config::makeFire) throw std::runtime_error("no fire maker (the scene configuration was not loaded)");
  const std::shared_ptr<terravox::FireEffect> fire = terravox::Config::makeFire(state.camera);
  // The effect is initialised before its mesh is taken, because the mesh is read only after init
  // completes.
  auto initialising = fire->init();
  co_await initialising;
  const Pointer flame = fire->mesh();
  flame->scale.set(0.04, 0.04, 0.04);
  stand(state, flame, 380.4, 239.63, 0.25);
  // Registered with the updateables so the fire is advanced each frame, and kept on the quarter so
  // the quarter holds a handle to it.
  terravox::Updateables::add(fire);
  quarter.forgeFire = fire;

  auto smithLoading = standardActor(state, "assets/actors/smithy.glb", "idle2");
  const Pointer smith = co_await smithLoading;
  stand(state, smith, 381.13, 239.46, 0, 0);
  state.addcitizennpc(smith, "smithy", false);
  smithy->smith = smith;
  // The smithy script, not the taverns script, receives the smithy room's trigger.
  on<Smithy>(world, distanceTrigger(quarter.smithyRoom), "trigger", smithy,
             [](Smithy& self, const platform::Value& action) { self.room(town::entering(action)); });
  smithy->kindlingValue = 20;

  auto hammerLoading = terravox::Model::createModel("assets/models/hammer.glb");
  const Pointer hammer = co_await hammerLoading;
  hammer->scale.set(0.2, 0.2, 0.2);
  // The hammer is wielded in a left finger bone, and its 0.2 scale is set for that bone.
  Actor::wield(smith, hammer, "Bip01_L_Finger11");
  auto labelling = state.addMsgToObj(hammer, "Click to sell", 0.6);
  co_await labelling;
  // Parented to the hammer itself, so the highlight moves with the smith's hand, resting at 5.2
  // scale and 0.8 opacity.
  restingHighlight(hammer, hammer, 5.2, 5.2, 0.8);
  BaseObject::setTouchTrigger(*hammer);
  smithy->hammer = hammer;
  // A tap opens the sale menu, and the chosen entry comes back through "triggermenu".
  on<Smithy>(world, touchTrigger(hammer), "trigger", smithy,
             [](Smithy& self, const platform::Value& tap) { self.menu(tap); });
  on<Smithy>(world, touchTrigger(hammer), "triggermenu", smithy,
             [](Smithy& self, const platform::Value& command) { self.sale(command); });

  auto heapLoading = terravox::Sprite::loadSprite("assets/textures/kindling.png", 0.3, 0.2, false);
  const Pointer heap = co_await heapLoading;
  stand(state, heap, 382.57, 238.52, 0);
  // Three kindling heaps are placed: the loaded sprite and two clones at other spots.
  stand(state, terravox::Sprite::cloneSprite(*heap), 380.14, 239.97, 0);
  stand(state, terravox::Sprite::cloneSprite(*heap), 382.02, 240.51, 0);
}

// 4. The second post office.
Future<void> placeSecondPostOffice(StateKelvara3D& state, World& world, TavernsQuarter& quarter) {
  const auto& office = quarter.postOffice;
  // The postie is placed relative to the room: (383.85 + 0.9, 257.93 − 0.2) = (384.75, 257.73).
  constexpr double roomX = 383.85;
  constexpr double roomY = 257.93;
  quarter.postOfficeRoom = makeRoom(state, world, roomX, roomY, "sounds/shop.mp3", 0.2,
                                    {.minx = 383.6, .maxx = 386.4, .miny = 256.3, .maxy = 257.95},
                                    {"This is where the people of", "Marenta send and recieve", "mail"});

  auto postieCopying =
      copyOf(world.templateOf("assets/actors/citizenf4.glb"), "idle2", "assets/actors/citizenf43.jpg");
  const Pointer postie = co_await postieCopying;
  stand(state, postie, roomX + 0.9, roomY - 0.2, 0, 270);
  state.addcitizennpc(postie, "postie2", false);
  office->postie = postie;
  on<SecondPostOffice>(
      world, distanceTrigger(quarter.postOfficeRoom), "trigger", office,
      [](SecondPostOffice& self, const platform::Value& action) { self.room(town::entering(action)); });

  const Pointer bag = world.templateOf("assets/models/bag.glb")->clone();
  stand(state, bag, 384.37, 257.32, 0);
  auto labelling = state.addMsgToObj(bag, "Click to check mail", 0.1, 11);
  co_await labelling;
  restingHighlight(bag, state.scene, 1.08, 1.08, 0.5);
  BaseObject::setTouchTrigger(*bag);
  office->bag = bag;
  // Any tap on the bag reads the mail, and the tap's value is ignored.
  on<SecondPostOffice>(world, touchTrigger(bag), "trigger", office,
                       [](SecondPostOffice& self, const platform::Value&) { self.read(); });
}

// 5. The soup kitchen.
Future<void> placeSoupKitchen(StateKelvara3D& state, World& world, TavernsQuarter& quarter) {
  const auto& taverns = quarter.taverns;
  // A distance-bounded room of 1 with the shop sound at volume 0.05.
  quarter.soupKitchenRoom =
      makeRoom(state, world, 386.73, 243.16, "sounds/shop.mp3", 0.05, {.dist = 1},
               {"When you arent feeling well", "a free bowl of soup will", "do the trick.", "Many homeless come here"});

  auto ladyLoading = standardActor(state, "assets/actors/citizenf3.glb");
  const Pointer soupLady = co_await ladyLoading;
  stand(state, soupLady, 387.77, 243.3, 0, 270);
  state.addcitizennpc(soupLady, "souplady", false);
  taverns->soupLady = soupLady;

  auto homelessCopying =
      copyOf(world.templateOf("assets/actors/citizen.glb"), "sittable", "assets/actors/citizen13.jpg");
  const Pointer homeless = co_await homelessCopying;
  stand(state, homeless, 387.15, 242.51, 0, 0);
  state.addcitizennpc(homeless, "homeless", true);
  taverns->homelessMan = homeless;

  if (!quarter.soupBowlModel) throw std::runtime_error("the soup bowl was not loaded");
  const Pointer soup = quarter.soupBowlModel->clone();
  // At the taverns the 0.005 scale sits on the table group. This bowl stands alone, so the scale
  // goes on the bowl itself.
  soup->scale.set(0.005, 0.005, 0.005);
  stand(state, soup, 386.61, 242.78, 0.2);
  auto labelling = state.addMsgToObj(soup, "Click to eat");
  co_await labelling;
  quarter.freeSoup = soup;
  on<Taverns>(world, distanceTrigger(quarter.soupKitchenRoom), "trigger", taverns,
              [](Taverns& self, const platform::Value& action) { self.soupKitchen(town::entering(action)); });
  // The bowl is made takeable under the label "Eat" and then marked as eatable.
  state.setGetObject(soup, {.takelabel = "Eat"});
  state.setEatObject(soup);
}

// 6. The weapons shop.
Future<void> placeWeaponsShop(StateKelvara3D& state, World& world, TavernsQuarter& quarter) {
  const auto& shop = quarter.weaponsShop;
  // The weaponer stands 0.9 beyond the room point at (383.71, 271.49), turned to 180.
  constexpr double roomX = 383.71;
  constexpr double roomY = 270.59;
  quarter.weaponsShopRoom = makeRoom(state, world, roomX, roomY, "sounds/shop.mp3", 0.05, {.dist = 0.5},
                                     {"You can buy fine", "weapons here &", "sell them for a", "good price"});

  auto weaponerLoading = standardActor(state, "assets/actors/weaponer.glb");
  const Pointer weaponer = co_await weaponerLoading;
  stand(state, weaponer, roomX, roomY + 0.9, 0, 180);
  state.addcitizennpc(weaponer, "weaponer", false);
  shop->weaponer = weaponer;

  auto signLoading = terravox::Plane::loadPlane("assets/textures/weaponer.png", 0.6, 0.32, false);
  const Pointer sign = co_await signLoading;
  stand(state, sign, 383.45, 272.4, 0.47, 105);
  auto labelling = state.addMsgToObj(sign, "Click for weapons", 0.0017, 0.22);
  co_await labelling;
  restingHighlight(sign, state.scene, 1.02, 1.01, 0.7);
  BaseObject::setTouchTrigger(*sign);
  shop->sign = sign;
  // These factors are passed to the fixed-stock shop below, next to the item values of 100.
  shop->buyFactor = 1.2;
  shop->sellFactor = 0.8;
  shop->swordValue = 100;
  shop->battleaxeValue = 100;
  shop->shop =
      Shop::fixedStock(state, sign, weaponer, {.scale = 1.02, .opacity = 1.0}, shop->buyFactor, shop->sellFactor);
  // The opener is attached through the world, as the other listeners are.
  shop->shop->attachOpener(world);

  const Pointer guardSword = world.templateOf("assets/models/sword.glb");
  const Pointer sword = guardSword->clone();
  // The first child is taken as the hilt when the clone has children. With none, the console line
  // reports "none" for it.
  const Pointer hilt = sword->children().empty() ? nullptr : sword->children().front();
  platform::Console::print("sword3 " + platform::formatDouble(sword->scale.x) + " " +
                           (hilt ? platform::formatDouble(hilt->scale.x) : std::string("none")));
  // The clone takes the template's rotation.
  StateKelvara3D::copyQuaternion(*sword, *guardSword);
  state.setWeaponWield(sword, false, "sword");
  state.setValue(*sword, "sword", shop->swordValue);
  Space::worldToLocalSurfaceObj(sword, roomX, roomY, 0.2);
  state.scene->add(sword);
  // The sword starts as not takeable, with the same 1.1 scale selected and not selected.
  state.setGetObject(sword, {.on = false, .scalenotselected = 1.1, .scaleselected = 1.1});
  shop->displaySword = sword;
  shop->swordTaken = false;
  on<WeaponsShop>(world, distanceTrigger(quarter.weaponsShopRoom), "trigger", shop,
                  [](WeaponsShop& self, const platform::Value& action) { self.room(town::entering(action)); });
  // The sword is placed again, this time at the shop's stand, at height 0 and hidden beyond 4
  // units.
  Space::worldToLocalSurfaceObjHide(sword, WeaponsShop::standX, WeaponsShop::standY, 0, hideDistance);
  shop->swordButton = state.dropWieldButton("sword", sword, "icons/sword.png", "icons/sword2.png");
  // Only the "triggermenu" event of the sword goes to `takeSword`, and its value is ignored.
  on<WeaponsShop>(world, touchTrigger(sword), "triggermenu", shop,
                  [](WeaponsShop& self, const platform::Value&) { self.takeSword(); });

  auto axeLoading = terravox::Model::createModel("assets/models/battleaxe.glb");
  const Pointer axe = co_await axeLoading;
  axe->scale.set(0.01, 0.01, 0.01);
  stand(state, axe, roomX, roomY, 0);
  state.setValue(*axe, "battleaxe", shop->battleaxeValue);
  state.setGetObject(axe, {.on = false});
  shop->battleaxe = axe;
  shop->battleaxeButton = state.dropWieldButton("battleaxe", axe, "icons/battleaxe.png");
  // The pickup setup is awaited before the goods are added, so the battleaxe is fully set up
  // first.
  auto pickingUp = state.setPickupObject(axe, "battleaxe", shop->battleaxeButton, "battleaxe");
  co_await pickingUp;

  // The goods refer to the wield buttons, so they can only be added after both `dropWieldButton`
  // calls.
  shop->shop->addGood({"sword", "Sword: ", "Sword: ", shop->swordValue, shop->swordButton});
  shop->shop->addGood({"battleaxe", "Battleaxe: ", "Battleaxe: ", shop->battleaxeValue, shop->battleaxeButton});
  on<WeaponsShop>(world, touchTrigger(sign), "triggermenu", shop,
                  [](WeaponsShop& self, const platform::Value& command) { self.trade(command); });
}

}  // namespace

// Returns null when nothing is stored under the quarter's key in the world's scripts.
std::shared_ptr<TavernsQuarter> TavernsQuarter::of(const World& world) {
  const platform::Value* held = world.scripts.find(key);
  return held ? held->asObject<TavernsQuarter>() : nullptr;
}

platform::Future<void> TavernsQuarter::place(StateKelvara3D& state, World& world) {
  const auto quarter = std::make_shared<TavernsQuarter>();
  // All four scripts share this weak page handle, so none of them keeps the page alive.
  const std::weak_ptr<StateKelvara3D> page = state.weak_from_this();
  quarter->taverns = std::make_shared<Taverns>(page);
  quarter->smithy = std::make_shared<Smithy>(page);
  quarter->postOffice = std::make_shared<SecondPostOffice>(page);
  quarter->weaponsShop = std::make_shared<WeaponsShop>(page);
  // The quarter is stored before any step runs, so `of` finds it while the places are still being
  // built.
  world.scripts.set(key, platform::Value(quarter));

  using Place = Future<void> (*)(StateKelvara3D&, World&, TavernsQuarter&);
  // The names label the steps for `placeSteps`, and the order matters because later steps reuse
  // models stored by the first.
  static constexpr std::pair<const char*, Place> places[] = {
      {"The Shepherds Baah", placeShepherdsBaah},
      {"The Smelly Bottle", placeSmellyBottle},
      {"smithy", placeSmithy},
      {"second post office", placeSecondPostOffice},
      {"soup kitchen", placeSoupKitchen},
      {"weapons shop", placeWeaponsShop},
  };
  std::vector<detail::PlacementStep> steps;
  for (const auto& [name, place] : places) {
    // Each step holds the quarter by shared pointer but the page and the world by reference, so
    // both must outlive the pending steps.
    steps.push_back({name, [&state, &world, quarter, place] { return place(state, world, *quarter); }});
  }
  // The check passed with the steps reports true once the page is disposed or the world is closed.
  return detail::placeSteps("taverns and shops", std::move(steps),
                            [&state, &world] { return state.disposed || world.closed; });
}

}  // namespace kelvara3d
