// The taverns quarter on the world started up to it: every step placed on the earlier districts' templates; the
// taverns' orders and their gold rules, the walk to the seat, the meal's health, the guests' scenes; the soup
// kitchen's talk and the second mail.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "TavernsTown.h"
#include "kelvara3d/town/SecondPostOffice.h"
#include "kelvara3d/town/Taverns.h"
#include "kelvara3d/town/WeaponsShop.h"
#include "terravox/BaseObject.h"
#include "terravox/Camera.h"
#include "terravox/Space.h"
#include "terravox/Updateables.h"
#include "terravox/You.h"

namespace kelvara3d::tavern_test {
namespace {

using terravox::Space;

// Each test gets a new fixture object, but its members draw on the one town shared by the suite,
// which `tavernTown` starts only the first time and readies with `beginTest` every time.
class TavernsTest : public ::testing::Test {
 protected:
  // Drops the shared town after the last test, so the next suite can start its own.
  static void TearDownTestSuite() { releaseTown(); }
  void SetUp() override {
    // If the world start logged any failed step, the test stops here, because the quarter it would
    // use may be only partly placed.
    ASSERT_EQ(placementFailures(town), std::vector<std::string>{});
    // What earlier tests had the servers, the soup lady and the postie say is over; the player stands clear of
    // every trigger of the quarter, free to walk, with no dish on either table.
    for (const Pointer& character : {taverns.shepherdsBaah.server, taverns.smellyBottle.server, taverns.soupLady,
                                     quarterOf(town).postOffice->postie}) {
      hush(character);
    }
    // The player is put at the clear spot that later tests also walk back to when they finish.
    freePlayerAt(town, 388.5, 262);
    // Half a second lets the zero-time leg that `freePlayerAt` set up finish, so the player really
    // stands at the spot before the test runs.
    town.advance(0.5);
    // Hides both dishes and resets each table's "chosen" entry, so every test starts with nothing
    // on either table.
    for (Taverns::Tavern* tavern : {&taverns.shepherdsBaah, &taverns.smellyBottle}) {
      tavern->soupBowl->visible = false;
      tavern->cheese->visible = false;
      tavern->table->extra.set("chosen", platform::Value());
    }
  }

  TownFixture& town = tavernTown();
  StateKelvara3D& state = *town.state;
  Taverns& taverns = *quarterOf(town).taverns;
};

// Scans the console for "failed" in the same way `placementFailures` does, and checks the objects
// the start leaves behind.
TEST_F(TavernsTest, TheWorldStartPlacesEveryStepOfTheQuarterOnTheEarlierDistrictsTemplates) {
  std::vector<std::string> failed;
  for (const auto& line : town.consoleLines()) {
    if (line.find("failed") != std::string::npos) failed.push_back(line);
  }
  EXPECT_EQ(failed, std::vector<std::string>{});

  const World& world = *town.state->world;
  const auto quarter = TavernsQuarter::of(world);
  ASSERT_NE(quarter, nullptr);
  EXPECT_NE(quarter->weaponsShop->battleaxe, nullptr);
  // The quarter's knight is the same pointer as the world's template entry, so later districts
  // copy from it.
  EXPECT_EQ(world.templates.at("assets/actors/knight2.glb"), quarter->knight);

  const auto& updated = terravox::Updateables::updateables();
  // The forge fire has to be both in the update list and attached to a parent in the scene.
  EXPECT_NE(std::find(updated.begin(), updated.end(), quarter->forgeFire), updated.end());
  EXPECT_NE(quarter->forgeFire->mesh()->parent(), nullptr);

  const Taverns& taverns = *quarter->taverns;
  for (const Taverns::Tavern* tavern : {&taverns.shepherdsBaah, &taverns.smellyBottle}) {
    EXPECT_FALSE(tavern->soupBowl->visible);
    EXPECT_FALSE(tavern->cheese->visible);
  }
  // `faceObjects` holds (object, target) pairs; the start must pair the barmaid with the player's
  // camera.
  const auto& facing = terravox::Space::faceObjects();
  EXPECT_NE(std::find_if(
                facing.begin(), facing.end(),
                [&](const auto& pair) { return pair.first == taverns.barmaid && pair.second == town.state->camera; }),
            facing.end());
}

// The same order can be refused in one tavern and served in the other. For example, anthropinos
// with 20 gold is refused in The Shepherds Baah but served in The Smelly Bottle.
TEST_F(TavernsTest, EachTavernServesByItsOwnGoldRule) {
  struct Case {
    const char* name;
    // A pointer to member picks the tavern, so one list of cases covers both taverns.
    Taverns::Tavern Taverns::*tavern;
    double gold;
    const char* command;
    bool served;
  };
  const Case cases[] = {
      {"Anthropinos in The Shepherds Baah with 20", &Taverns::shepherdsBaah, 20, "anthropinos", false},
      {"Anthropinos in The Smelly Bottle with 20", &Taverns::smellyBottle, 20, "anthropinos", true},
      {"stew in The Shepherds Baah with 10", &Taverns::shepherdsBaah, 10, "skylos", false},
      {"stew in The Smelly Bottle with 10", &Taverns::smellyBottle, 10, "kabouros", true},
      {"stew in The Shepherds Baah with 10.5", &Taverns::shepherdsBaah, 10.5, "kabouros", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Taverns::Tavern& tavern = taverns.*c.tavern;
    state.setGold(c.gold);
    // Clearing the server's lines first means the speech checked below comes from this order
    // alone.
    forgetLines(tavern.server);
    sendCommand(tavern.board, c.command);
    const Pointer dish = Taverns::dishNode(tavern, *Taverns::dish(c.command));
    if (c.served) {
      EXPECT_TRUE(dish->visible);
      // A served order takes exactly the dish's price from the gold the case started with.
      EXPECT_DOUBLE_EQ(state.gold, c.gold - Taverns::dish(c.command)->price);
      EXPECT_EQ(speechOf(tavern.server), std::vector<std::string>{"There you go"});
      // A served player is held while he is taken to his seat; a refused player stays free to
      // walk.
      EXPECT_TRUE(terravox::You::immobile);
    } else {
      EXPECT_FALSE(tavern.soupBowl->visible || tavern.cheese->visible);
      EXPECT_EQ(state.gold, c.gold);
      EXPECT_EQ(speechOf(tavern.server), std::vector<std::string>{"You don't have enough money for that"});
      EXPECT_FALSE(terravox::You::immobile);
    }
    // Ten seconds let the seating finish. `setImmobile` then frees the player, as in
    // `freePlayerAt`, and hiding the dishes keeps a served case from affecting the check in the
    // next refused case.
    town.advance(10);
    terravox::You::setImmobile();
    tavern.soupBowl->visible = false;
    tavern.cheese->visible = false;
  }
}

TEST_F(TavernsTest, AServedPlayerIsSeatedAndHeldUntilTheMealWhichHealsByTheDish) {
  struct Case {
    const char* name;
    Taverns::Tavern Taverns::*tavern;
    double seatX, seatY, heading;
    const char* command;
    double health, healed;
    const char* afterMeal;
  };
  const Case cases[] = {
      {"Anthropinos in The Shepherds Baah", &Taverns::shepherdsBaah, 381.16, 254.63, 90, "anthropinos", 0.4, 0.9,
       "How was it?"},
      {"stew in The Smelly Bottle", &Taverns::smellyBottle, 394, 299.38, 313, "skylos", 0.4, 0.7, "Hope you liked it"},
      {"stew at 0.8 in The Smelly Bottle", &Taverns::smellyBottle, 394, 299.38, 313, "kabouros", 0.8, 1.0,
       "Hope you liked it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Taverns::Tavern& tavern = taverns.*c.tavern;
    state.setGold(100);
    state.setHealth(c.health);
    // The player approaches the table in The Shepherds Baah but the board in The Smelly Bottle,
    // standing 0.3 south of it.
    const auto board = Space::localToWorldObj(*(c.tavern == &Taverns::shepherdsBaah ? tavern.table : tavern.board));
    town.walkTo(board.x, board.y - 0.3);
    sendCommand(tavern.board, c.command);
    // The 8.9 s and 9.1 s checks bracket the moment the seating lands: the player is still held
    // before it and seated after it.
    town.advance(8.9);
    EXPECT_TRUE(terravox::You::immobile);
    town.advance(0.2);
    const auto place = playerPlace(town);
    EXPECT_NEAR(place.x, c.seatX, 1e-6);
    EXPECT_NEAR(place.y, c.seatY, 1e-6);
    // The seat puts the player 0.3 above the ground at the seat's place.
    EXPECT_NEAR(place.z - Space::worldIntersectSurface(c.seatX, c.seatY), 0.3, 1e-6);
    // `std::remainder` modulo 360 makes equal headings compare as zero; for example, a turn of -47
    // against a heading of 313 gives 0.
    EXPECT_NEAR(std::remainder(terravox::Camera::turn - c.heading, 360.0), 0, 1e-6);
    EXPECT_TRUE(terravox::You::immobile);

    forgetLines(tavern.server);
    // An empty command sent to the table is what choosing its Eat entry does. It heals, hides the
    // dish and frees the player.
    sendCommand(tavern.table, platform::Value());
    // Anthropinos raises health from 0.4 to 0.9 and the stew from 0.4 to 0.7, but the stew case at
    // 0.8 expects 1.0, not 0.8 + 0.3.
    EXPECT_DOUBLE_EQ(state.health, c.healed);
    EXPECT_FALSE(Taverns::dishNode(tavern, *Taverns::dish(c.command))->visible);
    EXPECT_FALSE(terravox::You::immobile);
    // The server's line after the meal comes between 5.9 s and 6.1 s after eating.
    town.advance(5.9);
    EXPECT_EQ(speechOf(tavern.server), std::vector<std::string>{});
    town.advance(0.2);
    EXPECT_EQ(speechOf(tavern.server), std::vector<std::string>{c.afterMeal});
  }
}

TEST_F(TavernsTest, OrderingAgainShowsTheNewDishAndTheMealEatsOnlyTheDishShown) {
  Taverns::Tavern& tavern = taverns.smellyBottle;
  state.setGold(100);
  sendCommand(tavern.board, "anthropinos");
  sendCommand(tavern.board, "skylos");
  EXPECT_TRUE(tavern.soupBowl->visible);
  EXPECT_TRUE(tavern.cheese->visible);
  // Both orders are paid for: together they leave 70 of the 100 gold.
  EXPECT_DOUBLE_EQ(state.gold, 70);

  state.setHealth(0.4);
  sendCommand(tavern.table, platform::Value());
  // The meal eats only the latest order, skylos, adding 0.3 as it does in the seating test, and
  // hides only the soup bowl.
  EXPECT_DOUBLE_EQ(state.health, 0.7);
  EXPECT_FALSE(tavern.soupBowl->visible);
  // The stew is eaten; the cheese left on the table feeds nobody until it is ordered again.
  sendCommand(tavern.table, platform::Value());
  EXPECT_DOUBLE_EQ(state.health, 0.7);
  // A refused order does not make an earlier dish the one to eat.
  state.setGold(5);
  // With 5 gold the kabouros order is refused, so eating afterwards finds nothing and health stays
  // at 0.7.
  sendCommand(tavern.board, "kabouros");
  sendCommand(tavern.table, platform::Value());
  EXPECT_DOUBLE_EQ(state.health, 0.7);
  town.advance(10);
  terravox::You::setImmobile();
}

TEST_F(TavernsTest, ATapOnATableOpensTheEatEntryOnlyWhileItsDishIsShown) {
  Taverns::Tavern& tavern = taverns.shepherdsBaah;
  town.walkTo(381.6, 254.0);
  // The panel is cleared inside `setState` so that any earlier panel cannot pass the empty checks
  // below.
  state.setState([&] {
    state.popupItems.clear();
    state.menuobj = nullptr;
  });
  // The player stands next to the table with no dish on it, so the tap must open nothing.
  tapOn(town, tavern.table);
  town.advance(0.1);
  EXPECT_TRUE(state.popupItems.empty());
  EXPECT_EQ(state.menuobj, nullptr);

  state.setGold(100);
  sendCommand(tavern.board, "skylos");
  tapOn(town, tavern.table);
  town.advance(0.1);
  ASSERT_EQ(state.popupItems.size(), 1u);
  // For a tap at (80, 60), the Eat panel is expected at (80, 20).
  EXPECT_DOUBLE_EQ(state.popupX, 80);
  EXPECT_DOUBLE_EQ(state.popupY, 20);
  EXPECT_EQ(state.popupItems[0].find("tooltip")->asString(), "Eat");
  EXPECT_EQ(state.menuobj, tavern.table);
  town.advance(10);
  terravox::You::setImmobile();
}

TEST_F(TavernsTest, TheOldLadysFirstTimeWalkRunsOncePerWorld) {
  // Counts the console lines the old lady's first walk writes; two visits must add exactly one.
  const auto lines = [&] {
    const auto all = town.consoleLines();
    return std::count(all.begin(), all.end(), "old lady in");
  };
  const auto before = lines();
  for (int visit = 0; visit < 2; ++visit) {
    town.walkTo(381.54, 255.6);
    town.advance(0.5);
    // Out of her box but near enough that she stays in view (characters out of view stop walking).
    town.walkTo(383.6, 255.0);
    town.advance(0.5);
  }
  EXPECT_TRUE(taverns.oldLadyMoved);
  EXPECT_EQ(lines() - before, 1);
  // Twelve seconds let her walk finish, with a tolerance of 0.01 on where she stops.
  town.advance(12);
  const auto lady = Space::localToWorldObj(*taverns.oldLady);
  EXPECT_NEAR(lady.x, 381.88, 0.01);
  EXPECT_NEAR(lady.y, 254.38, 0.01);
  // The wall-gazer, who has stood up meanwhile, now talks to whoever comes near.
  town.walkTo(Space::localToWorldObj(*taverns.wallGazer).x, Space::localToWorldObj(*taverns.wallGazer).y);
  town.advance(0.5);
  EXPECT_FALSE(chatterOf(taverns.wallGazer).empty());
}

TEST_F(TavernsTest, TheBarmaidFacesThePlayerFromAnySide) {
  const Pointer barmaid = taverns.barmaid;
  const auto at = Space::localToWorldObj(*barmaid);
  // The player approaches from below, from the left and from above; after one second she must face
  // him to within a degree.
  for (const auto& [dx, dy] : {std::pair{0.0, -0.6}, std::pair{-0.6, 0.0}, std::pair{0.0, 0.6}}) {
    SCOPED_TRACE(std::to_string(dx) + " " + std::to_string(dy));
    town.walkTo(at.x + dx, at.y + dy);
    town.advance(1);
    const double towards = Space::getAngleBetweensObjs(*barmaid, *state.camera);
    const double off = std::remainder(Space::getObjTurn(*barmaid) - towards, 360.0);
    EXPECT_NEAR(off, 0, 1);
  }
  // Walks back to the clear spot so the next test starts out of the barmaid's range.
  town.walkTo(388.5, 262);
  town.advance(0.5);
}

TEST_F(TavernsTest, TheSoupLadysChatterComesAt95sOnlyToWhoStays) {
  const Pointer lady = taverns.soupLady;
  forgetLines(lady);
  town.walkTo(386.73, 243.16);
  // The player stays 94 s and then leaves, one second before her chatter is due, so two seconds
  // later nothing has come.
  town.advance(94);
  town.walkTo(388.5, 262);
  town.advance(2);
  EXPECT_TRUE(chatterOf(lady).empty());

  forgetLines(lady);
  town.walkTo(386.73, 243.16);
  // Her speech comes between 4.9 s and 5.1 s after the player arrives.
  town.advance(4.9);
  EXPECT_TRUE(speechOf(lady).empty());
  town.advance(0.2);
  ASSERT_FALSE(speechOf(lady).empty());
  EXPECT_EQ(speechOf(lady).front(), "We get a lot of transients here");
  // Another 90 s brings the total stay to 95.1 s, just past the 95 s mark for the chatter.
  town.advance(90);
  ASSERT_FALSE(chatterOf(lady).empty());
  EXPECT_EQ(chatterOf(lady).front(), "If you are poor we give out free soup.");
  town.walkTo(388.5, 262);
  town.advance(0.5);
}

TEST_F(TavernsTest, TheFreeSoupEatsAsThreeTimesHealthAndAFifth) {
  state.setHealth(0.2);
  sendCommand(quarterOf(town).freeSoup, platform::Value());
  // For example, health 0.2 becomes 0.2 × 3 + 0.2 = 0.8.
  EXPECT_DOUBLE_EQ(state.health, 0.2 * 3 + 0.2);
}

TEST_F(TavernsTest, TheSecondPostieTalksAfter5sAndHandsOverTheSecondMail) {
  SecondPostOffice& office = *quarterOf(town).postOffice;
  forgetLines(office.postie);
  town.walkTo(384.5, 257.0);
  // The postie's line comes between 4.9 s and 5.1 s after the player arrives.
  town.advance(4.9);
  EXPECT_TRUE(speechOf(office.postie).empty());
  town.advance(0.2);
  ASSERT_FALSE(speechOf(office.postie).empty());
  EXPECT_EQ(speechOf(office.postie).front(), "Sorting mail can get boring");

  // An empty value sent to the bag's trigger stands in for a tap on the bag. It fills the panel
  // with the mail and makes the bag the menu object.
  terravox::BaseObject::getTouchTrigger(*office.bag)->trigger(platform::Value());
  EXPECT_EQ(panelTexts(state), SecondPostOffice::mail());
  EXPECT_EQ(SecondPostOffice::mail()[3], "We are glad youve come to help us out.");
  // The mail panel sits a third of the way across the view and 40 down, whatever the tap.
  EXPECT_DOUBLE_EQ(state.popupX, state.width / 3);
  EXPECT_DOUBLE_EQ(state.popupY, 40);
  EXPECT_EQ(state.menuobj, office.bag);
  // The hand-over: she turns to the player as she holds the mail out.
  const auto& turning = Space::lerpTurnObjects();
  // Being in the list of turning objects shows she has started turning towards the player.
  EXPECT_NE(std::find(turning.begin(), turning.end(), office.postie), turning.end());
  town.walkTo(388.5, 262);
  town.advance(0.5);
}

}  // namespace
}  // namespace kelvara3d::tavern_test
