/*
 * Checks WebGLState, a cache between the renderer and gl, against a RecordingGl that keeps every
 * gl call as text. Construction makes two placeholder textures and sets a starting state. After
 * that, each setter sends a call only when its value differs from the cached one, and setMaterial
 * derives depth, colour, stencil, culling, blending and polygon offset settings from a material.
 * Changes made through other setters between two setMaterial calls must be undone, and reset sends
 * its defaults straight to gl and forgets the cache so later setters send again. Most tests clear
 * the recorded calls after construction, so they see only their own.
 */
#include "terravox/engine/renderers/webgl/WebGLState.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Console.h"
#include "support/RecordingGl.h"
#include "terravox/engine/materials/MeshBasicMaterial.h"
#include "terravox/engine/renderers/WebGLRenderTarget.h"
#include "terravox/engine/renderers/webgl/WebGLCapabilities.h"
#include "terravox/engine/renderers/webgl/WebGLExtensions.h"

namespace terravox::engine {
namespace {

using Calls = std::vector<std::string>;
// GL_CULL_FACE.
constexpr int kCullFace = 2884;
using terravox_test::RecordingGl;

// A state cache on the recording gl object, with the construction calls cleared.
class WebGLStateTest : public ::testing::Test {
 protected:
  // Members are built before this body runs, so the state's construction calls are recorded first
  // and then dropped here.
  WebGLStateTest() { gl.clearCalls(); }

  // Declared in dependency order, which is also the order they are initialised in: extensions need
  // gl, capabilities need both, and the state needs gl and capabilities.
  RecordingGl gl;
  WebGLExtensions extensions{gl};
  WebGLCapabilities capabilities{gl, extensions, {}};
  WebGLState state{gl, capabilities};
};

// Builds its own objects so the call log can be cleared after the capabilities are made but before
// the state, leaving only the state's own construction calls.
TEST(WebGLStateConstructionTest, MakesThePlaceholdersAndTheStartingState) {
  RecordingGl gl;
  WebGLExtensions extensions(gl);
  WebGLCapabilities capabilities(gl, extensions, {});
  gl.clearCalls();
  WebGLState state(gl, capabilities);
  // Two placeholders, a 1 x 1 texture for the 2D target and one for the cube target with six 1 x 1
  // face uploads, then the clear values and the starting depth, front-face and culling settings.
  const Calls expected = {
      "getParameter(35661)",
      "createTexture()",
      "bindTexture(3553, 1)",
      "texParameteri(3553, 10241, 9728)",
      "texParameteri(3553, 10240, 9728)",
      "texImage2D(3553, 0, 6408, 1, 1, 0, 6408, 5121, Uint8Array(4))",
      "createTexture()",
      "bindTexture(34067, 2)",
      "texParameteri(34067, 10241, 9728)",
      "texParameteri(34067, 10240, 9728)",
      "texImage2D(34069, 0, 6408, 1, 1, 0, 6408, 5121, Uint8Array(4))",
      "texImage2D(34070, 0, 6408, 1, 1, 0, 6408, 5121, Uint8Array(4))",
      "texImage2D(34071, 0, 6408, 1, 1, 0, 6408, 5121, Uint8Array(4))",
      "texImage2D(34072, 0, 6408, 1, 1, 0, 6408, 5121, Uint8Array(4))",
      "texImage2D(34073, 0, 6408, 1, 1, 0, 6408, 5121, Uint8Array(4))",
      "texImage2D(34074, 0, 6408, 1, 1, 0, 6408, 5121, Uint8Array(4))",
      "clearColor(0.0, 0.0, 0.0, 1.0)",
      "clearDepth(1.0)",
      "clearStencil(0)",
      "enable(2929)",
      "depthFunc(515)",
      "frontFace(2305)",
      "enable(2884)",
      "cullFace(1029)",
  };
  EXPECT_EQ(gl.callTexts(), expected);
  // The placeholders are the first two textures the recording gl makes, so they get the names 1
  // and 2.
  EXPECT_EQ(state.emptyTexture(gl.TEXTURE_2D), 1u);
  EXPECT_EQ(state.emptyTexture(gl.TEXTURE_CUBE_MAP), 2u);
}

// An opaque material with default settings first sends its depth and colour masks and three
// disables; the second identical call finds every value cached and sends nothing.
TEST_F(WebGLStateTest, ASecondOpaqueNormalMaterialIssuesNothing) {
  MeshBasicMaterial material;
  state.setMaterial(material);
  EXPECT_EQ(gl.callTexts(), (Calls{"depthMask(true)", "colorMask(true, true, true, true)", "disable(2960)",
                                   "disable(32823)", "disable(32926)"}));
  gl.clearCalls();
  state.setMaterial(material);
  EXPECT_EQ(gl.callTexts(), Calls{});
}

// A material applied a second time is skipped only while nothing else touched the state: every change made through
// another way in must be undone by the next setMaterial.
TEST(WebGLStateMaterialRepeatTest, ChangesMadeBetweenTwoEqualMaterialsAreUndone) {
  // Each case changes one thing after the first setMaterial, through another setter or on the
  // material itself, and lists the calls the next setMaterial must send. Depth reset forgets both
  // cached depth values, so function and mask are both resent. The two material cases show that
  // the skip does not rest on the material object alone, since a changed field is sent.
  const struct {
    const char* name;
    std::function<void(WebGLState&, MeshBasicMaterial&)> change;
    Calls expected;
  } cases[] = {
      {"depth mask", [](WebGLState& s, MeshBasicMaterial&) { s.buffers().depth.setMask(true); },
       {"depthMask(false)"}},
      {"depth reset", [](WebGLState& s, MeshBasicMaterial&) { s.buffers().depth.reset(); },
       {"depthFunc(515)", "depthMask(false)"}},
      {"depth function", [](WebGLState& s, MeshBasicMaterial&) { s.buffers().depth.setFunc(1); },
       {"depthFunc(515)"}},
      {"depth test", [](WebGLState& s, MeshBasicMaterial&) { s.buffers().depth.setTest(false); }, {"enable(2929)"}},
      {"colour mask", [](WebGLState& s, MeshBasicMaterial&) { s.buffers().color.setMask(false); },
       {"colorMask(true, true, true, true)"}},
      {"stencil test", [](WebGLState& s, MeshBasicMaterial&) { s.buffers().stencil.setTest(true); },
       {"disable(2960)"}},
      {"culling", [](WebGLState& s, MeshBasicMaterial&) { s.disable(kCullFace); }, {"enable(2884)"}},
      {"front face", [](WebGLState& s, MeshBasicMaterial&) { s.setFlipSided(true); }, {"frontFace(2305)"}},
      {"blending", [](WebGLState& s, MeshBasicMaterial&) { s.setBlending(AdditiveBlending); }, {"disable(3042)"}},
      {"polygon offset", [](WebGLState& s, MeshBasicMaterial&) { s.setPolygonOffset(true, 1, 1); },
       {"disable(32823)"}},
      {"alpha to coverage", [](WebGLState& s, MeshBasicMaterial&) { s.enable(32926); }, {"disable(32926)"}},
      {"material field", [](WebGLState&, MeshBasicMaterial& m) { m.depthWrite = true; }, {"depthMask(true)"}},
      {"material offset", [](WebGLState&, MeshBasicMaterial& m) { m.polygonOffset = true; },
       {"enable(32823)", "polygonOffset(0.0, 0.0)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingGl gl;
    WebGLExtensions extensions{gl};
    WebGLCapabilities capabilities{gl, extensions, {}};
    WebGLState state{gl, capabilities};
    MeshBasicMaterial material;
    // The first setMaterial turns the depth mask off, so setting it to true in the depth mask case
    // is a real change that must be reversed.
    material.depthWrite = false;
    state.setMaterial(material);
    c.change(state, material);
    gl.clearCalls();
    // Sends exactly the listed calls to restore or apply the one changed setting.
    state.setMaterial(material);
    EXPECT_EQ(gl.callTexts(), c.expected);
    gl.clearCalls();
    // With the state in step again, a third call sends nothing.
    state.setMaterial(material);
    EXPECT_EQ(gl.callTexts(), Calls{});
  }
}

// DoubleSide turns culling off; BackSide turns it on and swaps the front-face winding away from
// the one set at construction.
TEST_F(WebGLStateTest, MaterialSidesChooseCullingAndFrontFaces) {
  MeshBasicMaterial material;
  material.side = DoubleSide;
  state.setMaterial(material);
  EXPECT_EQ(gl.callTexts()[0], "disable(2884)");

  material.side = BackSide;
  gl.clearCalls();
  state.setMaterial(material);
  EXPECT_EQ(gl.callTexts()[0], "enable(2884)");
  EXPECT_EQ(gl.callTexts()[1], "frontFace(2304)");

  // A back-side material on a mirrored object has counter-clockwise front faces again.
  gl.clearCalls();
  // The second argument marks the object as flipped, which swaps the winding back.
  state.setMaterial(material, true);
  EXPECT_EQ(gl.callTexts("frontFace"), (Calls{"frontFace(2305)"}));
}

// Only the filtered calls are checked; the reference value 3 reaches stencilFunc, with the
// material's default mask, function and operations beside it.
TEST_F(WebGLStateTest, StencilSettingsAreSentOnlyForMaterialsThatWriteStencil) {
  MeshBasicMaterial material;
  material.stencilWrite = true;
  material.stencilRef = 3;
  state.setMaterial(material);
  EXPECT_EQ(gl.callTexts("enable"), (Calls{"enable(2960)"}));
  EXPECT_EQ(gl.callTexts("stencilMask"), (Calls{"stencilMask(255)"}));
  EXPECT_EQ(gl.callTexts("stencilFunc"), (Calls{"stencilFunc(519, 3, 255)"}));
  EXPECT_EQ(gl.callTexts("stencilOp"), (Calls{"stencilOp(7680, 7680, 7680)"}));
}

// The second custom call matches the cache and sends nothing. Normal blending then needs no enable
// and no new equation, since blending is on and the add equation is already set, so only its
// factors go out.
TEST_F(WebGLStateTest, CustomBlendingIsSentOnceAndNormalBlendingAfterItKeepsTheEquation) {
  state.setBlending(CustomBlending, AddEquation, SrcAlphaFactor, OneMinusSrcAlphaFactor);
  state.setBlending(CustomBlending, AddEquation, SrcAlphaFactor, OneMinusSrcAlphaFactor);
  EXPECT_EQ(gl.callTexts(), (Calls{"enable(3042)", "blendEquationSeparate(32774, 32774)",
                                   "blendFuncSeparate(770, 771, 770, 771)"}));
  gl.clearCalls();
  state.setBlending(NormalBlending);
  EXPECT_EQ(gl.callTexts(), (Calls{"blendFuncSeparate(770, 771, 1, 771)"}));
}

// On a fresh state every mode starts with the same enable and equation calls, so only the factor
// calls differ. Premultiplied alpha changes the factors in every mode except subtractive, where
// both rows match.
TEST_F(WebGLStateTest, BlendingModesSendTheirFactors) {
  const struct {
    int blending;
    bool premultipliedAlpha;
    Calls calls;
  } cases[] = {
      {NormalBlending, false, {"blendFuncSeparate(770, 771, 1, 771)"}},
      {NormalBlending, true, {"blendFuncSeparate(1, 771, 1, 771)"}},
      {AdditiveBlending, false, {"blendFunc(770, 1)"}},
      {AdditiveBlending, true, {"blendFunc(1, 1)"}},
      {SubtractiveBlending, false, {"blendFuncSeparate(0, 769, 0, 1)"}},
      {SubtractiveBlending, true, {"blendFuncSeparate(0, 769, 0, 1)"}},
      {MultiplyBlending, false, {"blendFunc(0, 768)"}},
      {MultiplyBlending, true, {"blendFuncSeparate(0, 768, 0, 770)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "blending " << c.blending << ", premultiplied " << c.premultipliedAlpha);
    RecordingGl gl;
    WebGLExtensions extensions(gl);
    WebGLCapabilities capabilities(gl, extensions, {});
    WebGLState state(gl, capabilities);
    // Construction calls are cleared here, because the fixture's clearing covers only its own
    // state and not this one.
    gl.clearCalls();
    // The six nullopt arguments leave equations and factors to the mode; the last argument is the
    // premultiplied flag.
    state.setBlending(c.blending, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                      c.premultipliedAlpha);
    Calls expected = {"enable(3042)", "blendEquation(32774)"};
    expected.insert(expected.end(), c.calls.begin(), c.calls.end());
    EXPECT_EQ(gl.callTexts(), expected);
  }
}

// The flag is cached with the mode, so flipping it alone resends the factors, here with the
// premultiplied source factor.
TEST_F(WebGLStateTest, ChangingThePremultipliedFlagResendsTheFactors) {
  state.setBlending(NormalBlending, {}, {}, {}, {}, {}, {}, false);
  gl.clearCalls();
  state.setBlending(NormalBlending, {}, {}, {}, {}, {}, {}, true);
  EXPECT_EQ(gl.callTexts(), (Calls{"blendFuncSeparate(1, 771, 1, 771)"}));
}

// Blending starts off, so NoBlending at first sends nothing. Turning it off later keeps the cached
// mode and factors, so turning normal blending on again sends only the enable.
TEST_F(WebGLStateTest, TurningBlendingOffKeepsTheCachedMode) {
  state.setBlending(NoBlending);
  EXPECT_EQ(gl.callTexts(), Calls{});
  state.setBlending(NormalBlending);
  state.setBlending(NoBlending);
  gl.clearCalls();
  state.setBlending(NormalBlending);
  EXPECT_EQ(gl.callTexts(), (Calls{"enable(3042)"}));
}

// 7 names no blending mode: two calls give one message, and no factors are sent.
TEST_F(WebGLStateTest, AnInvalidBlendingIsReportedOnce) {
  platform::Console::Capture capture;
  state.setBlending(7);
  state.setBlending(7);
  EXPECT_EQ(capture.lines(), (Calls{"ENGINE.WebGLState: Invalid blending: 7"}));
  EXPECT_EQ(gl.count("blendFunc") + gl.count("blendFuncSeparate"), 0u);
}

// The equation value is looked up, and an unknown one, 150 here, throws std::out_of_range.
TEST_F(WebGLStateTest, AnUnknownCustomEquationIsAnError) {
  EXPECT_THROW(state.setBlending(CustomBlending, 150, SrcAlphaFactor, OneFactor), std::out_of_range);
}

// Fractions are cut off, not rounded: 0.9 becomes 0 and 800.7 becomes 800. Repeats of the same
// rectangle send nothing; after reset the viewport goes out again.
TEST_F(WebGLStateTest, ViewportSendsIntegerPartsOnceAndAgainAfterReset) {
  const Vector4 rect(0.9, 0, 800.7, 600);
  state.viewport(rect);
  state.viewport(rect);
  EXPECT_EQ(gl.callTexts(), (Calls{"viewport(0, 0, 800, 600)"}));
  state.scissor(rect);
  state.scissor(rect);
  EXPECT_EQ(gl.callTexts("scissor"), (Calls{"scissor(0, 0, 800, 600)"}));

  state.reset();
  gl.clearCalls();
  state.viewport(rect);
  EXPECT_EQ(gl.callTexts(), (Calls{"viewport(0, 0, 800, 600)"}));
}

// The bool tells whether a call was sent. A general bind counts as the draw binding too:
// FRAMEBUFFER 4 is skipped after DRAW_FRAMEBUFFER 4, and DRAW_FRAMEBUFFER 0 after FRAMEBUFFER 0,
// while the read binding is tracked apart and sent.
TEST_F(WebGLStateTest, AFramebufferBoundForDrawingCountsAsBoundToFramebuffer) {
  EXPECT_TRUE(state.bindFramebuffer(gl.DRAW_FRAMEBUFFER, 4));
  EXPECT_FALSE(state.bindFramebuffer(gl.FRAMEBUFFER, 4));
  EXPECT_TRUE(state.bindFramebuffer(gl.READ_FRAMEBUFFER, 4));
  EXPECT_TRUE(state.bindFramebuffer(gl.FRAMEBUFFER, 0));
  EXPECT_FALSE(state.bindFramebuffer(gl.DRAW_FRAMEBUFFER, 0));
  EXPECT_EQ(gl.callTexts(), (Calls{"bindFramebuffer(36009, 4)", "bindFramebuffer(36008, 4)",
                                   "bindFramebuffer(36160, 0)"}));
}

// With no unit chosen yet, the placeholder bind first activates unit TEXTURE0 + 31. The unit
// switch is not repeated, but the second bind of the placeholder, recorded with texture nullopt,
// is sent again.
TEST_F(WebGLStateTest, APlaceholderBindBeforeAnyUnitUsesTheLastCombinedUnit) {
  state.bindTexture(gl.TEXTURE_2D, std::nullopt);
  state.bindTexture(gl.TEXTURE_2D, std::nullopt);
  EXPECT_EQ(gl.callTexts(), (Calls{"activeTexture(34015)", "bindTexture(3553, 1)", "bindTexture(3553, 1)"}));
  const WebGLState::BoundTexture* bound = state.boundTexture(gl.TEXTURE0 + 31);
  ASSERT_NE(bound, nullptr);
  EXPECT_EQ(bound->type, gl.TEXTURE_2D);
  EXPECT_EQ(bound->texture, std::nullopt);

  gl.clearCalls();
  // After an explicit unit is chosen, a repeated activeTexture is skipped; a cube bind with
  // nullopt uses cube placeholder 2, and a named bind sends that name.
  state.activeTexture(gl.TEXTURE0 + 2);
  state.activeTexture(gl.TEXTURE0 + 2);
  state.bindTexture(gl.TEXTURE_CUBE_MAP, std::nullopt);
  state.bindTexture(gl.TEXTURE_2D, 9);
  EXPECT_EQ(gl.callTexts(), (Calls{"activeTexture(33986)", "bindTexture(34067, 2)", "bindTexture(3553, 9)"}));
}

// The draw-buffer list is cached per framebuffer: the default framebuffer gets its list once, the
// target on framebuffer 5 gets one once, and the same target on framebuffer 6 sends the list
// again.
TEST_F(WebGLStateTest, DrawBuffersChangeOncePerFramebuffer) {
  WebGLRenderTarget target(4, 4);
  state.drawBuffers(nullptr, 0);
  state.drawBuffers(nullptr, 0);
  state.drawBuffers(&target, 5);
  state.drawBuffers(&target, 5);
  state.drawBuffers(&target, 6);
  EXPECT_EQ(gl.callTexts(), (Calls{"drawBuffers([1029])", "drawBuffers([36064])", "drawBuffers([36064])"}));
}

// useProgram returns false when the program is already in use. Each repeat is skipped, and turning
// polygon offset off sends only the disable.
TEST_F(WebGLStateTest, CachedSettersSendOnlyChanges) {
  state.useProgram(3);
  EXPECT_FALSE(state.useProgram(3));
  state.setLineWidth(2);
  state.setLineWidth(2);
  state.setPolygonOffset(true, 1, 2);
  state.setPolygonOffset(true, 1, 2);
  state.setPolygonOffset(false);
  state.setScissorTest(true);
  state.setScissorTest(true);
  // The fifth argument premultiplies: 0.5 x 0.5 gives clearColor(0.25, 0.25, 0.25, 0.5), so the
  // next call with those plain values matches the cache and sends nothing.
  state.colorBuffer.setClear(0.5, 0.5, 0.5, 0.5, true);
  state.colorBuffer.setClear(0.25, 0.25, 0.25, 0.5);
  // A clear depth of 1 was set at construction, so nothing is sent.
  state.depthBuffer.setClear(1);
  EXPECT_EQ(gl.callTexts(), (Calls{"useProgram(3)", "lineWidth(2.0)", "enable(32823)", "polygonOffset(1.0, 2.0)",
                                   "disable(32823)", "enable(3089)", "clearColor(0.25, 0.25, 0.25, 0.5)"}));
}

// Reset sends its calls without checking the cache: seven disables first and a zero viewport last.
TEST_F(WebGLStateTest, ResetTalksToGLDirectlyAndForgetsTheCache) {
  state.reset();
  const Calls calls = gl.callTexts();
  ASSERT_GE(calls.size(), 7u);
  EXPECT_EQ(Calls(calls.begin(), calls.begin() + 7),
            (Calls{"disable(3042)", "disable(2884)", "disable(2929)", "disable(32823)", "disable(3089)",
                   "disable(2960)", "disable(32926)"}));
  EXPECT_EQ(calls.back(), "viewport(0, 0, 0, 0)");

  gl.clearCalls();
  // None of these is skipped after reset, including the depth function and cull face that equal
  // the values set at construction; setting the cull face also enables culling.
  state.enable(gl.DEPTH_TEST);
  state.buffers().depth.setFunc(LessEqualDepth);
  state.colorBuffer.setClear(0, 0, 0, 0);
  state.setCullFace(CullFaceBack);
  EXPECT_EQ(gl.callTexts(), (Calls{"enable(2929)", "depthFunc(515)", "clearColor(0.0, 0.0, 0.0, 0.0)",
                                   "enable(2884)", "cullFace(1029)"}));
}

}  // namespace
}  // namespace terravox::engine
