/*
 * Runs the two taverns' meals and their patrons' scenes. A tap on a tavern's board opens the
 * page's pop-up with the dishes. `order` checks the player's gold, records the chosen command in
 * the table's `extra`, shows that dish's node, charges for it and freezes the player at the seat.
 * `eatMenu` then offers "Eat" only while that node is visible, and `meal` changes the player's
 * health from the dish and hides the node again. The other handlers are trigger scenes, and two
 * flags (`oldLadyMoved`, `seaGazerOutside`) decide whether the wall gazer and the sea gazer speak.
 */
#include "kelvara3d/town/Taverns.h"

#include <utility>

#include "kelvara3d/StateKelvara3D.h"
#include "kelvara3d/town/detail/TavernsQuarterParts.h"
#include "platform/Console.h"
#include "terravox/Actor.h"
#include "terravox/BaseObject.h"
#include "terravox/Camera.h"
#include "terravox/Mob.h"
#include "terravox/Sound.h"
#include "terravox/Space.h"
#include "terravox/You.h"

namespace kelvara3d {

namespace {

using terravox::Actor;
using terravox::BaseObject;
using terravox::Space;
using town::chatter;
using town::say;

// The take icon of the page's pop-up panel (an arrow into a tray).
constexpr const char* takeIcon = "move_to_inbox";
// Written by `order` into the table's `extra` and read back by `chosenDish`, so the dish to eat
// survives between the separate taps.
constexpr const char* chosenKey = "chosen";

terravox::Waypoints waypoints(std::vector<std::vector<double>> points) {
  return std::make_shared<std::vector<std::vector<double>>>(std::move(points));
}

// Walks the player to the tavern's seat at eye height, turns him to the seat's heading after 7 s and sits him
// down after 9 s; he cannot walk away before eating.
void seatPlayer(StateKelvara3D& state, const Taverns::Tavern& tavern) {
  // Only the first two numbers of each walk point are used; z is replaced with camera height.
  // Every point needs at least two entries.
  std::vector<std::vector<double>> points;
  for (const auto& point : tavern.walk) points.push_back({point[0], point[1], terravox::Camera::cameraoffset});
  terravox::Mob::moveTo(state.camera, waypoints(std::move(points)));
  Space::objTurnLerp(state.camera, tavern.seatHeading, 1, 7.0);
  Space::worldToLocalSurfaceObj(state.camera, tavern.seatX, tavern.seatY, 0.3, 9);
  terravox::You::immobile = true;
}

// Returns null when there is no table, nothing has been chosen, the stored value is not a string
// or the command matches no dish.
const Taverns::Dish* chosenDish(const Taverns::Tavern& tavern) {
  if (!tavern.table) return nullptr;
  const platform::Value* chosen = tavern.table->extra.find(chosenKey);
  return chosen && chosen->isString() ? Taverns::dish(chosen->asString()) : nullptr;
}

}  // namespace

// Each `command` is what the pop-up sends back, and `dish` matches it exactly.
const std::vector<Taverns::Dish>& Taverns::dishes() {
  static const std::vector<Dish> list{
      {"Anthropinos: 20", "anthropinos", 20, true, 1.5, 0.3},
      {"Skylos stew: 10", "skylos", 10, false, 1.25, 0.2},
      {"Kabouros stew: 10", "kabouros", 10, false, 1.25, 0.2},
  };
  return list;
}

// A linear search. An unknown or empty command gives null, and `order` then does nothing.
const Taverns::Dish* Taverns::dish(const std::string& command) {
  for (const Dish& dish : dishes()) {
    if (command == dish.command) return &dish;
  }
  return nullptr;
}

Taverns::Pointer Taverns::dishNode(const Tavern& tavern, const Dish& dish) {
  return dish.cheese ? tavern.cheese : tavern.soupBowl;
}

// The taverns differ in how gold is checked. With 20 gold, the 20-gold Anthropinos is refused at
// `shepherdsBaah` (which needs more than the price) but served at `smellyBottle`. They also differ
// in whether the player walks to the seat before or after the server hands the dish over.
Taverns::Taverns(std::weak_ptr<StateKelvara3D> state) : state_(std::move(state)) {
  shepherdsBaah.boardSelectedScale = 1.05;
  shepherdsBaah.needsMoreThanPrice = true;
  shepherdsBaah.walk = {{381.46, 255.22}, {381.16, 254.63}};
  shepherdsBaah.seatX = 381.16;
  shepherdsBaah.seatY = 254.63;
  shepherdsBaah.seatHeading = 90;
  shepherdsBaah.burp = "sounds/burp.wav";
  shepherdsBaah.burpDelay = 4;
  shepherdsBaah.afterMeal = "How was it?";
  shepherdsBaah.walkBeforeHandOver = true;

  smellyBottle.boardSelectedScale = 3;
  smellyBottle.needsMoreThanPrice = false;
  smellyBottle.walk = {{393.39, 299.71}, {394, 299.38}};
  smellyBottle.seatX = 394;
  smellyBottle.seatY = 299.38;
  smellyBottle.seatHeading = 313;
  smellyBottle.burp = "sounds/burp2.wav";
  smellyBottle.burpDelay = 3;
  smellyBottle.afterMeal = "Hope you liked it";
  smellyBottle.walkBeforeHandOver = false;
}

void Taverns::menu(Tavern& tavern, const platform::Value& action) {
  const auto state = state_.lock();
  const auto tap = town::tapOf(action);
  if (!state || !tap || !tavern.board) return;
  BaseObject::highlight(tavern.board, true, {.opacity = 1.0, .scale = tavern.boardSelectedScale});
  state->setState([&] {
    state->popupX = tap->clientX();
    // The pop-up opens 40 pixels above the tap point.
    state->popupY = tap->clientY() - 40;
    state->popupItems.clear();
    for (const Dish& dish : dishes())
      state->popupItems.push_back(MenuEntry{{"text", dish.text}, {"command", dish.command}});
    state->menuobj = tavern.board;
  });
}

void Taverns::order(Tavern& tavern, const platform::Value& action) {
  const std::string command = town::commandOf(action);
  platform::Console::print("triggermenu board " + command);
  const auto state = state_.lock();
  const Dish* ordered = dish(command);
  if (!state || !ordered || !tavern.table) return;
  // The check decides the order before anything changes: a refusal only makes the server speak and
  // leaves gold and the table as they were.
  const bool enough = tavern.needsMoreThanPrice ? state->gold > ordered->price : state->gold >= ordered->price;
  if (!enough) {
    say(tavern.server, {"You don't have enough money for that"}, {.randwait = 0});
    return;
  }
  // The chosen dish is the one last served: a refused order leaves the dish the player paid for on the table as
  // the one to eat, so a meal never eats a dish that is not shown.
  tavern.table->extra.set(chosenKey, command);
  const Pointer shown = dishNode(tavern, *ordered);
  const Pointer other = ordered->cheese ? tavern.soupBowl : tavern.cheese;
  if (shown) {
    shown->visible = true;
    BaseObject::highlight(shown, true, {.opacity = 0.5, .scale = 1.02});
  }
  if (other) BaseObject::highlight(other, false);
  state->setGold(state->gold - ordered->price);
  // `walkBeforeHandOver` sets the order of the steps: seat first, then speech and the give
  // animation, or the reverse.
  if (tavern.walkBeforeHandOver) seatPlayer(*state, tavern);
  say(tavern.server, {"There you go"}, {.randwait = 0});
  state->giveAnimation(tavern.server);
  if (!tavern.walkBeforeHandOver) seatPlayer(*state, tavern);
}

void Taverns::eatMenu(Tavern& tavern, const platform::Value& action) {
  const auto state = state_.lock();
  const auto tap = town::tapOf(action);
  const Dish* chosen = chosenDish(tavern);
  if (!state || !tap || !chosen) return;
  const Pointer shown = dishNode(tavern, *chosen);
  // No eat menu unless the chosen dish's node is on show. After `meal` hides it, this stays closed
  // until the next order.
  if (!shown || !shown->visible) return;
  BaseObject::highlight(shown, true, {.opacity = 1.0, .scale = 1.05});
  state->setState([&] {
    state->popupX = tap->clientX();
    state->popupY = tap->clientY() - 40;
    state->popupItems = {MenuEntry{{"icon", takeIcon}, {"tooltip", "Eat"}}};
    state->menuobj = tavern.table;
  });
}

void Taverns::meal(Tavern& tavern) {
  const auto state = state_.lock();
  const Dish* chosen = chosenDish(tavern);
  if (!state || !chosen) return;
  const Pointer shown = dishNode(tavern, *chosen);
  if (!shown || !shown->visible) return;
  terravox::Sound::play("sounds/eat.mp3", 0.2);
  terravox::Sound::play(tavern.burp, 0.2, {.delay = tavern.burpDelay});
  // New health is health times `factor` plus `bonus`. For example, a factor of 2 and a bonus of 1
  // turn 10 into 21.
  state->setHealth(state->health * chosen->factor + chosen->bonus);
  BaseObject::highlight(shown, false);
  shown->visible = false;
  say(tavern.server, {tavern.afterMeal}, {.randwait = 0, .delay = 6.0});
  terravox::You::setImmobile();
}

void Taverns::oldLadyTrigger(bool entering) {
  platform::Console::print(entering ? "old lady in" : "old lady out");
  const auto state = state_.lock();
  if (!entering || !state || !oldLady) return;
  chatter(oldLady,
          {"My legs are grey.", "What can I get you?", "My ears are gnarled.", "We have delicious Anthropinos stew",
           "My eyes are old and bent."},
          10);
  // The flag lets the old lady's walk, and the wall gazer's move, run only once. It also allows
  // `wallGazerTrigger` to speak afterwards.
  if (oldLadyMoved) return;
  oldLadyMoved = true;
  terravox::Mob::moveTo(oldLady, waypoints({{382.2, 254.78, 0}, {381.88, 254.38, 0}}),
                        {.action = "walk", .stopaction = "idle"});
  Space::faceObjectAlways(oldLady, state->camera, 9.0);
  BaseObject::disableDistanceTrigger(*oldLady);
  // The wall gazer stands up after 5 s and walks after 7 s, so he moves only after the old lady
  // has started hers.
  if (!wallGazer) return;
  Actor::playActionThen(wallGazer, "sittable", "idle",
                        {.backwards = true, .delay = 5.0, .duration = 1.0, .durationthen = 2.0});
  terravox::Mob::moveTo(wallGazer, waypoints({{381.23, 253.22}, {381.58, 252.53}}),
                        {.action = "walk", .delay = 7.0, .stopaction = "idle"});
}

void Taverns::wallGazerTrigger(bool entering) {
  if (!entering || !oldLadyMoved || !wallGazer) return;
  chatter(wallGazer, {"I'm just contemplating the meaning of life", "I like to stand and look at the wall"});
}

void Taverns::barmaidRoom(bool entering) {
  if (!barmaid) return;
  if (entering) {
    chatter(barmaid, {"Are you looking at my cleavage?", "Dont ask why this place is called the smelly bottle",
                      "What can I get you?"});
  } else {
    say(barmaid, {"Nice meeting you"}, {.randwait = 0});
  }
}

void Taverns::barmaidTrigger(bool entering) {
  platform::Console::print(entering ? "smelly bottle wench in" : "smelly bottle wench out");
  // The first entry sends the sea gazer outside. From then on `seaGazerTrigger` lets him speak.
  if (!entering || seaGazerOutside || !seaGazer) return;
  seaGazerOutside = true;
  Actor::playActionThen(seaGazer, "sittable", "idle", {.backwards = true, .duration = 1.0, .durationthen = 2.0});
  terravox::Mob::moveTo(seaGazer, waypoints({{393.01, 299.74}, {392.84, 300.11}, {391.68, 300.52}, {391.5, 302.41}}),
                        {.action = "walk", .delay = 5.0, .stopaction = "idle", .surfaceonly = true});
}

void Taverns::seaGazerTrigger(bool entering) {
  if (!entering || !seaGazerOutside || !seaGazer) return;
  chatter(seaGazer, {"I like to stand out here & look at the sea", "I can stand and look at the sea all day"});
}

void Taverns::soupKitchen(bool entering) {
  const auto state = state_.lock();
  if (!state || !soupLady || !homelessMan) return;
  // The lines and moves are staged by delay: the soup lady speaks at 5 s, the homeless man stands
  // at 17, faces her and replies at 19, then turns back to the camera at 29.
  if (entering) {
    say(soupLady,
        {"We get a lot of transients here", "But you dont look like one", "They are smelly", " ", " ", "Haha"},
        {.randwait = 0, .delay = 5.0});
    Actor::playActionThen(homelessMan, "sittable", "idle2", {.backwards = true, .delay = 17.0});
    Space::faceObjectLerp(homelessMan, soupLady, 0.5, 19);
    say(homelessMan, {"Hey, I dont smell", "I changed my underwear last week"}, {.randwait = 0, .delay = 19.0});
    Space::faceObjectLerp(homelessMan, state->camera, 0.5, 29);
    chatter(
        soupLady,
        {"If you are poor we give out free soup.", "We serve Fasolatha, a hearty navy bean soup with a tomato base.",
         "Another favourite is Kotosoupa, a chicken soup with creamy lemon sauce."},
        20, 95.0);
    return;
  }
  // Leaving clears both patrons' pending speech and actions, turns the homeless man back and sits
  // him down again.
  BaseObject::clearAll(*soupLady);
  BaseObject::clearAll(*homelessMan);
  Space::objTurnLerp(homelessMan, 0, 1);
  Actor::playActionThen(homelessMan, "sittable", "sittableidle");
}

}  // namespace kelvara3d
