// The armour order job on the acropolis: the job knight's briefing and whistle, his answers by the state of the
// job, the Nod offer in the doorway, the hand-over to the armourer, the payment, and the guarded hauberks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "UpperTownWorld.h"
#include "kelvara3d/InventoryButton.h"
#include "platform/KeyValueStore.h"
#include "terravox/Camera.h"
#include "terravox/TouchTrigger.h"
#include "terravox/engine/animation/AnimationAction.h"

namespace kelvara3d_test {
namespace {

using terravox_test::TownFixture;

// Where the player stands for each box: the grand stoa, the knight's own box (outside the doorway), the doorway
// (outside the knight's box), and well away from all of them.
constexpr std::pair<double, double> grandStoa{428.58, 275.84};
constexpr std::pair<double, double> byTheKnight{431.2, 278.81};
constexpr std::pair<double, double> doorway{430.08, 277.85};
constexpr std::pair<double, double> away{426.5, 275.84};
constexpr std::pair<double, double> farAway{424.0, 276.0};
constexpr std::pair<double, double> nearHauberks{428.5, 278.5};

const std::vector<std::string> briefingLines{"Welcome, so good to see you.",
                                             "As Amon probably told you we need all the help we can get",
                                             "Theres a spy whos giving our enemies information",
                                             "about our military strength",
                                             "If you could go and keep your ears and eyes open",
                                             "And discover the traitor it'd really help us out.",
                                             "The spy must be someone who likes to watch our ",
                                             "military operations",
                                             "Please find the spy and catch him",
                                             "in the act of passing on the information"};

class ArmourOrderJobTest : public ::testing::Test {
 protected:
  void build(std::vector<std::pair<std::string, platform::KeyValueStore::StoredValue>> store) {
    TownFixture::Options options;
    options.store = std::move(store);
    // A saved place: not a first start, so no guided tour covers the display's controls.
    options.store.emplace_back("posx", away.first);
    options.store.emplace_back("posy", away.second);
    town = std::make_unique<TownFixture>(std::move(options));
    town->start();
    placeUpperTown(*town);
    knight = town->state->jobknight;
  }

  // A failed test shows what the game printed.
  void TearDown() override {
    if (!HasFailure() || !town) return;
    for (const std::string& line : town->consoleLines()) {
      if (!line.starts_with("found") && !line.starts_with("not found") && !line.starts_with("model path")) {
        std::fprintf(stderr, "  | %s\n", line.c_str());
      }
    }
  }

  // The Nod button: the player's head goes down and back up twice, over 0.6 s.
  void nod() {
    town->press(TownFixture::Control::nod);
    town->advance(1);
  }

  // Walks there and lets ten frames pass, so that characters hidden by distance show again and their boxes have
  // been tested.
  void go(std::pair<double, double> place) {
    town->walkTo(place.first, place.second);
    town->advance(0.4);
  }
  // Seconds of game time since `start` (game clock milliseconds).
  double since(int64_t start) const { return static_cast<double>(town->game.now() - start) / 1000.0; }
  // Moves the clock on to `seconds` after `start`.
  void until(int64_t start, double seconds) { town->advance(seconds - since(start)); }

  // The lines a character was last given to say.
  static std::vector<std::string> speech(const terravox::engine::Object3D& character) {
    std::vector<std::string> lines;
    if (const platform::Value* held = character.extra.find("speech"); held && held->isList()) {
      for (const auto& line : held->asList()) lines.push_back(line.asString());
    }
    return lines;
  }
  // The first of those lines, "" when none.
  static std::string firstLine(const terravox::engine::Object3D& character) {
    const auto lines = speech(character);
    return lines.empty() ? "" : lines.front();
  }
  // Whether the character has lines still to say.
  static bool speaking(const terravox::engine::Object3D& character) {
    const auto due = terravox::ObjectExtra::getNumber(character, "nextspeech");
    return due && *due != -1;
  }
  // The number printed after the last console line that starts with `prefix`.
  double printedNumber(const std::string& prefix) const {
    std::optional<double> number;
    for (const std::string& line : town->consoleLines()) {
      if (line.starts_with(prefix)) number = std::stod(line.substr(prefix.size()));
    }
    if (!number) throw std::runtime_error("nothing printed as " + prefix);
    return *number;
  }
  double fromSeat() const {
    const auto [x, y] = placeOf(*knight);
    return std::hypot(x - kelvara3d::ArmourOrderJob::homeX, y - kelvara3d::ArmourOrderJob::homeY);
  }
  bool carries(const std::string& name) const {
    const auto& names = town->state->inventoryNames;
    return std::find(names.begin(), names.end(), name) != names.end();
  }
  std::optional<platform::KeyValueStore::StoredValue> saved(const std::string& key) const {
    return town->store->get(key);
  }

  std::unique_ptr<TownFixture> town;
  Pointer knight;
};

TEST_F(ArmourOrderJobTest, WithoutTheWhistleTheGrandStoaStartsTheBriefingWhichLeavingCanCutShort) {
  build({});
  ASSERT_FALSE(town->state->whistle);

  // Without the whistle his own box does nothing.
  enter(*town, byTheKnight, "jobknight in");
  EXPECT_TRUE(printed(*town, "no whistle"));
  EXPECT_TRUE(speech(*knight).empty());
  go(away);

  // Left ten seconds after his first walk, he is far from his seat: no whistle, and back around the desk.
  int64_t entered = town->game.now();
  go(grandStoa);
  const double first = printedNumber("time jobknight");
  until(entered, 1.9);
  EXPECT_LT(fromSeat(), 1e-6) << "he stands up before walking";
  until(entered, 2.5);
  EXPECT_GT(fromSeat(), 0.1) << "he walks from 2 s on";
  until(entered, first + 10);
  ASSERT_GE(fromSeat(), 0.5);
  go(away);
  EXPECT_TRUE(printed(*town, "jobknigth walk back around desk"));
  until(entered, first + 80);
  EXPECT_FALSE(town->state->whistle);
  EXPECT_FALSE(saved("whistle"));
  EXPECT_LT(fromSeat(), 0.01);
  EXPECT_NEAR(terravox::Space::getObjTurn(*knight), 225, 0.5);

  // Left after a second, before he has moved: the briefing goes on to the whistle.
  entered = town->game.now();
  go(grandStoa);
  const double t = printedNumber("time jobknight");
  until(entered, 1);
  go(away);
  EXPECT_EQ(printedNumber("jobknight dist moved"), 0);
  until(entered, t + 2.9);
  EXPECT_FALSE(speaking(*knight));
  until(entered, t + 3.1);
  EXPECT_TRUE(speaking(*knight));
  EXPECT_EQ(speech(*knight), briefingLines);
  until(entered, t + 52.9);
  EXPECT_FALSE(town->state->whistle);
  until(entered, t + 53.1);
  EXPECT_TRUE(town->state->whistle);
  EXPECT_EQ(saved("whistle"), platform::KeyValueStore::StoredValue(true));
  EXPECT_EQ(speech(*knight), (std::vector<std::string>{"Here's a whistle", "If you ever need help",
                                                       "Amon the guide will come & help you"}));

  // Until he heads back his own box is ignored, whistle or not.
  const auto [waitX, waitY] = placeOf(*knight);
  go(farAway);
  enter(*town, {waitX, waitY}, "jobknight in");
  EXPECT_EQ(firstLine(*knight), "Here's a whistle");
  // (Back within 6 of him: farther off he is hidden, and a hidden walker stops at the end of his leg.)
  go(away);

  // 20 s later he heads back, walking from 2 s on, and sits down at his seat.
  until(entered, t + 53 + 21.9);
  auto [stillX, stillY] = placeOf(*knight);
  EXPECT_NEAR(stillX, waitX, 1e-6);
  EXPECT_NEAR(stillY, waitY, 1e-6);
  until(entered, t + 53 + 22.5);
  auto [movedX, movedY] = placeOf(*knight);
  EXPECT_GT(std::hypot(movedX - waitX, movedY - waitY), 0.05);
  until(entered, t + 53 + 60);
  EXPECT_LT(fromSeat(), 0.01);
  EXPECT_NEAR(terravox::Space::getObjTurn(*knight), 225, 0.5);
}

TEST_F(ArmourOrderJobTest, WithTheWhistleTheJobGoesFromTheOfferThroughTheNodAndTheArmourerToThePayment) {
  build({{"whistle", true}});
  auto& state = *town->state;
  const auto job = kelvara3d_test::job(*town);

  // He stays seated when the player walks into the grand stoa.
  go(grandStoa);
  town->advance(5);
  EXPECT_FALSE(printed(*town, "time jobknight"));
  EXPECT_LT(fromSeat(), 1e-6);
  go(away);

  // The doorway offers the Nod before he has offered the job, but a nod then gives nothing.
  int64_t entered = town->game.now();
  go(doorway);
  until(entered, 20.1);
  ASSERT_TRUE(state.showNod);
  nod();
  EXPECT_FALSE(carries("card"));
  go(away);
  EXPECT_FALSE(state.showNod);

  // His box offers the job.
  go(byTheKnight);
  EXPECT_EQ(firstLine(*knight), "Want to help us out?");
  EXPECT_EQ(speech(*knight).size(), 9u);
  go(away);

  // The Nod button: shown 20 s after entering the doorway within 2 of him; hidden on leaving; not shown when the
  // player is 2.5 away by then.
  entered = town->game.now();
  go(doorway);
  until(entered, 19.9);
  EXPECT_FALSE(state.showNod);
  until(entered, 20.1);
  EXPECT_TRUE(state.showNod);
  go(away);
  EXPECT_FALSE(state.showNod);
  entered = town->game.now();
  go(doorway);
  go({kelvara3d::ArmourOrderJob::homeX - 2.5, kelvara3d::ArmourOrderJob::homeY});
  until(entered, 21);
  EXPECT_FALSE(state.showNod);
  entered = town->game.now();
  go(doorway);
  until(entered, 20.1);
  ASSERT_TRUE(state.showNod);

  // The nod gives the order card, worth nothing and not saved, and hides the button.
  nod();
  EXPECT_FALSE(state.showNod);
  ASSERT_TRUE(carries("card"));
  ASSERT_FALSE(state.inventoryValues.empty());
  EXPECT_EQ(state.inventoryValues.back(), 0);
  EXPECT_FALSE(saved("card"));
  go(away);
  go(byTheKnight);
  EXPECT_EQ(firstLine(*knight), "Hey, when are you going");
  go(away);

  // Outside the armour shop the card stays; inside, the armourer takes it and gives the receipt.
  town->useItem("card", "Give receipt");
  EXPECT_EQ(town->toasts(), std::vector<std::string>{"The armourer isn't here"});
  EXPECT_TRUE(carries("card"));
  EXPECT_FALSE(carries("receipt"));
  go({armourShopX, armourShopY});
  town->useItem("card", "Give receipt");
  EXPECT_FALSE(carries("card"));
  EXPECT_TRUE(carries("receipt"));
  EXPECT_EQ(speech(*state.armourer),
            (std::vector<std::string>{"Thanks for the order.", "I'll send to Gerard as soon as its ready",
                                      "Here is the receipt", "You should return it to him", "at the acropolis"}));

  // The receipt is the order card's model: dropped and taken back, it is the receipt alone, saved as such.
  town->useItem("receipt", "Drop");
  EXPECT_FALSE(carries("receipt"));
  // (Its take icon sends it its menu command.)
  terravox::BaseObject::getTouchTrigger(*job->orderCard)->triggermenu(platform::Value());
  town->advance(0.04);
  EXPECT_EQ(state.inventoryNames, std::vector<std::string>{"receipt"});
  EXPECT_FALSE(saved("card"));
  EXPECT_EQ(saved("receipt"), platform::KeyValueStore::StoredValue(true));

  // The payment: the gold shown plus 100, 20 s later, without undoing what was spent meanwhile.
  state.setGold(50.0);
  go(away);
  entered = enter(*town, byTheKnight, "jobknight in");
  EXPECT_EQ(firstLine(*knight), "Good job.");
  EXPECT_TRUE(job->jobDone);
  EXPECT_EQ(saved("donejob"), platform::KeyValueStore::StoredValue(true));
  until(entered, 10);
  state.setGold(state.gold - 30);
  until(entered, 19.9);
  EXPECT_EQ(state.gold, 20);
  EXPECT_TRUE(carries("receipt"));
  until(entered, 20.1);
  const auto hand = terravox::Actor::getActionNow(knight, "hand", {});
  EXPECT_TRUE(hand && hand->isRunningInMixer()) << "the second give gesture";
  EXPECT_EQ(state.gold, 120);
  EXPECT_EQ(saved("gold"), platform::KeyValueStore::StoredValue(120.0));
  EXPECT_FALSE(carries("receipt"));
  EXPECT_FALSE(saved("receipt"));
  go(away);
  go(byTheKnight);
  EXPECT_EQ(firstLine(*knight), "If we have any more jobs");

  // His offer left him what makes him a knight: a blow still knocks the player out.
  const auto [kx, ky] = placeOf(*knight);
  go({kx, ky - 0.5});
  terravox::Camera::setTurn(terravox::Space::getAngleBetweensObjs(*state.camera, *knight));
  town->press(TownFixture::Control::attack);
  EXPECT_LT(state.health, 1);
}

TEST_F(ArmourOrderJobTest, APaymentStillPendingIsAddedWhenThePageCloses) {
  build({{"whistle", true}, {"gold", 50.0}});
  auto& state = *town->state;
  state.addInventory("receipt", kelvara3d_test::job(*town)->orderCardButton, 0);
  go(byTheKnight);
  town->advance(10);
  EXPECT_EQ(state.gold, 50);
  auto closing = state.close(false);
  town->game.loop.runUntilIdle();
  EXPECT_EQ(saved("gold"), platform::KeyValueStore::StoredValue(150.0));
}

TEST_F(ArmourOrderJobTest, TheHauberksStayWhereTheyLieAndTheKnightGuardsThem) {
  build({{"whistle", true}});
  auto& state = *town->state;
  const auto job = kelvara3d_test::job(*town);
  // The take icon of the hauberk's panel sends it its menu command (a tap to open the panel would also move the
  // player a little, in or out of the boxes around).
  const auto take = [&](const Pointer& hauberk) {
    terravox::BaseObject::getTouchTrigger(*hauberk)->triggermenu(platform::Value());
  };
  const auto where1 = placeOf(*job->hauberk1);
  const auto where2 = placeOf(*job->hauberk2);

  // The first: he comes over, tells the player off, and ignores his own box for 10 s.
  go(nearHauberks);
  const int64_t taken = town->game.now();
  take(job->hauberk1);
  until(taken, 4.1);
  EXPECT_EQ(speech(*knight), std::vector<std::string>{"Hey, thats not yours!"});
  go(farAway);
  until(taken, 9.9);
  go(placeOf(*knight));
  EXPECT_EQ(speech(*knight), std::vector<std::string>{"Hey, thats not yours!"});
  go(farAway);
  until(taken, 10.1);
  go(placeOf(*knight));
  EXPECT_EQ(firstLine(*knight), "Want to help us out?");
  go(away);

  // The second: he only tells the player off.
  go(nearHauberks);
  take(job->hauberk2);
  EXPECT_EQ(speech(*knight), (std::vector<std::string>{"What the hell", "You can't take that"}));
  EXPECT_FALSE(job->hauberkAlarm);

  for (const auto& [hauberk, where] : {std::pair{job->hauberk1, where1}, std::pair{job->hauberk2, where2}}) {
    EXPECT_EQ(hauberk->parent(), state.scene.get());
    const auto [x, y] = placeOf(*hauberk);
    EXPECT_NEAR(x, where.first, 1e-9);
    EXPECT_NEAR(y, where.second, 1e-9);
  }
  EXPECT_TRUE(state.inventoryNames.empty());
}

}  // namespace
}  // namespace kelvara3d_test
