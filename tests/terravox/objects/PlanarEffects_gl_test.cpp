// The reflector's and the refractor's passes on the headless context: the oblique near plane, when a pass runs,
// what it gives back to the renderer, and the mirror image itself.
// The test reads the GL viewport with its own call, independent of the renderer under test.
#define GL_GLEXT_PROTOTYPES
#include <GL/glcorearb.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/GLTest.h"
#include "support/Image.h"
#include "terravox/engine/cameras/PerspectiveCamera.h"
#include "terravox/engine/geometries/BoxGeometry.h"
#include "terravox/engine/geometries/PlaneGeometry.h"
#include "terravox/engine/materials/MeshBasicMaterial.h"
#include "terravox/engine/math/Vector4.h"
#include "terravox/engine/objects/Mesh.h"
#include "terravox/engine/renderers/WebGLRenderTarget.h"
#include "terravox/engine/renderers/WebGLRenderer.h"
#include "terravox/engine/scenes/Scene.h"
#include "terravox/objects/Reflector.h"
#include "terravox/objects/Refractor.h"

namespace terravox {
namespace {

using terravox_test::Image;
using terravox_test::Rgba;

constexpr int kSize = 64;

std::shared_ptr<engine::Mesh> box(double r, double g, double b) {
  auto material = std::make_shared<engine::MeshBasicMaterial>();
  material->color->setRGB(r, g, b);
  return std::make_shared<engine::Mesh>(std::make_shared<engine::BoxGeometry>(1, 1, 1), material);
}

class PlanarEffectsGLTest : public terravox_test::GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    renderer = std::make_shared<engine::WebGLRenderer>(gl(), platform::ValueMap{{"width", kSize}, {"height", kSize}});
    scene = std::make_shared<engine::Scene>();
    // Counts the renders of the scene, the passes' nested renders among them.
    scene->onBeforeRender = [this](const platform::ValueMap&) { ++sceneRenders; };
    camera = std::make_shared<engine::PerspectiveCamera>(50, 1, 0.1, 100);
  }
  void TearDown() override {
    renderer.reset();
    GLTest::TearDown();
  }

  // Places the camera at `eye` looking at `target` and brings its matrices up to date.
  void place(const engine::Vector3& eye, const engine::Vector3& target) {
    camera->position.copy(eye);
    camera->lookAt(target);
    camera->updateMatrixWorld();
  }

  Image readTarget(const engine::WebGLRenderTarget& target) {
    const auto framebuffer = renderer->properties.get(target).find("__webglFramebuffer")->asInt();
    return terravox_test::readPixels(static_cast<uint32_t>(framebuffer), 0, 0, target.width, target.height);
  }

  std::shared_ptr<engine::WebGLRenderer> renderer;
  std::shared_ptr<engine::Scene> scene;
  std::shared_ptr<engine::PerspectiveCamera> camera;
  int sceneRenders = 0;
};

// The world points of a few spots on a surface of local plane z = 0.
std::vector<engine::Vector3> spotsOn(const engine::Object3D& surface) {
  std::vector<engine::Vector3> spots;
  for (const auto& local :
       {engine::Vector3(0, 0, 0), engine::Vector3(3, 1, 0), engine::Vector3(-2, 4, 0), engine::Vector3(5, -3, 0)}) {
    engine::Vector3 world = local;
    spots.push_back(world.applyMatrix4(surface.matrixWorld));
  }
  return spots;
}

// NDC depth of a world point through a view and a projection, computed in double.
double ndcDepth(const engine::Vector3& world, const engine::Matrix4& view, const engine::Matrix4& projection) {
  const auto& v = view.elements;
  const auto& p = projection.elements;
  const double eye[4] = {v[0] * world.x + v[4] * world.y + v[8] * world.z + v[12],
                         v[1] * world.x + v[5] * world.y + v[9] * world.z + v[13],
                         v[2] * world.x + v[6] * world.y + v[10] * world.z + v[14], 1.0};
  const double z = p[2] * eye[0] + p[6] * eye[1] + p[10] * eye[2] + p[14] * eye[3];
  const double w = p[3] * eye[0] + p[7] * eye[1] + p[11] * eye[2] + p[15] * eye[3];
  return z / w;
}

TEST_F(PlanarEffectsGLTest, PointsOnTheSurfaceLieOnTheNearPlaneOfBothPasses) {
  struct Pose {
    const char* name;
    engine::Vector3 surfacePosition;
    double surfaceTurnX;
    engine::Vector3 eye;
    engine::Vector3 target;
  };
  // Surfaces facing the eye (their local +z towards it), upright and lying flat like the sea.
  const Pose poses[] = {
      {"upright, head on", {0, 0, 0}, 0, {0, 0, 6}, {0, 0, 0}},
      {"upright, from the side and above", {1, 2, -3}, 0, {4, 5, 4}, {0, 1, -3}},
      {"flat sea, looking down steeply", {0, 0, 0}, -M_PI / 2, {2, 8, 3}, {0, 0, 0}},
      {"flat sea, glancing", {0, 0, 0}, -M_PI / 2, {0, 0.5, 12}, {0, 0.2, 0}},
  };
  for (const Pose& pose : poses) {
    SCOPED_TRACE(pose.name);
    auto reflector = std::make_shared<Reflector>(std::make_shared<engine::PlaneGeometry>(4, 4));
    auto refractor = std::make_shared<Refractor>(std::make_shared<engine::PlaneGeometry>(4, 4));
    for (const auto& surface : {std::static_pointer_cast<engine::Object3D>(reflector),
                                std::static_pointer_cast<engine::Object3D>(refractor)}) {
      surface->position.copy(pose.surfacePosition);
      surface->rotation.setX(pose.surfaceTurnX);
      surface->updateMatrixWorld();
    }
    place(pose.eye, pose.target);
    reflector->renderMirror(*renderer, scene, *camera);
    refractor->renderRefraction(*renderer, scene, *camera);
    EXPECT_EQ(sceneRenders, 2);
    sceneRenders = 0;
    // Float matrices: a depth within 1e-4 of -1 is on the near plane up to their rounding.
    for (const engine::Vector3& spot : spotsOn(*reflector)) {
      EXPECT_NEAR(
          ndcDepth(spot, reflector->mirrorCamera->matrixWorldInverse, reflector->mirrorCamera->projectionMatrix), -1.0,
          1e-4);
      EXPECT_NEAR(ndcDepth(spot, refractor->refractionCamera->matrixWorldInverse,
                           refractor->refractionCamera->projectionMatrix),
                  -1.0, 1e-4);
    }
  }
  EXPECT_EQ(drainErrors(), 0u);
}

TEST_F(PlanarEffectsGLTest, APassRunsOnlyFromTheSideItShows) {
  auto reflector = std::make_shared<Reflector>(std::make_shared<engine::PlaneGeometry>(4, 4));
  auto refractor = std::make_shared<Refractor>(std::make_shared<engine::PlaneGeometry>(4, 4));
  reflector->updateMatrixWorld();
  refractor->updateMatrixWorld();
  struct Case {
    const char* name;
    engine::Vector3 eye;
    int mirrorRenders;
    int refractionRenders;
  };
  // view . normal is -z of the eye: positive behind (z < 0), zero in the plane.
  const Case cases[] = {
      {"in front", {0, 1, 5}, 1, 1},
      {"in the plane", {3, 1, 0}, 1, 0},
      {"behind", {0, 1, -5}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    place(c.eye, {0, 0, 0});
    sceneRenders = 0;
    reflector->renderMirror(*renderer, scene, *camera);
    EXPECT_EQ(sceneRenders, c.mirrorRenders);
    sceneRenders = 0;
    refractor->renderRefraction(*renderer, scene, *camera);
    EXPECT_EQ(sceneRenders, c.refractionRenders);
  }
  // Its own camera, in front of it, never starts a pass inside a pass.
  place({0, 1, 5}, {0, 0, 0});
  refractor->renderRefraction(*renderer, scene, *camera);
  sceneRenders = 0;
  const engine::Matrix4 projection = refractor->refractionCamera->projectionMatrix;
  refractor->renderRefraction(*renderer, scene, *refractor->refractionCamera);
  EXPECT_EQ(sceneRenders, 0);
  EXPECT_EQ(refractor->refractionCamera->projectionMatrix.elements, projection.elements);
  EXPECT_EQ(drainErrors(), 0u);
}

TEST_F(PlanarEffectsGLTest, ThePassesGiveBackTheTargetItsViewportAndTheSwitches) {
  // The page draws into a target of the drawing-buffer size at pixel ratio 1.5.
  renderer->setPixelRatio(1.5);
  renderer->setSize(40, 30);
  auto page = std::make_shared<engine::WebGLRenderTarget>(60, 45);
  auto reflector = std::make_shared<Reflector>(std::make_shared<engine::PlaneGeometry>(4, 4),
                                               platform::ValueMap{{"textureWidth", 32}, {"textureHeight", 16}});
  auto refractor = std::make_shared<Refractor>(std::make_shared<engine::PlaneGeometry>(4, 4),
                                               platform::ValueMap{{"textureWidth", 32}, {"textureHeight", 16}});
  reflector->updateMatrixWorld();
  refractor->updateMatrixWorld();
  place({0, 1, 5}, {0, 0, 0});
  for (const bool switches : {true, false}) {
    SCOPED_TRACE(switches ? "switches on" : "switches off");
    renderer->xr.enabled = switches;
    renderer->shadowMap.autoUpdate = switches;
    renderer->setRenderTarget(page);
    for (int pass = 0; pass < 2; ++pass) {
      SCOPED_TRACE(pass == 0 ? "mirror" : "refraction");
      sceneRenders = 0;
      if (pass == 0) {
        reflector->renderMirror(*renderer, scene, *camera);
      } else {
        refractor->renderRefraction(*renderer, scene, *camera);
      }
      ASSERT_EQ(sceneRenders, 1);
      EXPECT_EQ(renderer->getRenderTarget(), page);
      EXPECT_EQ(renderer->xr.enabled, switches);
      EXPECT_EQ(renderer->shadowMap.autoUpdate, switches);
      GLint viewport[4] = {};
      glGetIntegerv(GL_VIEWPORT, viewport);
      EXPECT_EQ(std::vector<int>(viewport, viewport + 4), (std::vector<int>{0, 0, 60, 45}));
      EXPECT_TRUE(reflector->visible);
      EXPECT_TRUE(refractor->visible);
    }
  }
  EXPECT_EQ(drainErrors(), 0u);
}

TEST_F(PlanarEffectsGLTest, ARedBoxInFrontOfTheMirrorShowsInItsImageAndAGreenOneBehindItDoesNot) {
  auto reflector = std::make_shared<Reflector>(std::make_shared<engine::PlaneGeometry>(8, 8),
                                               platform::ValueMap{{"textureWidth", kSize}, {"textureHeight", kSize}});
  reflector->updateMatrixWorld();
  auto red = box(1, 0, 0);
  red->position.set(0, 0, 2);
  scene->add(red);
  // Between the mirrored eye and the mirror: only the oblique near plane keeps it out of the image.
  auto green = box(0, 1, 0);
  green->position.set(0, 0, -2);
  scene->add(green);
  scene->add(reflector);
  scene->updateMatrixWorld();
  place({0, 0, 6}, {0, 0, 0});
  reflector->renderMirror(*renderer, scene, *camera);
  const Image image = readTarget(*reflector->renderTarget);
  // The mirrored eye looks at the red box head on: the middle of the image is red; the clear colour (black) is
  // around it. A half-float target resolved from 4 samples: 2 levels cover the rounding.
  EXPECT_TRUE(terravox_test::pixelNear(image, kSize / 2, kSize / 2, Rgba{255, 0, 0, 255}, 2));
  EXPECT_TRUE(terravox_test::pixelNear(image, 2, 2, Rgba{0, 0, 0, 255}, 2));
  terravox_test::writePngOnFailure(image, "mirror");
  EXPECT_EQ(drainErrors(), 0u);
}

}  // namespace
}  // namespace terravox
