/*
 * Drives the plug-in's channel methods directly through PluginChannel: creating headless shared
 * textures, reading their description from "getEgl", disposing them, making the plug-in's context
 * current by handle, and the exact error text that each malformed call gets back. The fixture
 * records every texture id it creates in `held` so TearDown can dispose whatever a test left
 * behind. Tests that dispose an id themselves then clear `held`, so TearDown does not dispose it a
 * second time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "PluginChannel.h"

namespace terravox_gl_plugin {
namespace {

using platform::Value;
using platform::ValueList;
using platform::ValueMap;
using terravox_test::PluginChannel;

class PluginChannelTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // The reply is ignored here; an id that is already gone only yields an error reply.
    for (int64_t id : held) plugin.dispose(id);
  }

  // Records the id only on success, since -1 means initialisation failed and there is nothing to
  // dispose.
  int64_t initializeHeadless(int width, int height, double dpr = 1.0) {
    const int64_t id = plugin.initialize("headless", width, height, dpr);
    if (id >= 0) held.push_back(id);
    return id;
  }

  // Builds the {"textureId": id} argument map and copies each entry of `more` into it.
  static Value withTexture(int64_t textureId, ValueMap more = {}) {
    ValueMap arguments{{"textureId", textureId}};
    for (auto& [key, value] : more) arguments.set(key, value);
    return Value(std::move(arguments));
  }

  PluginChannel plugin;
  std::vector<int64_t> held;
};

// The texture has the physical size: 4 x 1.5 gives 6, and 3 x 1.5 gives 4.5, which the plug-in
// reports as 4.
TEST_F(PluginChannelTest, InitializeMakesABlackSharedTextureOfThePhysicalViewSize) {
  const int64_t id = initializeHeadless(4, 3, 1.5);
  ASSERT_GE(id, 0) << plugin.lastError;

  const auto egl = plugin.call("getEgl", withTexture(id));
  ASSERT_EQ(egl.error, "");
  // The "getEgl" reply is a list of six entries: the texture id, the GL texture name, the physical
  // width and height, the back end kind, and the context handle taken by makeCurrent.
  ASSERT_EQ(egl.result.size(), 6u);
  EXPECT_EQ(egl.result[0], Value(id));
  EXPECT_GT(egl.result[1].asInt(), 0);  // the shared texture's GL name
  EXPECT_EQ(egl.result[2], Value(6));
  EXPECT_EQ(egl.result[3], Value(4));
  EXPECT_EQ(egl.result[4], Value(0));  // headless
  EXPECT_EQ(plugin.makeCurrent(egl.result[5].asInt()), kMakeCurrentSucceeded);

  int width = 0;
  int height = 0;
  const std::vector<uint8_t> pixels = plugin.readTexture(id, width, height);
  EXPECT_EQ(width, 6);
  EXPECT_EQ(height, 4);
  // The buffer holds 6 x 4 pixels at 4 bytes (RGBA) each, so 96 bytes.
  ASSERT_EQ(pixels.size(), 6u * 4u * 4u);
  EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](uint8_t byte) { return byte == 0; }));
}

TEST_F(PluginChannelTest, DisposeReleasesTheTextureButNotTheContext) {
  const int64_t id = initializeHeadless(2, 2);
  ASSERT_GE(id, 0) << plugin.lastError;
  const int64_t handle = plugin.call("getEgl", withTexture(id)).result[5].asInt();
  // `held` is cleared right after this, so TearDown does not dispose the id again.
  EXPECT_EQ(plugin.dispose(id).error, "");
  held.clear();

  EXPECT_EQ(plugin.call("getEgl", withTexture(id)).error, "getEgl: unknown textureId " + std::to_string(id));
  EXPECT_EQ(plugin.dispose(id).error, "dispose: unknown textureId " + std::to_string(id));
  int width = 0;
  int height = 0;
  EXPECT_TRUE(plugin.readTexture(id, width, height).empty());
  // The context outlives its last texture, so a handle taken before the dispose still works.
  EXPECT_EQ(plugin.makeCurrent(handle), kMakeCurrentSucceeded);
}

TEST_F(PluginChannelTest, MakeCurrentSucceedsOnlyForTheHandleTheTableHolds) {
  const int64_t id = initializeHeadless(2, 2);
  ASSERT_GE(id, 0) << plugin.lastError;
  const int64_t handle = plugin.call("getEgl", withTexture(id)).result[5].asInt();
  // Tries the handle's neighbours, zero, a negative value and the largest value; makeCurrent
  // answers 0 for each of these.
  for (int64_t other : {handle + 1, handle - 1, int64_t{0}, int64_t{-1}, std::numeric_limits<int64_t>::max()}) {
    EXPECT_EQ(plugin.makeCurrent(other), 0) << other;
  }
  EXPECT_EQ(plugin.makeCurrent(handle), kMakeCurrentSucceeded);
}

TEST_F(PluginChannelTest, BadCallsAreRefusedWithTheirReason) {
  const int64_t id = initializeHeadless(2, 2);
  ASSERT_GE(id, 0) << plugin.lastError;
  const int64_t sharedTexture = plugin.call("getEgl", withTexture(id)).result[1].asInt();
  auto options = [](ValueMap entries) {
    if (!entries.contains("backend")) entries.set("backend", "headless");
    return Value(ValueMap{{"options", std::move(entries)}, {"renderToVideo", false}});
  };
  struct Case {
    std::string method;
    Value arguments;
    std::string error;
  };
  // The "window" case is refused because this test's headless texture is still held. The dpr case
  // fails because 100 x 200 gives 20000, which is past the limit of 16384.
  const Case cases[] = {
      {"frobnicate", Value(ValueMap{}), "No implementation found for method frobnicate on channel terravox_gl"},
      {"initialize", Value(ValueMap{}), "initialize: \"options\" is missing"},
      {"initialize", options({{"height", 3}}), "initialize: \"width\" is missing"},
      {"initialize", options({{"width", 0}, {"height", 3}}), "initialize: width must be between 1 and 16384, not 0"},
      {"initialize", options({{"width", 20000}, {"height", 3}}),
       "initialize: width must be between 1 and 16384, not 20000"},
      {"initialize", options({{"width", "100"}, {"height", 3}}), "initialize: \"width\" must be an integer"},
      {"initialize", options({{"width", 100}, {"height", 100}, {"dpr", 200.0}}),
       "initialize: width x dpr must be between 1 and 16384, not 20000"},
      {"initialize", options({{"width", 4}, {"height", 3}, {"dpr", -1.0}}),
       "initialize: \"dpr\" must be a positive number"},
      {"initialize", options({{"width", 4}, {"height", 3}, {"backend", "window"}}),
       "initialize: the plug-in's other back end still holds textures"},
      {"getEgl", withTexture(9999), "getEgl: unknown textureId 9999"},
      {"getEgl", Value(ValueMap{{"textureId", "1"}}), "getEgl: \"textureId\" must be an integer"},
      {"updateTexture", withTexture(id), "updateTexture: \"sourceTexture\" is missing"},
      {"updateTexture", withTexture(id, {{"sourceTexture", -1}}),
       "updateTexture: sourceTexture -1 is not a texture name"},
      {"updateTexture", withTexture(id, {{"sourceTexture", sharedTexture}}),
       "updateTexture: sourceTexture " + std::to_string(sharedTexture) + " is the shared texture itself"},
      {"updateTexture", withTexture(id, {{"sourceTexture", 123456}}),
       "updateTexture: sourceTexture 123456 is not a texture of the plug-in's GL context"},
  };
  for (const Case& c : cases) {
    // The arguments are printed as JSON so a failing case can be told apart from the others.
    EXPECT_EQ(plugin.call(c.method, c.arguments).error, c.error) << c.method << " " << c.arguments.toJson();
  }
  // An unknown back end is refused once nothing holds the running one.
  plugin.dispose(id);
  // With no headless texture left, the back end check reaches the unknown name "vulkan" instead of
  // the "other back end still holds textures" refusal.
  held.clear();
  EXPECT_EQ(plugin.call("initialize", options({{"width", 4}, {"height", 3}, {"backend", "vulkan"}})).error,
            "initialize: unknown back end \"vulkan\" (\"headless\" or \"window\")");
}

}  // namespace
}  // namespace terravox_gl_plugin
