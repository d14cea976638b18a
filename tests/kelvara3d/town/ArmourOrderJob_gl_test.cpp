// The armour order job on the acropolis: the job knight's briefing and whistle, his answers by the state of the
// job, the Nod offer in the doorway, the hand-over to the armourer, the payment, and the guarded hauberks.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "UpperTownWorld.h"
#include "kelvara3d/InventoryButton.h"
#include "platform/KeyValueStore.h"
#include "terravox/CustomTrigger.h"
#include "terravox/TouchTrigger.h"

namespace kelvara3d_test {
namespace {

using terravox_test::TownFixture;

// Where the player stands for each box: the grand stoa, the knight's own box (outside the doorway), the doorway
// (outside the knight's box), and well away from all of them.
constexpr std::pair<double, double> grandStoa{428.58, 275.84};
constexpr std::pair<double, double> byTheKnight{431.2, 278.81};
constexpr std::pair<double, double> doorway{430.08, 277.85};
constexpr std::pair<double, double> away{426.5, 275.84};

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
    town = std::make_unique<TownFixture>(std::move(options));
    town->start();
    skipDrawing(*town);
    placeUpperTown(*town);
    knight = town->state->jobknight;
  }

  void go(std::pair<double, double> place) { town->walkTo(place.first, place.second); }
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

  // 20 s later he heads back, walking from 2 s on, and sits down at his seat.
  const auto [waitX, waitY] = placeOf(*knight);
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

}  // namespace
}  // namespace kelvara3d_test
