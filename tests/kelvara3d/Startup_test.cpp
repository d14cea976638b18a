// The application's start-up and its splash page, on the UI driver and a recording window manager.
#include "kelvara3d/Startup.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kelvara3d/Kelvara3DPage.h"
#include "kelvara3d/Kelvara3DSplashPage.h"
#include "platform/EventLoop.h"
#include "support/RecordingGlPlatform.h"
#include "support/RecordingWindowManager.h"
#include "support/UiDriver.h"
#include "terravox/System.h"

namespace kelvara3d {
namespace {

using terravox_test::RecordingWindowManager;
using terravox_test::UiDriver;

class StartupTest : public ::testing::Test {
 protected:
  platform::EventLoop loop{platform::EventLoop::ClockKind::Virtual};
  // The game page pushed by "Begin" talks to this instead of the plug-in.
  std::shared_ptr<terravox_test::RecordingGlPlatform> glPlatform = terravox_test::RecordingGlPlatform::install(7);
  UiDriver driver;
  RecordingWindowManager windowManager;
  std::unique_ptr<MyAppState> app;
};

// main runs the app and pushes the splash while the window is not yet ready; the window manager
// sees only its set-up and wait calls until makeReady ends the wait.
TEST_F(StartupTest, TheAppRunsBeforeTheWindowIsReadyAndTheWindowIsSetUpAfterTitleFirst) {
  // The app is created and the splash page is pushed here, so app must be non-null and the
  // navigator one deep before the window is shown.
  main(driver.shell, windowManager, app);
  // The virtual clock lets runUntilIdle drain every step main queued, with no real time passing.
  loop.runUntilIdle();
  ASSERT_NE(app, nullptr) << "the application did not start before the window was ready";
  EXPECT_EQ(driver.shell.navigator().depth(), 1u);
  EXPECT_EQ(windowManager.calls, (std::vector<std::string>{"ensureInitialized", "waitUntilReadyToShow"}));

  // The rest of the window set-up runs on the loop after the wait ends, so the loop is run again;
  // the order must be title, then size 1440 by 900, then centring.
  windowManager.makeReady();
  loop.runUntilIdle();
  EXPECT_EQ(windowManager.calls,
            (std::vector<std::string>{"ensureInitialized", "waitUntilReadyToShow", "ready", "setTitle Marenta 1522",
                                      "setSize 1440.0 x 900.0", "center"}));
}

TEST_F(StartupTest, TheApplicationStateFollowsEveryLifecycleChange) {
  main(driver.shell, windowManager, app);
  loop.runUntilIdle();
  // System::appstate is static and is resumed once start-up has run.
  EXPECT_EQ(terravox::System::appstate, platform::AppLifecycleState::resumed);
  // A window event sent through the driver changes the lifecycle state at once, with no loop run
  // in between.
  driver.send(terravox_test::windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
  EXPECT_EQ(terravox::System::appstate, platform::AppLifecycleState::inactive);
  driver.send(terravox_test::windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
  EXPECT_EQ(terravox::System::appstate, platform::AppLifecycleState::resumed);
  // Puts the static state back so it does not reach later tests; EXPECT failures above still let
  // this line run.
  terravox::System::reset();
}

TEST_F(StartupTest, TheSplashShowsTheTitleTheStoryAndBeginWhichPushesAGamePageThatClosesBackToIt) {
  main(driver.shell, windowManager, app);
  loop.runUntilIdle();
  driver.frames();
  EXPECT_TRUE(driver.shows("Marenta 1522"));
  const std::vector<std::string> story = {
      "Welcome to Marenta in the southern Greek island of Kelvara.",
      "Its 1522 and theres going to be an invasion",
      "with the Ottaman Empires Vashtar and his huge army.",
      "There are spies in Marenta giving details on our defences.",
      "We need help uncovering them",
      "to save us from obliteration",
  };
  // SCOPED_TRACE names the failing story line, since all six are checked in one loop.
  for (const std::string& line : story) {
    SCOPED_TRACE(line);
    EXPECT_TRUE(driver.shows(line));
  }
  ASSERT_TRUE(driver.shows("Begin"));

  driver.click("Begin");
  driver.frames();
  ASSERT_EQ(driver.shell.navigator().depth(), 2u);
  auto* page = dynamic_cast<Kelvara3DPage*>(driver.shell.navigator().top());
  ASSERT_NE(page, nullptr);
  // The first state is changed here so the second Begin can show that a new page starts from
  // defaults and not from these values.
  std::shared_ptr<StateKelvara3D> first = page->state();
  first->gold = 5;
  first->health = 0.5;

  // The loop and a frame run before the checks, so anything close left queued has finished by
  // then; the closed state must end disposed.
  first->close(true);
  loop.runUntilIdle();
  driver.frames();
  EXPECT_EQ(driver.shell.navigator().depth(), 1u);
  EXPECT_TRUE(first->disposed);
  EXPECT_TRUE(driver.shows("Begin"));

  driver.click("Begin");
  // The click pushes the page at once: no frames run before this depth check.
  ASSERT_EQ(driver.shell.navigator().depth(), 2u);
  auto* second = dynamic_cast<Kelvara3DPage*>(driver.shell.navigator().top());
  ASSERT_NE(second, nullptr);
  // A new state object, with gold 100, health 1 and loaded false, instead of the 5 gold and half
  // health set on the first one.
  EXPECT_NE(second->state(), first);
  EXPECT_EQ(second->state()->gold, 100.0);
  EXPECT_EQ(second->state()->health, 1.0);
  EXPECT_FALSE(second->state()->loaded);
}

}  // namespace
}  // namespace kelvara3d
