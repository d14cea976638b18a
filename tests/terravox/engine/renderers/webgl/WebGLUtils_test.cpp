/*
 * Checks how WebGLUtils turns engine format and type codes into GL enum values, using a
 * RecordingGl whose extensions list the tests can set. Every test builds a fresh Conversion
 * fixture. Uncompressed codes map straight to one enum whatever the encoding. Code 1022 maps to
 * 6408 and prints a console warning on each call. Compressed codes resolve only once the matching
 * extension name is listed, and for some of them the encoding picks which enum comes back.
 */
#include "terravox/engine/renderers/webgl/WebGLUtils.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Console.h"
#include "support/RecordingGl.h"
#include "terravox/engine/renderers/webgl/WebGLCapabilities.h"
#include "terravox/engine/renderers/webgl/WebGLExtensions.h"

namespace terravox::engine {
namespace {

using terravox_test::RecordingGl;

// Members are initialized in declaration order, so extensions and capabilities are built from gl
// before utils receives all three; reordering the fields would hand constructors members that are
// not yet built.
struct Conversion {
  RecordingGl gl;
  WebGLExtensions extensions{gl};
  WebGLCapabilities capabilities{gl, extensions, {}};
  WebGLUtils utils{gl, extensions, capabilities};
};

TEST(WebGLUtilsTest, ConvertsEveryTypeAndUncompressedFormatToItsGLEnum) {
  Conversion conversion;
  const struct {
    int code;
    int glEnum;
  } cases[] = {
      {1009, 5121},  {1010, 5120},  {1011, 5122},  {1012, 5123},  {1013, 5124},  {1014, 5125},
      {1015, 5126},  {1016, 5131},  {1017, 32819}, {1018, 32820}, {1020, 34042}, {1021, 6406},
      {1023, 6408},  {1024, 6409},  {1025, 6410},  {1026, 6402},  {1027, 34041}, {1028, 6403},
      {1029, 36244}, {1030, 33319}, {1031, 33320}, {1033, 36249},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(conversion.utils.convert(c.code), c.glEnum);
    // The encoding selects nothing for uncompressed codes.
    EXPECT_EQ(conversion.utils.convert(c.code, 3001), c.glEnum);
  }
}

// Codes whose enum depends on an extension give nothing here because this test never fills
// gl.extensions; 33776 converts in the compressed test only after its extension is listed.
TEST(WebGLUtilsTest, CodesWithoutAnEnumAndUnlistedExtensionsGiveNothing) {
  Conversion conversion;
  for (const int code : {1019, 1032, 1034, 0, 99999, 1035, 33776, 35840, 36196, 37492, 37808, 36492}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(conversion.utils.convert(code), std::nullopt);
  }
}

TEST(WebGLUtilsTest, RGBWarnsAtEveryConversionAndBecomesRGBA) {
  Conversion conversion;
  platform::Console::Capture capture;
  // Called twice to show the warning is printed on every conversion rather than once, which is why
  // the capture expects two identical lines.
  EXPECT_EQ(conversion.utils.convert(1022), 6408);
  EXPECT_EQ(conversion.utils.convert(1022), 6408);
  const std::string warning = "ENGINE.WebGLRenderer: ENGINE.RGBFormat has been removed. Use ENGINE.RGBAFormat instead.";
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{warning, warning}));
}

TEST(WebGLUtilsTest, CompressedFormatsConvertWhenTheDriverListsTheirExtension) {
  Conversion conversion;
  // The list is filled after the fixture is already built, yet the conversions below still
  // succeed, so the extension check must happen after construction.
  conversion.gl.extensions = {"WEBGL_compressed_texture_s3tc", "WEBGL_compressed_texture_s3tc_srgb",
                              "WEBGL_compressed_texture_astc", "WEBGL_compressed_texture_etc",
                              "EXT_texture_compression_bptc"};
  // Encoding 3001 changes the result for some codes (33779 gives 35919, 37496 gives 37497), while
  // 3000 or no encoding gives back the code itself (37808, 33776).
  const struct {
    int code;
    std::optional<int> encoding;
    int glEnum;
  } cases[] = {
      {33776, std::nullopt, 33776}, {33779, 3001, 35919}, {33777, 3001, 35917}, {37808, 3000, 37808},
      {37821, 3001, 37853},         {37496, 3001, 37497}, {37492, 3000, 37492}, {36492, 3001, 36493},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(conversion.utils.convert(c.code, c.encoding), c.glEnum);
  }
}

}  // namespace
}  // namespace terravox::engine
