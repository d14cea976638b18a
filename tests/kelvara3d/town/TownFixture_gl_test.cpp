// The town tests' fixture drives the page as the player does: these check that its prompt answers, control presses
// and menu choices reach the page through the real widgets and triggers, so a town test that fails points at the
// town, not at the driver.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "support/TownFixture.h"
#include "terravox/BaseObject.h"
#include "terravox/Mob.h"
#include "terravox/TouchTrigger.h"

namespace {

using terravox_test::TownFixture;

// Every test gets the same shared fixture through town(), so a test that changes shared page
// state, such as the popup items or the menu object, puts it back before it ends.
class TownFixtureTest : public ::testing::Test {
 protected:
  // The shared fixture is released once, after the suite's last test.
  static void TearDownTestSuite() { TownFixture::release(); }
  static TownFixture& town() {
    terravox_test::TownOptions options;
    // The punch sound is listed in the options so that the attack test can find it among the
    // sounds played.
    options.sounds = {{"sounds/punch.mp3", 300}};
    return TownFixture::shared(options);
  }
};

TEST_F(TownFixtureTest, APromptGetsTheTypedTextOverTheWholeFieldOrNothingOnCancel) {
  // Each case pairs what is typed with what the prompt should answer. Typing "100" replaces the
  // default "100.0" rather than adding to it, an empty string answers empty, and nullopt cancels
  // and answers nullopt.
  const std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> cases{
      {"100", "100"}, {"", ""}, {std::nullopt, std::nullopt}};
  for (const auto& [typed, expected] : cases) {
    SCOPED_TRACE(typed.value_or("(cancel)"));
    auto answer = town().state->promptDialog("Deposit", "Enter amount", "100.0");
    town().answerPrompt(typed);
    // No frames are advanced here, so answering the prompt must complete the future at once.
    ASSERT_TRUE(answer.isReady());
    EXPECT_EQ(answer.get(), expected);
  }
}

TEST_F(TownFixtureTest, PressingTheWeaponButtonAttacks) {
  town().press(TownFixture::Control::attack);
  const auto sounds = town().sounds();
  EXPECT_NE(std::find(sounds.begin(), sounds.end(), "sounds/punch.mp3"), sounds.end());
}

TEST_F(TownFixtureTest, ChoosingAMenuRowSendsItsCommandToTheMenusObject) {
  auto object = std::make_shared<terravox::engine::Object3D>();
  terravox::BaseObject::setTouchTrigger(*object);
  auto trigger = terravox::BaseObject::getTouchTrigger(*object);
  std::vector<std::string> commands;
  // The chosen row's command reaches this listener through the "triggermenu" event on the touch
  // trigger of the object set as menuobj.
  trigger->addEventListener("triggermenu", [&commands](terravox::engine::Event& event) {
    commands.push_back(event.action.isString() ? event.action.asString() : "");
  });
  town().state->menuobj = object;
  town().state->popupItems = {kelvara3d::MenuEntry{{"text", "Buy"}},
                              kelvara3d::MenuEntry{{"text", "Torch: 6.00"}, {"command", "torch"}}};
  EXPECT_EQ(town().menu(), (std::vector<std::string>{"Buy", "Torch: 6.00"}));
  town().choose("Torch: 6.00");
  EXPECT_EQ(commands, std::vector<std::string>{"torch"});
  // The "Buy" row carries no command, so choosing it throws instead of sending anything.
  EXPECT_THROW(town().choose("Buy"), std::runtime_error);
  town().state->popupItems.clear();
  town().state->menuobj = nullptr;
}

TEST_F(TownFixtureTest, WhatCharactersSayIsRecordedWithItsSpeaker) {
  TownFixture& fixture = town();
  auto character = std::make_shared<terravox::engine::Object3D>();
  terravox::Mob::setName(*character, "amon");
  auto shown = terravox::Mob::setText(character, "Welcome", 20);
  ASSERT_FALSE(fixture.speech().empty());
  EXPECT_EQ(fixture.speech().back().name, "amon");
  EXPECT_EQ(fixture.speech().back().text, "Welcome");
  // Runs the loop until the shown text's future completes, so none of it stays pending on the
  // shared fixture.
  fixture.settle([&] { return shown.isReady(); });
}

}  // namespace
