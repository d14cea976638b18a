// The market quarter's bank on the world started up to the taverns quarter: its menu, deposits and withdrawals
// through the page's prompt (typed as a player types), the refusals, the amounts that move nothing, and the
// manager's greetings.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "TavernsTown.h"
#include "kelvara3d/town/Bank.h"
#include "kelvara3d/town/MarketQuarter.h"
#include "terravox/Math.h"
#include "terravox/Space.h"

namespace kelvara3d::tavern_test {
namespace {

using Stored = std::optional<platform::KeyValueStore::StoredValue>;

// Fixture for the bank tests; every test shares the one taverns town that tavernTown() hands out,
// so SetUp puts the player, gold, bank and manager back into a known state each time.
class BankTest : public ::testing::Test {
 protected:
  // Runs once after the last test of the suite, since the town is shared by reference and is not
  // rebuilt between tests.
  static void TearDownTestSuite() { releaseTown(); }
  // The order matters: hush the manager and move the player away from the counter at (377.5,
  // 256.5), let 0.5 s pass so the move settles, set gold 100 and bank 0, and only then forget the
  // manager's lines, so nothing said during the step counts in a test's speech checks.
  void SetUp() override {
    ASSERT_EQ(placementFailures(town), std::vector<std::string>{});
    ASSERT_NE(bank, nullptr);
    // A greeting an earlier test's step up to the counter had pending is over.
    hush(bank->manager);
    freePlayerAt(town, 377.5, 256.5);
    town.advance(0.5);
    state.setGold(100.0);
    state.setBank(0);
    forgetLines(bank->manager);
  }
  // Resets terravox::Math after each test; the greeting test also resets it between cases after
  // scripting the random draw with scriptAll.
  void TearDown() override { terravox::Math::reset(); }

  // The prompt's widget of this kind (its text for a text, its content for the field), or none.
  std::vector<std::string> promptWidgets(const std::string& kind) {
    // Collects the labels of every shell widget of the given kind in shell order; the tests use
    // "text" and "textfield", and the result is empty when no such widget shows.
    std::vector<std::string> labels;
    for (const auto& record : town.driver.shell.widgets()) {
      if (record.kind == kind) labels.push_back(record.label);
    }
    return labels;
  }

  // True only while a current state adapter exists and has suspendFocus set; a null adapter counts
  // as not suspended. Tests expect true while the prompt is open and false after any answer or
  // cancel.
  bool focusSuspended() {
    const auto* adapter = StateKelvara3D::_globalKey().currentState();
    return adapter != nullptr && adapter->suspendFocus;
  }

  // Opens the menu on the money and chooses `row`; the prompt then shows.
  void choose(const std::string& row) {
    tapOn(town, bank->money);
    town.choose(row);
    // Two frames let the prompt's widgets build before a test reads them or answers.
    town.driver.frames(2);
  }

  TownFixture& town = tavernTown();
  StateKelvara3D& state = *town.state;
  // Looked up from the world's scripts under Bank::key; SetUp asserts the result is not null
  // before any test uses it.
  std::shared_ptr<Bank> bank = state.world->scripts.find(Bank::key)->asObject<Bank>();
};

TEST_F(BankTest, AFirstVisitDepositsTheTypedWholeAmountAndThenOffersWithdrawal) {
  tapOn(town, bank->money);
  EXPECT_EQ(town.menu(), (std::vector<std::string>{"Balance $0.0", "Deposit"}));
  EXPECT_EQ(state.menuobj, bank->money);

  town.choose("Deposit");
  town.driver.frames(2);
  const auto texts = promptWidgets("text");
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Deposit"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Enter amount to deposit out of your total of $100.0"), texts.end());
  // The field is prefilled with the gold total, "100.0", not with an empty string.
  EXPECT_EQ(promptWidgets("textfield"), std::vector<std::string>{"100.0"});
  EXPECT_TRUE(focusSuspended());

  town.answerPrompt("100");
  EXPECT_FALSE(focusSuspended());
  EXPECT_EQ(state.gold, 0);
  EXPECT_EQ(state.bank, 100);
  // The store holds both values as doubles, so 0 gold is saved as 0.0.
  EXPECT_EQ(town.store->get("gold"), Stored(0.0));
  EXPECT_EQ(town.store->get("bank"), Stored(100.0));
  EXPECT_EQ(speechOf(bank->manager), std::vector<std::string>{"$100 has been deposited into your bank account"});

  tapOn(town, bank->money);
  // With 100 in the bank and no gold, the menu offers Withdraw in place of Deposit.
  EXPECT_EQ(town.menu(), (std::vector<std::string>{"Balance $100.0", "Withdraw"}));
}

TEST_F(BankTest, AnAmountThatIsNoPositiveWholeNumberOrACancelMovesNothingAndDrawsNoAnswer) {
  // "100.0" is exactly the field's prefill, so accepting the default without editing deposits
  // nothing; "5 " fails on its trailing space, and std::nullopt is the cancel, traced as
  // "(cancel)".
  const std::vector<std::optional<std::string>> answers{"100.0", "10.5", "", "abc", "-5", "0", "5 ", std::nullopt};
  for (const auto& answer : answers) {
    SCOPED_TRACE(answer.value_or("(cancel)"));
    choose("Deposit");
    town.answerPrompt(answer);
    // Each rejected answer still closes the prompt and gives focus back, while gold, bank and the
    // manager's speech stay untouched.
    EXPECT_FALSE(focusSuspended());
    EXPECT_EQ(state.gold, 100);
    EXPECT_EQ(state.bank, 0);
    EXPECT_TRUE(speechOf(bank->manager).empty());
  }
}

TEST_F(BankTest, MoreThanIsAvailableIsRefusedWithTheTypedAmount) {
  choose("Deposit");
  town.answerPrompt("101");
  EXPECT_EQ(speechOf(bank->manager), std::vector<std::string>{"$101 is more than you have"});
  EXPECT_EQ(state.gold, 100);

  choose("Deposit");
  // A leading plus sign is accepted: "+100" deposits 100, unlike "-5" above.
  town.answerPrompt("+100");
  EXPECT_EQ(state.bank, 100);
  // Gold is raised to 500 so the refusal of 150 can only come from the deposit of 100; the
  // withdraw prompt's total is the bank's $100.0, not the gold.
  state.setGold(500);
  choose("Withdraw");
  const auto texts = promptWidgets("text");
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Enter amount to withdraw out of your total of $100.0"), texts.end());
  town.answerPrompt("150");
  EXPECT_EQ(speechOf(bank->manager), std::vector<std::string>{"$150 is more than you have deposited"});
  EXPECT_EQ(state.bank, 100);
  EXPECT_EQ(state.gold, 500);

  choose("Withdraw");
  // A withdrawal within the deposit moves both sides: bank 100 - 40 = 60, gold 500 + 40 = 540.
  town.answerPrompt("40");
  EXPECT_EQ(state.bank, 60);
  EXPECT_EQ(state.gold, 540);
  EXPECT_EQ(speechOf(bank->manager), std::vector<std::string>{"$40 has been withdrawn from your bank account"});

  // Beyond 64 bits is no amount at all.
  choose("Withdraw");
  // Twenty digits are past the 64-bit range, so the answer is treated like any other invalid input
  // and the bank stays at 60.
  town.answerPrompt("99999999999999999999");
  EXPECT_EQ(state.bank, 60);
}

TEST_F(BankTest, TheManagerGreetsWithOneOfThreeSpeechesTenSecondsAfterThePlayerStepsUp) {
  // The scripted random draw picks the speech: 0.0 gives the first, 0.5 the second and 0.99 the
  // third.
  const std::vector<std::pair<double, std::string>> cases{
      {0.0, "How can I help you?"}, {0.5, "Im not as boring as people think"}, {0.99, "This bank is impregnable"}};
  const auto at = terravox::Space::localToWorldObj(*bank->manager);
  for (const auto& [random, first] : cases) {
    SCOPED_TRACE(first);
    forgetLines(bank->manager);
    scriptAll(town, random);
    // Standing 0.3 from the manager in y counts as stepping up to the counter.
    town.walkTo(at.x, at.y + 0.3);
    // At 9.9 s there is still no speech; the next 0.2 s crosses the ten-second mark, so the
    // greeting must be there.
    town.advance(9.9);
    EXPECT_TRUE(speechOf(bank->manager).empty());
    town.advance(0.2);
    ASSERT_FALSE(speechOf(bank->manager).empty());
    EXPECT_EQ(speechOf(bank->manager).front(), first);
    // Walk back to the SetUp spot and reset the random draw, so the next case starts with a fresh
    // approach.
    town.walkTo(377.5, 256.5);
    town.advance(0.5);
    terravox::Math::reset();
  }
}

}  // namespace
}  // namespace kelvara3d::tavern_test
