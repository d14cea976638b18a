// The output encodings and tone-mapping curves drawn on the headless context: a quad of 18% grey (photographic
// mid-grey) passed through each program's toneMapping() and linearToOutputTexel(), read back and compared with
// the curves computed here in double precision. Programs are built from records, since a renderer drawing into a
// target always asks for the linear encoding.
// The test's own GL calls come straight from the system's libOpenGL.
#define GL_GLEXT_PROTOTYPES
#include <GL/glcorearb.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ProgramsGLTest.h"
#include "platform/Console.h"
#include "support/GLTest.h"
#include "support/Image.h"
#include "terravox/engine/renderers/webgl/WebGLProgram.h"
#include "terravox/engine/renderers/webgl/WebGLUniforms.h"

namespace terravox::engine {
namespace {

using terravox_test::Image;
using webgl_test::customParameters;

constexpr double kGrey = 0.18;

const char* const kFullScreenVertex = R"(
void main() {
	vec2 corner = vec2( float( ( gl_VertexID & 1 ) * 4 - 1 ), float( ( gl_VertexID & 2 ) * 2 - 1 ) );
	gl_Position = vec4( corner, 0.0, 1.0 );
}
)";

// The body an effect shader ends with: its colour, then the tone mapping and the output encoding chunks.
const char* const kGreyFragment = R"(
#include <common>
void main() {
	gl_FragColor = vec4( vec3( 0.18 ), 1.0 );
	#include <tonemapping_fragment>
	#include <colorspace_fragment>
}
)";

double srgb(double linear) {
  return linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
}

double reinhard(double c) { return c / (1 + c); }

double cineon(double c) {
  const double x = std::max(0.0, c - 0.004);
  return std::pow((x * (6.2 * x + 0.5)) / (x * (6.2 * x + 1.7) + 0.06), 2.2);
}

// The ACES fit for a grey input: both matrices keep grey grey to within their rounding (row sums are 1 +- 1e-5), so
// only the rational curve acts.
double acesFilmic(double c) {
  const double a = c * (c + 0.0245786) - 0.000090537;
  const double b = c * (0.983729 * c + 0.4329510) + 0.238081;
  return std::clamp(a / b, 0.0, 1.0);
}

double custom(double c) { return 1 - std::exp(-c); }

class OutputCurvesGLTest : public webgl_test::ProgramsGLTest {
 protected:
  // The 8-bit red value of the grey quad drawn by a program of that tone mapping and encoding, and the lines the
  // program printed while it was built.
  struct Drawn {
    int value = -1;
    std::vector<std::string> printed;
  };
  Drawn draw(int toneMapping, int encoding) {
    platform::Console::Capture capture;
    auto parameters = customParameters(kFullScreenVertex, kGreyFragment);
    parameters->toneMapping = toneMapping;
    parameters->outputEncoding = encoding;
    WebGLProgram program(*renderer, "grey " + std::to_string(toneMapping) + " " + std::to_string(encoding), parameters,
                         nullptr);
    Drawn drawn;
    drawn.printed = capture.lines();
    if (!program.usable()) {
      ADD_FAILURE() << program.fragmentShader;
      return drawn;
    }
    terravox_test::TestFramebuffer target(4, 4);
    target.bind();
    GLuint vertexArray = 0;
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    gl().useProgram(*program.program);
    program.getUniforms()->setValue("toneMappingExposure", UniformValue(1.0));
    glDrawArrays(GL_TRIANGLES, 0, 3);
    const Image image = target.read();
    drawn.value = image.pixel(2, 2)[0];
    EXPECT_EQ(image.pixel(2, 2)[0], image.pixel(2, 2)[2]) << "grey stays grey";
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &vertexArray);
    program.destroy();
    EXPECT_EQ(drainErrors(), 0u);
    return drawn;
  }

  static int bits(double value) { return static_cast<int>(std::lround(std::clamp(value, 0.0, 1.0) * 255)); }
};

TEST_F(OutputCurvesGLTest, EachToneMappingDrawsItsCurveAndTheSRGBEncodingItsTransfer) {
  struct Case {
    const char* name;
    int toneMapping;
    int encoding;
    double expected;
  };
  const Case cases[] = {
      {"plain output", 0, 3000, kGrey},
      {"sRGB encoding", 0, 3001, srgb(kGrey)},
      {"Linear", 1, 3000, kGrey},
      {"Reinhard", 2, 3000, reinhard(kGrey)},
      {"OptimizedCineon", 3, 3000, cineon(kGrey)},
      {"ACESFilmic", 4, 3000, acesFilmic(kGrey)},
      {"Custom", 5, 3000, custom(kGrey)},
      {"Reinhard then sRGB", 2, 3001, srgb(reinhard(kGrey))},
  };
  std::map<int, int> byToneMapping;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Drawn drawn = draw(c.toneMapping, c.encoding);
    // One step of 8-bit rounding either way.
    EXPECT_NEAR(drawn.value, bits(c.expected), 1);
    EXPECT_TRUE(drawn.printed.empty());
    if (c.encoding == 3000) byToneMapping[c.toneMapping] = drawn.value;
  }
  EXPECT_EQ(byToneMapping[1], byToneMapping[0]) << "linear tone mapping at exposure 1 is the plain output";
  // The curves are told apart at mid-grey: 2-5 differ from the plain output and from each other.
  for (int a = 2; a <= 5; ++a) {
    EXPECT_NE(byToneMapping[a], byToneMapping[0]) << a;
    for (int b = a + 1; b <= 5; ++b) EXPECT_NE(byToneMapping[a], byToneMapping[b]) << a << " and " << b;
  }
}

TEST_F(OutputCurvesGLTest, AnUnknownToneMappingIsReportedAndDrawsAsLinear) {
  const Drawn drawn = draw(9, 3000);
  EXPECT_EQ(drawn.printed, std::vector<std::string>{"ENGINE.WebGLProgram: Unsupported toneMapping: 9"});
  EXPECT_NEAR(drawn.value, bits(kGrey), 1);
}

}  // namespace
}  // namespace terravox::engine
