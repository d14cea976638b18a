/*
 * Checks how characters speak: scripted speech and idle chatter are queued per character, and
 * their due times are kept in the character's extra values as "nextspeech" and "nextchatter". They
 * are then drawn one line at a time through Mob::nextSpeech and Mob::nextChatter, or shown
 * together by Mob::update. Text bubbles come from Mob::setText, which draws the text on a worker
 * and returns a future. The fixture turns the world's loop until that future is ready. The fake
 * clock (`world.advance`) and scripted random numbers make every wait exact. Speech lists, the
 * `said` hook and `namecolors` are static state of Mob that the tests set and read directly.
 */
#include "terravox/Mob.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "platform/Console.h"
#include "support/GameWorld.h"
#include "terravox/BaseObject.h"
#include "terravox/ColorLib.h"
#include "terravox/ObjectExtra.h"
#include "terravox/Texture.h"
#include "terravox/engine/materials/Material.h"
#include "terravox/engine/objects/Sprite.h"
#include "terravox/engine/textures/ImageElement.h"
#include "terravox/engine/textures/Texture.h"
#include "terravox_gl/native_array/Uint8Array.h"

namespace terravox {
namespace {

using engine::Object3D;

// Both waits are in seconds: the test at 613 expects 2 s + 0.25 × 10 s = 4500 ms for a random draw
// of 0.25.
SpeechOptions waits(int64_t minwait, int64_t randwait) {
  SpeechOptions options;
  options.minwait = minwait;
  options.randwait = randwait;
  return options;
}
// The delay is also in seconds: 0.0025 starts the speech after 2.5 ms, which is why the test at
// 642 sees nothing at 2 ms and the line at 3 ms.
SpeechOptions delayed(double delay, SpeechOptions options) {
  options.delay = delay;
  return options;
}
SpeechOptions scaled(double scale, SpeechOptions options) {
  options.scale = scale;
  return options;
}
// A scale left unset stays nullopt, so the chatter keeps whatever scale Mob chooses.
ChatterOptions chatterWaits(int64_t randwait, std::optional<double> scale = std::nullopt) {
  ChatterOptions options;
  options.randwait = randwait;
  options.scale = scale;
  return options;
}
BubbleOptions scaledBubble(double scale) {
  BubbleOptions options;
  options.scale = scale;
  return options;
}
BubbleOptions bubble(double backgroundopacity, std::optional<uint32_t> textcolor) {
  BubbleOptions options;
  options.backgroundopacity = backgroundopacity;
  options.textcolor = textcolor;
  return options;
}

class Speech : public ::testing::Test {
 protected:
  // Bubbles are drawn in this font; the test at 813 swaps it for a family that cannot be found.
  Speech() { Texture::fontfamily = "NanumMyeongjo"; }

  std::shared_ptr<Object3D> character(const std::string& name = "") {
    auto node = std::make_shared<Object3D>();
    // An empty name is never stored, so an unnamed character reads back as "".
    if (!name.empty()) Mob::setName(*node, name);
    return node;
  }

  // Runs the loop until `done` holds: text is drawn on the text renderer's worker and comes back as posts.
  void settle(const std::function<bool()>& done) {
    // A real-time limit, because the worker drawing the text runs on its own thread outside the
    // fake clock.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
      // ASSERT inside a void helper only leaves settle; the calling test goes on and reports its
      // own failures.
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the text never arrived";
      // Posts from the worker are only handled when the loop runs; the yield gives the worker time
      // to make progress.
      world.loop.runUntilIdle();
      std::this_thread::yield();
    }
    // One more pass so that posts queued in the same turn that made `done` true are handled as
    // well.
    world.loop.runUntilIdle();
  }
  void await(const platform::Future<void>& shown) {
    settle([&] { return shown.isReady(); });
    shown.get();
  }
  // Text is drawn in request order, so once a bubble asked for later hangs, every earlier one has been handled.
  void awaitEarlierBubbles() { await(Mob::setText(character(), "x", 0)); }

  static std::shared_ptr<engine::Sprite> bubbleOf(const Object3D& node) {
    return std::dynamic_pointer_cast<engine::Sprite>(ObjectExtra::getNode(node, ObjectExtra::nameSprite));
  }

  // "-" stands for a call that found no line due.
  static std::vector<std::string> lines(const std::vector<std::optional<Mob::Line>>& due) {
    std::vector<std::string> texts;
    for (const auto& line : due) texts.push_back(line ? line->chatter : "-");
    return texts;
  }

  terravox_test::GameWorld world;
};

TEST_F(Speech, SetSpeechReportsItsLengthCountingTheDelay) {
  struct Case {
    const char* name;
    SpeechOptions options;
    double length;
  };
  // One line per minwait: 3 × 5 s = 15, plus a 7 s delay = 22; the default options are expected to
  // give -1.
  const std::vector<Case> cases = {
      {"three lines 5 s apart", waits(5, 0), 15},
      {"after a delay of 7 s", delayed(7, waits(5, 0)), 22},
      {"random waits make it unknown", {}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // 80 is the height the line hangs at (`z` in the test below).
    EXPECT_EQ(Mob::setSpeech(character(), {"one", "two", "three"}, 80, c.options), c.length);
  }
}

TEST_F(Speech, LinesComeOneAtATimeMinwaitApartAndTheLastEndsTheSpeech) {
  auto guard = character();
  Mob::setSpeech(guard, {"Halt.", "Who goes there?", "Pass."}, 80, scaled(0.4, waits(5, 0)));
  std::vector<std::optional<Mob::Line>> due;
  due.push_back(Mob::nextSpeech());
  due.push_back(Mob::nextSpeech());
  // "Halt." was due at once; at 4999 ms the next line is 1 ms short of its 5 s wait.
  world.advance(4999);
  due.push_back(Mob::nextSpeech());
  world.advance(1);
  due.push_back(Mob::nextSpeech());
  world.advance(5000);
  due.push_back(Mob::nextSpeech());
  world.advance(60000);
  due.push_back(Mob::nextSpeech());
  EXPECT_EQ(lines(due), (std::vector<std::string>{"Halt.", "-", "-", "Who goes there?", "Pass.", "-"}));
  // After the last line, nextspeech is set to -1, which ends the speech.
  EXPECT_EQ(guard->extra.at("nextspeech"), platform::Value(-1));
  EXPECT_EQ(due[0]->object, guard);
  EXPECT_EQ(due[0]->z, 80);
  // No width is passed to setSpeech, yet its lines are expected to come with a width of 300.
  EXPECT_EQ(due[0]->width, 300);
  EXPECT_EQ(due[0]->scale, 0.4);
}

TEST_F(Speech, TheRandomWaitAddsUpToRandwaitSeconds) {
  auto guard = character();
  Mob::setSpeech(guard, {"a", "b"}, 80, waits(2, 10));
  world.scriptRandoms({0.25});
  ASSERT_TRUE(Mob::nextSpeech());
  // 0.25 × 10 × 1000 + 2 × 1000 = 4500 ms after now.
  EXPECT_EQ(guard->extra.at("nextspeech").asDouble(), static_cast<double>(world.now()) + 0.25 * 10 * 1000 + 2 * 1000);
}

TEST_F(Speech, EachCharacterStandsOnceAndTheLastSpokenToSpeaksFirst) {
  auto smith = character();
  auto baker = character();
  Mob::setSpeech(smith, {"smith"}, 80, waits(5, 0));
  Mob::setSpeech(baker, {"baker"}, 80, waits(5, 0));
  // Speaking to smith again moves smith to the end of the list instead of adding a second entry.
  Mob::setSpeech(smith, {"smith again"}, 80, waits(5, 0));
  EXPECT_EQ(Mob::speechlist(), (std::vector<Mob::Pointer>{baker, smith}));
  // nextSpeech serves the end of the list first, so smith, spoken to last, comes before baker.
  EXPECT_EQ(lines({Mob::nextSpeech(), Mob::nextSpeech(), Mob::nextSpeech()}),
            (std::vector<std::string>{"smith again", "baker", "-"}));
}

TEST_F(Speech, AHiddenCharactersLinesWaitUntilItIsVisible) {
  auto guard = character();
  guard->visible = false;
  Mob::setSpeech(guard, {"Psst."}, 80, waits(5, 0));
  world.advance(20000);
  // The line has long been due, but it is held back while the character is hidden, not dropped.
  EXPECT_FALSE(Mob::nextSpeech());
  guard->visible = true;
  EXPECT_EQ(lines({Mob::nextSpeech()}), std::vector<std::string>{"Psst."});
}

TEST_F(Speech, ADelayedSpeechStartsOnATimerThatClearingTheCharacterCancels) {
  auto kept = character();
  auto cleared = character();
  Mob::setSpeech(kept, {"later"}, 80, delayed(0.0025, waits(5, 0)));
  Mob::setSpeech(cleared, {"never"}, 80, delayed(0.0025, waits(5, 0)));
  // A delayed speech joins the list only when its timer fires.
  EXPECT_TRUE(Mob::speechlist().empty());
  // Clearing timers before the 2.5 ms timer fires stops `cleared` from ever joining the list.
  BaseObject::clearTimers(*cleared);
  world.advance(2);
  EXPECT_TRUE(Mob::speechlist().empty());
  world.advance(1);
  EXPECT_EQ(Mob::speechlist(), std::vector<Mob::Pointer>{kept});
  EXPECT_EQ(lines({Mob::nextSpeech(), Mob::nextSpeech()}), (std::vector<std::string>{"later", "-"}));
}

TEST_F(Speech, ChatterComesAfterFiveToFivePlusRandwaitSecondsAndSpeechSilencesItForGood) {
  auto seller = character();
  world.scriptRandoms({0.5});
  Mob::setChatter(seller, {"Fish!", "Fresh fish!"}, 300, 80, chatterWaits(20, 0.4));
  // 5000 + 0.5 × 20000 = 15000 ms after now.
  const double first = world.now() + 5000 + 0.5 * 20000;
  EXPECT_EQ(seller->extra.at("nextchatter").asDouble(), first);
  world.advance(14999);
  EXPECT_FALSE(Mob::nextChatter());
  world.advance(1);
  // The next time is drawn first, then the line.
  world.scriptRandoms({0, 0.99});
  const std::optional<Mob::Line> line = Mob::nextChatter();
  ASSERT_TRUE(line);
  EXPECT_EQ(line->chatter, "Fresh fish!");
  EXPECT_EQ(line->width, 300);
  EXPECT_EQ(line->scale, 0.4);
  EXPECT_EQ(seller->extra.at("nextchatter").asDouble(), static_cast<double>(world.now()) + 5000);

  Math::reset();
  // Starting a speech stops the chatter; the check after 600 s shows it does not come back on its
  // own.
  Mob::setSpeech(seller, {"What will it be?"}, 80, waits(5, 0));
  world.advance(600000);
  EXPECT_FALSE(Mob::nextChatter());
  // Only a new setChatter starts chatter again; with randwait 0 it is due after exactly 5 s.
  Mob::setChatter(seller, {"Fish!"}, 300, 80, chatterWaits(0));
  world.advance(5000);
  EXPECT_TRUE(Mob::nextChatter());
  EXPECT_EQ(Mob::chatterlist(), std::vector<Mob::Pointer>{seller});
}

TEST_F(Speech, WithoutLinesALineIsPrintedAndNothingChanges) {
  platform::Console::Capture capture;
  auto quiet = character();
  Mob::setChatter(quiet, {"hum"}, 300, 80, chatterWaits(0));
  // A snapshot to show that calls with no lines leave the character's values untouched.
  const platform::ValueMap before = quiet->extra;
  Mob::setSpeech(quiet, {}, 80, waits(5, 0));
  Mob::setChatter(quiet, {}, 300, 80);
  EXPECT_EQ(quiet->extra, before);
  EXPECT_TRUE(Mob::speechlist().empty());
  // One printed line for each of the two empty calls.
  EXPECT_EQ(capture.lines().size(), 2u);
}

// A body says nothing: no speech, chatter or bubble starts on it, neither asked after the death nor asked before
// and due after.
TEST_F(Speech, ADeadCharacterSaysNothingEvenWhenADelayedLineComesDueAfterTheDeath) {
  std::vector<std::string> said;
  // Collects every text the character speaks, so speech that reaches a dead body would be seen.
  Mob::said = [&](const Object3D&, const std::string& text) { said.push_back(text); };
  auto body = character();
  Mob::setSpeech(body, {"later"}, 80, delayed(1, waits(5, 0)));
  ChatterOptions later = chatterWaits(0);
  later.delay = 1;
  Mob::setChatter(body, {"hum"}, 300, 80, later);
  // The character is marked dead after the delayed speech and chatter are queued, so their timers
  // fire after the death.
  body->extra.set(ObjectExtra::dead, true);
  // Even on a dead body setSpeech still reports the length, 1 line × 5 s.
  EXPECT_EQ(Mob::setSpeech(body, {"Hey, I dont smell"}, 80, waits(5, 0)), 5);
  Mob::setChatter(body, {"I changed my underwear last week"}, 300, 80, chatterWaits(0));
  const platform::Future<void> bubble = Mob::setText(body, "Halt", 80);
  // For a dead character no text is drawn, so the future is ready at once.
  EXPECT_TRUE(bubble.isReady());
  world.advance(60000);
  EXPECT_FALSE(Mob::nextSpeech());
  EXPECT_FALSE(Mob::nextChatter());
  EXPECT_TRUE(Mob::speechlist().empty());
  EXPECT_TRUE(Mob::chatterlist().empty());
  EXPECT_TRUE(body->children().empty());
  EXPECT_TRUE(said.empty());
  // The hook refers to `said`, a local of this test, so it is removed before the test ends.
  Mob::said = nullptr;
}

TEST_F(Speech, NamesAreStoredAndEmptyWhenAbsent) {
  auto named = character("Marta");
  EXPECT_EQ(Mob::getName(*named), "Marta");
  EXPECT_EQ(Mob::getName(*character()), "");
}

TEST_F(Speech, ABubbleHangsAtItsHeightAsLargeAsItsTextAndReplacingOrClearingItDisposesIt) {
  auto guard = character();
  await(Mob::setText(guard, "Halt", 80, scaledBubble(0.5)));
  const auto first = bubbleOf(*guard);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->parent(), guard.get());
  EXPECT_EQ(first->position.y, 80);
  const auto& map = first->material.single()->map;
  ASSERT_TRUE(map);
  // The texture is the truncated text size; the sprite the unrounded size, scaled.
  EXPECT_GT(first->scale.x, 0);
  // The sprite's scale is the unrounded text size times 0.5, while the texture is truncated to
  // whole pixels; dividing by 0.5 and taking the floor gives the texture size back.
  EXPECT_EQ(std::floor(first->scale.x / 0.5), std::get<std::shared_ptr<engine::ImageElement>>(map->image())->width);
  EXPECT_EQ(std::floor(first->scale.y / 0.5), std::get<std::shared_ptr<engine::ImageElement>>(map->image())->height);

  std::vector<std::string> disposed;
  // Listeners record the order of disposal: the old texture must go before its material.
  first->material.single()->addEventListener("dispose", [&](engine::Event&) { disposed.push_back("material 1"); });
  map->addEventListener("dispose", [&](engine::Event&) { disposed.push_back("texture 1"); });
  await(Mob::setText(guard, "Who goes there?", 80));
  const auto second = bubbleOf(*guard);
  ASSERT_TRUE(second);
  // Replacing the text leaves exactly one child, the new bubble.
  EXPECT_EQ(guard->children(), std::vector<Mob::Pointer>{second});
  EXPECT_EQ(disposed, (std::vector<std::string>{"texture 1", "material 1"}));

  second->material.single()->addEventListener("dispose", [&](engine::Event&) { disposed.push_back("material 2"); });
  Mob::clearText(*guard);
  // A second clear finds no bubble and disposes nothing, so the count stays at 3.
  Mob::clearText(*guard);
  EXPECT_TRUE(guard->children().empty());
  // Clearing also removes the "namesprite" entry that points at the bubble.
  EXPECT_FALSE(guard->extra.contains("namesprite"));
  EXPECT_EQ(disposed.back(), "material 2");
  EXPECT_EQ(disposed.size(), 3u);
}

TEST_F(Speech, ClearAllTakesTheBubbleAndPausesSpeechAndChatter) {
  auto guard = character();
  await(Mob::setText(guard, "Halt", 80));
  int disposed = 0;
  bubbleOf(*guard)->material.single()->addEventListener("dispose", [&](engine::Event&) { ++disposed; });
  Mob::setChatter(guard, {"hum"}, 300, 80, chatterWaits(0));
  Mob::setSpeech(guard, {"a", "b"}, 80, waits(5, 0));
  // clearAll is expected to remove the bubble and stop both lines, so nothing comes due even 60 s
  // later.
  BaseObject::clearAll(*guard);
  EXPECT_TRUE(guard->children().empty());
  EXPECT_EQ(disposed, 1);
  world.advance(60000);
  EXPECT_FALSE(Mob::nextSpeech());
  EXPECT_FALSE(Mob::nextChatter());
}

TEST_F(Speech, AClearWhileABubbleIsBeingDrawnStopsItButNotALaterOne) {
  struct Case {
    const char* name;
    std::function<void(Object3D&)> clear;
  };
  const std::vector<Case> cases = {
      {"clearAll", [](Object3D& node) { BaseObject::clearAll(node); }},
      {"clearText", [](Object3D& node) { Mob::clearText(node); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto guard = character();
    const auto early = Mob::setText(guard, "Halt", 80);
    // The case means something only if the drawing is still running when the clear arrives.
    ASSERT_FALSE(early.isReady()) << "the text must still be being drawn when the clear comes";
    c.clear(*guard);
    // The early bubble's drawing finishes after the clear and must not be attached.
    await(early);
    EXPECT_TRUE(guard->children().empty());
    EXPECT_FALSE(guard->extra.contains("namesprite"));

    // A bubble asked for after the clear is shown as usual.
    await(Mob::setText(guard, "Pass", 80));
    EXPECT_EQ(guard->children().size(), 1u);
    EXPECT_TRUE(bubbleOf(*guard));
  }
}

TEST_F(Speech, OfTwoBubblesForOneCharacterInOneUpdateTheSpeechLineIssuedLaterStays) {
  auto seller = character();
  Mob::setSpeech(seller, {"Good morning to you, traveller"}, 80, waits(5, 0));
  Mob::setChatter(seller, {"hm"}, 300, 80, chatterWaits(0));
  // At 5000 ms the speech line and the chatter are both due, so one update starts two bubbles for
  // the same character.
  world.advance(5000);
  Mob::update();
  // The first bubble's future is not kept, so waiting for a later bubble shows that both requests
  // have been handled.
  awaitEarlierBubbles();
  EXPECT_EQ(seller->children().size(), 1u);
  const auto bubble = bubbleOf(*seller);
  ASSERT_TRUE(bubble);
  // The speech line is far wider than "hm".
  EXPECT_GT(bubble->scale.x, 100);
}

TEST_F(Speech, ABubbleThatCannotBeDrawnIsReportedAndLeavesTheOldOne) {
  auto guard = character();
  await(Mob::setText(guard, "Halt", 80));
  const auto old = bubbleOf(*guard);
  Texture::fontfamily = "No Such Family Anywhere";
  platform::Console::Capture capture;
  Mob::setSpeech(guard, {"Who goes there?"}, 80, waits(5, 0));
  Mob::update();
  // A bubble that cannot be drawn is printed on the console, and the wait goes on until that
  // message appears.
  settle([&] { return !capture.lines().empty(); });
  EXPECT_NE(capture.text().find("No Such Family Anywhere"), std::string::npos) << capture.text();
  EXPECT_EQ(bubbleOf(*guard), old);
}

// The colour of the text's fully covered pixels (no background, so only glyph pixels have alpha).
uint32_t inkColour(const engine::Sprite& bubble) {
  // The bubble's texture is read as raw bytes, four per pixel in RGBA order.
  const auto image = std::get<std::shared_ptr<engine::ImageElement>>(bubble.material.single()->map->image());
  const auto& bytes = std::dynamic_pointer_cast<terravox_gl::Uint8Array>(image->data)->span();
  for (size_t i = 0; i + 3 < bytes.size(); i += 4) {
    // Packs the first fully opaque pixel as 0xAARRGGBB with alpha forced to FF; returns 0 if no
    // pixel is opaque.
    if (bytes[i + 3] == 255) return 0xFF000000u | (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
  }
  return 0;
}

TEST_F(Speech, BubbleColoursFollowTheGivenColourThenTheNameWhileNameColoursAreOn) {
  struct Case {
    const char* name;
    bool namecolors;
    std::string speaker;
    std::optional<uint32_t> textcolor;
    uint32_t expected;
  };
  // A given colour beats the name's colour, which is used only while namecolors is on and the
  // speaker has a name; white otherwise.
  const std::vector<Case> cases = {
      {"white by default", false, "ab", std::nullopt, 0xFFFFFFFF},
      {"the name's colour while on", true, "ab", std::nullopt, ColorLib::colorFromText("ab")},
      {"white without a name", true, "", std::nullopt, 0xFFFFFFFF},
      {"a given colour wins", true, "ab", 0xFF2040FF, 0xFF2040FF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The flag is static, so each case sets it before its bubble is drawn.
    Mob::namecolors = c.namecolors;
    auto speaker = character(c.speaker);
    // A background opacity of 0 makes only the glyph pixels opaque, which is what inkColour relies
    // on.
    await(Mob::setText(speaker, "IH", 20, bubble(0, c.textcolor)));
    ASSERT_TRUE(bubbleOf(*speaker));
    EXPECT_EQ(inkColour(*bubbleOf(*speaker)), c.expected);
  }
}

}  // namespace
}  // namespace terravox
