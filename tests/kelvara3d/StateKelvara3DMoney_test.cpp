// Health, gold and bank: the setters' ranges and forms, what they save, and delayed gold changes.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "PageObjects.h"
#include "platform/Console.h"
#include "terravox/Mob.h"
#include "terravox/ObjectExtra.h"

namespace kelvara3d {
namespace {

using Stored = platform::KeyValueStore::StoredValue;

class Money : public kelvara3d_test::PageObjects {};

TEST_F(Money, HealthIsClampedToZeroToOneAndSavedAsADouble) {
  struct Case {
    const char* name;
    double value;
    double expected;
  };
  // Out-of-range values clamp to 0 or 1, and 0.35 * 3 + 0.2 = 1.25 clamps to 1. A floating-point
  // remainder just above 0 (5.55e-17) or just below it (0.3 minus three 0.1s) becomes exactly 0,
  // while 1e-6 is kept.
  const std::vector<Case> cases = {
      {"below 0", -0.3, 0.0},
      {"above 1", 1.7, 1.0},
      {"a whole 1", 1, 1.0},
      {"eating at 0.35", 0.35 * 3 + 0.2, 1.0},
      {"in range", 0.25, 0.25},
      // Five blows of 0.2 from 1 leave 5.55e-17 in doubles: the player is dead, not barely alive.
      {"the remainder of blows that sum to the health", 1.0 - 0.2 - 0.2 - 0.2 - 0.2 - 0.2, 0.0},
      {"a remainder below 0", 0.3 - 0.1 - 0.1 - 0.1, 0.0},
      {"a millionth", 1e-6, 1e-6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state->setHealth(c.value);
    EXPECT_EQ(state->health, c.expected);
    // The saved value must equal the clamped health, not the value passed in.
    EXPECT_EQ(saved("health"), Stored(c.expected));
  }
}

TEST_F(Money, GoldTakesANumberOrANumberTextAndSavesItAsGiven) {
  struct Case {
    const char* name;
    platform::Value value;
    double gold;
    Stored stored;
  };
  // A text is parsed to set gold but is saved as the text itself; an integer is saved as its
  // decimal text and a double as the double.
  const std::vector<Case> cases = {
      {"a text", "120.5", 120.5, std::string("120.5")},
      {"a double", 250.0, 250.0, 250.0},
      {"an integer, saved as its text", 12, 12.0, std::string("12")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state->setGold(c.value);
    EXPECT_EQ(state->gold, c.gold);
    EXPECT_EQ(saved("gold"), c.stored);
  }
}

TEST_F(Money, AGoldTextThatIsNoNumberChangesAndSavesNothingAndSaysSo) {
  state->setGold(150.0);
  // Each text is rejected whole: the empty text, letters after 12, and nan all count as no number.
  for (const char* text : {"abc", "", "12abc", "nan"}) {
    SCOPED_TRACE(text);
    // Capture holds the console output of this iteration only; exactly one line must be written
    // for each refused text.
    platform::Console::Capture capture;
    state->setGold(text);
    EXPECT_EQ(state->gold, 150.0);
    EXPECT_EQ(saved("gold"), Stored(150.0));
    EXPECT_EQ(capture.lines().size(), 1u) << capture.text();
  }
}

TEST_F(Money, GoldBeyondWhatAPurseCanHoldIsRefusedLikeAGoldTextThatIsNoNumber) {
  state->setGold(150.0);
  // The same too-large amounts are given as doubles and as texts; the last one is the largest
  // finite double.
  const std::vector<platform::Value> values = {1e308, -1e308, std::string("1e308"), std::string("-1e308"),
                                               std::numeric_limits<double>::max()};
  for (const platform::Value& value : values) {
    SCOPED_TRACE(value.toJson());
    platform::Console::Capture capture;
    state->setGold(value);
    EXPECT_EQ(state->gold, 150.0);
    EXPECT_EQ(saved("gold"), Stored(150.0));
    EXPECT_EQ(capture.lines().size(), 1u) << capture.text();
  }
  // The largest amount still counted in whole coins is taken.
  state->setGold(-9007199254740992.0);
  // -2^53 is accepted, so the bound applies to the size of the amount, in both directions.
  EXPECT_EQ(state->gold, -9007199254740992.0);
}

// The bank holds gold too: the same bound, refused with the same line.
TEST_F(Money, ABankBeyondWhatAPurseCanHoldIsRefusedWithTheLineOfGold) {
  state->setGold(150.0);
  state->setBank(70.0);
  // Infinity and NaN are refused like the huge finite values; 9007199254740994 is 2^53 + 2, just
  // past the 2^53 accepted below.
  for (const double value : {1e300, -1e300, std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN(), 9007199254740994.0}) {
    SCOPED_TRACE(value);
    // Runs one setter under its own capture and returns the lines it wrote.
    const auto linesOf = [](const std::function<void()>& set) {
      platform::Console::Capture capture;
      set();
      return capture.lines();
    };
    const auto bankLines = linesOf([&] { state->setBank(value); });
    EXPECT_EQ(state->bank, 70.0);
    EXPECT_EQ(saved("bank"), Stored(70.0));
    // setGold gets the same value so that its refusal line can serve as the template for the
    // bank's line.
    const auto goldLines = linesOf([&] { state->setGold(value); });
    ASSERT_EQ(bankLines.size(), 1u);
    ASSERT_EQ(goldLines.size(), 1u);
    std::string line = goldLines[0];
    // 7 and 14 are the lengths of setGold and gold stays 150; if either phrase is missing, find
    // gives npos and replace throws std::out_of_range, which fails the test.
    line.replace(line.find("setGold"), 7, "setBank");
    line.replace(line.find("gold stays 150"), 14, "bank stays 70");
    EXPECT_EQ(bankLines[0], line);
  }
  // 2^53 is the bound itself and is accepted for the bank, as it is for gold.
  state->setBank(9007199254740992.0);
  EXPECT_EQ(state->bank, 9007199254740992.0);
  EXPECT_EQ(saved("bank"), Stored(9007199254740992.0));
}

TEST_F(Money, TheGoldTextIsTheRoundedAmountWhateverItsSize) {
  struct Case {
    const char* name;
    double gold;
    std::string text;
  };
  // Halves round away from zero (120.5 gives 121, -12.5 gives -13) and -0.4 prints as 0 with no
  // minus sign; plus or minus 9.3e18 lie outside the 64-bit integer range yet print every digit.
  const std::vector<Case> cases = {
      {"a half rounds up", 120.5, "121"},
      {"a negative half rounds down", -12.5, "-13"},
      {"a small debt rounds to zero", -0.4, "0"},
      {"just past the largest 64-bit integer", 9.3e18, "9300000000000000000"},
      {"below the smallest 64-bit integer", -9.3e18, "-9300000000000000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StateKelvara3D::goldText(c.gold), c.text);
  }
  // The double nearest 1e308 is a little above it: 309 digits, the first sixteen those of 10^308.
  const std::string huge = StateKelvara3D::goldText(1e308);
  EXPECT_EQ(huge.size(), 309u);
  EXPECT_EQ(huge.substr(0, 16), "1000000000000000");
}

TEST_F(Money, ADelayedGoldChangeAddsItsDifferenceWhenDueSoSpendingMeanwhileStaysSpent) {
  state->setGold(150.0);
  // The second argument delays the change by 20000 ms; what is applied when due is the difference,
  // 250 - 150 = 100, not the amount 250.
  state->setGold(250, 20);
  EXPECT_EQ(state->gold, 150.0);
  // 5000 ms plus 14999 ms is one short of the 20000 ms, so the change is still pending while 30 is
  // spent, taking gold from 150 to 120.
  page.world.advance(5000);
  state->setGold(state->gold - 30);
  page.world.advance(14999);
  EXPECT_EQ(state->gold, 120.0);
  EXPECT_EQ(saved("gold"), Stored(120.0));
  // At 20000 ms the difference of 100 is added to 120, giving 220, and that is saved.
  page.world.advance(1);
  EXPECT_EQ(state->gold, 220.0);
  EXPECT_EQ(saved("gold"), Stored(220.0));
}

TEST_F(Money, ClosingThePageAppliesAndSavesThePendingGoldAtOnceAndOnlyOnce) {
  state->setGold(150.0);
  state->setGold(250, 20);
  page.world.advance(10000);
  settle();
  // Closing halfway through the delay adds the pending 100 at once; advancing past the original
  // due time afterwards must not add it a second time.
  state->close(false);
  EXPECT_EQ(state->gold, 250.0);
  EXPECT_EQ(saved("gold"), Stored(250.0));
  page.world.advance(20000);
  EXPECT_EQ(state->gold, 250.0);
}

TEST_F(Money, BankIsSavedAndPricesAreValueTimesFactor) {
  state->setBank(42);
  EXPECT_EQ(state->bank, 42.0);
  EXPECT_EQ(saved("bank"), Stored(42.0));
  // 80 * 1.2 = 96 and 80 * 0.8 = 64.
  EXPECT_EQ(StateKelvara3D::getBuyPrice(80, 1.2), 96.0);
  EXPECT_EQ(StateKelvara3D::getSellPrice(80, 0.8), 64.0);
}

TEST_F(Money, AShopkeeperTellsAPlayerWhoCannotPay) {
  auto shopkeeper = std::make_shared<terravox::engine::Object3D>();
  state->actorCannotBuy(shopkeeper);
  // speech is a one-line list; speechz and speechscale are read back as numbers.
  EXPECT_EQ(shopkeeper->extra.at("speech"),
            platform::Value(platform::ValueList{"You dont have enough money for that"}));
  EXPECT_EQ(terravox::ObjectExtra::getNumber(*shopkeeper, "speechz"), 80.0);
  EXPECT_EQ(terravox::ObjectExtra::getNumber(*shopkeeper, "speechscale"), 0.4);
}

}  // namespace
}  // namespace kelvara3d
