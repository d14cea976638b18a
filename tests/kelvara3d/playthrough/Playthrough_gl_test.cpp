// A new game played from an empty store through the real window: the guided tour, then every quest in story order,
// with the page's fields and the store on disk checked after each; Exit; and a second process on that store for what
// a relaunch must show.
#include "PlaythroughDriver.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "kelvara3d/town/ArmourOrderJob.h"
#include "kelvara3d/town/BeachScripts.h"
#include "kelvara3d/town/BeachStable.h"
#include "kelvara3d/town/HorseRides.h"
#include "kelvara3d/town/MarketQuarter.h"
#include "kelvara3d/town/Shop.h"
#include "kelvara3d/town/SecondPostOffice.h"
#include "kelvara3d/town/Smithy.h"
#include "kelvara3d/town/SpyHunt.h"
#include "kelvara3d/town/Taverns.h"
#include "kelvara3d/town/TavernsQuarter.h"
#include "kelvara3d/town/TownCharacters.h"
#include "kelvara3d/world/World.h"
#include "support/TempFolder.h"
#include "terravox/BaseObject.h"
#include "terravox/Mob.h"
#include "terravox/Space.h"

// Xlib's macros clash with names in the headers above, so it comes last.
#include "support/WindowScreenshot.h"

namespace kelvara3d {
namespace {

using terravox_test::PlaythroughDriver;
using Pointer = std::shared_ptr<terravox::engine::Object3D>;

// Where the relaunch process finds the first run's store.
constexpr const char* kRelaunchData = "PLAYTHROUGH_RELAUNCH_DATA";

template <typename Script>
std::shared_ptr<Script> script(const StateKelvara3D& state, const char* key) {
  const platform::Value* held = state.world->scripts.find(key);
  auto found = held != nullptr ? held->asObject<Script>() : nullptr;
  if (!found) throw std::runtime_error(std::string("no script \"") + key + "\" in the world");
  return found;
}

// The first of the lines a character was last given to say, "" when none.
std::string firstLine(const terravox::engine::Object3D& character) {
  const platform::Value* held = character.extra.find("speech");
  if (held == nullptr || !held->isList() || held->asList().empty()) return "";
  return held->asList().front().asString();
}

bool carries(const StateKelvara3D& state, const std::string& name) {
  return std::find(state.inventoryNames.begin(), state.inventoryNames.end(), name) != state.inventoryNames.end();
}

double storedNumber(const platform::KeyValueStore& store, const std::string& key) {
  const auto value = store.get(key);
  if (!value || !std::holds_alternative<double>(*value)) throw std::runtime_error("the store holds no number " + key);
  return std::get<double>(*value);
}

bool storedTrue(const platform::KeyValueStore& store, const std::string& key) {
  const auto value = store.get(key);
  return value && std::holds_alternative<bool>(*value) && std::get<bool>(*value);
}

void expectGold(PlaythroughDriver& play, double gold) {
  const auto store = play.storeOnDisk();
  if (play.state()->gold != gold || storedNumber(*store, "gold") != gold) {
    throw std::runtime_error("gold " + PlaythroughDriver::formatted(play.state()->gold) + " (stored " +
                             PlaythroughDriver::formatted(storedNumber(*store, "gold")) + "), expected " +
                             PlaythroughDriver::formatted(gold));
  }
}

// Waits for the hired horse to carry the player to `stop`, from the ride's command to stepping off.
void rideTo(PlaythroughDriver& play, HorseRides& rides, const std::string& entry, const std::string& stop) {
  play.travelTo(rides.saddle, 2.5);
  play.tap(rides.saddle);
  play.click(entry);
  play.waitFor(
      "the ride to start", [&] { return play.state()->ridingHorse2; }, 10);
  play.waitFor(
      "the ride to " + stop, [&] { return !play.state()->ridingHorse2 && !terravox::You::immobile; }, 300);
  // The step off beside the horse takes two seconds more.
  play.advance(3);
  if (rides.hiredHorseStop != stop) throw std::runtime_error("the hired horse stands at " + rides.hiredHorseStop);
  const auto at = terravox::You::getWorldPos();
  PlaythroughDriver::note("rode to " + stop + " at " + PlaythroughDriver::formatted(at.x) + " " +
                          PlaythroughDriver::formatted(at.y));
}

void rides(PlaythroughDriver& play) {
  auto& state = *play.state();
  auto horse = script<HorseRides>(state, BeachStable::horseRidesKey);
  rideTo(play, *horse, "Ride to Acropolis", "acropolis");
  rideTo(play, *horse, "Ride to Marenta", "marenta");
}

// The job knight's briefing in the grand stoa and his whistle; his offer and the nod in the doorway; the order card
// handed to the armourer in his shop for the receipt; and the receipt taken back for the pay.
void armourOrderJob(PlaythroughDriver& play, double& gold) {
  auto& state = *play.state();
  auto job = script<ArmourOrderJob>(state, ArmourOrderJob::key);
  const auto knightAtHome = [&] {
    const auto at = PlaythroughDriver::worldPosition(*job->knight);
    return std::hypot(at.x - ArmourOrderJob::homeX, at.y - ArmourOrderJob::homeY) < 0.05;
  };
  const auto stoa = PlaythroughDriver::worldPosition(*job->grandStoaRoom);
  play.travelNear(stoa.x, stoa.y, 0.5);
  play.waitFor(
      "the whistle", [&] { return state.whistle; }, 120);
  PlaythroughDriver::note("briefed in the grand stoa, given the whistle");
  // He walks back to his seat 20 s after the whistle.
  play.advance(20);
  play.waitFor("the job knight at his seat", knightAtHome, 30);
  const auto doorway = PlaythroughDriver::worldPosition(*job->quartersDoorway);
  play.travelNear(doorway.x, doorway.y, 0);
  play.waitFor(
      "the Nod", [&] { return play.shows("Click for Yes"); }, 30);
  play.click("Click for Yes");
  play.waitFor(
      "the order card", [&] { return carries(state, "card"); }, 5);
  PlaythroughDriver::note("nodded, given the order card");
  // The nod moves the head down and up over 0.6 s, back to where it began; the journey waits for its end.
  play.advance(1);
  play.travelNear(ArmourOrderJob::armourShopX, ArmourOrderJob::armourShopY, 0.2);
  play.advance(1);
  play.click("icons/card.png");
  play.click("Give receipt");
  play.waitFor(
      "the receipt", [&] { return carries(state, "receipt"); }, 5);
  PlaythroughDriver::note("gave the order to the armourer, given the receipt");
  play.advance(20);
  play.travelNear(doorway.x, doorway.y, 0);
  gold += 100;
  play.waitFor(
      "the pay", [&] { return state.gold == gold; }, 40);
  expectGold(play, gold);
  const auto store = play.storeOnDisk();
  if (!storedTrue(*store, "whistle") || !storedTrue(*store, "donejob")) {
    throw std::runtime_error("the store does not hold the whistle and the job done");
  }
  PlaythroughDriver::note("paid for the job");
}

void armourShop(PlaythroughDriver& play, double& gold) {
  auto& state = *play.state();
  auto beach = script<BeachScripts>(state, BeachStable::beachScriptsKey);
  const Pointer sign = beach->armourShop->counter();
  play.travelTo(sign, 2);
  play.tap(sign);
  play.click("Helmet: 96.00");
  gold -= 96;
  play.waitFor(
      "the helmet", [&] { return carries(state, "helmet"); }, 2);
  expectGold(play, gold);
  if (!storedTrue(*play.storeOnDisk(), "helmet")) throw std::runtime_error("the store does not hold the helmet");
  PlaythroughDriver::note("bought a helmet");
}

void butcher(PlaythroughDriver& play, double& gold) {
  auto& state = *play.state();
  auto beach = script<BeachScripts>(state, BeachStable::beachScriptsKey);
  if (beach->crabs.empty()) throw std::runtime_error("no crabs on the beach");
  const Pointer crab = beach->crabs.front();
  for (int blow = 0; blow < 3; ++blow) {
    // Within a fist's reach: under 0.7 and facing it.
    play.travelTo(crab, 0.45);
    play.click("Punch");
    play.advance(1.2);
  }
  play.waitFor(
      "the crab's body", [&] { return terravox::BaseObject::getTouchTrigger(*crab) != nullptr; }, 6);
  play.advance(1);
  play.travelTo(crab, 1.5);
  play.tap(crab);
  play.click("Take");
  play.waitFor(
      "the crab's body carried", [&] { return carries(state, "corpse_crab"); }, 2);
  PlaythroughDriver::note("killed a crab");
  if (!state.world->marketQuarter) throw std::runtime_error("no market quarter");
  const Pointer counter = state.world->marketQuarter->butcherShop->counter();
  play.travelTo(counter, 2);
  play.tap(counter);
  play.click("Crab: 15");
  gold += 15;
  play.waitFor(
      "the sale", [&] { return !carries(state, "corpse_crab"); }, 2);
  expectGold(play, gold);
  PlaythroughDriver::note("sold the crab");
}

// A deposit of 100 at the market quarter's bank and a withdrawal of 30, each typed into the bank's prompt.
void bank(PlaythroughDriver& play, double& gold) {
  auto& state = *play.state();
  if (!state.world->marketQuarter) throw std::runtime_error("no market quarter");
  const Pointer money = state.world->marketQuarter->bankMoney;
  const auto move = [&](const std::string& command, const std::string& amount, double balance) {
    play.travelTo(money, 1.5);
    play.tap(money);
    play.click(command);
    play.waitFor(
        "the bank's prompt", [&] { return play.shows("Ok"); }, 2);
    play.type(amount);
    if (!play.shows(amount)) {
      std::string held;
      for (const auto& record : play.shell().widgets()) {
        if (record.kind == "textfield") held += "\"" + record.label + "\" ";
      }
      throw std::runtime_error("the bank's prompt holds " + held + "not " + amount);
    }
    play.click("Ok");
    play.waitFor(
        "the balance " + PlaythroughDriver::formatted(balance), [&] { return state.bank == balance; }, 2);
    PlaythroughDriver::note(command + " " + amount + ", balance " + PlaythroughDriver::formatted(state.bank));
  };
  move("Deposit", "100", 100);
  move("Withdraw", "30", 70);
  gold -= 70;
  expectGold(play, gold);
  if (storedNumber(*play.storeOnDisk(), "bank") != 70) throw std::runtime_error("the store does not hold bank 70");
}

std::shared_ptr<TavernsQuarter> tavernsQuarter(const StateKelvara3D& state) {
  auto quarter = TavernsQuarter::of(*state.world);
  if (!quarter) throw std::runtime_error("no taverns quarter");
  return quarter;
}

// The objects in the scene that answer a tap within `radius` of the world point (x, y), nearest first.
std::vector<Pointer> tappableNear(const StateKelvara3D& state, double x, double y, double radius) {
  std::vector<std::pair<double, Pointer>> found;
  for (const auto& child : state.scene->children()) {
    if (!terravox::BaseObject::getTouchTrigger(*child)) continue;
    const auto at = PlaythroughDriver::worldPosition(*child);
    const double distance = std::hypot(at.x - x, at.y - y);
    if (distance < radius) found.emplace_back(distance, child);
  }
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Pointer> objects;
  for (auto& [distance, object] : found) objects.push_back(std::move(object));
  return objects;
}

Pointer tappableAt(const StateKelvara3D& state, double x, double y, const std::string& what) {
  const auto found = tappableNear(state, x, y, 0.5);
  if (found.empty()) throw std::runtime_error("no " + what + " at " + PlaythroughDriver::formatted(x) + " " +
                                              PlaythroughDriver::formatted(y));
  return found.front();
}

// The kindling piles lying in the field south west of the town.
std::vector<Pointer> kindlingPiles(const StateKelvara3D& state) { return tappableNear(state, 197.269, 114.397, 6); }

void kindling(PlaythroughDriver& play, double& gold, double& health) {
  auto& state = *play.state();
  const auto piles = kindlingPiles(state);
  if (piles.size() != 3) throw std::runtime_error(std::to_string(piles.size()) + " kindling piles, not 3");
  for (const auto& pile : piles) {
    play.travelTo(pile, 1.5);
    play.tap(pile);
    play.click("Take");
    // The marksman's shot comes 4 to 16 s later and costs a tenth of the health.
    const double before = state.health;
    play.waitFor(
        "the shot", [&] { return state.health != before; }, 20);
    health *= 0.9;
    if (std::abs(state.health - health) > 1e-9) {
      throw std::runtime_error("health " + PlaythroughDriver::formatted(state.health) + " after a theft");
    }
    play.advance(6);
  }
  const auto carried = std::count(state.inventoryNames.begin(), state.inventoryNames.end(), "kindling");
  if (carried != 3) throw std::runtime_error(std::to_string(carried) + " kindling carried, not 3");
  PlaythroughDriver::note("took three piles of kindling");
  const Pointer hammer = tavernsQuarter(state)->smithy->hammer;
  play.travelTo(hammer, 1.5);
  for (int sale = 0; sale < 3; ++sale) {
    play.tap(hammer);
    play.click("Kindling: 20.00");
    gold += 20;
    play.advance(1);
  }
  if (carries(state, "kindling")) throw std::runtime_error("kindling left after three sales");
  expectGold(play, gold);
  PlaythroughDriver::note("sold the kindling at the smithy");
}

// Strikes the character with the weapon in hand until it dies: the player steps up within reach, facing it.
void strikeDown(PlaythroughDriver& play, const Pointer& foe, const std::string& who) {
  for (int blow = 0; blow < 4 && !StateKelvara3D::actorIsDead(*foe); ++blow) {
    play.travelTo(foe, 0.45);
    play.click("Slash");
    play.advance(1.2);
  }
  if (!StateKelvara3D::actorIsDead(*foe)) throw std::runtime_error(who + " still lives after four blows");
  PlaythroughDriver::note("killed " + who);
}

// The spy hunt: the two mails and the news; Simon met at his desk and left until he goes to the beach, met there
// and left until he goes to the bandit; the sword by the hideout taken and wielded; the bandit and then Simon struck
// down; the knight prefect's words at the ending.
void spyHunt(PlaythroughDriver& play, double& health) {
  auto& state = *play.state();
  const auto read = [&](const Pointer& object, const std::vector<std::string>& lines, const std::string& what) {
    play.travelTo(object, 1);
    play.tap(object);
    play.waitFor(
        what + " in the panel",
        [&] {
          return std::all_of(lines.begin(), lines.end(),
                             [&](const std::string& line) { return line == " " || play.shows(line); });
        },
        2);
    PlaythroughDriver::note("read " + what);
  };
  read(tappableAt(state, 366.19, 272.9, "first post bag"), TownCharacters::firstMailLines(), "the first mail");
  read(tavernsQuarter(state)->postOffice->bag, TownCharacters::secondMailLines(), "the second mail");
  read(tappableAt(state, 378.44, 281.04, "newspaper"), TownCharacters::newspaperLines(), "the news");

  const Pointer simon = state.journalist2;
  if (!simon || !state.bandit) throw std::runtime_error("no Simon or no bandit in the town");
  play.travelNear(SpyHunt::seatX, SpyHunt::seatY, 0.5);
  play.waitFor(
      "Simon's wait at his desk", [&] { return state.journalist2inwait; }, 5);
  PlaythroughDriver::note("met Simon at his desk");
  // More than 2 from him, so that his next check sends him away.
  play.travelNear(SpyHunt::seatX, SpyHunt::seatY, 3);
  play.waitFor(
      "Simon to leave for the beach", [&] { return state.journalist2newsroomseen; }, 125);
  play.travelNear(SpyHunt::beachX, SpyHunt::beachY, 2);
  play.waitFor(
      "Simon's wait at the beach", [&] { return state.journalist2inwait; }, 5);
  PlaythroughDriver::note("met Simon at the beach");
  play.travelNear(SpyHunt::beachX, SpyHunt::beachY, 12);
  play.waitFor(
      "Simon to leave for the bandit", [&] { return state.journalist2beachseen; }, 125);
  PlaythroughDriver::note("Simon went to the bandit");

  const Pointer sword = tappableAt(state, 322.93, 390.61, "sword by the hideout");
  play.travelTo(sword, 1);
  play.tap(sword);
  play.click("Take");
  play.waitFor(
      "the sword carried", [&] { return carries(state, "sword"); }, 2);
  play.click("icons/sword.png");
  play.click("Wield");
  play.waitFor(
      "the sword in hand", [&] { return StateKelvara3D::weapon == "sword"; }, 2);
  PlaythroughDriver::note("took the sword by the hideout");

  // Both fight back; a blow of theirs costs 0.2 of the health, times 0.7 for the helmet.
  const double blow = 0.2 * 0.7;
  const double before = state.health;
  strikeDown(play, state.bandit, "the bandit");
  // He turns on the player 5 s after the bandit's death.
  play.waitFor(
      "Simon's attack", [&] { return StateKelvara3D::actorIsAttacking(*simon); }, 7);
  strikeDown(play, simon, "Simon");
  const long blows = std::lround((before - state.health) / blow);
  for (long i = 0; i < blows; ++i) health -= blow;
  if (blows < 0 || std::abs(state.health - health) > 1e-9) {
    throw std::runtime_error("health " + PlaythroughDriver::formatted(state.health) + " after the fight from " +
                             PlaythroughDriver::formatted(before) + ", not a whole number of blows of " +
                             PlaythroughDriver::formatted(blow));
  }
  PlaythroughDriver::note("took " + std::to_string(blows) + " blows");

  // The ending: 15 s after the second death; the knight prefect speaks from 12 s on and the player is free at 41 s.
  play.waitFor(
      "the ending", [&] { return state.donequest; }, 20);
  const std::vector<std::string> knightsWords{"You've found the spy!",
                                              "You've done so much to save Marenta",
                                              "Now Vashtir is going to have a much tougher time",
                                              "As the knight prefect I make you an honoury knight",
                                              "And what knight doesnt have a horse",
                                              "Take this stead"};
  const std::string knight = terravox::Mob::getName(*script<ArmourOrderJob>(state, ArmourOrderJob::key)->knight);
  const auto lastWords = [&] {
    const auto lines = play.saidBy(knight);
    return lines.size() < knightsWords.size() ? lines : std::vector<std::string>(lines.end() - knightsWords.size(),
                                                                               lines.end());
  };
  play.waitFor(
      "the knight prefect's words", [&] { return lastWords() == knightsWords; }, 45);
  play.waitFor(
      "the end of the ending", [&] { return !terravox::You::immobile; }, 15);
  for (const auto& line : knightsWords) PlaythroughDriver::note("the knight prefect: " + line);
  const auto store = play.storeOnDisk();
  for (const char* key : {"journalist2newsroomseen", "journalist2beachseen", "donequest", "sword"}) {
    if (!storedTrue(*store, key)) throw std::runtime_error(std::string("the store does not hold \"") + key + "\" true");
  }
  if (storedTrue(*store, "journalist2inwait")) throw std::runtime_error("the store holds \"journalist2inwait\" true");
}

void tavern(PlaythroughDriver& play, double& gold, double& health) {
  auto& state = *play.state();
  auto& smellyBottle = tavernsQuarter(state)->taverns->smellyBottle;
  play.travelTo(smellyBottle.board, 1.5);
  play.tap(smellyBottle.board);
  play.click("Skylos stew: 10");
  gold -= 10;
  const Taverns::Dish* stew = Taverns::dish("skylos");
  const Pointer bowl = Taverns::dishNode(smellyBottle, *stew);
  play.waitFor(
      "the stew on the table", [&] { return bowl && bowl->visible; }, 20);
  // Seated at the table: the walk there is over and the player is set down on the seat, nothing moving him on.
  const auto seated = [&] {
    const auto listed = [&](const std::vector<Pointer>& moving) {
      return std::find(moving.begin(), moving.end(), state.camera) != moving.end();
    };
    const auto at = terravox::Space::localToWorldObj(*state.camera);
    return std::hypot(at.x - smellyBottle.seatX, at.y - smellyBottle.seatY) < 0.01 &&
           !listed(terravox::Space::lerpObjects()) && !listed(terravox::Space::lerpObjectsSurface()) &&
           !listed(terravox::Space::lerpTurnObjects());
  };
  play.waitFor("the seat", seated, 15);
  play.tap(smellyBottle.table);
  play.click("Eat");
  health = std::clamp(health * stew->factor + stew->bonus, 0.0, 1.0);
  play.waitFor(
      "the meal", [&] { return std::abs(state.health - health) < 1e-9; }, 5);
  expectGold(play, gold);
  PlaythroughDriver::note("ate Skylos stew in The Smelly Bottle");
}

// Writes the window as it shows and the console's last lines.
void reportFailure(PlaythroughDriver& play, const std::string& what) {
  ADD_FAILURE() << what;
  try {
    play.drawNow();
    if (auto shot = terravox_test::windowOnScreen(play.sdlWindow())) {
      std::cerr << "last frame: " << terravox_test::writePngAlways(*shot, "failure") << "\n";
    }
  } catch (const std::exception& error) {
    std::cerr << "no last frame: " << error.what() << "\n";
  }
  const auto lines = play.console.lines();
  const size_t from = lines.size() > 60 ? lines.size() - 60 : 0;
  std::cerr << "console tail:\n";
  for (size_t i = from; i < lines.size(); ++i) std::cerr << "  " << lines[i] << "\n";
}

void printTranscript(const PlaythroughDriver& play) {
  for (const auto& line : play.console.lines()) {
    if (line.rfind("playthrough: ", 0) == 0) std::cout << line << "\n";
  }
  std::cout.flush();
}

TEST(Playthrough, EveryQuestFromANewGameThenARelaunch) {
  if (std::getenv(kRelaunchData) != nullptr) GTEST_SKIP() << "the relaunch process runs only the relaunch checks";
  terravox_test::TempFolder data;
  double gold = 100;
  double health = 1;
  {
    PlaythroughDriver play(data.path());
    struct Quest {
      const char* name;
      std::function<void()> run;
    };
    const std::vector<Quest> quests{
        {"rides", [&] { rides(play); }},
        {"armour order job", [&] { armourOrderJob(play, gold); }},
        {"armour shop", [&] { armourShop(play, gold); }},
        {"butcher", [&] { butcher(play, gold); }},
        {"kindling", [&] { kindling(play, gold, health); }},
        {"spy hunt", [&] { spyHunt(play, health); }},
        {"bank", [&] { bank(play, gold); }},
        {"tavern", [&] { tavern(play, gold, health); }},
    };
    try {
      play.begin();
      play.stepThroughTour();
      for (const auto& quest : quests) {
        PlaythroughDriver::note(std::string("quest ") + quest.name);
        quest.run();
      }
      expectGold(play, gold);
      const double storedHealth = storedNumber(*play.storeOnDisk(), "health");
      if (std::abs(play.state()->health - health) > 1e-9 || std::abs(storedHealth - health) > 1e-9) {
        throw std::runtime_error("health " + PlaythroughDriver::formatted(play.state()->health) + " (stored " +
                                 PlaythroughDriver::formatted(storedHealth) + "), expected " +
                                 PlaythroughDriver::formatted(health));
      }
      PlaythroughDriver::note("gold " + PlaythroughDriver::formatted(gold) + " health " +
                              PlaythroughDriver::formatted(health));
      play.click("Exit game");
      play.waitFor(
          "the splash page again", [&] { return play.shows("Begin"); }, 10);
    } catch (const std::exception& error) {
      reportFailure(play, error.what());
      printTranscript(play);
      return;
    }
    printTranscript(play);
  }

  // A second process on the same store.
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string command = std::string(kRelaunchData) + "='" + data.path().string() +
                              "' GOLD=" + PlaythroughDriver::formatted(gold) + " '" + self +
                              "' --gtest_filter=PlaythroughRelaunch.*";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

TEST(PlaythroughRelaunch, TheSavedGameComesBackWithoutTheTour) {
  const char* data = std::getenv(kRelaunchData);
  if (data == nullptr) GTEST_SKIP() << "run by the play-through on its store";
  const double gold = std::atof(std::getenv("GOLD"));
  PlaythroughDriver play(data);
  try {
    play.begin();
    play.advance(2);
    EXPECT_FALSE(play.state()->world->firstStart);
    EXPECT_FALSE(play.state()->guidanceController->isShowing());
    EXPECT_EQ(play.state()->gold, gold);
    EXPECT_TRUE(carries(*play.state(), "helmet"));
    EXPECT_TRUE(carries(*play.state(), "sword"));
    EXPECT_EQ(play.state()->bank, 70);
    // Simon and the bandit stand together again, alive, Simon one unit north of him.
    const Pointer simon = play.state()->journalist2;
    const Pointer bandit = play.state()->bandit;
    ASSERT_TRUE(simon && bandit);
    const auto simonAt = PlaythroughDriver::worldPosition(*simon);
    const auto banditAt = PlaythroughDriver::worldPosition(*bandit);
    EXPECT_FALSE(StateKelvara3D::actorIsDead(*bandit));
    EXPECT_FALSE(StateKelvara3D::actorIsDead(*simon));
    EXPECT_NEAR(simonAt.x, banditAt.x, 1e-6);
    EXPECT_NEAR(simonAt.y, banditAt.y + 1, 1e-6);
    // The hired horse no longer rides: the saddle's ride only brings the knight's toast.
    auto horse = script<HorseRides>(*play.state(), BeachStable::horseRidesKey);
    play.travelTo(horse->saddle, 2.5);
    play.tap(horse->saddle);
    play.click("Ride to Acropolis");
    const std::vector<std::string> toasts = play.shell().toasts().texts();
    EXPECT_EQ(toasts, std::vector<std::string>{"You are now a knight and have your own horse!"});
    play.advance(6);
    EXPECT_FALSE(play.state()->ridingHorse2);
    EXPECT_FALSE(terravox::You::immobile);
    EXPECT_EQ(horse->hiredHorseStop, "beach");
    PlaythroughDriver::note("the saddle: " + (toasts.empty() ? std::string("no toast") : toasts.front()));
    // The job is done: the grand stoa briefs no one, and the job knight has no more work.
    auto job = script<ArmourOrderJob>(*play.state(), ArmourOrderJob::key);
    const auto stoa = PlaythroughDriver::worldPosition(*job->grandStoaRoom);
    play.travelNear(stoa.x, stoa.y, 0.5);
    play.advance(10);
    EXPECT_EQ(firstLine(*job->knight), "") << "a briefing in the grand stoa";
    const auto doorway = PlaythroughDriver::worldPosition(*job->quartersDoorway);
    play.travelNear(doorway.x, doorway.y, 0);
    play.waitFor(
        "the job knight's word", [&] { return !firstLine(*job->knight).empty(); }, 5);
    EXPECT_EQ(firstLine(*job->knight), "If we have any more jobs");
    PlaythroughDriver::note("the job knight: " + firstLine(*job->knight));
    PlaythroughDriver::note("relaunched with gold " + PlaythroughDriver::formatted(play.state()->gold));
  } catch (const std::exception& error) {
    reportFailure(play, error.what());
  }
  printTranscript(play);
}

}  // namespace
}  // namespace kelvara3d
