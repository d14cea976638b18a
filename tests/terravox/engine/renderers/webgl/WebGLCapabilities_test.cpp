/*
 * Tests WebGLCapabilities and WebGLExtensions against a recording GL whose parameters and
 * extension list each test fills in. Capabilities read their limits from getParameter once, in a
 * fixed order, when constructed. The precision given in the options is checked, and
 * getMaxAnisotropy caches its value. Extensions look WebGL names up under GL_-prefixed names from
 * a driver list that is read once, unless that list is empty.
 */
#include "terravox/engine/renderers/webgl/WebGLCapabilities.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Console.h"
#include "support/RecordingGl.h"
#include "terravox/engine/renderers/webgl/WebGLExtensions.h"

namespace terravox::engine {
namespace {

using platform::ValueMap;
using terravox_test::RecordingGl;

TEST(WebGLCapabilitiesTest, ReadsEachLimitFromGLOnce) {
  RecordingGl gl;
  gl.parameters[gl.MAX_TEXTURE_IMAGE_UNITS] = 8;
  gl.parameters[gl.MAX_TEXTURE_SIZE] = 4096;
  gl.parameters[gl.MAX_SAMPLES] = 2;
  WebGLExtensions extensions(gl);
  WebGLCapabilities capabilities(gl, extensions, {});

  // The constructor makes exactly these five queries in this order; the check compares the whole
  // ordered list.
  EXPECT_EQ(gl.callTexts("getParameter"),
            (std::vector<std::string>{"getParameter(34930)", "getParameter(35660)", "getParameter(3379)",
                                      "getParameter(34076)", "getParameter(36183)"}));
  EXPECT_EQ(capabilities.maxTextures, 8);
  EXPECT_EQ(capabilities.maxTextureSize, 4096);
  // maxCubemapSize was not set in the test, so 16384 comes from the recording GL itself.
  EXPECT_EQ(capabilities.maxCubemapSize, 16384);
  EXPECT_EQ(capabilities.maxSamples, 2);
  EXPECT_EQ(capabilities.precision, "highp");
  EXPECT_FALSE(capabilities.logarithmicDepthBuffer);
  EXPECT_TRUE(capabilities.vertexTextures);
  EXPECT_TRUE(capabilities.floatVertexTextures);
  EXPECT_TRUE(capabilities.drawBuffers());

  gl.clearCalls();
  // The anisotropy limit is queried on the first call only and then reused, so two calls make one
  // getParameter.
  EXPECT_EQ(capabilities.getMaxAnisotropy(), 16);
  EXPECT_EQ(capabilities.getMaxAnisotropy(), 16);
  EXPECT_EQ(gl.callTexts(), (std::vector<std::string>{"getParameter(34047)"}));
}

TEST(WebGLCapabilitiesTest, ReplacesAnUnsupportedPrecisionWithHighp) {
  RecordingGl gl;
  WebGLExtensions extensions(gl);
  platform::Console::Capture capture;
  // An unsupported precision is replaced by highp with one console warning, while the other
  // options, such as logarithmicDepthBuffer, are still applied.
  WebGLCapabilities capabilities(gl, extensions, ValueMap{{"precision", "lowp"}, {"logarithmicDepthBuffer", true}});
  EXPECT_EQ(capabilities.precision, "highp");
  EXPECT_TRUE(capabilities.logarithmicDepthBuffer);
  EXPECT_EQ(capture.lines(),
            (std::vector<std::string>{"ENGINE.WebGLRenderer: lowp not supported, using highp instead."}));
}

TEST(WebGLCapabilitiesTest, APrecisionThatIsNoTextIsATypeError) {
  RecordingGl gl;
  WebGLExtensions extensions(gl);
  // A precision that is not a string throws platform::ValueError from the constructor.
  EXPECT_THROW(WebGLCapabilities(gl, extensions, ValueMap{{"precision", 3}}), platform::ValueError);
}

TEST(WebGLCapabilitiesTest, NoVertexTextureUnitsMeansNoVertexTextures) {
  RecordingGl gl;
  // Zero vertex texture units turn off float vertex textures as well.
  gl.parameters[gl.MAX_VERTEX_TEXTURE_IMAGE_UNITS] = 0;
  WebGLExtensions extensions(gl);
  WebGLCapabilities capabilities(gl, extensions, {});
  EXPECT_FALSE(capabilities.vertexTextures);
  EXPECT_FALSE(capabilities.floatVertexTextures);
}

TEST(WebGLExtensionsTest, LooksWebGLNamesUpUnderTheirDesktopNamesAndReadsTheListOnce) {
  RecordingGl gl;
  gl.extensions = {"GL_ARB_texture_storage", "GL_EXT_texture_filter_anisotropic", "GL_EXT_color_buffer_float"};
  WebGLExtensions extensions(gl);
  WebGLCapabilities capabilities(gl, extensions, {});
  // init is given the capabilities after both objects are constructed.
  extensions.init(capabilities);

  const struct {
    const char* name;
    bool listed;
  } cases[] = {
      {"EXT_texture_filter_anisotropic", true},
      {"EXT_color_buffer_float", true},
      {"EXT_color_buffer_half_float", false},
      {"GL_ARB_texture_storage", true},
      {"WEBGL_multisampled_render_to_texture", false},
      {"OES_texture_float_linear", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The WebGL names are found under their GL_ forms, a name already starting with GL_ is found
    // as given, and absent names give false from both lookups.
    EXPECT_EQ(extensions.hasForApp(c.name), c.listed);
    EXPECT_EQ(extensions.getExtension(c.name), c.listed);
  }
  // Every lookup above was served from one read of the driver's list.
  EXPECT_EQ(gl.count("getExtension"), 1u);
}

TEST(WebGLExtensionsTest, ADriverListingNothingIsAskedAgainAtEveryQuery) {
  RecordingGl gl;
  WebGLExtensions extensions(gl);
  EXPECT_FALSE(extensions.hasForApp("EXT_color_buffer_float"));
  EXPECT_FALSE(extensions.hasForApp("EXT_color_buffer_float"));
  // An empty list is not cached, so each query asks the driver again.
  EXPECT_EQ(gl.count("getExtension"), 2u);
}

}  // namespace
}  // namespace terravox::engine
