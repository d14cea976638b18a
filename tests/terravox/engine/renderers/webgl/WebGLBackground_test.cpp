/*
 * Checks the clear colour WebGLBackground sets, and whether it asks its Clearing to clear, over a
 * table of alpha, auto-clear and scene cases. Each case builds fresh recording managers, primes a
 * different clear colour and drops the calls recorded so far. The single clearColor call then
 * checked must therefore come from render.
 */
#include "terravox/engine/renderers/webgl/WebGLBackground.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/WebGLManagers.h"
#include "terravox/engine/scenes/Scene.h"

namespace terravox::engine {
namespace {

// Counts the clears the background asks for.
struct CountingClearing : WebGLBackground::Clearing {
  bool autoClear() const override { return autoClearValue; }
  void clearAll() override { ++clears; }
  bool autoClearValue = true;
  int clears = 0;
};

TEST(WebGLBackgroundTest, ClearColourAndWhetherItClears) {
  struct Case {
    const char* name;
    bool alpha;
    bool autoClear;
    bool sceneWithBackground;
    bool plainNode;
    const char* clearColor;
    int clears;
  };
  const Case cases[] = {
      {"background clears even without auto-clear", false, false, true, false, "clearColor(0.5, 0.6, 0.7, 1.0)", 1},
      {"no background, opaque renderer", false, true, false, false, "clearColor(0.0, 0.0, 0.0, 1.0)", 1},
      {"no background, alpha renderer", true, true, false, false, "clearColor(0.0, 0.0, 0.0, 0.0)", 1},
      {"no background, no auto-clear", false, false, false, false, "clearColor(0.0, 0.0, 0.0, 1.0)", 0},
      {"a plain node has no background", false, false, false, true, "clearColor(0.0, 0.0, 0.0, 1.0)", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    terravox_test::WebGLManagers managers;
    // Primed to a colour that differs from every expected one, so each expected value is a change.
    managers.state.buffers().color.setClear(0.1, 0.1, 0.1, 0.5);
    managers.gl.clearCalls();
    CountingClearing clearing;
    clearing.autoClearValue = c.autoClear;
    WebGLBackground background(clearing, managers.state, c.alpha, true);
    Scene scene;
    if (c.sceneWithBackground) scene.background = std::make_shared<Color>(0.5, 0.6, 0.7);
    Object3D node;
    // The plain Object3D row expects the same result as a scene without background and without
    // auto-clear: an opaque black colour and no clear.
    background.render(c.plainNode ? node : static_cast<Object3D&>(scene));
    EXPECT_EQ(clearing.clears, c.clears);
    EXPECT_EQ(managers.gl.callTexts("clearColor"), std::vector<std::string>{c.clearColor});
  }
}

}  // namespace
}  // namespace terravox::engine
