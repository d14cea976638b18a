// Skinned and morphed meshes drawn by the renderer on the headless context: the bones' texture and the morph
// texture reach the vertex shader, which moves the vertices where the bones and the weights say.
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "GeometryManagers.h"
#include "support/GLTest.h"
#include "support/Image.h"
#include "terravox/engine/cameras/PerspectiveCamera.h"
#include "terravox/engine/geometries/PlaneGeometry.h"
#include "terravox/engine/materials/MeshBasicMaterial.h"
#include "terravox/engine/objects/Bone.h"
#include "terravox/engine/objects/Mesh.h"
#include "terravox/engine/objects/Skeleton.h"
#include "terravox/engine/objects/SkinnedMesh.h"
#include "terravox/engine/renderers/WebGLRenderTarget.h"
#include "terravox/engine/renderers/WebGLRenderer.h"
#include "terravox/engine/scenes/Scene.h"

namespace terravox::engine {
namespace {

using terravox_test::Image;
using terravox_test::pixelNear;
using terravox_test::Rgba;

constexpr int kSize = 64;
const Rgba kBackground = {0, 0, 0, 255};

// A unit square at the origin facing +z, of (columns + 1) x (rows + 1) vertices listed row by row from the top.
std::shared_ptr<BufferGeometry> grid(int columns, int rows) {
  std::vector<double> positions;
  std::vector<double> index;
  for (int r = 0; r <= rows; ++r) {
    for (int c = 0; c <= columns; ++c) {
      positions.insert(positions.end(), {static_cast<double>(c) / columns - 0.5, 0.5 - static_cast<double>(r) / rows, 0});
    }
  }
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      const double a = r * (columns + 1) + c, b = a + 1, d = a + columns + 1, e = d + 1;
      index.insert(index.end(), {a, d, b, b, d, e});
    }
  }
  auto geometry = std::make_shared<BufferGeometry>();
  geometry->setAttribute("position", webgl_test::floats(positions, 3));
  geometry->setIndex(index);
  return geometry;
}

class DeformationGLTest : public terravox_test::GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    renderer = std::make_unique<WebGLRenderer>(gl(), platform::ValueMap{{"width", kSize}, {"height", kSize}});
    target = std::make_shared<WebGLRenderTarget>(kSize, kSize);
    renderer->setRenderTarget(target);
    // Looking at the z = 0 plane from the front, the view 4 wide around (1, 0.4).
    camera->position.set(1, 0.4, 4.0 / 2 / std::tan(25 * M_PI / 180));
    camera->lookAt(Vector3(1, 0.4, 0));
    camera->updateMatrixWorld();
  }
  void TearDown() override {
    renderer.reset();
    GLTest::TearDown();
  }

  Image draw() {
    renderer->render(scene, camera);
    const auto framebuffer = renderer->properties.get(*target).find("__webglFramebuffer")->asInt();
    return terravox_test::readPixels(static_cast<uint32_t>(framebuffer), 0, 0, kSize, kSize);
  }

  // The pixel where a point of the z = 0 plane appears.
  std::pair<int, int> pixelOf(double x, double y) const {
    Vector3 point(x, y, 0);
    point.applyMatrix4(camera->matrixWorldInverse).applyMatrix4(camera->projectionMatrix);
    return {static_cast<int>(std::floor((point.x * 0.5 + 0.5) * kSize)),
            static_cast<int>(std::floor((point.y * 0.5 + 0.5) * kSize))};
  }

  ::testing::AssertionResult colourAt(const Image& image, double x, double y, Rgba expected, int tolerance = 2) {
    const auto [px, py] = pixelOf(x, y);
    return pixelNear(image, px, py, expected, tolerance);
  }

  std::unique_ptr<WebGLRenderer> renderer;
  std::shared_ptr<WebGLRenderTarget> target;
  std::shared_ptr<Scene> scene = std::make_shared<Scene>();
  std::shared_ptr<PerspectiveCamera> camera = std::make_shared<PerspectiveCamera>(50, 1, 0.1, 100);
};

// A white bar from x = 0 to 2, 0.4 high, in two parts: columns at x = 0 and 0.8 follow the root bone at the
// origin, columns at 1.2 and 2 the second bone at (1, 0). Turning the second bone by a quarter about z carries its
// part up: the end then stands between x = 0.8 and 1.2 from y = 0.2 to 1, and nothing is left at (1.8, 0).
TEST_F(DeformationGLTest, ATwoBoneBarBendsWhereItsSecondBoneTurns) {
  const double columns[] = {0, 0.8, 1.2, 2};
  std::vector<double> positions, skinIndex, skinWeight;
  for (int c = 0; c < 4; ++c) {
    for (const double y : {-0.2, 0.2}) {
      positions.insert(positions.end(), {columns[c], y, 0});
      skinIndex.insert(skinIndex.end(), {c < 2 ? 0.0 : 1.0, 0, 0, 0});
      skinWeight.insert(skinWeight.end(), {1, 0, 0, 0});
    }
  }
  auto geometry = std::make_shared<BufferGeometry>();
  geometry->setAttribute("position", webgl_test::floats(positions, 3));
  geometry->setAttribute("skinIndex", webgl_test::floats(skinIndex, 4));
  geometry->setAttribute("skinWeight", webgl_test::floats(skinWeight, 4));
  std::vector<double> index;
  for (int c = 0; c < 3; ++c) {
    const double a = 2 * c, b = 2 * c + 1, d = 2 * c + 2, e = 2 * c + 3;
    index.insert(index.end(), {a, d, e, a, e, b});
  }
  geometry->setIndex(index);

  auto mesh = std::make_shared<SkinnedMesh>(geometry, std::make_shared<MeshBasicMaterial>());
  auto root = std::make_shared<Bone>();
  auto second = std::make_shared<Bone>();
  second->position.set(1, 0, 0);
  root->add(second);
  mesh->add(root);
  scene->add(mesh);
  scene->updateMatrixWorld();
  mesh->bind(std::make_shared<Skeleton>(std::vector<std::shared_ptr<Bone>>{root, second}), mesh->matrixWorld);

  struct Case {
    const char* name;
    double turn;
    bool bentEndCovered, straightEndCovered;
  };
  const Case cases[] = {{"straight", 0, false, true}, {"turned a quarter", M_PI / 2, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    second->rotation.setZ(c.turn);
    const Image image = draw();
    EXPECT_TRUE(colourAt(image, 0.4, 0, {255, 255, 255, 255}));
    EXPECT_EQ(colourAt(image, 1.0, 0.7, {255, 255, 255, 255}), c.bentEndCovered);
    EXPECT_EQ(colourAt(image, 1.8, 0, {255, 255, 255, 255}), c.straightEndCovered);
    EXPECT_TRUE(colourAt(image, 1.8, 0.7, kBackground));
    terravox_test::writePngOnFailure(image, c.name);
  }
  EXPECT_EQ(drainErrors(), 0u);
}

// A unit quad at the origin with one morph target moving it by +1 along x: influence 1 moves its coverage, 0 does
// not; absolute targets (the moved positions themselves) blend the same way. A finely divided quad has more
// vertices than the widest texture holds, so its morph texture wraps into rows: its lowest fifth (the grid lists
// its rows top to bottom) lives in the second row and must move as well.
TEST_F(DeformationGLTest, APositionTargetMovesTheQuadByItsInfluence) {
  struct Case {
    const char* name;
    bool relative;
    double influence;
    bool wrapped;
    bool atOrigin, atOne;
  };
  const Case cases[] = {
      {"relative, 0", true, 0, false, true, false},
      {"relative, 1", true, 1, false, false, true},
      {"absolute, 0", false, 0, false, true, false},
      {"absolute, 1", false, 1, false, false, true},
      {"relative, 1, wrapped into rows", true, 1, true, false, true},
  };
  // 200 vertices a row, and enough rows that about a fifth of the vertices lie past the widest texture.
  const int columns = 199;
  const int rows = (renderer->capabilities.maxTextureSize * 5 / 4) / (columns + 1) + 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scene = std::make_shared<Scene>();
    std::shared_ptr<BufferGeometry> geometry =
        c.wrapped ? grid(columns, rows) : std::shared_ptr<BufferGeometry>(std::make_shared<PlaneGeometry>(1, 1));
    const size_t count = geometry->attributes.find("position")->get()->count();
    std::vector<double> moved;
    for (size_t i = 0; i < count; ++i) {
      const double x = c.relative ? 0 : geometry->attributes.find("position")->get()->getX(i)->toDouble();
      const double y = c.relative ? 0 : geometry->attributes.find("position")->get()->getY(i)->toDouble();
      moved.insert(moved.end(), {x + 1, y, 0});
    }
    geometry->morphAttributes.set("position", {webgl_test::floats(moved, 3)});
    geometry->morphTargetsRelative = c.relative;
    auto mesh = std::make_shared<Mesh>(geometry, std::make_shared<MeshBasicMaterial>());
    mesh->updateMorphTargets();
    mesh->morphTargetInfluences->at(0) = c.influence;
    scene->add(mesh);
    const Image image = draw();
    // Wrapped: near the bottom edge, among the vertices of the second texture row.
    const double y = c.wrapped ? -0.42 : 0;
    EXPECT_EQ(colourAt(image, 0, y, {255, 255, 255, 255}), c.atOrigin);
    EXPECT_EQ(colourAt(image, 1, y, {255, 255, 255, 255}), c.atOne);
    terravox_test::writePngOnFailure(image, c.name);
  }
  EXPECT_EQ(drainErrors(), 0u);
}

// Position, normal and colour targets together (three texels a vertex). A red quad with two relative targets: the
// first moves it by +1 along x and turns red to green, the second turns red to blue; the quad shows where and in
// what colour the weights put it.
TEST_F(DeformationGLTest, PositionNormalAndColourTargetsBlendByTheirWeights) {
  auto geometry = std::make_shared<PlaneGeometry>(1, 1);
  const size_t count = geometry->attributes.find("position")->get()->count();
  const auto repeated = [count](std::vector<double> item) {
    std::vector<double> values;
    for (size_t i = 0; i < count; ++i) values.insert(values.end(), item.begin(), item.end());
    return values;
  };
  geometry->setAttribute("color", webgl_test::floats(repeated({1, 0, 0}), 3));
  geometry->morphAttributes.set("position", {webgl_test::floats(repeated({1, 0, 0}), 3),
                                             webgl_test::floats(repeated({0, 0, 0}), 3)});
  geometry->morphAttributes.set("normal", {webgl_test::floats(repeated({0, 0, 0}), 3),
                                           webgl_test::floats(repeated({0, 0, 0}), 3)});
  geometry->morphAttributes.set("color", {webgl_test::floats(repeated({-1, 1, 0}), 3),
                                          webgl_test::floats(repeated({-1, 0, 1}), 3)});
  geometry->morphTargetsRelative = true;
  auto material = std::make_shared<MeshBasicMaterial>();
  material->vertexColors = true;
  auto mesh = std::make_shared<Mesh>(geometry, material);
  mesh->updateMorphTargets();
  scene->add(mesh);

  struct Case {
    double moveAndGreen, blue;
    double centreX;
    Rgba colour;
  };
  const Case cases[] = {
      {0, 0, 0, {255, 0, 0, 255}},        {1, 0, 1, {0, 255, 0, 255}},    {0, 1, 0, {0, 0, 255, 255}},
      {0, 0.5, 0, {128, 0, 128, 255}},    {0.5, 0.5, 0.5, {0, 128, 128, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.moveAndGreen) + ", " + std::to_string(c.blue));
    *mesh->morphTargetInfluences = {c.moveAndGreen, c.blue};
    const Image image = draw();
    EXPECT_TRUE(colourAt(image, c.centreX, 0, c.colour));
    // Past the quad's edge on the side it moved away from.
    EXPECT_TRUE(colourAt(image, c.centreX - 0.75, 0, kBackground));
    terravox_test::writePngOnFailure(image, std::to_string(c.moveAndGreen) + "-" + std::to_string(c.blue));
  }
  EXPECT_EQ(drainErrors(), 0u);
}

}  // namespace
}  // namespace terravox::engine
