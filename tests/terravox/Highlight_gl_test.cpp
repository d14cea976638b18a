// Highlight copies drawn on the headless context while hiding by distance runs: a good whose highlight is off at
// rest shows its own colour and no shell, near or far; one whose highlight is on shows the shell at its resting
// opacity; out of range neither shows. A flat picture's highlight is a frame along its edges, also when the picture
// carries a label.
#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "support/GLTest.h"
#include "support/GameWorld.h"
#include "support/Image.h"
#include "terravox/BaseObject.h"
#include "terravox/Camera.h"
#include "terravox/ObjectExtra.h"
#include "terravox/Space.h"
#include "terravox/engine/cameras/PerspectiveCamera.h"
#include "terravox/engine/geometries/BoxGeometry.h"
#include "terravox/engine/geometries/PlaneGeometry.h"
#include "terravox/engine/materials/MeshBasicMaterial.h"
#include "terravox/engine/objects/Group.h"
#include "terravox/engine/objects/Mesh.h"
#include "terravox/engine/objects/Sprite.h"
#include "terravox/engine/renderers/WebGLRenderTarget.h"
#include "terravox/engine/renderers/WebGLRenderer.h"
#include "terravox/engine/scenes/Scene.h"

namespace terravox {
namespace {

using terravox_test::Image;
using terravox_test::Rgba;

constexpr int kSize = 64;
constexpr double kFieldOfView = 40;
// The hide-by-distance range of the good and so of its copy.
constexpr double kCameraDist = 10;
// The shell's size relative to the unit box: large, so that a pixel outside the box still sees the shell.
constexpr double kShellScale = 2;

const Rgba kGoodColour{255, 0, 0, 255};
const Rgba kBackground{0, 255, 0, 255};
// The blue shell at its resting opacity 0.5 over the background.
const Rgba kRestingShell{0, 128, 128, 255};
const Rgba kFrameBlue{0, 0, 255, 255};

class HighlightGLTest : public terravox_test::GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    renderer = std::make_unique<engine::WebGLRenderer>(gl(), platform::ValueMap{{"width", kSize}, {"height", kSize}});
    scene->background = std::make_shared<engine::Color>(0, 1, 0);
    Camera::init(camera, kSize, kSize);
    Space::init(std::make_shared<engine::Group>(), scene);
  }
  void TearDown() override {
    renderer.reset();
    GLTest::TearDown();
  }

  // A red unit box at the origin that hides by distance, as the town places its shop goods, with a blue highlight
  // built and set to its resting look the way the page does for a good to take.
  std::shared_ptr<engine::Object3D> placeGood(bool onAtRest) {
    auto good = std::make_shared<engine::Mesh>(
        std::make_shared<engine::BoxGeometry>(1, 1, 1),
        std::make_shared<engine::MeshBasicMaterial>(platform::ValueMap{{"color", 0xFF0000}}));
    ObjectExtra::setNumber(*good, ObjectExtra::cameraDist, kCameraDist);
    Space::readdObjFromHide(good);
    scene->add(good);
    HighlightOptions options;
    options.deselectopacity = 0.5;
    options.scale = kShellScale;
    BaseObject::setHighlight(good, scene, std::make_shared<engine::Color>(0, 0, 1), 1.0, options);
    ShowHighlightOptions resting;
    resting.opacity = 0.5;
    resting.scale = kShellScale;
    BaseObject::highlight(good, onAtRest, resting);
    return good;
  }

  // The player stands `distance` in front of the good, looking at it, for long enough to pass a distance test.
  void standAt(double distance) {
    camera->position.set(0, 0, distance);
    for (int i = 0; i < 10; ++i) Space::update();
  }

  Image draw() {
    auto target = std::make_shared<engine::WebGLRenderTarget>(kSize, kSize);
    renderer->setRenderTarget(target);
    renderer->render(scene, camera);
    EXPECT_EQ(drainErrors(), 0u);
    const auto framebuffer = renderer->properties.get(*target).find("__webglFramebuffer")->asInt();
    return terravox_test::readPixels(static_cast<uint32_t>(framebuffer), 0, 0, kSize, kSize);
  }

  // The pixel column where a point `x` to the right of the view's axis and `depth` in front of the camera shows.
  static int column(double x, double depth) {
    const double ndc = x / depth / std::tan(kFieldOfView / 2 * std::acos(-1) / 180);
    return static_cast<int>(std::floor((ndc + 1) / 2 * kSize));
  }

  terravox_test::GameWorld world;
  std::unique_ptr<engine::WebGLRenderer> renderer;
  std::shared_ptr<engine::Scene> scene = std::make_shared<engine::Scene>();
  std::shared_ptr<engine::PerspectiveCamera> camera =
      std::make_shared<engine::PerspectiveCamera>(kFieldOfView, 1, 0.1, 100);
};

TEST_F(HighlightGLTest, AGoodShowsItsOwnColourAndItsShellOnlyWhileHighlightedAndInRange) {
  struct Case {
    std::string name;
    bool onAtRest;
    // Where the player stands, in order; the picture is taken at the last place.
    std::vector<double> distances;
    Rgba centre;
    Rgba rim;
  };
  const std::vector<Case> cases{
      {"a good to take, near", false, {3}, kGoodColour, kBackground},
      {"a good to take, far but in range", false, {8}, kGoodColour, kBackground},
      {"a good to take, back in range after leaving it", false, {12, 3}, kGoodColour, kBackground},
      {"an outlined good, near", true, {3}, kGoodColour, kRestingShell},
      {"an outlined good, back in range after leaving it", true, {12, 8}, kGoodColour, kRestingShell},
      {"an outlined good out of range", true, {12}, kBackground, kBackground},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const auto good = placeGood(row.onAtRest);
    for (const double distance : row.distances) standAt(distance);
    const double distance = row.distances.back();
    // Right of the box's outline (its front face half a unit wide, half a unit nearer) but on the shell's back
    // face (a unit wide, a unit farther).
    const int rim = column(0.9, distance + 1);
    ASSERT_GT(rim, column(0.5, distance - 0.5)) << "the rim pixel must lie outside the box";
    const Image image = draw();
    EXPECT_TRUE(terravox_test::pixelNear(image, kSize / 2, kSize / 2, row.centre, 2));
    // Half a step of 255 either way for the blend.
    EXPECT_TRUE(terravox_test::pixelNear(image, rim, kSize / 2, row.rim, 2));
    terravox_test::writePngOnFailure(image, row.name);
    scene->remove(ObjectExtra::getNode(*good, ObjectExtra::select));
    scene->remove(good);
    Space::removeObjFromHide(*good);
    Space::removeObjFromHide(*ObjectExtra::getNode(*good, ObjectExtra::select));
  }
}

// A sign as the town hangs it: a picture group (a unit plane scaled to its size and turned so its width runs along
// the group's z axis) carrying a label sprite above it, turned to face the player, with its highlight built and shown
// at full opacity. Drawn straight on, the picture keeps its own colour everywhere inside its outline but for the
// strips along its edges, and the frame shows blue round all four edges; nothing else of the copy lies over the
// picture.
TEST_F(HighlightGLTest, ALabelledPicturesHighlightIsAFrameRoundItsEdgesOnly) {
  // The picture's width and height, and a frame scale large enough for the strips to show several pixels wide.
  constexpr double width = 1.2;
  constexpr double height = 0.8;
  constexpr double frameScale = 1.5;
  constexpr double distance = 3;
  auto sign = std::make_shared<engine::Group>();
  auto picture = std::make_shared<engine::Mesh>(
      std::make_shared<engine::PlaneGeometry>(1, 1),
      std::make_shared<engine::MeshBasicMaterial>(platform::ValueMap{{"color", 0xFF0000}, {"transparent", true}}));
  picture->scale.set(width, height, 1);
  Space::objTurn(*picture, -90);
  sign->add(picture);
  auto label = std::make_shared<engine::Sprite>();
  label->position.y = 0.9;
  label->scale.set(0.4, 0.2, 1);
  sign->add(label);
  ObjectExtra::setBool(*sign, ObjectExtra::isPlane, true);
  // Facing the camera on the z axis.
  Space::objTurn(*sign, 90);
  scene->add(sign);
  HighlightOptions options;
  options.scale = frameScale;
  BaseObject::setHighlight(sign, scene, std::make_shared<engine::Color>(0, 0, 1), 1.0, options);
  ShowHighlightOptions chosen;
  chosen.scale = frameScale;
  chosen.opacity = 1.0;
  BaseObject::highlight(sign, true, chosen);
  camera->position.set(0, 0, distance);

  const Image image = draw();
  const auto at = [](double offset) { return column(offset, distance); };
  // Inside the strips' inner edges, on a grid of points: the picture's own colour. Each strip is (frameScale - 1) / 2
  // of the size wide before the copy is scaled by frameScale.
  const auto inner = [](double size) { return frameScale * (size / 2 - size * (frameScale - 1) / 2); };
  const double innerX = inner(width);
  const double innerY = inner(height);
  for (int i = -4; i <= 4; ++i) {
    for (int j = -4; j <= 4; ++j) {
      const int x = at(innerX * 0.95 * i / 4);
      const int y = at(innerY * 0.95 * j / 4);
      EXPECT_TRUE(terravox_test::pixelNear(image, x, y, kGoodColour, 2)) << "inside, at " << i << ", " << j;
    }
  }
  // Between the picture's outline and the frame's: blue on each of the four edges, at their middles.
  const double bandX = (width / 2 + frameScale * width / 2) / 2;
  const double bandY = (height / 2 + frameScale * height / 2) / 2;
  const int centre = at(0);
  for (const auto& [name, x, y] : {std::tuple{"left", at(-bandX), centre}, std::tuple{"right", at(bandX), centre},
                                   std::tuple{"bottom", centre, at(-bandY)}, std::tuple{"top", centre, at(bandY)}}) {
    EXPECT_TRUE(terravox_test::pixelNear(image, x, y, kFrameBlue, 2)) << name;
  }
  // Past the frame: the background.
  EXPECT_TRUE(terravox_test::pixelNear(image, at(frameScale * width / 2 * 1.1), centre, kBackground, 2));
  terravox_test::writePngOnFailure(image, "labelled picture with its frame");
}

}  // namespace
}  // namespace terravox
