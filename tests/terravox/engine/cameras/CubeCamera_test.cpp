/*
 * Drives a cube camera through a renderer that records each call, to check the six face cameras
 * and the sequence of calls in update. The fixture names the faces in child order and sets the
 * renderer to a screen target with tone mapping 4 and XR on. Each render logs the state it sees,
 * so the tests can read which switches update turned off and whether it put them back, including
 * after a render throws. Face orientation is checked by sending each face's forward and up axes
 * through its world matrix. A cube camera built with a plain render target is expected to log a
 * message, build no faces and refuse to update.
 */
#include "terravox/engine/cameras/CubeCamera.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Console.h"
#include "support/MathTestSupport.h"
#include "terravox/engine/renderers/Renderer.h"
#include "terravox/engine/renderers/WebGLCubeRenderTarget.h"
#include "terravox/engine/renderers/WebGLRenderTarget.h"
#include "terravox/engine/textures/Texture.h"

namespace terravox::engine {
namespace {

using terravox_test::expectVectorNear;

// Records what the cube camera asks of the renderer, with the switches as they stand at each render.
class RecordingRenderer : public Renderer {
 public:
  std::shared_ptr<RenderTarget> getRenderTarget() const override { return current; }

  // Logs the face and level, then stores the target so that getRenderTarget reports whatever
  // update set last, which update must restore.
  void setRenderTarget(std::shared_ptr<RenderTarget> target, int face, int level) override {
    calls.push_back("target " + nameOf(target.get()) + " " + std::to_string(face) + " " + std::to_string(level));
    current = std::move(target);
  }

  void render(const std::shared_ptr<Object3D>& scene, const std::shared_ptr<Camera>& camera) override {
    // Reads generateMipmaps from the current target's texture at render time, so the log shows,
    // face by face, whether mipmaps were on.
    const bool mipmaps = current && current->texture->generateMipmaps;
    calls.push_back("render " + nameOf(scene.get()) + " " + camera->name + " tone " + std::to_string(toneMapping) +
                    (xr.enabled ? " xr" : "") + (mipmaps ? " mipmaps" : ""));
    // Throws after logging, so the failure test sees the renderer left partway through the six
    // faces.
    if (throwOnRender) throw std::runtime_error("lost context");
  }

  // Names targets by identity: null is none, the fixture's target is screen, the cube's target is
  // cube, and anything else, the scene object included, is scene.
  std::string nameOf(const void* object) const {
    if (object == nullptr) return "none";
    if (object == named.get()) return "screen";
    return object == cubeTarget ? "cube" : "scene";
  }

  std::shared_ptr<RenderTarget> current;
  std::shared_ptr<RenderTarget> named;
  const void* cubeTarget = nullptr;
  std::vector<std::string> calls;
  bool throwOnRender = false;
};

class CubeCameraTest : public ::testing::Test {
 protected:
  CubeCameraTest() {
    const char* names[] = {"px", "nx", "py", "ny", "pz", "nz"};
    // Children come in px, nx, py, ny, pz, nz order, and the logged camera names depend on it.
    for (size_t i = 0; i < 6; ++i) cube->children()[i]->name = names[i];
    renderer.cubeTarget = target.get();
    renderer.named = std::make_shared<WebGLRenderTarget>(8, 8);
    renderer.current = renderer.named;
    // Values other than the defaults, so a render logged with tone 0 and without xr shows that
    // update switched both off for the faces.
    renderer.toneMapping = 4;
    renderer.xr.enabled = true;
  }

  std::shared_ptr<WebGLCubeRenderTarget> target = std::make_shared<WebGLCubeRenderTarget>(16);
  std::shared_ptr<CubeCamera> cube = std::make_shared<CubeCamera>(1, 10, target);
  std::shared_ptr<Object3D> scene = std::make_shared<Object3D>();
  RecordingRenderer renderer;
};

TEST_F(CubeCameraTest, SixFaceCameras) {
  EXPECT_EQ(cube->type, "CubeCamera");
  EXPECT_EQ(cube->renderTarget, target);
  const std::shared_ptr<PerspectiveCamera> faces[] = {cube->cameraPX, cube->cameraNX, cube->cameraPY,
                                                      cube->cameraNY, cube->cameraPZ, cube->cameraNZ};
  ASSERT_EQ(cube->children().size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(cube->children()[i], faces[i]);
    // fov 90 and aspect 1 let the six frusta tile a full cube; near 1 and far 10 come from the
    // constructor.
    EXPECT_EQ(*faces[i]->fov, 90);
    EXPECT_EQ(*faces[i]->aspect, 1);
    EXPECT_EQ(*faces[i]->near, 1);
    EXPECT_EQ(*faces[i]->far, 10);
  }

  // Each face camera looks along its axis with its up direction.
  cube->position.set(3, 4, 5);
  cube->updateMatrixWorld();
  const Vector3 forward[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  // Up is -y for the four horizontal faces, and +z or -z for the faces looking up and down.
  const Vector3 up[6] = {{0, -1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}, {0, -1, 0}, {0, -1, 0}};
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    Vector3 axis;
    axis.set(0, 0, -1).transformDirection(faces[i]->matrixWorld);
    expectVectorNear(axis, forward[i].x, forward[i].y, forward[i].z, 1e-6);
    axis.set(0, 1, 0).transformDirection(faces[i]->matrixWorld);
    expectVectorNear(axis, up[i].x, up[i].y, up[i].z, 1e-6);
    axis.setFromMatrixPosition(faces[i]->matrixWorld);
    expectVectorNear(axis, 3, 4, 5, 1e-6);
  }
}

TEST_F(CubeCameraTest, UpdateRendersEachFaceAndRestoresTheRenderer) {
  target->texture->generateMipmaps = true;
  // The faces are expected to take this mask, as checked below.
  cube->layers.mask = 6;
  cube->position.set(0, 2, 0);
  cube->update(renderer, scene);
  // Each face sets the cube target with face index 0 to 5 at level 0 and then renders;
  // generateMipmaps is off for the first five renders and on again for the sixth, and the screen
  // target comes back at the end.
  EXPECT_EQ(
      renderer.calls,
      (std::vector<std::string>{
          "target cube 0 0", "render scene px tone 0", "target cube 1 0", "render scene nx tone 0", "target cube 2 0",
          "render scene py tone 0", "target cube 3 0", "render scene ny tone 0", "target cube 4 0",
          "render scene pz tone 0", "target cube 5 0", "render scene nz tone 0 mipmaps", "target screen 0 0"}));
  EXPECT_EQ(renderer.current, renderer.named);
  EXPECT_EQ(renderer.toneMapping, 4);
  EXPECT_TRUE(renderer.xr.enabled);
  EXPECT_TRUE(target->texture->generateMipmaps);
  // Set by update for the cube texture.
  EXPECT_TRUE(target->texture->needsPMREMUpdate);
  // Without a parent it updated its own matrices; the faces follow its layers.
  EXPECT_FLOAT_EQ(cube->cameraNZ->matrixWorld.elements[13], 2);
  EXPECT_EQ(cube->cameraPY->layers.mask, 6u);

  // Mipmaps off stay off for every face.
  target->texture->generateMipmaps = false;
  renderer.calls.clear();
  cube->update(renderer, scene);
  // The eleventh entry counting from zero is the sixth render, the only one that showed mipmaps
  // before.
  EXPECT_EQ(renderer.calls[11], "render scene nz tone 0");
}

TEST_F(CubeCameraTest, AFailingRenderStillRestoresTheRenderer) {
  renderer.throwOnRender = true;
  target->texture->generateMipmaps = true;
  // The renderer's runtime_error passes out of update, yet the target, tone mapping, xr and the
  // mipmaps flag are all back to their values from before.
  EXPECT_THROW(cube->update(renderer, scene), std::runtime_error);
  EXPECT_EQ(renderer.current, renderer.named);
  EXPECT_EQ(renderer.toneMapping, 4);
  EXPECT_TRUE(renderer.xr.enabled);
  EXPECT_TRUE(target->texture->generateMipmaps);
}

TEST(CubeCamera, NeedsACubeRenderTarget) {
  platform::Console::Capture capture;
  const auto cube = std::make_shared<CubeCamera>(1, 10, std::make_shared<WebGLRenderTarget>(16, 16));
  // A plain render target is reported on the console instead of being accepted.
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{"ENGINE.CubeCamera: The constructor now expects an instance of "
                                                       "WebGLCubeRenderTarget as third parameter."}));
  EXPECT_TRUE(cube->children().empty());
  EXPECT_EQ(cube->cameraPX, nullptr);
  RecordingRenderer renderer;
  // Update throws before any renderer call because there are no face cameras to render with.
  EXPECT_THROW(cube->update(renderer, std::make_shared<Object3D>()), std::runtime_error);
  EXPECT_TRUE(renderer.calls.empty());
}

}  // namespace
}  // namespace terravox::engine
