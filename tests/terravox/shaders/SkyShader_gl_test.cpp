// The sky dome drawn on the headless context, checked pixel by pixel against the scattering model evaluated on the
// CPU in double precision, with the sun placed by the time of day.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Console.h"
#include "support/GLTest.h"
#include "support/GameWorld.h"
#include "support/Image.h"
#include "terravox/Time.h"
#include "terravox/engine/cameras/PerspectiveCamera.h"
#include "terravox/engine/constants.h"
#include "terravox/engine/geometries/SphereGeometry.h"
#include "terravox/engine/materials/ShaderMaterial.h"
#include "terravox/engine/objects/Mesh.h"
#include "terravox/engine/renderers/WebGLRenderTarget.h"
#include "terravox/engine/renderers/WebGLRenderer.h"
#include "terravox/engine/renderers/shaders/UniformsMap.h"
#include "terravox/engine/renderers/shaders/UniformsUtils.h"
#include "terravox/engine/scenes/Scene.h"
#include "terravox/shaders/SkyShader.h"

namespace terravox {
namespace {

using terravox_test::Image;

struct Vec {
  double x, y, z;
};
Vec operator+(Vec a, Vec b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec operator-(Vec a, Vec b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec operator*(Vec a, Vec b) {
  return {a.x * b.x, a.y * b.y, a.z * b.z};
}
Vec operator*(double s, Vec a) {
  return {s * a.x, s * a.y, s * a.z};
}
Vec operator/(Vec a, Vec b) {
  return {a.x / b.x, a.y / b.y, a.z / b.z};
}
double dot(Vec a, Vec b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec normalised(Vec a) {
  return (1 / std::sqrt(dot(a, a))) * a;
}
template <typename F>
Vec each(Vec a, F f) {
  return {f(a.x), f(a.y), f(a.z)};
}

// The sky's colour for one direction of view, step by step as the model defines it, in double precision with the
// default uniforms. `sunfadeOverride` replaces the sun's fade, to show that the drawn sky depends on it.
Vec referenceSky(Vec sunPosition, Vec direction, double sunfadeOverride = -1) {
  constexpr double pi = std::numbers::pi;
  constexpr double luminance = 1, turbidity = 2, reileigh = 1, mieCoefficient = 0.005, mieDirectionalG = 0.8;
  const Vec up{0, 1, 0};
  const Vec lambda{680e-9, 550e-9, 450e-9};
  const Vec k{0.686, 0.678, 0.666};
  constexpr double junge = 4.0, cutoff = pi / 1.95, steepness = 1.5, ee = 1000.0;
  constexpr double sunAngularDiameterCos = 0.999956676946448443553574619906976478926848692873900859324;

  const double sunfade =
      sunfadeOverride >= 0 ? sunfadeOverride : 1 - std::clamp(1 - std::exp(sunPosition.y / 450000), 0.0, 1.0);
  const double rayleighStrength = reileigh - (1 - sunfade);
  const Vec sunDirection = normalised(sunPosition);
  const double sunE = ee * std::max(0.0, 1 - std::exp(-((cutoff - std::acos(dot(sunDirection, up))) / steepness)));
  const Vec betaR = rayleighStrength * Vec{0.0005 / 94, 0.0005 / 40, 0.0005 / 18};
  const double concentration = (0.2 * turbidity) * 1e-17;
  const Vec betaM = mieCoefficient * (0.434 * concentration * pi *
                                      (each(lambda, [&](double l) { return std::pow(2 * pi / l, junge - 2); }) * k));

  const Vec dir = normalised(direction);
  const double zenithAngle = std::acos(std::max(0.0, dot(up, dir)));
  const double denominator = std::cos(zenithAngle) + 0.15 * std::pow(93.885 - zenithAngle * 180 / pi, -1.253);
  const double sR = 8.4e3 / denominator;
  const double sM = 1.25e3 / denominator;
  const Vec fex = each(sR * betaR + sM * betaM, [](double v) { return std::exp(-v); });

  const double cosTheta = dot(dir, sunDirection);
  const double rPhase = 3 / (16 * pi) * (1 + std::pow(cosTheta * 0.5 + 0.5, 2));
  const double g = mieDirectionalG;
  const double hgPhase = 1 / (4 * pi) * (1 - g * g) / std::pow(1 - 2 * g * cosTheta + g * g, 1.5);
  const Vec ratio = (rPhase * betaR + hgPhase * betaM) / (betaR + betaM);
  Vec lin = each(sunE * (ratio * (Vec{1, 1, 1} - fex)), [](double v) { return std::pow(v, 1.5); });
  const double lowSun = std::clamp(std::pow(1 - dot(up, sunDirection), 5), 0.0, 1.0);
  const Vec glow = each(sunE * (ratio * fex), [](double v) { return std::sqrt(v); });
  lin = lin * each(glow, [&](double v) { return 1 * (1 - lowSun) + v * lowSun; });

  const double edge = std::clamp((cosTheta - sunAngularDiameterCos) / 0.00002, 0.0, 1.0);
  const double sundisk = edge * edge * (3 - 2 * edge);
  const Vec l0 = 0.1 * fex + (sunE * 19000 * sundisk) * fex;
  const Vec texColor = 0.04 * (lin + l0) + 0.3 * Vec{0.0, 0.001, 0.0025};

  auto curve = [](double x) {
    constexpr double a = 0.15, b = 0.50, c = 0.10, d = 0.20, e = 0.02, f = 0.30;
    return (x * (a * x + c * b) + d * e) / (x * (a * x + b) + d * f) - e / f;
  };
  const double exposure = std::log2(2 / std::pow(luminance, 4));
  const double white = curve(1000.0);
  const double gamma = 1 / (1.2 + 1.2 * sunfade);
  return each(texColor, [&](double v) { return std::pow(curve(exposure * v) / white, gamma); });
}

int toByte(double channel) {
  return static_cast<int>(std::lround(std::clamp(channel, 0.0, 1.0) * 255));
}

class SkyShaderGLTest : public terravox_test::GLTest {
 protected:
  // An odd size puts the centre pixel's centre on the optical axis.
  static constexpr int kSize = 65;

  void SetUp() override {
    GLTest::SetUp();
    renderer = std::make_unique<engine::WebGLRenderer>(gl(), platform::ValueMap{{"width", kSize}, {"height", kSize}});
    const platform::ValueMap& definition = SkyShader::get();
    sky = std::make_shared<engine::ShaderMaterial>(platform::ValueMap{
        {"uniforms", engine::cloneUniforms(*definition.at("uniforms").asObject<engine::UniformsMap>())},
        {"vertexShader", definition.at("vertexShader")},
        {"fragmentShader", definition.at("fragmentShader")},
        {"side", engine::BackSide}});
    scene->add(std::make_shared<engine::Mesh>(std::make_shared<engine::SphereGeometry>(100, 48, 24), sky));
    sun->visible = false;
    Time::init(sun, sky, nullptr);
  }
  void TearDown() override {
    renderer.reset();
    GLTest::TearDown();
  }

  // Draws the sky seen along `view` and reads the picture back.
  Image draw(Vec view) {
    camera->position.set(0, 0, 0);
    // Looking straight up or down needs another up direction than +y.
    if (std::abs(normalised(view).y) > 0.99)
      camera->up.set(0, 0, -1);
    else
      camera->up.set(0, 1, 0);
    camera->lookAt(engine::Vector3(view.x, view.y, view.z));
    camera->updateMatrixWorld();
    auto target = std::make_shared<engine::WebGLRenderTarget>(kSize, kSize);
    renderer->setRenderTarget(target);
    renderer->render(scene, camera);
    EXPECT_EQ(drainErrors(), 0u);
    const auto framebuffer = renderer->properties.get(*target).find("__webglFramebuffer")->asInt();
    return terravox_test::readPixels(static_cast<uint32_t>(framebuffer), 0, 0, kSize, kSize);
  }

  // The world direction through the centre of pixel (x, y), y counted from the bottom.
  Vec rayThrough(int x, int y) const {
    engine::Vector3 point((x + 0.5) / kSize * 2 - 1, (y + 0.5) / kSize * 2 - 1, 0.5);
    point.unproject(*camera);
    return normalised({point.x, point.y, point.z});
  }

  Vec sunPosition() const { return {sun->position.x, sun->position.y, sun->position.z}; }

  terravox_test::GameWorld world;
  std::unique_ptr<engine::WebGLRenderer> renderer;
  std::shared_ptr<engine::Scene> scene = std::make_shared<engine::Scene>();
  std::shared_ptr<engine::PerspectiveCamera> camera = std::make_shared<engine::PerspectiveCamera>(50, 1, 0.1, 1000);
  std::shared_ptr<engine::Mesh> sun = std::make_shared<engine::Mesh>();
  std::shared_ptr<engine::ShaderMaterial> sky;
};

// The GPU works in single precision, and llvmpipe's exp2, log2 and pow are approximations with a relative error of
// a few units in 1e-6; the steep parts of the model (the optical length near the horizon, the powers 1.5 and 1/2.4)
// magnify that a little, and a value close to a rounding boundary may then round to the next of the 255 levels.
// One level is what llvmpipe shows; two leave room for another driver's rounding, while a wrong step of the model,
// or a constant off by a tenth, moves these pixels by more.
constexpr int kTolerance = 2;

// Pixels of each picture compared with the reference: the centre and four points 20 pixels off it.
constexpr std::array<std::array<int, 2>, 5> kSamples{{{32, 32}, {12, 32}, {52, 32}, {32, 12}, {32, 52}}};

TEST_F(SkyShaderGLTest, TheDrawnSkyMatchesTheModelAtNoonDuskAndMidnightInFiveDirections) {
  struct Hour {
    const char* name;
    double hour;
  };
  struct View {
    const char* name;
    Vec direction;
  };
  const std::vector<Hour> hours{{"noon", 12}, {"dusk", 20}, {"midnight", 0}};
  // None of them within a few degrees of the sun at these hours, where the disc's narrow edge would need more than
  // single precision to place.
  const std::vector<View> views{{"zenith", {0, 1, 0}},
                                {"north horizon", {0, 0, -1}},
                                {"east, low", {1, 0.1, 0}},
                                {"west, high", {-1, 0.8, 0.3}},
                                {"south, below the horizon", {0, -0.5, 1}}};
  platform::Console::Capture capture;
  for (const Hour& hour : hours) {
    Time::setTime(hour.hour);
    for (const View& view : views) {
      SCOPED_TRACE(std::string(hour.name) + ", " + view.name);
      const Image image = draw(view.direction);
      for (const auto& [x, y] : kSamples) {
        const Vec expected = referenceSky(sunPosition(), rayThrough(x, y));
        const terravox_test::Rgba want{static_cast<uint8_t>(toByte(expected.x)),
                                       static_cast<uint8_t>(toByte(expected.y)),
                                       static_cast<uint8_t>(toByte(expected.z)), 255};
        EXPECT_TRUE(terravox_test::pixelNear(image, x, y, want, kTolerance)) << "at " << x << ", " << y;
      }
      terravox_test::writePngOnFailure(image, std::string(hour.name) + "-" + view.name);
    }
  }
  // The program compiled and linked without a word from the driver.
  EXPECT_EQ(capture.text(), "");
}

TEST_F(SkyShaderGLTest, NoonIsBrighterAndBluerThanMidnightAndTheSunsDiscIsWhite) {
  Time::setTime(12);
  const Image noon = draw({0, 1, 0});
  Time::setTime(0);
  const Image midnight = draw({0, 1, 0});
  const terravox_test::Rgba day = noon.pixel(32, 32);
  const terravox_test::Rgba night = midnight.pixel(32, 32);
  EXPECT_GT(day[0] + day[1] + day[2], night[0] + night[1] + night[2] + 100);
  EXPECT_GT(day[2], day[0]);
  EXPECT_GT(day[2] - day[0], night[2] - night[0]);

  // Looking straight at the noon sun: the disc outshines everything.
  Time::setTime(12);
  const Image sunlit = draw(sunPosition());
  EXPECT_TRUE(terravox_test::pixelNear(sunlit, 32, 32, {255, 255, 255, 255}, kTolerance));
}

TEST_F(SkyShaderGLTest, ASunStraightDownFadesTheSkyByItsDepth) {
  // 400000 below: the fade is exp(-400000 / 450000), about 0.41, and no sunlight reaches the sky.
  const double fade = std::exp(-400000.0 / 450000);
  EXPECT_NEAR(fade, 0.41, 0.005);
  // Any hour hands the sun's position to the sky; then the sun is moved to the nadir.
  Time::setTime(0);
  sun->position.set(0, -400000, 0);
  const Image image = draw({0, 0.3, -1});
  const Vec direction = rayThrough(32, 32);
  struct Case {
    const char* name;
    double sunfade;
    bool matches;
  };
  // Only the fade of the sun's depth gives the drawn colour; none and full fade are far off it.
  const std::vector<Case> cases{{"depth fade", -1, true}, {"no fade", 1, false}, {"full fade", 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Vec expected = referenceSky(sunPosition(), direction, c.sunfade);
    const terravox_test::Rgba want{static_cast<uint8_t>(toByte(expected.x)), static_cast<uint8_t>(toByte(expected.y)),
                                   static_cast<uint8_t>(toByte(expected.z)), 255};
    EXPECT_EQ(static_cast<bool>(terravox_test::pixelNear(image, 32, 32, want, kTolerance)), c.matches);
  }
  terravox_test::writePngOnFailure(image, "sun-below");
}

TEST_F(SkyShaderGLTest, AnOpacityBelowOneShowsTheClearColourThroughATransparentSky) {
  Time::setTime(12);
  scene->background = std::make_shared<engine::Color>(1, 0, 0);
  sky->transparent = true;
  sky->uniforms->at("opacity").setValue(0.25);
  const Image image = draw({0, 1, 0});
  const Vec skyColour = referenceSky(sunPosition(), rayThrough(32, 32));
  const Vec expected = 0.25 * skyColour + 0.75 * Vec{1, 0, 0};
  // One more level than the opaque sky: the blend rounds once more.
  EXPECT_TRUE(
      terravox_test::pixelNear(image, 32, 32,
                               {static_cast<uint8_t>(toByte(expected.x)), static_cast<uint8_t>(toByte(expected.y)),
                                static_cast<uint8_t>(toByte(expected.z)), 255},
                               kTolerance + 1));
  terravox_test::writePngOnFailure(image, "translucent");
}

}  // namespace
}  // namespace terravox
