// A skinned character of the asset pack, loaded through the glTF loader and placed the way the game places its
// actors (root scaled 0.006, then moved), drawn on the game page's 1440 x 900 multisampled target. In its bind
// pose the drawn figure must fill the screen box of its own vertices, projected by glm with the camera's
// frustum; a skinning that applies the placement twice draws it tiny and elsewhere, or not at all.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "platform/AssetBundle.h"
#include "platform/Console.h"
#include "platform/EventLoop.h"
#include "support/GLTest.h"
#include "support/Image.h"
#include "support/RunLoop.h"
#include "terravox/addons/loaders/gltf/GLTFLoader.h"
#include "terravox/engine/cameras/PerspectiveCamera.h"
#include "terravox/engine/core/BufferGeometry.h"
#include "terravox/engine/objects/SkinnedMesh.h"
#include "terravox/engine/renderers/WebGLMultisampleRenderTarget.h"
#include "terravox/engine/renderers/WebGLRenderer.h"
#include "terravox/engine/scenes/Scene.h"

namespace terravox::addons {
namespace {

using terravox_test::Image;

constexpr int kWidth = 1440;
constexpr int kHeight = 900;
constexpr double kNear = 0.04;
constexpr double kFar = 4000;
constexpr double kFov = 50;

// A pixel rectangle, inclusive, rows counted from the bottom as GL reads them.
struct Box {
  int left = kWidth;
  int bottom = kHeight;
  int right = -1;
  int top = -1;
  bool empty() const { return right < left || top < bottom; }
  void add(int x, int y) {
    left = std::min(left, x);
    right = std::max(right, x);
    bottom = std::min(bottom, y);
    top = std::max(top, y);
  }
};

std::string describe(const Box& box) {
  if (box.empty()) return "nothing";
  return "x " + std::to_string(box.left) + ".." + std::to_string(box.right) + ", y " + std::to_string(box.bottom) +
         ".." + std::to_string(box.top);
}

class PackActorGLTest : public terravox_test::GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    // The pack the asset_pack target writes beside the test executable.
    platform::AssetBundle::setShared(nullptr);
    renderer = std::make_unique<engine::WebGLRenderer>(
        gl(), platform::ValueMap{{"width", kWidth}, {"height", kHeight}, {"antialias", true}});
  }
  void TearDown() override {
    renderer.reset();
    GLTest::TearDown();
  }

  std::shared_ptr<engine::Group> load(const std::string& path) {
    GLTFLoader loader;
    auto future = loader.loadAsync(path);
    bool delivered = false;
    future.onComplete([&](const auto&) { delivered = true; });
    EXPECT_TRUE(terravox_test::runLoopUntil(loop, [&] { return delivered; })) << "the load never completed";
    if (!future.isReady() || future.hasError()) {
      try {
        future.get();
      } catch (const std::exception& e) {
        ADD_FAILURE() << path << ": " << e.what();
      }
      return nullptr;
    }
    return future.get().scene;
  }

  // The screen box of every skinned vertex placed by its mesh's world matrix (the bind pose), through glm's
  // perspective with the camera's numbers; the camera stands at the origin looking down -z.
  static Box projectedBox(engine::Object3D& root) {
    const glm::dmat4 projection =
        glm::perspective(glm::radians(kFov), static_cast<double>(kWidth) / kHeight, kNear, kFar);
    Box box;
    root.traverse([&](engine::Object3D& node) {
      auto* mesh = dynamic_cast<engine::SkinnedMesh*>(&node);
      if (mesh == nullptr) return;
      glm::dmat4 world;
      for (int i = 0; i < 16; ++i) world[i / 4][i % 4] = mesh->matrixWorld.elements[i];
      const auto position = mesh->geometry->getAttribute("position");
      for (size_t v = 0; v < position->count(); ++v) {
        const glm::dvec4 local(position->getComponent(v, 0)->toDouble(), position->getComponent(v, 1)->toDouble(),
                               position->getComponent(v, 2)->toDouble(), 1);
        const glm::dvec4 clip = projection * world * local;
        const double x = (clip.x / clip.w + 1) / 2 * kWidth;
        const double y = (clip.y / clip.w + 1) / 2 * kHeight;
        box.add(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)));
      }
    });
    return box;
  }

  // The box of every pixel that is not the background (51, 204, 77).
  static Box drawnBox(const Image& image) {
    Box box;
    const uint8_t* pixel = image.rgba.data();
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x, pixel += 4) {
        if (std::abs(pixel[0] - 51) > 6 || std::abs(pixel[1] - 204) > 6 || std::abs(pixel[2] - 77) > 6) box.add(x, y);
      }
    }
    return box;
  }

  platform::EventLoop loop;
  std::unique_ptr<engine::WebGLRenderer> renderer;
};

TEST_F(PackActorGLTest, AScaledAndMovedActorIsDrawnWhereItsBindPoseStands) {
  platform::Console::Capture quiet;
  const auto actor = load("assets/actors/armourer.glb");
  ASSERT_TRUE(actor);
  bool skinned = false;
  actor->traverse([&](engine::Object3D& node) { skinned = skinned || node.type == "SkinnedMesh"; });
  ASSERT_TRUE(skinned) << "the armourer has no skinned mesh";

  auto scene = std::make_shared<engine::Scene>();
  scene->background = std::make_shared<engine::Color>(0.2, 0.8, 0.3);
  scene->add(actor);
  auto camera = std::make_shared<engine::PerspectiveCamera>(kFov, static_cast<double>(kWidth) / kHeight, kNear, kFar);
  auto target = std::make_shared<engine::WebGLMultisampleRenderTarget>(kWidth, kHeight);
  renderer->setRenderTarget(target);

  actor->scale.set(0.006, 0.006, 0.006);
  struct Place {
    const char* name;
    double x, y, z, turn;
  };
  // The first place frames the figure; the second moves and turns it, which a bind matrix taken only once misses.
  for (const Place& place : {Place{"in front", 0, 0, -0.8, 0}, Place{"moved and turned", 0.2, 0.05, -1.1, 0.7}}) {
    SCOPED_TRACE(place.name);
    actor->position.set(place.x, place.y, place.z);
    actor->rotation.setY(place.turn);
    scene->updateMatrixWorld();
    const Box expected = projectedBox(*actor);
    ASSERT_FALSE(expected.empty());
    ASSERT_GT(expected.top - expected.bottom, kHeight / 4) << describe(expected);

    renderer->render(scene, camera);
    // The framebuffer of the target's texture, into which the multisampled one was resolved.
    const auto resolved = renderer->properties.get(*target).find("__webglFramebuffer")->asInt();
    const Image image = terravox_test::readPixels(static_cast<uint32_t>(resolved), 0, 0, kWidth, kHeight);

    const Box drawn = drawnBox(image);
    EXPECT_FALSE(drawn.empty());
    // Edge pixels partly covered by the figure blend with the background, so a pixel either way is allowed.
    EXPECT_NEAR(drawn.left, expected.left, 2) << "drawn " << describe(drawn) << ", expected " << describe(expected);
    EXPECT_NEAR(drawn.right, expected.right, 2) << "drawn " << describe(drawn) << ", expected " << describe(expected);
    EXPECT_NEAR(drawn.bottom, expected.bottom, 2) << "drawn " << describe(drawn) << ", expected " << describe(expected);
    EXPECT_NEAR(drawn.top, expected.top, 2) << "drawn " << describe(drawn) << ", expected " << describe(expected);
    terravox_test::writePngOnFailure(image, place.name);
    EXPECT_EQ(drainErrors(), 0u);
  }
}

}  // namespace
}  // namespace terravox::addons
