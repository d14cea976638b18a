// The game page's first build and plug-in set-up, against a recording stand-in of the plug-in's channel.
#include "kelvara3d/Kelvara3DPage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>

#include "platform/Console.h"
#include "platform/EventLoop.h"
#include "support/RecordingGlPlatform.h"
#include "support/UiDriver.h"

namespace kelvara3d {
namespace {

using terravox_test::RecordingGlPlatform;
using terravox_test::UiDriver;

// Checks the game page's first build: the view size and pixel ratio sent once to the plug-in's
// channel, the context fetched 100 ms later on a virtual clock, the texture given back on dispose,
// and nothing made when no texture id comes. PageRig installs a recording GL platform that answers
// with the given texture id, builds a UI driver with the view's size and pixel ratio, and pushes a
// fresh page. Each test then drives frames and runs the event loop so that queued calls reach the
// recording. The loop is declared first, so it exists before the platform is installed and is
// destroyed after all the other members.
struct PageRig {
  PageRig(double width, double height, double dpr, std::optional<int64_t> textureId)
      : platform(RecordingGlPlatform::install(textureId)), driver(width, height, dpr) {
    page = std::make_shared<Kelvara3DPage>();
    driver.shell.navigator().push(page);
  }

  platform::EventLoop loop{platform::EventLoop::ClockKind::Virtual};
  std::shared_ptr<RecordingGlPlatform> platform;
  UiDriver driver;
  std::shared_ptr<Kelvara3DPage> page;
};

TEST(Kelvara3DPageTest, TheFirstBuildSendsTheTruncatedViewSizeAndPixelRatio) {
  // With 1000.7 x 600.2, initialize must get 1000 and 600: truncation, because rounding would turn
  // 1000.7 into 1001, while the page state keeps the fractions.
  PageRig rig(1000.7, 600.2, 1.5, 7);
  platform::Console::Capture console;
  rig.driver.frames();
  // Running the loop to idle delivers the posted initialize call to the recording.
  rig.loop.runUntilIdle();
  ASSERT_FALSE(rig.platform->calls.empty());
  EXPECT_EQ(rig.platform->calls[0].method, "initialize");
  EXPECT_EQ(rig.platform->calls[0].arguments.toJson(),
            R"({"antialias":true,"alpha":false,"width":1000,"height":600,"dpr":1.5})");
  EXPECT_EQ(console.lines().at(0), "width1000.7 height600.2");
  const auto& state = *rig.page->state();
  EXPECT_EQ(state.width, 1000.7);
  EXPECT_EQ(state.height, 600.2);
  EXPECT_EQ(state.dpr, 1.5);
}

TEST(Kelvara3DPageTest, TheContextIsPrepared100MillisecondsAfterInitializeAndLaterBuildsChangeNothing) {
  PageRig rig(1000, 600, 1.5, 7);
  rig.driver.frames();
  rig.loop.runUntilIdle();
  ASSERT_EQ(rig.platform->calls.size(), 1u);
  // The virtual time of initialize, from which the delay to getEgl is measured.
  const auto initialized = rig.loop.now();

  // A resize and more builds before the context: the view keeps its first size, nothing is sent again.
  rig.driver.send(terravox_test::windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 800, 500));
  rig.driver.frames(3);
  // At 99 ms nothing more has gone out; one more millisecond brings getEgl, so the delay is
  // exactly 100 ms.
  rig.loop.advance(std::chrono::milliseconds(99));
  ASSERT_EQ(rig.platform->calls.size(), 1u);
  rig.loop.advance(std::chrono::milliseconds(1));
  ASSERT_EQ(rig.platform->calls.size(), 2u);
  EXPECT_EQ(rig.platform->calls[1].method, "getEgl");
  EXPECT_EQ(rig.platform->calls[1].time - initialized, std::chrono::milliseconds(100));
  const auto& state = *rig.page->state();
  EXPECT_EQ(state.width, 1000);
  EXPECT_EQ(state.height, 600);
  // The screen size also stays at the first build's 1000 x 600, not the 800 x 500 of the resize.
  EXPECT_EQ(state.screenSize, (std::pair{1000.0, 600.0}));
}

TEST(Kelvara3DPageTest, DisposingThePageGivesItsTextureBackToThePlugIn) {
  PageRig rig(1000, 600, 1, 7);
  rig.driver.frames();
  // Advancing exactly 100 ms reaches getEgl, so the texture is set up before dispose is tested.
  rig.loop.advance(std::chrono::milliseconds(100));
  ASSERT_GE(rig.platform->calls.size(), 2u);
  rig.page->state()->dispose();
  rig.loop.runUntilIdle();
  ASSERT_EQ(rig.platform->calls.back().method, "dispose");
  // The dispose call carries the same texture id, 7, that the platform was installed with.
  EXPECT_EQ(rig.platform->calls.back().arguments, platform::Value(int64_t{7}));
}

TEST(Kelvara3DPageTest, WithoutATextureIdTheViewStaysEmptyAndNoRendererIsMade) {
  // A null texture id means initialize yields no texture.
  PageRig rig(1000, 600, 1, std::nullopt);
  rig.driver.frames();
  // Three seconds is far past the 100 ms delay, and still only initialize was sent.
  rig.loop.advance(std::chrono::seconds(3));
  ASSERT_EQ(rig.platform->calls.size(), 1u);
  EXPECT_EQ(rig.page->state()->renderer, nullptr);
  EXPECT_FALSE(rig.page->state()->loaded);
}

}  // namespace
}  // namespace kelvara3d
