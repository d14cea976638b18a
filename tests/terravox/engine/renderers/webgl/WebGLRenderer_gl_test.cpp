// The renderer drawing real pixels on the headless context: clears, an unlit plane, mirrored and nested renders,
// the game page's multisampled target and a small scene written out for a person to look at.
// The test's own GL calls (reading the resolved texture) come straight from the system's libOpenGL.
#define GL_GLEXT_PROTOTYPES
#include <GL/glcorearb.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/GLTest.h"
#include "support/Image.h"
#include "terravox/engine/cameras/OrthographicCamera.h"
#include "terravox/engine/cameras/PerspectiveCamera.h"
#include "terravox/engine/geometries/BoxGeometry.h"
#include "terravox/engine/geometries/PlaneGeometry.h"
#include "terravox/engine/geometries/SphereGeometry.h"
#include "terravox/engine/lights/AmbientLight.h"
#include "terravox/engine/lights/DirectionalLight.h"
#include "terravox/engine/core/Float32BufferAttribute.h"
#include "terravox/engine/materials/MeshBasicMaterial.h"
#include "terravox/engine/materials/MeshPhongMaterial.h"
#include "terravox/engine/materials/MeshPhysicalMaterial.h"
#include "terravox/engine/materials/MeshStandardMaterial.h"
#include "terravox/engine/materials/PointsMaterial.h"
#include "terravox/engine/materials/ShaderMaterial.h"
#include "terravox/engine/objects/Mesh.h"
#include "terravox/engine/objects/Points.h"
#include "terravox/engine/renderers/WebGLMultisampleRenderTarget.h"
#include "terravox/engine/renderers/WebGLRenderer.h"
#include "terravox/engine/renderers/WebGLRenderTarget.h"
#include "terravox/engine/scenes/Fog.h"
#include "terravox/engine/scenes/Scene.h"
#include "terravox_gl/openGL/OpenGLContextES.h"

namespace terravox::engine {
namespace {

using terravox_test::Image;
using terravox_test::pixelNear;
using terravox_test::Rgba;

// Gives each test a 64 x 64 renderer on GLTest's headless context, a fresh scene and a perspective
// camera of field 50 and aspect 1, two units back on z; tests that need another size replace the
// renderer.
class WebGLRendererGLTest : public terravox_test::GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    // The renderer is made only after GLTest::SetUp, since it draws through that fixture's gl().
    renderer = std::make_unique<WebGLRenderer>(gl(), platform::ValueMap{{"width", 64}, {"height", 64}});
    // At distance 2 and a 50 degree field, the view at the origin spans 2 * tan(25) * 2, about
    // 0.93 units on each side of the centre. A unit plane (half-size 0.5) therefore covers roughly
    // pixels 15 to 49 and leaves the corners clear.
    camera->position.set(0, 0, 2);
  }
  void TearDown() override {
    // The renderer goes first, so its GL objects are released while GLTest's context still exists.
    renderer.reset();
    GLTest::TearDown();
  }

  // The pixels of a target the renderer has drawn into.
  Image read(const RenderTarget& target) {
    // The renderer stores a target's framebuffer name under "__webglFramebuffer" once the target
    // has been set on it; the target must have been set before this is called.
    const auto framebuffer = renderer->properties.get(target).find("__webglFramebuffer")->asInt();
    return terravox_test::readPixels(static_cast<uint32_t>(framebuffer), 0, 0, target.width, target.height);
  }

  // The pixels of a 2D texture the renderer made, read through a framebuffer of the test's own.
  static Image readTexture(uint32_t texture, int width, int height) {
    uint32_t framebuffer = 0;
    // A framebuffer of the test's own reads level 0 of the texture without touching the renderer's
    // framebuffer state.
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    Image image = terravox_test::readPixels(framebuffer, 0, 0, width, height);
    // Deleting the bound framebuffer returns the binding to the default one. The texture stays
    // with the renderer.
    glDeleteFramebuffers(1, &framebuffer);
    return image;
  }

  // An unlit basic material draws exactly (255, 0, 0) whatever lights there are. The plane is
  // added to the fixture scene and returned so tests can scale it or hook it.
  std::shared_ptr<Mesh> redPlane(double size = 1) {
    auto material = std::make_shared<MeshBasicMaterial>();
    material->color->setRGB(1, 0, 0);
    auto plane = std::make_shared<Mesh>(std::make_shared<PlaneGeometry>(size, size), material);
    scene->add(plane);
    return plane;
  }

  std::unique_ptr<WebGLRenderer> renderer;
  std::shared_ptr<Scene> scene = std::make_shared<Scene>();
  std::shared_ptr<PerspectiveCamera> camera = std::make_shared<PerspectiveCamera>(50, 1, 0.1, 100);
};

TEST_F(WebGLRendererGLTest, TheBackgroundColourFillsTheTargetWithOrWithoutAutoClear) {
  // 0.5, 0.6 and 0.7 times 255 give 127.5, 153 and 178.5, which is why 128, 153, 179 is checked
  // with a tolerance of 1.
  scene->background = std::make_shared<Color>(0.5, 0.6, 0.7);
  for (const bool autoClear : {true, false}) {
    SCOPED_TRACE(autoClear ? "auto-clear" : "no auto-clear");
    // With auto-clear off, the scene's background must still fill the target.
    renderer->autoClearValue = autoClear;
    // A new target on each pass, so nothing drawn on the previous pass can be read back.
    auto target = std::make_shared<WebGLRenderTarget>(64, 64);
    renderer->setRenderTarget(target);
    renderer->render(scene, camera);
    const Image image = read(*target);
    int wrong = 0;
    for (int y = 0; y < 64; ++y) {
      // Every one of the 4096 pixels is counted when it is off by more than 1 in any channel.
      for (int x = 0; x < 64; ++x) wrong += pixelNear(image, x, y, {128, 153, 179, 255}, 1) ? 0 : 1;
    }
    EXPECT_EQ(wrong, 0);
    // No GL error may be left pending after either pass.
    EXPECT_EQ(drainErrors(), 0u);
  }
}

TEST_F(WebGLRendererGLTest, ARedPlaneCoversTheCentreAlsoWhenMirrored) {
  auto plane = redPlane();
  for (const double scaleX : {1.0, -1.0}) {
    SCOPED_TRACE(scaleX);
    // A negative scale reverses the winding on screen, so the plane stays visible only if the
    // renderer swaps which winding counts as front.
    plane->scale.x = scaleX;
    auto target = std::make_shared<WebGLRenderTarget>(64, 64);
    renderer->setRenderTarget(target);
    renderer->render(scene, camera);
    const Image image = read(*target);
    EXPECT_TRUE(pixelNear(image, 32, 32, {255, 0, 0, 255}, 1));
    // From the numbers above, the plane ends near pixels 15 and 49, so all four corners keep the
    // cleared black.
    for (const auto& [x, y] : {std::pair{0, 0}, {63, 0}, {0, 63}, {63, 63}}) {
      EXPECT_TRUE(pixelNear(image, x, y, {0, 0, 0, 255}, 1));
    }
    // A PNG is written only if the test has already failed, named after the case.
    terravox_test::writePngOnFailure(image, scaleX > 0 ? "plain" : "mirrored");
  }
}

TEST_F(WebGLRendererGLTest, TheDefaultShaderMaterialDrawsOpaqueRed) {
  // A ShaderMaterial given no shader code is expected to draw opaque red at the centre.
  scene->add(std::make_shared<Mesh>(std::make_shared<PlaneGeometry>(1, 1), std::make_shared<ShaderMaterial>()));
  auto target = std::make_shared<WebGLRenderTarget>(64, 64);
  renderer->setRenderTarget(target);
  renderer->render(scene, camera);
  EXPECT_TRUE(pixelNear(read(*target), 32, 32, {255, 0, 0, 255}, 1));
}

TEST_F(WebGLRendererGLTest, ANestedRenderIntoASecondTargetLeavesBothRight) {
  auto plane = redPlane();
  auto outer = std::make_shared<WebGLRenderTarget>(64, 64);
  auto inner = std::make_shared<WebGLRenderTarget>(32, 32);
  auto innerScene = std::make_shared<Scene>();
  innerScene->background = std::make_shared<Color>(0, 1, 0);
  int nested = 0;
  // The hook runs while the plane is being drawn. It renders the green scene into the inner
  // target, then sets the outer target back so the plane's own draw lands there.
  plane->onBeforeRender = [&](const platform::ValueMap&) {
    ++nested;
    renderer->setRenderTarget(inner);
    renderer->render(innerScene, camera);
    renderer->setRenderTarget(outer);
  };
  renderer->setRenderTarget(outer);
  const int64_t frame = renderer->info.render.frame;
  renderer->render(scene, camera);
  EXPECT_EQ(nested, 1);
  // The frame count rises once for the outer render and once for the nested one.
  EXPECT_EQ(renderer->info.render.frame, frame + 2);
  const Image outerImage = read(*outer);
  EXPECT_TRUE(pixelNear(outerImage, 32, 32, {255, 0, 0, 255}, 1));
  EXPECT_TRUE(pixelNear(outerImage, 0, 0, {0, 0, 0, 255}, 1));
  // The inner target is 32 x 32, so its centre is pixel 16, 16.
  EXPECT_TRUE(pixelNear(read(*inner), 16, 16, {0, 255, 0, 255}, 1));
}

// The game page's set-up: a 1440 x 900 multisampled target drawn, resolved into its texture, whose name is read.
TEST_F(WebGLRendererGLTest, TheGamePagesMultisampledTargetResolvesIntoItsTexture) {
  // A logical size of 720 x 450 at pixel ratio 2 gives a drawing buffer of 1440 x 900, the same as
  // the target.
  renderer = std::make_unique<WebGLRenderer>(gl(), platform::ValueMap{{"width", 720}, {"height", 450},
                                                                      {"antialias", true}});
  renderer->setPixelRatio(2);
  renderer->setSize(720, 450);
  renderer->shadowMap.enabled = true;
  auto target = std::make_shared<WebGLMultisampleRenderTarget>(1440, 900);
  renderer->setRenderTarget(target);
  // The texture name is taken right after the target is set, before any render. It must be the
  // very texture that the resolve fills later.
  const uint32_t texture = renderer->getRenderTargetGLTexture(*target);
  scene->background = std::make_shared<Color>(0.5, 0.6, 0.7);
  redPlane();
  renderer->render(scene, camera);
  // Reading the texture, not the multisampled framebuffer, checks that the samples were resolved
  // into it.
  const Image image = readTexture(texture, 1440, 900);
  EXPECT_TRUE(pixelNear(image, 720, 450, {255, 0, 0, 255}, 1));
  EXPECT_TRUE(pixelNear(image, 0, 0, {128, 153, 179, 255}, 1));
  EXPECT_EQ(drainErrors(), 0u);
}

// The gl object of getContext, dropped by the caller as soon as the renderer is made: the renderer keeps it.
TEST_F(WebGLRendererGLTest, ARendererMadeFromATemporaryGlObjectDrawsAFrame) {
  // This local renderer sits beside the fixture's own and is destroyed at the end of the test,
  // before TearDown.
  WebGLRenderer own(*terravox_gl::OpenGLContextES::getContext({}), platform::ValueMap{{"width", 64}, {"height", 64}});
  redPlane();
  auto target = std::make_shared<WebGLRenderTarget>(64, 64);
  own.setRenderTarget(target);
  own.render(scene, camera);
  // The same lookup as read(), made on the local renderer's properties.
  const auto framebuffer = own.properties.get(*target).find("__webglFramebuffer")->asInt();
  const Image image = terravox_test::readPixels(static_cast<uint32_t>(framebuffer), 0, 0, 64, 64);
  EXPECT_TRUE(pixelNear(image, 32, 32, {255, 0, 0, 255}, 1));
  EXPECT_TRUE(pixelNear(image, 0, 0, {0, 0, 0, 255}, 1));
  EXPECT_EQ(drainErrors(), 0u);
}

// The sea over the seabed: two large level planes 0.1 apart, seen from 10 units up about 150 units away, with the
// game's near 0.04 and far 4000. Depth must keep them apart in either drawing order (a 16-bit buffer holds only
// about 4 units of depth there, so the lower plane stripes through).
TEST_F(WebGLRendererGLTest, TheUpperOfTwoClosePlanesFarAwayHidesTheLowerOne) {
  const Rgba upperColour{0, 0, 255, 255};
  // Yellow has no blue, so the lower plane is told apart by a low blue channel alone.
  const Rgba lowerColour{255, 255, 0, 255};
  // The lower plane is the smaller one, so that only depth can let it show.
  const auto plane = [](double height, double size, Rgba colour) {
    auto material = std::make_shared<MeshBasicMaterial>();
    material->color->setRGB(colour[0] / 255.0, colour[1] / 255.0, colour[2] / 255.0);
    auto mesh = std::make_shared<Mesh>(std::make_shared<PlaneGeometry>(size, size), material);
    // A rotation of -pi/2 about x turns the plane's +z normal to +y: the planes lie level and face
    // the camera above them.
    mesh->rotation.setX(-1.5707963267948966);
    mesh->position.set(0, height, -150);
    return mesh;
  };
  for (const bool upperFirst : {true, false}) {
    SCOPED_TRACE(upperFirst ? "upper plane drawn first" : "lower plane drawn first");
    // Each drawing order gets a fresh renderer at the full 1440 x 900.
    renderer = std::make_unique<WebGLRenderer>(gl(), platform::ValueMap{{"width", 1440}, {"height", 900}});
    auto sea = std::make_shared<Scene>();
    sea->background = std::make_shared<Color>(1, 1, 1);
    // Equal distances leave the order in which they were added.
    if (upperFirst) sea->add(plane(0, 120, upperColour));
    sea->add(plane(-0.1, 100, lowerColour));
    if (!upperFirst) sea->add(plane(0, 120, upperColour));
    // Near 0.04 and far 4000, a ratio of 100000, is what leaves little depth precision 150 units
    // out.
    auto view = std::make_shared<PerspectiveCamera>(50, 1440.0 / 900.0, 0.04, 4000);
    view->position.set(0, 10, 0);
    // From 10 up and 150 away, the line of sight falls at only about 3.8 degrees, so the planes
    // are seen at a grazing angle.
    view->lookAt(Vector3(0, 0, -150));
    auto target = std::make_shared<WebGLMultisampleRenderTarget>(1440, 900);
    renderer->setRenderTarget(target);
    renderer->render(sea, view);
    const Image image = read(*target);
    // Pixels of the upper colour, and pixels more of the lower colour than of the others.
    int upper = 0;
    int lower = 0;
    // Each pixel is four bytes, RGBA.
    for (size_t i = 0; i < image.rgba.size(); i += 4) {
      upper += image.rgba[i] <= 1 && image.rgba[i + 1] <= 1 && image.rgba[i + 2] >= 254 ? 1 : 0;
      // The white background and the blue plane both have 255 blue, so only yellow pixels fall
      // under 128.
      lower += image.rgba[i + 2] < 128 ? 1 : 0;
    }
    // Out of 1440 * 900 = 1296000 pixels, more than 40000 must be the upper plane's blue, so it
    // must truly be seen.
    EXPECT_GT(upper, 40000);
    EXPECT_EQ(lower, 0);
    terravox_test::writePngOnFailure(image, upperFirst ? "upper-first" : "lower-first");
    EXPECT_EQ(drainErrors(), 0u);
  }
}

// Fogged quads facing an orthographic camera, one per column, each at its own view depth: every quad's colour is
// mix(colour, fog colour, smoothstep(near, far, depth)), and a plain step at near when far <= near.
TEST_F(WebGLRendererGLTest, FogRisesByASmoothStepOfTheViewDepth) {
  const Color colour(0.9, 0.2, 0.1);
  const Color fogColour(0.1, 0.5, 0.9);
  // The same formula as GLSL's smoothstep. For near 10, far 30 and depth 13: t = 0.15, giving
  // 0.0225 * 2.7 = 0.06075.
  const auto smoothstep = [](double edge0, double edge1, double x) {
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
  };
  struct Case {
    const char* name;
    double near;
    double far;
    std::vector<double> depths;
  };
  const Case cases[] = {
      {"near below far", 10, 30, {5, 10, 13, 17, 20, 23, 27, 30, 45}},
      {"far equal to near", 20, 20, {5, 19.5, 20.5, 45}},
      {"far below near", 20, 10, {5, 15, 19.5, 20.5, 45}},
  };
  // The orthographic view below spans width by 16 units on a target of width by 16 pixels, so one
  // unit is one pixel.
  constexpr int kColumn = 16;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Nine depths, for instance, make a 144-pixel-wide target.
    const int width = kColumn * static_cast<int>(c.depths.size());
    auto fogged = std::make_shared<Scene>();
    fogged->fog = std::make_shared<Fog>(std::make_shared<Color>(fogColour), c.near, c.far);
    for (size_t i = 0; i < c.depths.size(); ++i) {
      auto material = std::make_shared<MeshBasicMaterial>();
      material->color->copy(colour);
      material->fog = true;
      auto quad = std::make_shared<Mesh>(std::make_shared<PlaneGeometry>(kColumn, kColumn), material);
      // Quad i is centred at x = 16i + 8, y = 8 and z = -depth. The camera sits at the origin
      // looking down -z, so the view depth equals the listed depth.
      quad->position.set(kColumn * (static_cast<double>(i) + 0.5), kColumn / 2.0, -c.depths[i]);
      fogged->add(quad);
    }
    // Left 0, right width, top 16, bottom 0, near 0.1, far 100; every listed depth, up to 45, lies
    // inside that range.
    auto view = std::make_shared<OrthographicCamera>(0, width, kColumn, 0, 0.1, 100);
    auto target = std::make_shared<WebGLRenderTarget>(width, kColumn);
    renderer->setRenderTarget(target);
    renderer->render(fogged, view);
    const Image image = read(*target);
    for (size_t i = 0; i < c.depths.size(); ++i) {
      const double d = c.depths[i];
      SCOPED_TRACE("depth " + std::to_string(d));
      // When far <= near the factor jumps from 0 to 1 at near: with near 20, depth 19.5 gives 0
      // and depth 20.5 gives 1.
      const double f = c.far > c.near ? smoothstep(c.near, c.far, d) : (d < c.near ? 0.0 : 1.0);
      // The colour is mixed towards the fog colour and rounded. For red at depth 13: 0.9 + (0.1 -
      // 0.9) * 0.06075 = 0.8514, and 255 times that is 217.
      const auto channel = [f](double a, double b) { return static_cast<uint8_t>(std::lround(255 * (a + (b - a) * f))); };
      const Rgba expected{channel(colour.r, fogColour.r), channel(colour.g, fogColour.g),
                          channel(colour.b, fogColour.b), 255};
      // The middle pixel of each 16-pixel column is checked, with a tolerance of 2 for rounding in
      // the shader.
      EXPECT_TRUE(pixelNear(image, kColumn * static_cast<int>(i) + kColumn / 2, kColumn / 2, expected, 2));
    }
    terravox_test::writePngOnFailure(image, c.name);
    EXPECT_EQ(drainErrors(), 0u);
  }
}

TEST_F(WebGLRendererGLTest, TheTransmissionTargetHoldsTheOpaqueSceneBehindTheGlass) {
  scene->background = std::make_shared<Color>(0.5, 0.6, 0.7);
  redPlane();
  auto glassMaterial = std::make_shared<MeshPhysicalMaterial>();
  // A transmission of 1 makes the renderer draw the opaque items into its transmission target
  // before the glass.
  glassMaterial->setTransmission(1);
  auto glass = std::make_shared<Mesh>(std::make_shared<PlaneGeometry>(0.2, 0.2), glassMaterial);
  // Seen from 1.5 units away, the view half-span is about 0.7, so the glass sits in the upper
  // right and leaves the centre pixel to the red plane.
  glass->position.set(0.6, 0.6, 0.5);
  scene->add(glass);
  auto target = std::make_shared<WebGLRenderTarget>(64, 64);
  renderer->setRenderTarget(target);
  renderer->render(scene, camera);

  const auto& transmission = renderer->transmissionRenderTarget();
  ASSERT_NE(transmission, nullptr);
  // At pixel ratio 1 the transmission target matches the 64-pixel drawing buffer.
  ASSERT_EQ(transmission->width, 64);
  const auto texture = renderer->textures.glTexture(*transmission->texture);
  ASSERT_TRUE(texture.has_value());
  const Image behind = readTexture(*texture, 64, 64);
  terravox_test::writePngOnFailure(behind, "transmission");
  // The opaque plane over the cleared background; the glass itself is not in its own backdrop.
  EXPECT_TRUE(pixelNear(behind, 32, 32, {255, 0, 0, 255}, 1));
  EXPECT_TRUE(pixelNear(behind, 0, 0, {128, 153, 179, 255}, 1));
  EXPECT_TRUE(pixelNear(behind, 63, 63, {128, 153, 179, 255}, 1));
  // The frame itself still lands in the current target.
  EXPECT_TRUE(pixelNear(read(*target), 32, 32, {255, 0, 0, 255}, 1));
  // After the transmission pass, the renderer must have the caller's target current again.
  EXPECT_EQ(renderer->getRenderTarget(), target);
  EXPECT_EQ(drainErrors(), 0u);
}

TEST_F(WebGLRendererGLTest, APointOfSizeFourCoversFourByFourPixels) {
  auto geometry = std::make_shared<BufferGeometry>();
  geometry->setAttribute("position",
                         std::make_shared<Float32BufferAttribute>(terravox_gl::Float32Array::from({0.0, 0.0, 0.0}), 3));
  auto material = std::make_shared<PointsMaterial>();
  material->color->setRGB(1, 0, 0);
  material->size = 4;
  // Without attenuation the size is in pixels. The sprite spans window x and y from 30 to 34,
  // covering the centres of pixels 30 to 33: a 4 by 4 block of 16.
  material->sizeAttenuation = false;
  scene->add(std::make_shared<Points>(geometry, material));
  auto target = std::make_shared<WebGLRenderTarget>(64, 64);
  renderer->setRenderTarget(target);
  renderer->render(scene, camera);
  const Image image = read(*target);
  terravox_test::writePngOnFailure(image, "point");
  int red = 0;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) red += pixelNear(image, x, y, {255, 0, 0, 255}, 1) ? 1 : 0;
  }
  EXPECT_EQ(red, 16);
  EXPECT_EQ(drainErrors(), 0u);
}

TEST_F(WebGLRendererGLTest, ASmallSceneIsWrittenOutForAPersonToLookAt) {
  renderer = std::make_unique<WebGLRenderer>(gl(), platform::ValueMap{{"width", 160}, {"height", 120}});
  auto sceneCamera = std::make_shared<PerspectiveCamera>(60, 160.0 / 120.0, 0.1, 100);
  // Up 2 and back 6, looking at a point half a unit above the ground's centre.
  sceneCamera->position.set(0, 2, 6);
  sceneCamera->lookAt(Vector3(0, 0.5, 0));
  scene->background = std::make_shared<Color>(0.6, 0.7, 0.8);
  // With fog from 4 to 20, the far ground fades fully into the fog colour.
  scene->fog = std::make_shared<Fog>(0x99b3cc, 4, 20);
  const auto phong = [](double r, double g, double b) {
    auto material = std::make_shared<MeshPhongMaterial>();
    material->color->setRGB(r, g, b);
    material->fog = true;
    return material;
  };
  auto metal = std::make_shared<MeshStandardMaterial>();
  metal->color->setRGB(0.2, 0.3, 0.8);
  metal->roughness = 0.35;
  metal->metalness = 0.3;
  metal->fog = true;
  auto ground = std::make_shared<Mesh>(std::make_shared<PlaneGeometry>(40, 40), phong(0.3, 0.5, 0.2));
  ground->rotation.setX(-1.5707963267948966);
  auto box = std::make_shared<Mesh>(std::make_shared<BoxGeometry>(1, 1, 1), phong(0.7, 0.4, 0.2));
  box->position.set(-1, 0.5, 0);
  auto sphere = std::make_shared<Mesh>(std::make_shared<SphereGeometry>(0.6, 48, 32), metal);
  sphere->position.set(1, 0.6, 0);
  scene->add(ground);
  scene->add(box);
  scene->add(sphere);
  scene->add(std::make_shared<AmbientLight>(0x404040));
  auto sun = std::make_shared<DirectionalLight>(0xffffff);
  sun->position.set(3, 5, 2);
  scene->add(sun);
  auto target = std::make_shared<WebGLRenderTarget>(160, 120);
  renderer->setRenderTarget(target);
  renderer->render(scene, sceneCamera);
  const Image image = read(*target);
  terravox_test::writePngAlways(image, "scene");
  // The sky above, the ground below, the box and sphere where they stand, their faces lit unevenly by the sun.
  EXPECT_TRUE(pixelNear(image, 80, 118, {153, 179, 204, 255}, 1));
  // Row 5 is the near ground, which must differ from the sky by more than 8 in some channel.
  EXPECT_FALSE(pixelNear(image, 80, 5, {153, 179, 204, 255}, 8));
  const auto pixelAt = [&](double x, double y, double z) {
    Vector3 p(x, y, z);
    // Maps a world point through the camera's view and projection matrices, then from the -1 to 1
    // range to pixels, without flipping y.
    p.applyMatrix4(sceneCamera->matrixWorldInverse).applyMatrix4(sceneCamera->projectionMatrix);
    return image.pixel(static_cast<int>((p.x * 0.5 + 0.5) * 160), static_cast<int>((p.y * 0.5 + 0.5) * 120));
  };
  // The two points lie symmetrically about the sphere's centre (1, 0.6, 0), 0.53 from it, so they
  // fall inside its disc, on the upper right and the lower left.
  const Rgba sphereUpper = pixelAt(1.2, 0.95, 0.35);
  const Rgba sphereLower = pixelAt(0.8, 0.25, 0.35);
  EXPECT_GT(sphereUpper[2], sphereLower[2] + 20) << "the sun is above, to the right";
  EXPECT_GT(sphereLower[2], sphereLower[0] + 20) << "the sphere is blue";
  EXPECT_EQ(drainErrors(), 0u);
}

}  // namespace
}  // namespace terravox::engine
