/*
 * Tests how BaseObject builds and drives highlight copies. setHighlight makes a hidden copy with
 * one material and puts it under a given parent beside the object. The copy is then found through
 * the node that ObjectExtra stores on the object under its select key. highlight, the deselect
 * calls, setHighLightOpacity/Scale and followPositions all act on that copy, and Space::update
 * runs the follow step each frame. Each test re-initialises Camera and Space with the fixture's
 * scene. Later tests cover frames for planes, skinned characters that get bones of their own,
 * distance hiding shared with the copy, and delayed visibility driven by the GameWorld clock.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/GameWorld.h"
#include "terravox/BaseObject.h"
#include "terravox/Camera.h"
#include "terravox/ObjectExtra.h"
#include "terravox/Space.h"
#include "terravox/engine/cameras/PerspectiveCamera.h"
#include "terravox/engine/core/BufferGeometry.h"
#include "terravox/engine/geometries/BoxGeometry.h"
#include "terravox/engine/geometries/PlaneGeometry.h"
#include "terravox/engine/materials/MeshBasicMaterial.h"
#include "terravox/engine/materials/MeshStandardMaterial.h"
#include "terravox/engine/objects/Bone.h"
#include "terravox/engine/objects/Group.h"
#include "terravox/engine/objects/Mesh.h"
#include "terravox/engine/objects/Skeleton.h"
#include "terravox/engine/objects/SkinnedMesh.h"
#include "terravox/engine/objects/Sprite.h"
#include "terravox/engine/scenes/Scene.h"

namespace terravox {
namespace {

using engine::Object3D;
using Pointer = std::shared_ptr<Object3D>;

::testing::AssertionResult isVector(const engine::Vector3& v, double x, double y, double z) {
  // The tolerance is absolute and applies to each component, so products such as 3 × 1.05 = 3.15
  // still match despite double rounding.
  const double tolerance = 1e-12;
  if (std::abs(v.x - x) <= tolerance && std::abs(v.y - y) <= tolerance && std::abs(v.z - z) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  // The message prints both vectors so the failing component can be seen.
  return ::testing::AssertionFailure() << "(" << v.x << ", " << v.y << ", " << v.z << ") is not (" << x << ", " << y
                                       << ", " << z << ")";
}

// Builds the options for setHighlight. When deselectopacity is nullopt, deselection leaves the
// copy at the opacity it was last shown with. The default scale of 1.05 is the one the copies in
// these tests get.
HighlightOptions resting(std::optional<double> deselectopacity, double scale = 1.05) {
  HighlightOptions options;
  options.deselectopacity = deselectopacity;
  options.scale = scale;
  return options;
}

// Builds the options for highlight. A nullopt field leaves that property of the copy as it was.
ShowHighlightOptions shown(std::optional<double> scale, std::optional<double> opacity) {
  ShowHighlightOptions options;
  options.scale = scale;
  options.opacity = opacity;
  return options;
}

class Highlights : public ::testing::Test {
 protected:
  Highlights() {
    // Camera and Space are process-wide, so each test sets them up again. The scene member is
    // initialised before this constructor body runs, so it is ready to hand to Space.
    Camera::init(std::make_shared<engine::PerspectiveCamera>(60, 1, 0.04, 4000), 800, 600);
    Space::init(std::make_shared<engine::Group>(), scene);
  }

  // A bottle: a group of a body and a cork, each mesh under its own material.
  Pointer bottle() {
    auto group = std::make_shared<engine::Group>();
    auto body = std::make_shared<engine::Mesh>(std::make_shared<engine::BoxGeometry>(0.2, 0.5, 0.2),
                                               std::make_shared<engine::MeshStandardMaterial>());
    auto cork = std::make_shared<engine::Mesh>(std::make_shared<engine::BoxGeometry>(0.05, 0.1, 0.05),
                                               std::make_shared<engine::MeshStandardMaterial>());
    // The body is 0.5 high and centred, so its top is at 0.25. The 0.1-high cork centred at 0.3
    // spans 0.25 to 0.35 and sits exactly on it.
    cork->position.y = 0.3;
    group->add(body);
    group->add(cork);
    return group;
  }

  // Returns null when setHighlight has not stored a copy for the object.
  static Pointer copyOf(const Object3D& object) { return ObjectExtra::getNode(object, ObjectExtra::select); }
  // Assumes the mesh has a single material.
  static double opacityOf(const Object3D& mesh) { return mesh.material.single()->opacity; }

  // Owns the clock that world.advance moves in the timer test.
  terravox_test::GameWorld world;
  std::shared_ptr<engine::Scene> scene = std::make_shared<engine::Scene>();
  // Kept as one shared pointer so a test can check that the copy's material holds this very Color.
  std::shared_ptr<engine::Color> blue = std::make_shared<engine::Color>(0, 0, 1);
};

TEST_F(Highlights, TheCopyIsAHiddenOneMaterialShellBesideTheObject) {
  auto object = bottle();
  scene->add(object);
  BaseObject::setHighlight(object, scene, blue, 0.7);
  const Pointer copy = copyOf(*object);
  ASSERT_TRUE(copy);
  // The copy goes under the parent passed in, not under the object, so it is the object's sibling.
  EXPECT_EQ(copy->parent(), scene.get());
  EXPECT_FALSE(copy->visible);
  // None of the source's extra entries are copied here. The distance-hiding test shows the one
  // case where a key is carried over.
  EXPECT_TRUE(copy->extra.empty());
  ASSERT_EQ(copy->children().size(), 2u);
  const auto material = copy->children()[0]->material.single();
  ASSERT_TRUE(material);
  // Both meshes of the copy share one material.
  EXPECT_EQ(copy->children()[1]->material.single(), material);
  EXPECT_EQ(material->type, "MeshBasicMaterial");
  EXPECT_EQ(material->color, blue);
  EXPECT_EQ(material->side, 1);
  EXPECT_EQ(material->opacity, 0.7);
  EXPECT_TRUE(material->transparent);
  // The object keeps its own materials and geometry is shared.
  EXPECT_NE(object->children()[0]->material.single(), material);
  // The copy reuses the source's geometry pointer rather than duplicating it.
  EXPECT_EQ(copy->children()[0]->geometry, object->children()[0]->geometry);
  // Listed once however often it is highlighted.
  BaseObject::setHighlight(object, scene, blue, 0.7);
  EXPECT_EQ(BaseObject::highlightObjects(), std::vector<Pointer>{object});
}

TEST_F(Highlights, WithoutACopyNothingChanges) {
  auto object = bottle();
  // None of these calls finds a copy, so each returns without touching the object. followPositions
  // must also cope with an empty highlight list.
  BaseObject::highlight(object, true, shown(2, 1));
  BaseObject::deselectHighLight(*object);
  BaseObject::setHighLightOpacity(*object, 0.3);
  BaseObject::setHighLightScale(*object, 3);
  EXPECT_TRUE(object->extra.empty());
  BaseObject::followPositions();
}

TEST_F(Highlights, TheShownCopyFollowsMovesButNotTurnsOrScales) {
  auto object = bottle();
  scene->add(object);
  BaseObject::setHighlight(object, scene, blue, 1);
  object->position.set(1, 2, 3);
  // Showing the copy also moves it to the object's current position, (1, 2, 3).
  BaseObject::highlight(object, true);
  const Pointer copy = copyOf(*object);
  EXPECT_TRUE(copy->visible);
  EXPECT_TRUE(isVector(copy->position, 1, 2, 3));

  object->position.set(4, 0, -7);
  object->rotation.setY(1.2);
  object->scale.set(3, 3, 3);
  BaseObject::followPositions();
  EXPECT_TRUE(isVector(copy->position, 4, 0, -7));
  // Only position is followed, so the copy's rotation stays 0 however the object turns.
  EXPECT_EQ(copy->rotation.y(), 0);
  // The scale was recorded when setHighlight ran (1 × 1.05), so the object's later scale of 3 is
  // ignored.
  EXPECT_TRUE(isVector(copy->scale, 1.05, 1.05, 1.05));

  // The frame's Space update runs the follow step too.
  object->position.set(-2, 0, 5);
  Space::update();
  EXPECT_TRUE(isVector(copy->position, -2, 0, 5));

  // An object that leaves the world takes its pair with it; the copy stays where it was.
  scene->remove(*object);
  object.reset();
  BaseObject::followPositions();
  // The dropped pair is no longer followed. Nothing updates the copy, so it stays at the last
  // followed position.
  EXPECT_TRUE(isVector(copy->position, -2, 0, 5));
}

TEST_F(Highlights, ScaleIsRelativeToTheObjectsScaleRecordedOnce) {
  auto object = bottle();
  object->scale.set(2, 3, 4);
  scene->add(object);
  BaseObject::setHighlight(object, scene, blue, 1);
  const Pointer copy = copyOf(*object);
  // The base scale is the object's scale times 1.05: 2 × 1.05 = 2.1, 3 × 1.05 = 3.15, 4 × 1.05 =
  // 4.2.
  EXPECT_TRUE(isVector(copy->scale, 2.1, 3.15, 4.2));
  object->scale.set(10, 10, 10);
  BaseObject::highlight(object, true, shown(1.05, std::nullopt));
  // The scale is applied to the recorded (2, 3, 4), not the current (10, 10, 10), so 1.05 gives
  // the same result as before.
  EXPECT_TRUE(isVector(copy->scale, 2.1, 3.15, 4.2));
  BaseObject::highlight(object, true, shown(2, std::nullopt));
  // Scale 2 gives (2, 3, 4) × 2 = (4, 6, 8).
  EXPECT_TRUE(isVector(copy->scale, 4, 6, 8));
  // Hiding ignores a scale.
  BaseObject::highlight(object, false, shown(5, 0.1));
  EXPECT_FALSE(copy->visible);
  EXPECT_TRUE(isVector(copy->scale, 4, 6, 8));
  // Opacity keeps the value of 1 it was given by setHighlight.
  EXPECT_EQ(opacityOf(*copy->children()[0]), 1);
}

TEST_F(Highlights, DeselectionRestoresTheRestingOpacityButKeepsScaleAndVisibility) {
  auto picked = bottle();
  auto plain = bottle();
  scene->add(picked);
  scene->add(plain);
  // Only picked has a resting opacity (0.5). plain has none, so deselection leaves its opacity
  // alone.
  BaseObject::setHighlight(picked, scene, blue, 1, resting(0.5));
  BaseObject::setHighlight(plain, scene, blue, 0.8, resting(std::nullopt));
  BaseObject::highlight(picked, true, shown(1.025, 0.5));
  BaseObject::highlight(picked, true, shown(1.05, 1));
  BaseObject::highlight(plain, true, shown(std::nullopt, 0.9));
  // Acts on every highlighted object at once.
  BaseObject::deselectHighLights();
  const Pointer copy = copyOf(*picked);
  EXPECT_TRUE(copy->visible);
  EXPECT_EQ(opacityOf(*copy->children()[0]), 0.5);
  // Both children share the copy's one material, so each reads 0.5.
  EXPECT_EQ(opacityOf(*copy->children()[1]), 0.5);
  // Deselection leaves the last shown scale, 1.05, not the earlier 1.025.
  EXPECT_TRUE(isVector(copy->scale, 1.05, 1.05, 1.05));
  // plain keeps the 0.9 it was last shown with.
  EXPECT_EQ(opacityOf(*copyOf(*plain)->children()[0]), 0.9);
}

TEST_F(Highlights, APlanesCopyIsAFrontFacingFrameOfFourStripsInsideItsOutlineInFrontOfIt) {
  struct Strip {
    const char* name;
    // Each strip's scale and local position, before the frame's 1.05 scale. The top strip at y =
    // 0.4875 = 0.5 − 0.025/2 keeps its 0.025 height inside the half-height of 0.5. The sides at z
    // = ±0.975 = ±(1 − 0.05/2) stay inside the half-width of 1. The sides are 0.95 = 1 − 2 × 0.025
    // high, so they fit between the top and bottom strips.
    double scaleX, scaleY, y, z;
  };
  // The side strips run between the top and bottom ones.
  const std::vector<Strip> strips = {
      {"top", 2, 0.025, 0.4875, 0},
      {"bottom", 2, 0.025, -0.4875, 0},
      {"one side", 0.05, 0.95, 0, -0.975},
      {"other side", 0.05, 0.95, 0, 0.975},
  };
  // The frame stands 5 mm in front of the picture, which faces the group's -x: 5 mm once the copy is scaled.
  const double lift = -0.005 / 1.05;
  // A picture alone, and one carrying a label as a second child (as the town's signs do): the label's copy stays
  // where it is and the strips come after it.
  for (const bool labelled : {false, true}) {
    SCOPED_TRACE(labelled ? "with a label" : "alone");
    // A picture 2 wide and 1 high, turned so its width runs along the group's z axis.
    auto picture = std::make_shared<engine::Group>();
    auto plane = std::make_shared<engine::Mesh>(std::make_shared<engine::PlaneGeometry>(1, 1),
                                                std::make_shared<engine::MeshStandardMaterial>());
    plane->scale.set(2, 1, 1);
    Space::objTurn(*plane, -90);
    picture->add(plane);
    if (labelled) {
      auto label = std::make_shared<engine::Sprite>();
      label->position.y = 0.8;
      label->scale.set(0.5, 0.25, 1);
      picture->add(label);
    }
    // This flag is what makes setHighlight build a frame instead of the shell copy.
    ObjectExtra::setBool(*picture, ObjectExtra::isPlane, true);
    scene->add(picture);
    BaseObject::setHighlight(picture, scene, blue, 1);

    const Pointer frame = copyOf(*picture);
    // The number of non-plane children that are cloned into the frame unchanged.
    const size_t others = labelled ? 1 : 0;
    ASSERT_EQ(frame->children().size(), 4 + others);
    EXPECT_TRUE(isVector(frame->scale, 1.05, 1.05, 1.05));
    if (labelled) {
      const Object3D& label = *frame->children()[1];
      EXPECT_TRUE(isVector(label.position, 0, 0.8, 0));
      EXPECT_TRUE(isVector(label.scale, 0.5, 0.25, 1));
    }
    for (size_t i = 0; i < strips.size(); ++i) {
      SCOPED_TRACE(strips[i].name);
      // The top strip takes the plane's place as child 0, and the other strips follow any label.
      // With a label the order is top 0, label 1, bottom 2, sides 3 and 4.
      const Object3D& strip = *frame->children()[i == 0 ? 0 : i + others];
      EXPECT_TRUE(isVector(strip.scale, strips[i].scaleX, strips[i].scaleY, 1));
      EXPECT_TRUE(isVector(strip.position, lift, strips[i].y, strips[i].z));
      // Every strip keeps the plane's turn, so it faces the same way as the picture.
      EXPECT_EQ(strip.quaternion.y(), plane->quaternion.y());
      // All strips share the first strip's material.
      EXPECT_EQ(strip.material.single(), frame->children()[0]->material.single());
    }
    // The frame's material has side 0, while shell copies have side 1.
    EXPECT_EQ(frame->children()[0]->material.single()->side, 0);
  }
}

TEST_F(Highlights, AnAnimatedCharactersCopyMovesWithBonesOfItsOwn) {
  auto character = std::make_shared<engine::Group>();
  auto body = std::make_shared<engine::SkinnedMesh>(std::make_shared<engine::BufferGeometry>(),
                                                    std::make_shared<engine::MeshStandardMaterial>());
  auto hips = std::make_shared<engine::Bone>();
  hips->name = "Hips";
  auto head = std::make_shared<engine::Bone>();
  head->name = "Head";
  head->position.y = 0.6;
  hips->add(head);
  character->add(body);
  character->add(hips);
  // World matrices are brought up to date before the skeleton is made and bound.
  character->updateMatrixWorld(true);
  body->bind(std::make_shared<engine::Skeleton>(std::vector<std::shared_ptr<engine::Bone>>{hips, head}),
             engine::Matrix4());
  // The mere presence of this key, even with an empty list, is what makes setHighlight give the
  // copy a skeleton of its own.
  character->extra.set("animations", platform::ValueList{});
  scene->add(character);
  BaseObject::setHighlight(character, scene, blue, 1);

  const Pointer copy = copyOf(*character);
  auto copyBody = std::dynamic_pointer_cast<engine::SkinnedMesh>(copy->children().at(0));
  ASSERT_TRUE(copyBody && copyBody->skeleton);
  // The copy's skeleton is a different object from the source's.
  EXPECT_NE(copyBody->skeleton, body->skeleton);
  std::vector<Object3D*> copyNodes;
  copy->traverse([&](Object3D& node) { copyNodes.push_back(&node); });
  for (const auto& bone : copyBody->skeleton->bones()) {
    ASSERT_TRUE(bone);
    // Each bone of the copy's skeleton must be a node inside the copy, not one of the source's
    // bones.
    EXPECT_NE(std::find(copyNodes.begin(), copyNodes.end(), bone.get()), copyNodes.end()) << bone->name;
  }
  EXPECT_EQ(copyBody->material.single()->type, "MeshBasicMaterial");
  EXPECT_EQ(copyBody->material.single()->side, 1);

  // Without the clips' key the ordinary clone leaves the copy on the source's skeleton.
  auto still = std::make_shared<engine::Group>();
  // The cloned body is bound to the source's skeleton, and the group has no animations key.
  still->add(body->clone());
  scene->add(still);
  BaseObject::setHighlight(still, scene, blue, 1);
  EXPECT_EQ(std::dynamic_pointer_cast<engine::SkinnedMesh>(copyOf(*still)->children().at(0))->skeleton, body->skeleton);
}

TEST_F(Highlights, ACopyHidesByDistanceLikeItsObjectOnlyUnderTheSameParent) {
  auto far = bottle();
  auto elsewhere = bottle();
  scene->add(far);
  auto shelf = std::make_shared<engine::Group>();
  scene->add(shelf);
  shelf->add(elsewhere);
  for (const auto& object : {far, elsewhere}) {
    // Both objects get a hiding range of 25 and are registered with Space's distance hiding.
    ObjectExtra::setNumber(*object, ObjectExtra::cameraDist, 25);
    Space::readdObjFromHide(object);
  }
  BaseObject::setHighlight(far, scene, blue, 1);
  BaseObject::setHighlight(elsewhere, scene, blue, 1);
  const auto& hidden = Space::hideObjects();
  // Three entries: the two objects plus far's copy. elsewhere's copy is not added because
  // elsewhere sits under shelf, while its copy sits under the scene.
  ASSERT_EQ(hidden.size(), 3u);
  EXPECT_EQ(hidden[2], copyOf(*far));
  // The copy hidden with its object also carries the object's range.
  EXPECT_EQ(copyOf(*far)->extra.at("cameradist"), platform::Value(25.0));
  EXPECT_TRUE(copyOf(*elsewhere)->extra.empty());
}

// Hiding by distance shows a copy only while its highlight is on, and a highlight turned on out of range waits
// for its object to come into range.
TEST_F(Highlights, ACopyHidingByDistanceShowsOnlyWhileOnAndInRange) {
  auto object = bottle();
  scene->add(object);
  // The hiding range is 5, so x = 1 is in range and x = 20 is out of it.
  ObjectExtra::setNumber(*object, ObjectExtra::cameraDist, 5);
  Space::readdObjFromHide(object);
  BaseObject::setHighlight(object, scene, blue, 1);
  const Pointer copy = copyOf(*object);
  // The flag exists only on a copy. The source has none, so its result is nullopt.
  EXPECT_EQ(BaseObject::highlightOn(*copy), std::optional<bool>(false));
  EXPECT_EQ(BaseObject::highlightOn(*object), std::nullopt);
  // Each stop runs ten frames of Space::update before anything is checked.
  const auto standAt = [&](double x) {
    Camera::camera()->position.set(x, 0, 0);
    for (int i = 0; i < 10; ++i) Space::update();
  };

  standAt(1);
  EXPECT_TRUE(object->visible);
  EXPECT_FALSE(copy->visible) << "a copy never turned on was shown";
  standAt(20);
  EXPECT_FALSE(object->visible);
  // Turning the highlight on while out of range records it as on but leaves the copy hidden.
  BaseObject::highlight(object, true);
  EXPECT_EQ(BaseObject::highlightOn(*copy), std::optional<bool>(true));
  EXPECT_FALSE(copy->visible) << "a highlight out of range was shown";
  standAt(1);
  EXPECT_TRUE(object->visible);
  EXPECT_TRUE(copy->visible);
  BaseObject::highlight(object, false);
  // Leaving range and coming back must not bring back a copy that was turned off.
  standAt(20);
  standAt(1);
  EXPECT_TRUE(object->visible);
  EXPECT_FALSE(copy->visible) << "a copy turned off came back with its object";
}

TEST_F(Highlights, DelayedVisibilityRoundsToTheNearestMillisecondAndClearingTimersCancelsIt) {
  struct Case {
    const char* name;
    // The delay is in seconds. before is the number of milliseconds after which the object must
    // still be visible, with −1 meaning no such check. at is the total milliseconds after which it
    // is hidden.
    double delay;
    int64_t before;
    int64_t at;
  };
  const std::vector<Case> cases = {
      {"0.0004 s: a 0 ms timer, on the next turn of the loop", 0.0004, -1, 0},
      {"0.0025 s: 3 ms", 0.0025, 2, 3},
      {"0.0015 s: 2 ms", 0.0015, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto object = bottle();
    // Rounding: 0.0025 s is 2.5 ms and becomes 3, 0.0015 s is 1.5 ms and becomes 2, and 0.0004 s
    // is 0.4 ms and becomes 0.
    BaseObject::setVisible(object, false, c.delay);
    // Even a 0 ms delay does not take effect right away.
    EXPECT_TRUE(object->visible);
    if (c.before >= 0) {
      world.advance(c.before);
      EXPECT_TRUE(object->visible);
    }
    // Advances the rest of the way: 3 − 2 = 1 ms, or 0 for the 0 ms case, where max(−1, 0) is 0.
    world.advance(c.at - std::max<int64_t>(c.before, 0));
    EXPECT_FALSE(object->visible);
  }
  auto object = bottle();
  // With no delay, visibility changes at once.
  BaseObject::setVisible(object, false);
  EXPECT_FALSE(object->visible);
  BaseObject::setVisible(object, true, 0.5);
  // Cancels the pending change, so the object stays hidden even after 1000 ms.
  BaseObject::clearTimers(*object);
  world.advance(1000);
  EXPECT_FALSE(object->visible);
}

}  // namespace
}  // namespace terravox
