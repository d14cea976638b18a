/*
 * Tests the per-frame draw statistics in WebGLInfo, the two buffer renderers that issue draw calls
 * and report them to it, and the per-object maps kept by WebGLProperties. Each test records calls
 * on a fake GL context and checks call texts, counters or thrown messages.
 */
#include "terravox/engine/renderers/webgl/WebGLInfo.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Console.h"
#include "support/RecordingGl.h"
#include "terravox/engine/renderers/webgl/WebGLBufferRenderer.h"
#include "terravox/engine/renderers/webgl/WebGLCapabilities.h"
#include "terravox/engine/renderers/webgl/WebGLExtensions.h"
#include "terravox/engine/renderers/webgl/WebGLIndexedBufferRenderer.h"
#include "terravox/engine/renderers/webgl/WebGLProperties.h"
#include "terravox/engine/textures/Texture.h"

namespace terravox::engine {
namespace {

using terravox_test::RecordingGl;

// Primitives follow from vertex count and mode: triangles count / 3 (not rounded, so 4 gives 4/3),
// line strip count − 1, line loop count, lines count / 2, points count.
TEST(WebGLInfoTest, CountsPrimitivesByDrawMode) {
  RecordingGl gl;
  const struct {
    int mode;
    int64_t count;
    double triangles;
    double lines;
    double points;
  } cases[] = {
      {gl.TRIANGLES, 36, 12, 0, 0}, {gl.TRIANGLES, 4, 4.0 / 3.0, 0, 0}, {gl.LINE_STRIP, 5, 0, 4, 0},
      {gl.LINE_LOOP, 5, 0, 5, 0},   {gl.LINES, 6, 0, 3, 0},             {gl.POINTS, 100, 0, 0, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", count " << c.count);
    // A fresh info for each case, so every counter starts at zero.
    WebGLInfo info(gl);
    info.update(c.count, c.mode);
    EXPECT_EQ(info.render.calls, 1);
    EXPECT_DOUBLE_EQ(info.render.triangles, c.triangles);
    EXPECT_DOUBLE_EQ(info.render.lines, c.lines);
    EXPECT_DOUBLE_EQ(info.render.points, c.points);
  }
}

TEST(WebGLInfoTest, AnUnknownModeCountsTheCallAndIsReported) {
  RecordingGl gl;
  WebGLInfo info(gl);
  platform::Console::Capture capture;
  // Mode 7 matches no known mode: the call still counts, no primitive is added and one console
  // line reports the mode.
  info.update(3, 7);
  EXPECT_EQ(info.render.calls, 1);
  EXPECT_EQ(info.render.triangles + info.render.lines + info.render.points, 0);
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{"ENGINE.WebGLInfo: Unknown draw mode: 7 "}));
}

TEST(WebGLInfoTest, ResetStartsANewFrameAndKeepsTheMemoryCounts) {
  RecordingGl gl;
  WebGLInfo info(gl);
  info.memory.textures = 3;
  info.memory.geometries = 2;
  info.update(36, gl.TRIANGLES);
  info.update(5, gl.LINE_LOOP);
  info.update(7, gl.POINTS);
  // reset advances the frame from 0 to 1 and zeroes the render counters, while the memory counts
  // carry over.
  info.reset();
  EXPECT_EQ(info.render.frame, 1);
  EXPECT_EQ(info.render.calls, 0);
  EXPECT_EQ(info.render.triangles, 0);
  EXPECT_EQ(info.render.lines, 0);
  EXPECT_EQ(info.render.points, 0);
  EXPECT_EQ(info.memory.textures, 3);
  EXPECT_EQ(info.memory.geometries, 2);
}

// Members are initialised in declaration order, so gl exists before extensions, capabilities and
// info take it.
struct Renderers {
  RecordingGl gl;
  WebGLExtensions extensions{gl};
  WebGLCapabilities capabilities{gl, extensions, {}};
  WebGLInfo info{gl};
};

TEST(WebGLBufferRendererTest, DrawsArraysAndReportsTheDraw) {
  Renderers r;
  WebGLBufferRenderer renderer(r.gl, r.info, r.capabilities);
  renderer.setMode(r.gl.TRIANGLES);
  r.gl.clearCalls();
  // render(start, count) becomes drawArrays(mode, start, count), and 36 triangle vertices report
  // 12 triangles.
  renderer.render(3, 36);
  EXPECT_EQ(r.gl.callTexts(), (std::vector<std::string>{"drawArrays(4, 3, 36)"}));
  EXPECT_EQ(r.info.render.calls, 1);
  EXPECT_EQ(r.info.render.triangles, 12);
}

TEST(WebGLBufferRendererTest, TheNonIndexedRendererRefusesAnIndex) {
  Renderers r;
  WebGLBufferRenderer renderer(r.gl, r.info, r.capabilities);
  try {
    // The non-indexed renderer throws logic_error with a message holding the given type value.
    renderer.setIndex(r.gl.UNSIGNED_SHORT, 2);
    FAIL() << "no error";
  } catch (const std::logic_error& error) {
    EXPECT_EQ(std::string(error.what()), " BaseWebGLBufferRenderer.setIndex value: 5123  ");
  }
}

// drawElements receives the byte offset start × bytesPerElement: 6 × 2 = 12, 3 × 4 = 12, 0 × 1 =
// 0.
TEST(WebGLIndexedBufferRendererTest, PassesTheByteOffsetOfTheFirstIndex) {
  Renderers r;
  const struct {
    int type;
    int bytesPerElement;
    int64_t start;
    int64_t count;
    std::string call;
  } cases[] = {
      {r.gl.UNSIGNED_SHORT, 2, 6, 12, "drawElements(1, 12, 5123, 12)"},
      {r.gl.UNSIGNED_INT, 4, 3, 6, "drawElements(1, 6, 5125, 12)"},
      {r.gl.UNSIGNED_BYTE, 1, 0, 4, "drawElements(1, 4, 5121, 0)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    WebGLIndexedBufferRenderer renderer(r.gl, r.info, r.capabilities);
    renderer.setMode(r.gl.LINES);
    struct Entry {
      int type;
      int bytesPerElement;
    };
    // A local struct carrying only type and bytesPerElement is enough to serve as the index entry.
    renderer.setIndex(Entry{c.type, c.bytesPerElement});
    r.gl.clearCalls();
    renderer.render(c.start, c.count);
    EXPECT_EQ(r.gl.callTexts(), (std::vector<std::string>{c.call}));
  }
  // All three renderers report to the same info, so lines add up to 12/2 + 6/2 + 4/2 = 11.
  EXPECT_EQ(r.info.render.lines, 11);
}

TEST(WebGLPropertiesTest, KeepsOneMapPerObjectUntilRemoved) {
  WebGLProperties properties;
  Texture texture;
  Texture other;
  // get makes an empty map on first access and returns that same map afterwards.
  properties.get(texture).set("__version", 3);
  EXPECT_EQ(&properties.get(texture), &properties.get(texture));
  EXPECT_EQ(properties.get(texture).at("__version"), platform::Value(3));
  EXPECT_TRUE(properties.get(other).empty());

  properties.remove(texture);
  EXPECT_FALSE(properties.has(texture));
  // After remove, get hands back a new, empty map.
  EXPECT_TRUE(properties.get(texture).empty());
}

TEST(WebGLPropertiesTest, AMapGoesWithItsObject) {
  WebGLProperties properties;
  // The map is set and its object destroyed before any new Texture exists.
  auto texture = std::make_unique<Texture>();
  properties.get(*texture).set("__webglTexture", 7);
  texture.reset();
  // A new object never finds a dead one's map, whatever address it gets.
  for (int i = 0; i < 8; ++i) {
    Texture next;
    EXPECT_FALSE(properties.has(next));
  }
}

}  // namespace
}  // namespace terravox::engine
