// The frames' reading ahead on the headless context, with the game camera a child of the scene and carrying an
// avatar, one object and one light listed for hiding by distance: which views it makes and in what order, that each
// pass puts the visibility, the camera's turn and the world matrices of the camera and what it carries back (so a
// tap between frames casts its ray where the player looks), when it makes the views again, and how much time a pass
// gets from the frames' own times.
#include "terravox/DrawAhead.h"

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/GLTest.h"
#include "support/GameWorld.h"
#include "terravox/Camera.h"
#include "terravox/Light.h"
#include "terravox/ObjectExtra.h"
#include "terravox/Space.h"
#include "terravox/Time.h"
#include "terravox/engine/cameras/PerspectiveCamera.h"
#include "terravox/engine/core/Raycaster.h"
#include "terravox/engine/geometries/BoxGeometry.h"
#include "terravox/engine/lights/PointLight.h"
#include "terravox/engine/materials/MeshBasicMaterial.h"
#include "terravox/engine/materials/MeshPhongMaterial.h"
#include "terravox/engine/math/Vector2.h"
#include "terravox/engine/objects/Group.h"
#include "terravox/engine/objects/Mesh.h"
#include "terravox/engine/renderers/WebGLRenderTarget.h"
#include "terravox/engine/renderers/WebGLRenderer.h"
#include "terravox/engine/scenes/Scene.h"

// A namespace of its own: the folder's GL tests are compiled as one unit.
namespace terravox::draw_ahead_test {
namespace {

using Pointer = std::shared_ptr<engine::Object3D>;

constexpr int kSize = 32;
// The player's heading, so that the camera's turn is not the identity.
constexpr double kHeading = 30;
// How far the hidden object stands from the player, and the range within which it shows: outside it, but within the
// draw-ahead's margin.
constexpr double kObjectDistance = 20;
constexpr double kObjectRange = 10;
constexpr double kQuarterTurn = std::numbers::pi / 2;

// Where the light stands and how it is listed, per case.
struct LightPlace {
  double distance;
  double range;
  bool nightOnly = false;
};
// A hidden light 5 units outside its range: the player reaches it within the margin.
constexpr LightPlace kLightEntering{15, 10};
// A shown light 5 units inside its range: the player leaves it within the margin.
constexpr LightPlace kLightLeaving{15, 20};
// A hidden light 30 units outside its range: beyond the margin.
constexpr LightPlace kLightFar{40, 10};

// A view as the test names it: its turn in quarters, and which of "object" and "light" it shows or hides.
struct ExpectedView {
  int quarters;
  std::vector<std::pair<std::string, bool>> visibility;
};

std::array<float, 16> elements(const engine::Matrix4& matrix) {
  return matrix.elements;
}

class DrawAheadGLTest : public terravox_test::GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    DrawAhead::reset();
    DrawAhead::clock = [this] { return now; };
    renderer = std::make_unique<engine::WebGLRenderer>(gl(), platform::ValueMap{{"width", kSize}, {"height", kSize}});
    renderer->setRenderTarget(std::make_shared<engine::WebGLRenderTarget>(kSize, kSize));
    Camera::init(camera, kSize, kSize);
    Space::init(std::make_shared<engine::Group>(), scene);
    // As the game places it: the camera in the scene, the avatar on the camera.
    scene->add(camera);
    camera->position.set(0, 1, 0);
    Camera::setTurn(kHeading);
    avatar->position.set(0, -0.17, 0.02);
    avatar->add(box(0x884422));
    camera->add(avatar);
    // Five units straight ahead of the player: what a tap in the middle of the view finds.
    engine::Vector3 ahead(0, 0, -5);
    ahead.applyQuaternion(camera->quaternion);
    ahead.add(camera->position);
    target->position.copy(ahead);
    scene->add(target);
    // North of the player (world +y is scene -z), out of its range.
    object->position.set(0, 1, -kObjectDistance);
    ObjectExtra::setNumber(*object, ObjectExtra::cameraDist, kObjectRange);
    Space::readdObjFromHide(object);
    scene->add(object);
    scene->add(light);
  }

  void TearDown() override {
    DrawAhead::reset();
    DrawAhead::clock = savedClock;
    renderer.reset();
    GLTest::TearDown();
  }

  // A unit box, lit unless `basic`.
  static std::shared_ptr<engine::Mesh> box(int colour, bool basic = false) {
    const platform::ValueMap options{{"color", colour}};
    std::shared_ptr<engine::Material> material;
    if (basic) {
      material = std::make_shared<engine::MeshBasicMaterial>(options);
    } else {
      material = std::make_shared<engine::MeshPhongMaterial>(options);
    }
    return std::make_shared<engine::Mesh>(std::make_shared<engine::BoxGeometry>(1, 1, 1), material);
  }

  // Lists the light for hiding by distance east of the player, and hides or shows the object and the light for
  // the player's place as the game's hiding does.
  void placeLight(const LightPlace& place) {
    light->position.set(place.distance, 1, 0);
    ObjectExtra::setNumber(*light, ObjectExtra::cameraDist, place.range);
    Space::readdObjFromHide(light);
    if (place.nightOnly) Light::addNightOnly(light);
    Space::updateHiding();
  }

  // A frame of the game loop: marked, its own time passes, it draws, then the draw-ahead runs.
  void frame(double ownMilliseconds) {
    DrawAhead::frameStarted();
    now += ownMilliseconds;
    renderer->render(scene, camera);
    DrawAhead::update(*renderer, scene, camera);
  }

  // Frames until every view is readied.
  void readyAll() {
    for (int i = 0; i < 50 && DrawAhead::pending(); ++i) frame(16);
    EXPECT_FALSE(DrawAhead::pending());
  }

  ExpectedView named(const DrawAhead::View& view) const {
    ExpectedView seen{static_cast<int>(std::lround(view.turn / kQuarterTurn)), {}};
    for (const auto& [node, visible] : view.visibility) {
      seen.visibility.emplace_back(node == object ? "object" : node == light ? "light" : "other", visible);
    }
    return seen;
  }

  // What a pass must leave as it found it, and where a tap in the middle of the view lands.
  struct Snapshot {
    bool objectVisible;
    bool lightVisible;
    std::array<double, 4> quaternion;
    std::array<double, 3> rotation;
    std::array<float, 16> cameraWorld;
    std::array<float, 16> cameraView;
    std::array<float, 16> avatarWorld;
    std::array<float, 16> avatarBoxWorld;
    bool tapFindsTarget;
  };

  static void expectSame(const Snapshot& after, const Snapshot& before) {
    EXPECT_EQ(after.objectVisible, before.objectVisible);
    EXPECT_EQ(after.lightVisible, before.lightVisible);
    EXPECT_EQ(after.quaternion, before.quaternion);
    EXPECT_EQ(after.rotation, before.rotation);
    EXPECT_EQ(after.cameraWorld, before.cameraWorld);
    EXPECT_EQ(after.cameraView, before.cameraView);
    EXPECT_EQ(after.avatarWorld, before.avatarWorld);
    EXPECT_EQ(after.avatarBoxWorld, before.avatarBoxWorld);
    EXPECT_TRUE(after.tapFindsTarget) << "a tap in the middle of the view misses what the player looks at";
  }

  Snapshot snapshot() const {
    engine::Raycaster raycaster;
    raycaster.setFromCamera(engine::Vector2(0, 0), camera);
    const std::vector<Pointer> targets{target};
    const auto hits = raycaster.intersectObjects(targets, false);
    return {object->visible,
            light->visible,
            {camera->quaternion.x(), camera->quaternion.y(), camera->quaternion.z(), camera->quaternion.w()},
            {camera->rotation.x(), camera->rotation.y(), camera->rotation.z()},
            elements(camera->matrixWorld),
            elements(camera->matrixWorldInverse),
            elements(avatar->matrixWorld),
            elements(avatar->children().front()->matrixWorld),
            !hits.empty()};
  }

  terravox_test::GameWorld world;
  std::function<double()> savedClock = DrawAhead::clock;
  double now = 1000;
  std::unique_ptr<engine::WebGLRenderer> renderer;
  std::shared_ptr<engine::Scene> scene = std::make_shared<engine::Scene>();
  std::shared_ptr<engine::PerspectiveCamera> camera = std::make_shared<engine::PerspectiveCamera>(50, 1, 0.1, 100);
  Pointer avatar = std::make_shared<engine::Group>();
  Pointer target = box(0x0000FF);
  // Of a kind nothing else is drawn with: its first draw needs a program of its own.
  Pointer object = box(0xFF0000, true);
  std::shared_ptr<engine::PointLight> light = std::make_shared<engine::PointLight>(0xFFFFFF);
};

TEST_F(DrawAheadGLTest, ViewsComeInTheirOrderAndEachPassPutsTheSceneAndTheCameraBack) {
  struct Case {
    std::string name;
    LightPlace light;
    double hour;
    std::vector<ExpectedView> views;
  };
  const std::vector<ExpectedView> turns{
      {0, {{"object", true}}}, {1, {{"object", true}}}, {2, {{"object", true}}}, {3, {{"object", true}}}};
  const auto with = [&turns](std::vector<ExpectedView> more) {
    std::vector<ExpectedView> all = turns;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  const std::vector<Case> cases{
      {"a light the player reaches shows after the turns", kLightEntering, 12,
       with({{0, {{"object", true}, {"light", true}}}})},
      {"a light the player leaves is hidden after the turns", kLightLeaving, 12,
       with({{0, {{"object", true}, {"light", false}}}})},
      {"a light beyond the margin has no view", kLightFar, 12, turns},
      {"a night-only light by day has no view", {kLightEntering.distance, kLightEntering.range, true}, 12, turns},
      {"a night-only light at night shows",
       {kLightEntering.distance, kLightEntering.range, true},
       0,
       with({{0, {{"object", true}, {"light", true}}}})},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    DrawAhead::reset();
    Time::hour = row.hour;
    placeLight(row.light);
    // The first frame only draws; each pass after it must leave everything as the frame's drawing left it.
    frame(16);
    std::vector<size_t> run;
    for (int i = 0; i < 50 && DrawAhead::pending(); ++i) {
      renderer->render(scene, camera);
      const Snapshot before = snapshot();
      ASSERT_TRUE(before.tapFindsTarget);
      DrawAhead::frameStarted();
      now += 16;
      DrawAhead::update(*renderer, scene, camera);
      const std::optional<DrawAhead::Pass> pass = DrawAhead::lastPass();
      ASSERT_TRUE(pass.has_value());
      SCOPED_TRACE("after a pass of view " + std::to_string(pass->view));
      expectSame(snapshot(), before);
      if (run.empty() || run.back() != pass->view) run.push_back(pass->view);
    }
    std::vector<ExpectedView> made;
    for (const DrawAhead::View& view : DrawAhead::views()) made.push_back(named(view));
    ASSERT_EQ(made.size(), row.views.size());
    for (size_t i = 0; i < made.size(); ++i) {
      EXPECT_EQ(made[i].quarters, row.views[i].quarters) << "view " << i;
      EXPECT_EQ(made[i].visibility, row.views[i].visibility) << "view " << i;
    }
    std::vector<size_t> inOrder(row.views.size());
    for (size_t i = 0; i < inOrder.size(); ++i) inOrder[i] = i;
    EXPECT_EQ(run, inOrder);
    EXPECT_FALSE(DrawAhead::pending());
    Light::reset();
  }
}

TEST_F(DrawAheadGLTest, ViewsAreMadeAgainAfterAQuarterOfTheMarginOrAChangeOfNight) {
  struct Case {
    std::string name;
    // The step in scene units: x eastwards, z southwards.
    double x;
    double z;
    double hour;
    bool madeAgain;
  };
  const double quarter = DrawAhead::margin / 4;
  const std::vector<Case> cases{
      {"a step within a quarter of the margin keeps them", quarter - 0.5, 0, 12, false},
      {"a step east past a quarter of the margin makes them again", quarter + 0.5, 0, 12, true},
      {"a step north past a quarter of the margin makes them again", 0, -quarter - 0.5, 12, true},
      {"nightfall makes them again", 0, 0, 0, true},
      {"a later hour of the same day keeps them", 0, 0, 15, false},
  };
  placeLight(kLightEntering);
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    DrawAhead::reset();
    Time::hour = 12;
    camera->position.set(0, 1, 0);
    frame(16);
    readyAll();
    camera->position.x += row.x;
    camera->position.z += row.z;
    Time::hour = row.hour;
    frame(16);
    EXPECT_EQ(DrawAhead::lastPass().has_value(), row.madeAgain);
    EXPECT_EQ(DrawAhead::pending(), row.madeAgain);
  }
}

TEST_F(DrawAheadGLTest, APassGetsAShareOfTheFramesOwnTimesNeverOfThePausesBetweenThem) {
  struct Case {
    std::string name;
    // A frame of that many milliseconds of its own, or (negative) a pause of that many in which no frame runs.
    std::vector<double> frames;
    double budget;
  };
  const std::vector<Case> cases{
      {"half of a frame's own time", {80, 80}, 40},
      {"at least the minimum", {80, 10}, DrawAhead::minimumShare},
      {"a long pause between frames is no frame", {80, 80, -10000, 80}, 40},
      {"a pause before the second frame is no frame either", {80, -10000, 80}, 40},
      {"one slow frame leaves it as it was", {80, 80, 5000}, 40},
      {"frames slower than the longest count as the longest", {80, 5000, 5000}, DrawAhead::longestFrame / 2},
  };
  placeLight(kLightEntering);
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    DrawAhead::reset();
    for (const double milliseconds : row.frames) {
      if (milliseconds < 0) {
        now -= milliseconds;
      } else {
        frame(milliseconds);
      }
    }
    const std::optional<DrawAhead::Pass> pass = DrawAhead::lastPass();
    ASSERT_TRUE(pass.has_value());
    EXPECT_DOUBLE_EQ(pass->budgetMilliseconds, row.budget);
  }
}

TEST_F(DrawAheadGLTest, NothingIsReadiedBeforeAFramesOwnTimeIsKnown) {
  placeLight(kLightEntering);
  const auto programs = [this] { return renderer->programCache.programs.size(); };
  // The first frame shown: its own drawing builds what it draws, and the draw-ahead adds nothing.
  DrawAhead::frameStarted();
  now += 500;
  renderer->render(scene, camera);
  const size_t drawn = programs();
  DrawAhead::update(*renderer, scene, camera);
  EXPECT_FALSE(DrawAhead::lastPass().has_value());
  EXPECT_EQ(programs(), drawn);
  // A drawing outside a marked frame gives no frame's time either.
  renderer->render(scene, camera);
  DrawAhead::update(*renderer, scene, camera);
  EXPECT_FALSE(DrawAhead::lastPass().has_value());
  EXPECT_EQ(programs(), drawn);
  EXPECT_TRUE(DrawAhead::pending());
  // From the next frame on its time is known, and the passes ready the programs of the object and the light.
  frame(16);
  EXPECT_TRUE(DrawAhead::lastPass().has_value());
  readyAll();
  EXPECT_GT(programs(), drawn);
}

}  // namespace
}  // namespace terravox::draw_ahead_test
