#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/BuildContext.h"
#include "platform/Console.h"
#include "platform/PointerEvent.h"
#include "platform/ViewHost.h"
#include "support/GameWorld.h"
#include "terravox/BaseObject.h"
#include "terravox/Camera.h"
#include "terravox/addons/utils/SkeletonUtils.h"
#include "terravox/engine/cameras/PerspectiveCamera.h"
#include "terravox/engine/core/BufferGeometry.h"
#include "terravox/engine/core/Intersection.h"
#include "terravox/engine/geometries/BoxGeometry.h"
#include "terravox/engine/materials/MeshBasicMaterial.h"
#include "terravox/engine/math/Matrix4.h"
#include "terravox/engine/objects/Bone.h"
#include "terravox/engine/objects/Group.h"
#include "terravox/engine/objects/Mesh.h"
#include "terravox/engine/objects/Skeleton.h"
#include "terravox/engine/objects/SkinnedMesh.h"
#include "terravox/engine/scenes/Scene.h"

namespace terravox {
namespace {

using addons::WebPointerEvent;
using Pointer = std::shared_ptr<engine::Object3D>;

// The view is 100 x 100 pixels; the camera at the origin looks down -z with a 60 degree field of view, so at
// depth 10 one pixel is 2 x 10 x tan(30 degrees) / 100 units.
constexpr double kView = 100;
constexpr double kDepth = 10;
const double kUnitsPerPixel = 2 * kDepth * std::tan(M_PI / 6) / kView;

class Taps : public ::testing::Test {
 protected:
  Taps() {
    camera = std::make_shared<engine::PerspectiveCamera>(60, 1, 0.04, 4000);
    camera->updateMatrixWorld(true);
    Camera::init(camera, kView, kView);
  }

  // A box of `size` units whose centre appears at pixel (px, py), `depth` in front of the camera.
  Pointer boxAt(double px, double py, double size, double depth = kDepth) {
    const double scale = depth / kDepth * kUnitsPerPixel;
    auto box = std::make_shared<engine::Mesh>(std::make_shared<engine::BoxGeometry>(size, size, size),
                                              std::make_shared<engine::MeshBasicMaterial>());
    box->position.set((px - kView / 2) * scale, (kView / 2 - py) * scale, -depth);
    return box;
  }

  // Adds the node to the scene with a touch trigger that counts its taps.
  Pointer tappable(const Pointer& node, int* taps) {
    BaseObject::setTouchTrigger(*node);
    BaseObject::getTouchTrigger(*node)->addEventListener("trigger", [taps](engine::Event&) { ++*taps; });
    return node;
  }

  std::shared_ptr<WebPointerEvent> upAt(double x, double y) {
    platform::PointerEvent event;
    event.kind = platform::PointerEventKind::Up;
    event.positionX = x;
    event.positionY = y;
    return WebPointerEvent::convertEvent(platform::BuildContext(host, {0, 0, kView, kView}), event);
  }

  bool tap(double x, double y, int64_t spread = 1, int64_t pressed = 200) {
    scene->updateMatrixWorld(true);
    return BaseObject::touchup(world.now() - pressed, upAt(x, y), *scene, spread, kView, kView);
  }

  terravox_test::GameWorld world;
  platform::ViewHost host{0, static_cast<int>(kView), static_cast<int>(kView)};
  std::shared_ptr<engine::PerspectiveCamera> camera;
  std::shared_ptr<engine::Scene> scene = std::make_shared<engine::Scene>();
};

TEST_F(Taps, APressCountsAsATapOnlyWhenLongerThanTouchtime) {
  int taps = 0;
  scene->add(tappable(boxAt(50, 50, 2), &taps));
  struct Case {
    const char* name;
    double touchtime;
    int64_t pressed;
    bool tap;
  };
  const std::vector<Case> cases = {
      {"0.1 s by default: 100 ms is no tap", -1, 100, false},
      {"101 ms is", -1, 101, true},
      {"set to 0.25: 250 ms is no tap", 0.25, 250, false},
      {"251 ms is", 0.25, 251, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.touchtime >= 0) BaseObject::touchtime = c.touchtime;
    taps = 0;
    EXPECT_EQ(tap(50, 50, 1, c.pressed), c.tap);
    EXPECT_EQ(taps, c.tap ? 1 : 0);
  }
}

TEST_F(Taps, EachTouchTriggerOnTheRayFiresOnceNearestFirstThroughWallsAndHiddenParents) {
  std::vector<std::string> order;
  auto listen = [&](const Pointer& node, const std::string& name) {
    BaseObject::setTouchTrigger(*node);
    BaseObject::getTouchTrigger(*node)->addEventListener("trigger", [&order, name](engine::Event& event) {
      order.push_back(name);
      // The tap's own record reaches the script, for placing its menu.
      EXPECT_EQ(event.action.asObject<WebPointerEvent>()->clientX(), 50);
    });
  };
  // A model of three meshes one behind the other, with its trigger set on the root.
  auto model = std::make_shared<engine::Group>();
  model->add(boxAt(50, 50, 1, 12));
  model->add(boxAt(50, 50, 1, 14));
  model->add(boxAt(50, 50, 1, 16));
  listen(model, "model");
  // A wall without a trigger in front of everything.
  scene->add(boxAt(50, 50, 3, 5));
  // A visible bottle inside a hidden crate: only the node's own flag counts.
  auto crate = std::make_shared<engine::Group>();
  crate->visible = false;
  auto bottle = boxAt(50, 50, 1, 20);
  crate->add(bottle);
  listen(bottle, "bottle");
  // A hidden lamp in front of the model: hit, but skipped.
  auto lamp = boxAt(50, 50, 1, 8);
  lamp->visible = false;
  listen(lamp, "lamp");
  scene->add(lamp);
  scene->add(model);
  scene->add(crate);

  platform::Console::Capture capture;
  EXPECT_TRUE(tap(50, 50));
  EXPECT_EQ(order, (std::vector<std::string>{"model", "bottle"}));
  EXPECT_EQ(capture.lines(),
            (std::vector<std::string>{"touched trigger in here", "trigger", "touched trigger in here", "trigger"}));
}

// Where the tap test's ray at each offset goes, worked out here: the first offset whose ray hits `target`.
std::optional<engine::Ray> firstRayHitting(engine::Object3D& target, double x, double y, int64_t spread,
                                           const std::shared_ptr<engine::Camera>& camera) {
  engine::Raycaster raycaster;
  for (int64_t step = 0; step < spread; ++step) {
    const double offset = -static_cast<double>(spread) / 2 + static_cast<double>(step);
    raycaster.setFromCamera(engine::Vector2((x + offset) / kView * 2 - 1, 1 - (y + offset) / kView * 2), camera);
    std::vector<engine::Intersection> hits;
    target.raycast(raycaster, hits);
    if (!hits.empty()) return raycaster.ray;
  }
  return std::nullopt;
}

TEST_F(Taps, WithASpreadTheFirstRayThatFiresEndsTheSearch) {
  int nearTaps = 0;
  int farTaps = 0;
  // Small boxes (2 pixels) on the diagonal below right of the tap: the rays reach `near` 5 pixels on and `far` 15.
  auto near = tappable(boxAt(45, 45, 2 * kUnitsPerPixel), &nearTaps);
  auto far = tappable(boxAt(55, 55, 2 * kUnitsPerPixel), &farTaps);
  scene->add(far);
  EXPECT_TRUE(tap(40, 40, 40));
  EXPECT_EQ(farTaps, 1);
  // The last ray cast is the first one that reaches the box.
  const auto expected = firstRayHitting(*far, 40, 40, 40, camera);
  ASSERT_TRUE(expected);
  EXPECT_NEAR(BaseObject::ray().ray.direction.x, expected->direction.x, 1e-12);
  EXPECT_NEAR(BaseObject::ray().ray.direction.y, expected->direction.y, 1e-12);

  scene->add(near);
  farTaps = 0;
  EXPECT_TRUE(tap(40, 40, 40));
  EXPECT_EQ(nearTaps, 1);
  EXPECT_EQ(farTaps, 0);

  // A single ray, cast half a pixel up and left of the tap, misses both.
  EXPECT_FALSE(tap(40, 40, 1));
  engine::Raycaster single;
  single.setFromCamera(engine::Vector2((40 - 0.5) / kView * 2 - 1, 1 - (40 - 0.5) / kView * 2), camera);
  EXPECT_NEAR(BaseObject::ray().ray.direction.x, single.ray.direction.x, 1e-12);
  EXPECT_NEAR(BaseObject::ray().ray.direction.y, single.ray.direction.y, 1e-12);
  EXPECT_EQ(nearTaps, 1);
}

TEST_F(Taps, ASkinnedModelsCloneStartsWithoutTheSourcesTriggers) {
  // A tappable character: a skinned body bound to a bone chain, and a sword (a plain mesh) in front.
  auto character = std::make_shared<engine::Group>();
  auto body = std::make_shared<engine::SkinnedMesh>(std::make_shared<engine::BufferGeometry>(),
                                                    std::make_shared<engine::MeshBasicMaterial>());
  auto hips = std::make_shared<engine::Bone>();
  auto spine = std::make_shared<engine::Bone>();
  hips->add(spine);
  character->add(body);
  character->add(hips);
  character->add(boxAt(50, 50, 1));
  character->updateMatrixWorld(true);
  body->bind(std::make_shared<engine::Skeleton>(std::vector<std::shared_ptr<engine::Bone>>{hips, spine}),
             engine::Matrix4());
  int taps = 0;
  tappable(character, &taps);
  BaseObject::setCustomTrigger(*character);

  const Pointer copy = addons::SkeletonUtils::clone(character);
  int nodes = 0;
  copy->traverse([&](engine::Object3D& node) {
    ++nodes;
    EXPECT_TRUE(node.extra.empty()) << node.type;
  });
  EXPECT_EQ(nodes, 5);
  scene->add(copy);
  EXPECT_FALSE(tap(50, 50));
  scene->add(character);
  EXPECT_TRUE(tap(50, 50));
  EXPECT_EQ(taps, 1);
}

TEST_F(Taps, NothingOnAnyRayFiresNothing) {
  int taps = 0;
  scene->add(tappable(boxAt(10, 90, 2 * kUnitsPerPixel), &taps));
  scene->add(boxAt(50, 50, 3));
  EXPECT_FALSE(tap(50, 50, 40));
  EXPECT_EQ(taps, 0);
}

}  // namespace
}  // namespace terravox
