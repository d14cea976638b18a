// The volumetric fire without GL: its slices against a brute-force cut of the box by each slice plane, the buffers
// and draw range it hands the renderer, hidden fires, the shared textures, missing textures, and a "fire" part of
// the scene configuration.
#include "terravox/objects/VolumetricFire.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/AssetBundle.h"
#include "support/TempFolder.h"
#include "terravox/Config.h"
#include "terravox/Updateables.h"
#include "terravox/engine/cameras/PerspectiveCamera.h"
#include "terravox/engine/core/Float32BufferAttribute.h"
#include "terravox/engine/core/Uint16BufferAttribute.h"
#include "terravox/engine/math/Matrix4.h"
#include "terravox/engine/scenes/Scene.h"
#include "terravox/engine/textures/Texture.h"
#include "terravox/world/WorldTestSupport.h"

namespace terravox {
namespace {

using engine::Vector3;
using Polygon = std::vector<Vector3>;

// Per-component absolute tolerance shared by near and the depth checks; it is tight because
// reference and fire both work in doubles from the same corners.
constexpr double kClose = 1e-9;

// Compares each coordinate on its own, so two points match when every axis differs by at most
// kClose, not by Euclidean distance.
bool near(const Vector3& a, const Vector3& b) {
  return std::abs(a.x - b.x) <= kClose && std::abs(a.y - b.y) <= kClose && std::abs(a.z - b.z) <= kClose;
}

// The reference: every plane p . view = d for the multiples d of 0.5 in (min, max] of the corner distances, cut
// against the box's 12 edges; crossings are gathered once each and ordered by angle around their centroid.
std::vector<Polygon> bruteForceSlices(const Vector3& view) {
  std::vector<Vector3> corners;
  // Bit 0 of i picks x = ±1, bit 1 picks y = ±2 and bit 2 picks z = ±1, so corner 4 is (-1, -2, 1)
  // and the box is 2 by 4 by 2 around the origin.
  for (int i = 0; i < 8; ++i) corners.emplace_back(i & 1 ? 1 : -1, i & 2 ? 2 : -2, i & 4 ? 1 : -1);
  std::vector<double> distance;
  // With a unit view, each entry is the corner's depth along the view; the fire's viewVector is
  // passed in as that unit vector.
  for (const Vector3& corner : corners) distance.push_back(corner.dot(view));
  const double maxDistance = *std::max_element(distance.begin(), distance.end());
  const double minDistance = *std::min_element(distance.begin(), distance.end());
  // Two unit vectors across the view direction, for the angles around the centroid.
  Vector3 across = std::abs(view.x) < 0.9 ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
  Vector3 u = Vector3(across).cross(view).normalize();
  // view and u are unit and perpendicular, so w needs no normalising; (u, w) spans the slice
  // planes.
  Vector3 w = Vector3(view).cross(u);

  std::vector<Polygon> slices;
  // Starts at the largest multiple of 0.5 not above maxDistance and includes it, but stops before
  // minDistance. For view (0, 0, 1) the depths are ±1, giving d = 1, 0.5, 0, -0.5 and four slices.
  for (double d = std::floor(maxDistance / 0.5) * 0.5; d > minDistance; d -= 0.5) {
    Polygon points;
    for (int a = 0; a < 8; ++a) {
      // Pairing a with a | bit only when the bit is clear in a visits each of the 12 edges exactly
      // once out of the 24 pairs.
      for (int bit : {1, 2, 4}) {
        const int b = a | bit;
        if (b == a) continue;
        const double da = distance[a];
        const double db = distance[b];
        // Skips edges lying in a constant-depth plane and edges with both ends strictly on one
        // side; an end exactly at d gives a product of zero, so it is kept.
        if (da == db || (da - d) * (db - d) > 0) continue;
        // t runs from 0 at corner a to 1 at corner b, so the crossing stays on the edge.
        const double t = (d - da) / (db - da);
        const Vector3 point = Vector3(corners[b]).sub(corners[a]).multiplyScalar(t).add(corners[a]);
        // A corner exactly on the plane is reached from several edges, so repeats within kClose
        // are dropped.
        if (std::none_of(points.begin(), points.end(), [&](const Vector3& p) { return near(p, point); })) {
          points.push_back(point);
        }
      }
    }
    Vector3 centroid;
    for (const Vector3& p : points) centroid.add(p);
    centroid.divideScalar(static_cast<double>(points.size()));
    // Sorting by angle around the centroid orders a convex cut into a cycle; its direction follows
    // (u, w), which is why sameCycle accepts either direction.
    std::sort(points.begin(), points.end(), [&](const Vector3& p, const Vector3& q) {
      const Vector3 pc = Vector3(p).sub(centroid);
      const Vector3 qc = Vector3(q).sub(centroid);
      return std::atan2(pc.dot(w), pc.dot(u)) < std::atan2(qc.dot(w), qc.dot(u));
    });
    slices.push_back(points);
  }
  return slices;
}

// The same cycle of vertices, in either direction and from any start.
::testing::AssertionResult sameCycle(const Polygon& actual, const Polygon& expected) {
  if (actual.size() != expected.size()) {
    return ::testing::AssertionFailure() << actual.size() << " vertices, expected " << expected.size();
  }
  const size_t n = actual.size();
  for (size_t start = 0; start < n; ++start) {
    // Only starts where the first actual vertex matches are tried; a polygon with no vertices
    // never enters the loop and is reported as a mismatch.
    if (!near(actual[0], expected[start])) continue;
    bool forward = true;
    bool backward = true;
    for (size_t i = 0; i < n; ++i) {
      forward = forward && near(actual[i], expected[(start + i) % n]);
      // Walking back from start: i = 0 gives start, and i = 1 gives start - 1, wrapped by adding
      // n.
      backward = backward && near(actual[i], expected[(start + n - i) % n]);
    }
    if (forward || backward) return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "the vertices are not the expected polygon";
}

// The fire's slices as polygons: each triangle fan starts at its slice's first vertex.
std::vector<Polygon> slicesOf(const VolumetricFire& fire, std::vector<Polygon>* texCoords = nullptr) {
  // points and texCoords are flat xyz triples, and indexes lists triangles three at a time.
  const auto& points = fire.points();
  const auto& tex = fire.texCoords();
  const auto& indexes = fire.indexes();
  std::vector<Polygon> slices;
  size_t triangle = 0;
  size_t base = 0;
  while (base * 3 < points.size()) {
    size_t fan = 0;
    // A slice is a fan whose triangles all begin at the slice's first vertex, so consecutive
    // triangles starting at base belong to it; four vertices at base 0 give (0,1,2),(0,2,3), fan
    // 2.
    while (triangle + 2 < indexes.size() && indexes[triangle] == static_cast<int>(base)) {
      ++fan;
      triangle += 3;
    }
    Polygon slice;
    Polygon sliceTex;
    // A fan of k triangles uses k + 2 vertices; the bound on points keeps a short buffer from
    // being read past its end.
    for (size_t v = base; v < base + fan + 2 && v * 3 + 2 < points.size(); ++v) {
      slice.emplace_back(points[v * 3], points[v * 3 + 1], points[v * 3 + 2]);
      sliceTex.emplace_back(tex[v * 3], tex[v * 3 + 1], tex[v * 3 + 2]);
    }
    slices.push_back(slice);
    if (texCoords) texCoords->push_back(sliceTex);
    base += fan + 2;
    // A run of vertices with no triangles ends the walk, but it is still recorded, so the size
    // checks in the tests catch it as a slice of two vertices.
    if (fan == 0) break;
  }
  return slices;
}

// A view matrix (no translation) whose depth grows along `view`: its third row is -view.
engine::Matrix4 lookingAlong(Vector3 view) {
  view.normalize();
  const Vector3 back = Vector3(view).negate();
  const Vector3 across = std::abs(back.x) < 0.9 ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
  const Vector3 right = Vector3(across).cross(back).normalize();
  const Vector3 up = Vector3(back).cross(right);
  engine::Matrix4 m;
  // Matrix4::set takes its arguments row by row, so the rows are right, up and back; view-space z
  // is then -view · p and depth grows along view, with the camera at the origin.
  m.set(right.x, right.y, right.z, 0, up.x, up.y, up.z, 0, back.x, back.y, back.z, 0, 0, 0, 0, 1);
  return m;
}

class VolumetricFireTest : public terravox_test::WorldTest {
 protected:
  // reset runs both before and after every test, so class-wide state left by one test never
  // reaches the next.
  VolumetricFireTest() { VolumetricFire::reset(); }
  ~VolumetricFireTest() override { VolumetricFire::reset(); }

  std::shared_ptr<VolumetricFire> readyFire() {
    auto fire = std::make_shared<VolumetricFire>(camera);
    auto done = settled(fire->init());
    // get() rethrows the stored error, so a failed init fails the test with its message rather
    // than handing back an unusable fire.
    if (done.hasError()) done.get();
    return fire;
  }

  void look(VolumetricFire& fire, const Vector3& view, double elapsed = 1.0) {
    // Only the inverse matrix is set, and it is never derived from position, so the view direction
    // is exactly what lookingAlong builds.
    camera->matrixWorldInverse = lookingAlong(view);
    // The second argument becomes the material's time uniform, as the later tests read it back.
    fire.update(0.04, elapsed);
  }

  static std::vector<double> arrayOf(const engine::BufferGeometry& geometry, const std::string& name) {
    // The index lives on geometry.index, not among the named attributes. The whole array is read,
    // including any tail beyond the draw range.
    const auto& attribute = name == "index" ? geometry.index : geometry.getAttribute(name);
    std::vector<double> values;
    for (size_t i = 0; i < attribute->array().length(); ++i) values.push_back(attribute->array().numberAt(i));
    return values;
  }

  std::shared_ptr<engine::PerspectiveCamera> camera = std::make_shared<engine::PerspectiveCamera>();
};

TEST_F(VolumetricFireTest, LookingAlongZTheFirstSliceIsTheFaceAtZOneAndFourSlicesFollowTheHalfSteps) {
  auto fire = readyFire();
  look(*fire, Vector3(0, 0, 1));
  // Exactly 1, not merely close: the view vector comes straight from the built matrix.
  ASSERT_EQ(fire->viewVector().z, 1.0);
  std::vector<Polygon> tex;
  const auto slices = slicesOf(*fire, &tex);
  ASSERT_EQ(slices.size(), 4u);
  const double depths[] = {1.0, 0.5, 0.0, -0.5};
  for (size_t s = 0; s < slices.size(); ++s) {
    SCOPED_TRACE("slice " + std::to_string(s));
    ASSERT_EQ(slices[s].size(), 4u);
    for (const Vector3& p : slices[s]) EXPECT_NEAR(p.z, depths[s], kClose);
  }
  // Corner 4 (-1, -2, 1) wins the tie of the four nearest-to-depth corners; the edges within the face expire before
  // anything is drawn, so the face comes out in this order, starting from the last edge made.
  EXPECT_TRUE(sameCycle(slices[0], {Vector3(-1, 2, 1), Vector3(1, 2, 1), Vector3(1, -2, 1), Vector3(-1, -2, 1)}));
  EXPECT_TRUE(near(slices[0][0], Vector3(-1, 2, 1)));
  EXPECT_TRUE(near(slices[0][1], Vector3(1, 2, 1)));
  // Texture coordinates map the box onto 0..1: (-1, 2, 1) gives ((−1+1)/2, (2+2)/4, (1+1)/2) = (0,
  // 1, 1).
  EXPECT_TRUE(near(tex[0][0], Vector3(0, 1, 1)));
  // Third vertex of the last slice at z = -0.5: x = 1 and y = -2 give (1, 0), and (−0.5+1)/2 =
  // 0.25.
  EXPECT_TRUE(near(tex[3][2], Vector3(1, 0, 0.25)));
  EXPECT_EQ(fire->edgeCount(), 8);
  // Four quads, each a fan of two triangles of three indices.
  EXPECT_EQ(fire->indexes().size(), 4u * 2 * 3);
}

TEST_F(VolumetricFireTest, EverySliceOfAThousandViewDirectionsIsTheBruteForceCut) {
  auto fire = readyFire();
  // A fixed seed keeps the thousand directions the same on every run; three normal draws give
  // directions spread evenly over the sphere.
  std::mt19937 random(1522);
  std::normal_distribution<double> normal;
  for (int trial = 0; trial < 1000; ++trial) {
    const Vector3 direction(normal(random), normal(random), normal(random));
    look(*fire, direction);
    const Vector3 view = fire->viewVector();
    SCOPED_TRACE("view (" + std::to_string(view.x) + ", " + std::to_string(view.y) + ", " + std::to_string(view.z) +
                 ")");
    std::vector<Polygon> tex;
    const auto slices = slicesOf(*fire, &tex);
    const auto expected = bruteForceSlices(view);
    ASSERT_EQ(slices.size(), expected.size());
    size_t vertices = 0;
    for (size_t s = 0; s < slices.size(); ++s) {
      SCOPED_TRACE("slice " + std::to_string(s));
      // A plane cuts a box in a triangle at least and a hexagon at most.
      ASSERT_GE(slices[s].size(), 3u);
      ASSERT_LE(slices[s].size(), 6u);
      ASSERT_TRUE(sameCycle(slices[s], expected[s]));
      // The texture coordinate is the place in the box, 0..1 along each side.
      for (size_t v = 0; v < slices[s].size(); ++v) {
        const Vector3& p = slices[s][v];
        // For example (1, -2, 0) must carry (1, 0, 0.5).
        ASSERT_TRUE(near(tex[s][v], Vector3((p.x + 1) / 2, (p.y + 2) / 4, (p.z + 1) / 2)));
      }
      vertices += slices[s].size();
    }
    ASSERT_EQ(vertices * 3, fire->points().size()) << "every emitted vertex belongs to a slice";
    ASSERT_LE(fire->edgeCount(), 12);
    // The widest case is view (1, 2, 1)/√6, with depths up to √6 ≈ 2.449, giving the nine slices
    // 2, 1.5, …, -2. Nine hexagons would take 54 vertices and 9 × 4 fan triangles × 3 = 108
    // indices.
    ASSERT_LE(vertices, 54u);
    ASSERT_LE(fire->indexes().size(), 108u);
    ASSERT_EQ(fire->geometry()->drawRange.count, static_cast<int64_t>(fire->indexes().size()));
  }
}

TEST_F(VolumetricFireTest, BeforeTheFirstUpdateTimeIsOneAndEveryBufferIsZero) {
  auto fire = readyFire();
  const auto& geometry = *fire->geometry();
  const struct {
    const char* name;
    size_t length;
  } buffers[] = {{"index", 240}, {"position", 720}, {"tex", 720}};
  for (const auto& buffer : buffers) {
    SCOPED_TRACE(buffer.name);
    const auto values = arrayOf(geometry, buffer.name);
    EXPECT_EQ(values.size(), buffer.length);
    EXPECT_TRUE(std::all_of(values.begin(), values.end(), [](double v) { return v == 0; }));
  }
  EXPECT_EQ(fire->material()->uniforms->at("time").value().asDouble(), 1.0);
  EXPECT_EQ(geometry.drawRange.count, 0);
  EXPECT_EQ(fire->mesh()->children().size(), 0u);
}

TEST_F(VolumetricFireTest, TheDrawRangeIsTheEmittedIndicesAlsoWhenAFrameEmitsFewerThanTheOneBefore) {
  auto fire = readyFire();
  look(*fire, Vector3(1, 2, 1), 2.0);
  // Normalised (1, 2, 1) spans ±√6 in depth, so d = 2 down to -2 in half steps: nine slices.
  ASSERT_EQ(slicesOf(*fire).size(), 9u);
  const size_t nineSliceIndices = fire->indexes().size();
  EXPECT_EQ(fire->geometry()->drawRange.count, static_cast<int64_t>(nineSliceIndices));

  look(*fire, Vector3(0, 0, 1), 3.0);
  EXPECT_EQ(fire->geometry()->drawRange.start, 0);
  // Four quads of two triangles: 24 indices, fewer than the nine-slice frame wrote.
  EXPECT_EQ(fire->geometry()->drawRange.count, 24);
  // The tail of the index buffer still holds the earlier frame's triangles, which the range leaves out.
  const auto index = arrayOf(*fire->geometry(), "index");
  // The last index the nine-slice frame wrote lies past the new count of 24, and it is only
  // non-zero if the shorter frame left it as it was.
  EXPECT_NE(index[nineSliceIndices - 1], 0);
  EXPECT_EQ(fire->material()->uniforms->at("time").value().asDouble(), 3.0);
}

TEST_F(VolumetricFireTest, AHiddenFireKeepsItsGeometryAndTime) {
  auto fire = readyFire();
  look(*fire, Vector3(1, 2, 1), 2.5);
  const auto positions = arrayOf(*fire->geometry(), "position");
  const auto index = arrayOf(*fire->geometry(), "index");
  const auto range = fire->geometry()->drawRange.count;
  fire->mesh()->visible = false;
  // A new view and a new time both reach update, yet every buffer, the range and the time must
  // still show the 2.5 frame.
  look(*fire, Vector3(0, 0, 1), 7.0);
  EXPECT_EQ(arrayOf(*fire->geometry(), "position"), positions);
  EXPECT_EQ(arrayOf(*fire->geometry(), "index"), index);
  EXPECT_EQ(fire->geometry()->drawRange.count, range);
  EXPECT_EQ(fire->material()->uniforms->at("time").value().asDouble(), 2.5);
}

TEST_F(VolumetricFireTest, TheMaterialIsAnAdditiveDoubleSidedShaderWithBothTexturesAndTheFlameColour) {
  auto fire = readyFire();
  const auto& material = *fire->material();
  EXPECT_EQ(material.side, engine::DoubleSide);
  EXPECT_EQ(material.blending, engine::AdditiveBlending);
  EXPECT_TRUE(material.transparent);
  const auto noise = material.uniforms->at("nzw").value().texture();
  const auto profile = material.uniforms->at("fireProfile").value().texture();
  ASSERT_TRUE(noise && profile);
  EXPECT_EQ(noise->wrapS, engine::RepeatWrapping);
  EXPECT_EQ(noise->wrapT, engine::RepeatWrapping);
  EXPECT_EQ(profile->wrapS, engine::ClampToEdgeWrapping);
  EXPECT_EQ(profile->wrapT, engine::ClampToEdgeWrapping);
  for (const auto& texture : {noise, profile}) {
    EXPECT_EQ(texture->magFilter, engine::LinearFilter);
    EXPECT_EQ(texture->minFilter, engine::LinearFilter);
  }
  // Both sides are pointers, so the uniform and color() are the same object.
  EXPECT_EQ(material.uniforms->at("flamingcolor").value().vector3(), fire->color());
  EXPECT_TRUE(fire->color()->x == 1 && fire->color()->y == 1 && fire->color()->z == 1);
}

// A pack of its own in a temporary folder, holding the two fire textures copied from the real pack.
class FirePackTest : public VolumetricFireTest {
 protected:
  void copyFromPack(const std::string& key) {
    // pack was captured when the fixture was built, before useFolder, so it still resolves keys in
    // the real pack.
    const auto source = pack->resolve(key);
    std::filesystem::create_directories((folder.path() / key).parent_path());
    std::filesystem::copy_file(source, folder.path() / key);
  }
  void useFolder() { platform::AssetBundle::setShared(std::make_shared<const platform::AssetBundle>(folder.path())); }

  std::string initError(VolumetricFire& fire) {
    auto done = settled(fire.init());
    if (!done.hasError()) return "";
    try {
      done.get();
    } catch (const std::exception& error) {
      return error.what();
    }
    return "";
  }

  const std::shared_ptr<const platform::AssetBundle> pack = platform::AssetBundle::shared();
  terravox_test::TempFolder folder;
};

TEST_F(FirePackTest, ASecondFireSharesTheFirstFiresTexturesWithoutLoadingThem) {
  copyFromPack(VolumetricFire::noisePath);
  copyFromPack(VolumetricFire::profilePath);
  useFolder();
  auto first = readyFire();
  // With the files gone a new load would fail: the second fire must not need one.
  std::filesystem::remove_all(folder.path() / "assets");
  auto second = std::make_shared<VolumetricFire>(camera);
  EXPECT_EQ(initError(*second), "");
  ASSERT_TRUE(second->material());
  for (const char* name : {"nzw", "fireProfile"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(second->material()->uniforms->at(name).value().texture(),
              first->material()->uniforms->at(name).value().texture());
  }
  // Textures are shared, but each fire gets its own material and geometry.
  EXPECT_NE(second->material(), first->material());
  EXPECT_NE(second->geometry(), first->geometry());
}

TEST_F(VolumetricFireTest, FiresInitialisedTogetherShareOneLoadOfTheTextures) {
  auto first = std::make_shared<VolumetricFire>(camera);
  auto second = std::make_shared<VolumetricFire>(camera);
  // Both inits start before either settles, so the second begins while the first's load may still
  // be pending.
  auto firstDone = first->init();
  auto secondDone = second->init();
  settled(firstDone);
  settled(secondDone);
  ASSERT_FALSE(firstDone.hasError());
  ASSERT_FALSE(secondDone.hasError());
  for (const char* name : {"nzw", "fireProfile"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(second->material()->uniforms->at(name).value().texture(),
              first->material()->uniforms->at(name).value().texture());
  }
}

TEST_F(FirePackTest, AMissingTextureFailsInitNamingItsPathAndALaterFireLoadsAgain) {
  const struct {
    const char* present;
    const char* missing;
  } cases[] = {{VolumetricFire::noisePath, VolumetricFire::profilePath},
               {VolumetricFire::profilePath, VolumetricFire::noisePath}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.missing);
    // Each case starts with nothing loaded, so the missing texture has to be read and fail.
    VolumetricFire::reset();
    std::filesystem::remove_all(folder.path() / "assets");
    copyFromPack(c.present);
    useFolder();
    auto broken = std::make_shared<VolumetricFire>(camera);
    const std::string error = initError(*broken);
    EXPECT_NE(error.find(c.missing), std::string::npos) << error;
    // A failed init leaves no mesh behind.
    EXPECT_FALSE(broken->mesh());

    // After the file is restored, a new fire succeeds, so the failed load was not remembered as a
    // result.
    copyFromPack(c.missing);
    auto later = std::make_shared<VolumetricFire>(camera);
    EXPECT_EQ(initError(*later), "");
    EXPECT_TRUE(later->mesh());
  }
}

TEST_F(VolumetricFireTest, AFirePartOfTheSceneConfigurationJoinsTheUpdateList) {
  terravox_test::PictureCalls calls;
  terravox_test::installStandIns(calls);
  // The configuration builds fires through this hook, so the built object is a real VolumetricFire
  // using the scene camera.
  Config::makeFire = [](const std::shared_ptr<engine::Camera>& sceneCamera) {
    return std::make_shared<VolumetricFire>(sceneCamera);
  };
  Camera::init(camera, 800, 600);
  {
    terravox_test::TempFolder configFolder;
    configFolder.write("assets/config.json", R"({"objects": [{"name": "torch", "object": [{"type": "fire", "s": 2}]}],
      "positions": {"staticpositions": [{"name": "torch", "p": [1, 2]}]}})");
    const auto pack = platform::AssetBundle::shared();
    platform::AssetBundle::setShared(std::make_shared<const platform::AssetBundle>(configFolder.path()));
    auto loaded = settled(Config::loadconfig());
    // The real pack is put back before the assertion, so a failing load cannot leave the temporary
    // folder as the shared bundle after the folder is deleted.
    platform::AssetBundle::setShared(pack);
    ASSERT_FALSE(loaded.hasError());
  }
  auto scene = std::make_shared<engine::Scene>();
  auto built = settled(Config::createAllObjects(scene));
  ASSERT_FALSE(built.hasError());
  ASSERT_EQ(Updateables::updateables().size(), 1u);
  const auto fire = std::dynamic_pointer_cast<VolumetricFire>(Updateables::updateables().front());
  ASSERT_TRUE(fire);
  // The "s" of 2 in the configuration becomes the mesh's scale.
  EXPECT_DOUBLE_EQ(fire->mesh()->scale.x, 2.0);
  // Updating through the update list must reach the fire: it emits slices and takes 4.0 as its
  // time.
  Updateables::update(0.04, 4.0);
  EXPECT_GT(fire->geometry()->drawRange.count, 0);
  EXPECT_EQ(fire->material()->uniforms->at("time").value().asDouble(), 4.0);
}

}  // namespace
}  // namespace terravox
