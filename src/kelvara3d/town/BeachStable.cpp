#include "kelvara3d/town/BeachStable.h"

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "kelvara3d/InventoryButton.h"
#include "kelvara3d/StateKelvara3D.h"
#include "kelvara3d/town/BeachScripts.h"
#include "kelvara3d/town/HorseRides.h"
#include "kelvara3d/town/Shop.h"
#include "kelvara3d/world/World.h"
#include "terravox/Actor.h"
#include "terravox/BaseObject.h"
#include "terravox/Math.h"
#include "terravox/Model.h"
#include "terravox/Plane.h"
#include "terravox/Room.h"
#include "terravox/Space.h"
#include "terravox/engine/math/Color.h"
#include "terravox/engine/math/Vector3.h"
#include "terravox/engine/objects/Group.h"

namespace kelvara3d {

using platform::Future;
using terravox::Actor;
using terravox::BaseObject;
using terravox::Space;
using Pointer = std::shared_ptr<terravox::engine::Object3D>;

namespace {

// ---- The district's tables ------------------------------------------------------------------------------------
// Positions are world (x, y) with a height z above the ground; `hide` is the camera distance beyond which the
// object is hidden; headings are compass degrees.

struct Place {
  double x = 0;
  double y = 0;
  double z = 0;
  double hide = 0;
};

struct RoomRow {
  std::string name = {};
  double x = 0;
  double y = 0;
  std::string sound = {};
  double volume = 0;
  std::optional<std::string> randomSound = {};
  double randomGap = 30;
  // Leaving it falls back to the outdoor default room.
  bool exitsToDefault = true;
  terravox::Room::Bounds bounds = {};
  std::vector<std::string> guide = {};
  bool autoIndoors = false;
  bool inScene = true;
};

const RoomRow kStableRoom{
    .name = "stable",
    .x = 380,
    .y = 339,
    .sound = "sounds/surf.mp3",
    .volume = 0.05,
    .bounds = {.minx = 374, .maxx = 386, .miny = 333, .maxy = 345},
    .inScene = false,
};
const RoomRow kArmourShopRoom{
    .name = "armour shop",
    .x = 384.26,
    .y = 264.9,
    .sound = "sounds/shop.mp3",
    .volume = 0.05,
    .bounds = {.dist = 0.5},
    .guide = {"This place specializes in armour.", "You can buy armour here", "and get good prices when you sell"},
    .autoIndoors = true,
};
const RoomRow kGamingRoom{
    .name = "gaming room",
    .x = 364.01,
    .y = 246.39,
    .sound = "sounds/shop.mp3",
    .volume = 0.05,
    .randomSound = "sounds/dice.mp3",
    .randomGap = 30,
    .exitsToDefault = false,
    .bounds = {.dist = 0.5},
    .guide = {"This is a gaming room", "and is only available to", "Marenta residents"},
    .autoIndoors = true,
};

// A character or animal: a new actor from its model, or a copy of an actor made earlier (by its row's name).
struct ActorRow {
  std::string name = {};
  std::string model = {};
  std::string copyOf = {};
  std::optional<std::string> texture = {};
  std::string action = "idle";
  // Shares the armourer's clips from its creation.
  bool sharesClips = false;
  // Raises the model's top node, in its own units.
  std::optional<double> raise = {};
  // A standard actor is scaled by the page's `setDefaultActor`; others take this scale.
  bool standard = false;
  double scale = 1;
};

const ActorRow kArmourer{
    .name = "armourer", .model = "assets/actors/armourer.glb", .action = "idle2", .raise = 38, .standard = true};
const ActorRow kAmon{
    .name = "amon", .model = "assets/actors/citizen3.glb", .sharesClips = true, .raise = 38, .standard = true};
const ActorRow kDealer{.name = "dealer",
                       .copyOf = "amon",
                       .texture = "assets/actors/citizen3h4.jpg",
                       .action = "carddeal",
                       .standard = true};
const ActorRow kCitizen6{.name = "citizen6",
                         .model = "assets/actors/citizen6.glb",
                         .action = "idle2",
                         .sharesClips = true,
                         .raise = 38,
                         .standard = true};
const ActorRow kCrabTemplate{.name = "crab", .model = "assets/actors/crab.glb", .raise = 0.1, .scale = 0.01};
const ActorRow kCrab{.name = "crab copy", .copyOf = "crab", .scale = 0.01};
const ActorRow kDogTemplate{.name = "dog", .model = "assets/actors/dog.glb", .scale = 0.005};
const ActorRow kHorse{.name = "horse", .model = "assets/actors/horse.glb", .scale = 0.014};
const ActorRow kHiredHorse{.name = "horse2", .copyOf = "horse", .scale = 0.014};
const ActorRow kFishTemplate{.name = "fish", .model = "assets/actors/fish.glb", .raise = 0.1, .scale = 0.01};
const ActorRow kFish{.name = "fish copy", .copyOf = "fish", .scale = 0.01};

// Where a character stands and who it is in the strikable register.
struct StandRow {
  Place place = {};
  std::optional<double> heading = {};
  // The strikable register's name of a townsman (empty for none), and whether he fights back.
  std::string registerAs = {};
  bool fightsBack = false;
  // Half-width of its distance trigger; none without one.
  std::optional<double> trigger = {};
};

const StandRow kAmonStands{.place = {380.12, 338.99, 0, 10}, .registerAs = "amon", .trigger = 1.5};
const StandRow kArmourerStands{.place = {384.96, 264.4, 0, 4}, .heading = 315, .registerAs = "armourer", .trigger = 1};
const StandRow kDealerStands{.place = {364.07, 245.88, 0, 4}, .heading = 0, .registerAs = "dealer"};
const StandRow kCitizen6Stands{
    .place = {364.05, 246.62, 0, 4}, .heading = 180, .registerAs = "citizen6", .fightsBack = true};
const StandRow kHiredHorseStands{.place = {380.37, 338.09, 0, 10}, .trigger = 4};

// A group of animals copied from a template, each at the centre plus (spreadX (r1 - 0.5), spreadY (r2 - 0.5)) with
// fresh randoms r1 and r2, its model turned to heading 0.
struct HerdRow {
  int count = 0;
  Place centre = {};
  double spreadX = 0;
  double spreadY = 0;
  // The register's name (an animal whose body can be taken); empty for none.
  std::string registerAs = {};
  std::optional<double> trigger = {};
};

const HerdRow kCrabs{.count = 3, .centre = {383.39, 335.86, 0, 4}, .spreadX = 4, .spreadY = 4, .registerAs = "crab"};
const HerdRow kShoal{.count = 4, .centre = {390.33, 346.57, 0.1, 4}, .spreadX = 4, .spreadY = 10, .trigger = 4};

// The armour shop's price factors and the value of each of its goods.
constexpr double kArmourBuyFactor = 1.2;
constexpr double kArmourSellFactor = 0.8;
constexpr double kArmourValue = 80;

// A prop: a model, or a picture plane of a given size.
struct PropRow {
  std::string path = {};
  bool picture = false;
  double width = 0;
  double height = 0;
  terravox::engine::Vector3 scale{1, 1, 1};
  // A value in the object's trade data (its name is the prop's own).
  std::optional<std::pair<std::string, double>> value = {};
};

const PropRow kSign{.path = "assets/models/sign.glb", .scale = {0.015, 0.015, 0.015}};
const PropRow kSaddle{.path = "assets/models/saddle.glb", .scale = {0.65, 0.65, 0.65}};
const PropRow kCorpse{.path = "assets/models/corpse.glb", .scale = {0.005, 0.005, 0.005}};
const PropRow kArmourSign{.path = "assets/textures/armourer.png", .picture = true, .width = 0.6, .height = 0.32};
const PropRow kHelmet{
    .path = "assets/models/helmet.glb", .scale = {0.005, 0.005, 0.005}, .value = {{"helmet", kArmourValue}}};
const PropRow kHauberk{
    .path = "assets/models/hauberk.glb", .scale = {0.009, 0.009, 0.009}, .value = {{"hauberk", kArmourValue}}};
const PropRow kPlayingCards{.path = "assets/textures/playingcards.png", .picture = true, .width = 0.08, .height = 0.13};
const PropRow kJackpotBoard{.path = "assets/models/board.glb", .scale = {0.00675, 0.015, 0.012}};

struct PropPlace {
  Place place = {};
  std::optional<double> heading = {};
};

const PropPlace kSignPlace{.place = {380.3, 338.7, 0, 10}};
const PropPlace kArmourSignPlace{.place = {385.15, 264, 0.47, 4}, .heading = 210};
const PropPlace kHelmetPlace{.place = {384.26, 264.9, 0, 4}};
const PropPlace kHauberkPlace{.place = {384.76, 264.9, 0, 4}};
const PropPlace kPlayingCardsPlace{.place = {364.09, 246.19, 0.27, 4}};
const PropPlace kJackpotBoardPlace{.place = {365.1, 249.35, 0.2, 4}, .heading = 190};

// A good of the armour shop on show: its name (also its saved id), its icon, and the label both of its menu rows
// put before the price.
struct PickupRow {
  std::string name = {};
  std::string icon = {};
  std::string label = {};
};

const PickupRow kHelmetPickup{"helmet", "icons/helmet.png", "Helmet: "};
const PickupRow kHauberkPickup{"hauberk", "icons/hauberk.png", "Hauberk: "};

// The highlight of a tappable prop: the copy's opacity and scale, and how it shows at rest.
struct OutlineRow {
  double opacity = 1;
  double scale = 1.05;
  double restingScale = 1;
  double restingOpacity = 1;
};

const OutlineRow kSaddleOutline{.opacity = 0.5, .scale = 1.05, .restingScale = 1.02, .restingOpacity = 0.5};
const OutlineRow kArmourSignOutline{.opacity = 1, .scale = 1.02, .restingScale = 1.01, .restingOpacity = 0.7};
const OutlineRow kPlayingCardsOutline{.opacity = 1, .scale = 1.05, .restingScale = 1.05, .restingOpacity = 0.5};
const OutlineRow kJackpotBoardOutline{.opacity = 1, .scale = 1.05, .restingScale = 1.02, .restingOpacity = 0.5};

// The armour shop's sign's look while its menu is open, and a good of the shop.
const Shop::Look kArmourSignSelected{.scale = 1.02, .opacity = 1};

Shop::Good armour(const PickupRow& row, std::shared_ptr<InventoryButton> button) {
  return {.word = row.name,
          .buyLabel = row.label,
          .sellLabel = row.label,
          .value = kArmourValue,
          .button = std::move(button)};
}

// The gaming room's notices and their look while shown.
constexpr const char* kBlackjackNotice = "Blackjack currently for Marenta citizens only.";
constexpr const char* kJackpotNotice = "Jackpot currently out of operation.";
const Shop::Look kNoticeSelected{.scale = 1.05, .opacity = 1};

// ---- The placing routines, one per kind of row ----------------------------------------------------------------

class Placer {
 public:
  Placer(StateKelvara3D& state, World& world) : state(state), world(world) {}

  Future<Pointer> room(const RoomRow& row) {
    terravox::Room::Options options{.soundpath = row.sound, .volume = row.volume};
    if (row.randomSound) {
      options.randomsoundpath = row.randomSound;
      options.randomsoundgap = row.randomGap;
    }
    if (row.exitsToDefault) options.exitroom = world.defaultRoom;
    Pointer made = terravox::Room::createRoom(row.x, row.y, options);
    made->extra["name"] = row.name;
    if (!row.guide.empty()) {
      platform::ValueList lines(row.guide.begin(), row.guide.end());
      made->extra["guide"] = std::move(lines);
    }
    if (row.autoIndoors) terravox::Room::setAutoIndoors(*made);
    if (row.inScene) state.scene->add(made);
    terravox::Room::setDistanceTrigger(made, row.bounds);
    co_return made;
  }

  // Creates the actor (not yet placed or added).
  Future<Pointer> actor(const ActorRow& row) {
    Pointer made;
    if (!row.copyOf.empty()) {
      const Pointer source = named(row.copyOf);
      auto copying = Actor::copyActor(source, {.action = row.action, .texture = row.texture});
      made = co_await copying;
      if (row.texture) remember(*row.texture, made);
    } else {
      Actor::CreateOptions options{.action = row.action, .z = row.raise};
      if (row.sharesClips) options.shareanimations = state.armourer;
      auto creating = Actor::createActor(row.model, options);
      made = co_await creating;
      remember(row.model, made);
    }
    if (row.standard) {
      state.setDefaultActor(made);
    } else {
      made->scale.set(row.scale, row.scale, row.scale);
    }
    names[row.name] = made;
    co_return made;
  }

  // Places, turns and adds the character, registers it and gives it its distance trigger.
  void stand(const Pointer& character, const StandRow& row) {
    Space::worldToLocalSurfaceObjHide(character, row.place.x, row.place.y, row.place.z, row.place.hide);
    if (row.heading) Space::objTurn(*character, *row.heading);
    state.scene->add(character);
    if (!row.registerAs.empty()) state.addcitizennpc(character, row.registerAs, row.fightsBack);
    if (row.trigger) BaseObject::setDistanceTrigger(character, {.dist = *row.trigger});
  }

  // Copies, places and adds the herd; randoms are drawn x then y, animal by animal.
  Future<std::vector<Pointer>> herd(const ActorRow& copy, const HerdRow& row) {
    std::vector<Pointer> animals;
    for (int i = 0; i < row.count; ++i) {
      auto copying = actor(copy);
      Pointer animal = co_await copying;
      const double x = row.centre.x + row.spreadX * (terravox::Math::random() - 0.5);
      const double y = row.centre.y + row.spreadY * (terravox::Math::random() - 0.5);
      Space::worldToLocalSurfaceObjHide(animal, x, y, row.centre.z, row.centre.hide);
      if (!animal->children().empty()) Space::objTurn(*animal->children().front(), 0);
      state.scene->add(animal);
      if (!row.registerAs.empty()) state.addnpc(animal, row.registerAs, true);
      if (row.trigger) BaseObject::setDistanceTrigger(animal, {.dist = *row.trigger});
      animals.push_back(std::move(animal));
    }
    co_return animals;
  }

  // Loads the prop (not yet placed or added).
  Future<Pointer> prop(const PropRow& row) {
    Pointer made;
    if (row.picture) {
      auto loading = terravox::Plane::loadPlane(row.path, row.width, row.height, false);
      made = co_await loading;
    } else {
      auto loading = terravox::Model::createModel(row.path);
      made = co_await loading;
      made->scale.copy(row.scale);
    }
    if (row.value) state.setValue(*made, row.value->first, row.value->second);
    remember(row.path, made);
    co_return made;
  }

  void put(const Pointer& object, const PropPlace& row) {
    Space::worldToLocalSurfaceObjHide(object, row.place.x, row.place.y, row.place.z, row.place.hide);
    if (row.heading) Space::objTurn(*object, *row.heading);
    state.scene->add(object);
  }

  // A blue outline on `parent`, shown at rest, and a touch trigger.
  void outline(const Pointer& object, const Pointer& parent, const OutlineRow& row) {
    BaseObject::setHighlight(object, parent, std::make_shared<terravox::engine::Color>(0x0000ff), row.opacity,
                             {.deselectopacity = row.restingOpacity, .scale = row.scale});
    BaseObject::highlight(object, true, {.opacity = row.restingOpacity, .scale = row.restingScale});
    BaseObject::setTouchTrigger(*object);
  }

  // A takeable pick-up with its highlight hidden at rest; a saved id takes it at once. Answers its inventory button.
  Future<std::shared_ptr<InventoryButton>> pickup(const Pointer& object, const PickupRow& row) {
    state.setGetObject(object);
    BaseObject::highlight(object, false);
    auto button = state.dropButton(row.name, object, row.icon);
    auto taking = state.setPickupObject(object, row.name, button, row.name);
    co_await taking;
    co_return button;
  }

  Pointer named(const std::string& name) const {
    const auto found = names.find(name);
    if (found == names.end() || !found->second) throw std::runtime_error("no \"" + name + "\" to copy");
    return found->second;
  }

  // The first object made from an asset is the template other districts copy.
  void remember(const std::string& key, const Pointer& object) { world.templates.emplace(key, object); }

  StateKelvara3D& state;
  World& world;
  std::map<std::string, Pointer> names;
};

std::shared_ptr<terravox::engine::Group> asGroup(const Pointer& node, const std::string& what) {
  auto group = std::dynamic_pointer_cast<terravox::engine::Group>(node);
  if (!group) throw std::runtime_error(what + " is not a group");
  return group;
}

}  // namespace

Future<void> BeachStable::place(StateKelvara3D& state, World& world) {
  if (!state.scene || !state.camera) throw std::runtime_error("the beach stable needs the scene and the camera");
  Placer placer(state, world);
  const std::weak_ptr<StateKelvara3D> weakState = state.weak_from_this();

  // 1. The stable room, where a new player starts.
  auto makingStable = placer.room(kStableRoom);
  const Pointer stableRoom = co_await makingStable;
  const auto rides = std::make_shared<HorseRides>(weakState, stableRoom);
  const auto scripts = std::make_shared<BeachScripts>(weakState);
  world.scripts.set(horseRidesKey, rides);
  world.scripts.set(beachScriptsKey, scripts);

  // 2. The welcome sign: the sign model and its text board, placed later.
  auto loadingSign = placer.prop(kSign);
  const Pointer signModel = co_await loadingSign;
  auto writing = terravox::Plane::makeTextPlane("Welcome to Marenta", 0xFFFFFFFF, 0);
  const Pointer signText = co_await writing;
  signText->position.set(-0.05, 0.3, 0);
  signText->scale.set(0.35, 0.35, 0.35);
  const auto welcomeSign = std::make_shared<terravox::engine::Group>();
  welcomeSign->add(signModel);
  welcomeSign->add(signText);

  // 3. The armourer first, since every standard actor shares his clips; then the guide.
  auto makingArmourer = placer.actor(kArmourer);
  state.armourer = co_await makingArmourer;
  auto makingAmon = placer.actor(kAmon);
  state.amon = asGroup(co_await makingAmon, "the guide");
  placer.stand(state.amon, kAmonStands);
  // He turns to follow the player until the player leaves him.
  Space::faceObjectAlways(state.amon, state.camera);
  rides->listenGreeting(world);

  // 4. The crabs, which stroll when the player enters the stable.
  auto makingCrab = placer.actor(kCrabTemplate);
  co_await makingCrab;
  auto makingCrabs = placer.herd(kCrab, kCrabs);
  scripts->crabs = co_await makingCrabs;
  scripts->listenCrabs(world, stableRoom);

  // 5. The dog, whose clips the sheep and wild dogs share.
  auto makingDog = placer.actor(kDogTemplate);
  co_await makingDog;

  // 6. The player's own horse (called later), and the hired horse copied from it.
  auto makingHorse = placer.actor(kHorse);
  state.horse = asGroup(co_await makingHorse, "the horse");
  Space::objTurn(*state.horse, 0);
  if (!state.horse->children().empty()) Space::objTurn(*state.horse->children().front(), 0);
  auto makingHiredHorse = placer.actor(kHiredHorse);
  state.horse2 = co_await makingHiredHorse;
  Space::worldToLocalSurfaceObjHide(state.horse2, kHiredHorseStands.place.x, kHiredHorseStands.place.y,
                                    kHiredHorseStands.place.z, kHiredHorseStands.place.hide);
  state.scene->add(state.horse2);

  // 7. The saddle on the hired horse's back, in the horse model's units; the hints near the horse.
  auto loadingSaddle = placer.prop(kSaddle);
  const Pointer saddle = co_await loadingSaddle;
  saddle->position.set(0, 22, 0);
  Space::objTurn(*saddle, -90);
  state.horse2->add(saddle);
  rides->saddle = saddle;
  BaseObject::setDistanceTrigger(state.horse2, {.dist = *kHiredHorseStands.trigger});
  rides->listenHints(world);

  // 8.
  placer.put(welcomeSign, kSignPlace);

  // 9. The saddle's outline and menu: the rides start at the beach.
  placer.outline(saddle, state.horse2, kSaddleOutline);
  rides->hiredHorseStop = "beach";
  rides->listenSaddle(world);

  // 10. The fish in the shallows.
  auto makingFish = placer.actor(kFishTemplate);
  co_await makingFish;
  auto makingShoal = placer.herd(kFish, kShoal);
  scripts->fish = co_await makingShoal;
  for (const Pointer& fish : scripts->fish) scripts->listenFish(world, fish);

  // 11. The model of every dropped body.
  auto loadingCorpse = placer.prop(kCorpse);
  state.corpse = co_await loadingCorpse;

  // 12. The armour shop and its armourer.
  auto makingShop = placer.room(kArmourShopRoom);
  co_await makingShop;
  placer.stand(state.armourer, kArmourerStands);
  scripts->listenOrderHint(world);

  // 13. The shop's sign.
  auto loadingArmourSign = placer.prop(kArmourSign);
  const Pointer armourSign = co_await loadingArmourSign;
  auto labelling = state.addMsgToObj(armourSign, "Click for armour", 0.0017, 0.22);
  co_await labelling;
  placer.put(armourSign, kArmourSignPlace);
  placer.outline(armourSign, state.scene, kArmourSignOutline);
  scripts->armourShop =
      Shop::fixedStock(state, armourSign, state.armourer, kArmourSignSelected, kArmourBuyFactor, kArmourSellFactor);
  scripts->armourShop->attachOpener(world);

  // 14. The helmet and the hauberk on show, each also the item a purchase hands over.
  auto loadingHelmet = placer.prop(kHelmet);
  const Pointer helmet = co_await loadingHelmet;
  placer.put(helmet, kHelmetPlace);
  auto takingHelmet = placer.pickup(helmet, kHelmetPickup);
  scripts->armourShop->addGood(armour(kHelmetPickup, co_await takingHelmet));
  auto loadingHauberk = placer.prop(kHauberk);
  const Pointer hauberk = co_await loadingHauberk;
  placer.put(hauberk, kHauberkPlace);
  auto takingHauberk = placer.pickup(hauberk, kHauberkPickup);
  scripts->armourShop->addGood(armour(kHauberkPickup, co_await takingHauberk));
  scripts->armourShop->attachCommands(world);

  // 15. The gaming room: the card dealer at his table, a player and the jackpot board.
  auto makingGaming = placer.room(kGamingRoom);
  co_await makingGaming;
  auto makingDealer = placer.actor(kDealer);
  const Pointer dealer = co_await makingDealer;
  placer.stand(dealer, kDealerStands);
  auto loadingCards = placer.prop(kPlayingCards);
  const Pointer cards = co_await loadingCards;
  placer.put(cards, kPlayingCardsPlace);
  Space::setTurnPitchRoll(*cards, 0, 90, 0);
  placer.outline(cards, state.scene, kPlayingCardsOutline);
  scripts->blackjackNotice = Shop::information(state, cards, kNoticeSelected, {kBlackjackNotice});
  scripts->blackjackNotice->attachOpener(world);
  auto makingCitizen6 = placer.actor(kCitizen6);
  const Pointer citizen6 = co_await makingCitizen6;
  placer.stand(citizen6, kCitizen6Stands);
  auto loadingBoard = placer.prop(kJackpotBoard);
  const Pointer board = co_await loadingBoard;
  placer.put(board, kJackpotBoardPlace);
  placer.outline(board, state.scene, kJackpotBoardOutline);
  scripts->jackpotNotice = Shop::information(state, board, kNoticeSelected, {kJackpotNotice});
  scripts->jackpotNotice->attachOpener(world);
}

}  // namespace kelvara3d
