/*
 * Checks the per-frame render list and the containers that hand lists and states out. push routes
 * each item to the opaque, transparent or transmissive list by its material, sort orders each list
 * by render order, then material, then depth, with NaN depths last, and finish clears the pool
 * slots that no push since init has reused. Items come from a pool that init rewinds, so a later
 * push overwrites an old item in place. WebGLRenderLists and WebGLRenderStates are expected to
 * give one entry per scene and depth.
 */
#include "terravox/engine/renderers/webgl/WebGLRenderLists.h"

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "terravox/engine/materials/MeshBasicMaterial.h"
#include "terravox/engine/objects/Mesh.h"
#include "terravox/engine/renderers/webgl/WebGLRenderStates.h"
#include "terravox/engine/scenes/Scene.h"

namespace terravox::engine {
namespace {

// Used as a depth to check that sorting keeps NaN items after every number without breaking the
// comparator.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A nonzero transmission sends the item to the transmissive list even when transparent is also
// set, as the first test checks.
std::shared_ptr<Material> material(bool transparent = false, double transmission = 0) {
  auto result = std::make_shared<MeshBasicMaterial>();
  result->transparent = transparent;
  result->setTransmission(transmission);
  return result;
}

// renderOrder is the first key sort compares within one list, ahead of material and depth.
std::shared_ptr<Mesh> mesh(int64_t renderOrder = 0) {
  auto result = std::make_shared<Mesh>();
  result->renderOrder = renderOrder;
  return result;
}

// Compares objects, not items, because items are pool slots while the test holds the meshes.
std::vector<const Object3D*> objectsOf(const std::vector<RenderItem*>& list) {
  std::vector<const Object3D*> objects;
  for (const RenderItem* item : list) objects.push_back(item->object.get());
  return objects;
}

TEST(WebGLRenderListTest, ListsAreChosenByTransmissionThenTransparency) {
  WebGLRenderList list;
  auto opaque = mesh(), transparent = mesh(), transmissive = mesh();
  list.push(opaque, nullptr, material(), 0, 0, {});
  list.push(transparent, nullptr, material(true), 0, 0, {});
  // Transmission wins over transparency.
  list.push(transmissive, nullptr, material(true, 0.5), 0, 0, {});
  EXPECT_EQ(objectsOf(list.opaque()), std::vector<const Object3D*>{opaque.get()});
  EXPECT_EQ(objectsOf(list.transparent()), std::vector<const Object3D*>{transparent.get()});
  EXPECT_EQ(objectsOf(list.transmissive()), std::vector<const Object3D*>{transmissive.get()});
}

TEST(WebGLRenderListTest, SortOrdersByGroupRenderOrderMaterialAndDepth) {
  const auto shared = material();
  const auto lowId = material();
  const auto highId = material();
  const auto glass = material(true);
  struct Case {
    const char* name;
    std::shared_ptr<Material> materialA, materialB;
    int64_t renderOrderA, renderOrderB;
    double zA, zB;
    bool aFirst;
  };
  // Each case pushes a, then b, and aFirst tells which comes out first. For example, in the first
  // case zA 0.3 and zB 0.1 put b first among opaque items, while in the sixth case 0.1 and 0.3 put
  // b, the farther one, first among transparent items.
  const Case cases[] = {
      {"opaque, one material: nearer first", shared, shared, 0, 0, 0.3, 0.1, false},
      {"opaque, two materials: lower id first whatever the depth", lowId, highId, 0, 0, 0.9, 0.1, true},
      {"opaque: render order before material", highId, lowId, -1, 0, 0, 0, true},
      {"opaque: NaN after every depth", shared, shared, 0, 0, kNaN, 0.9, false},
      {"opaque: a depth before NaN", shared, shared, 0, 0, 0.9, kNaN, true},
      {"transparent: farther first", glass, glass, 0, 0, 0.1, 0.3, false},
      {"transparent: render order before depth", glass, glass, 1, 0, 0.9, 0.1, false},
      {"transparent: NaN after every depth", glass, glass, 0, 0, kNaN, 0.1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WebGLRenderList list;
    auto a = mesh(c.renderOrderA), b = mesh(c.renderOrderB);
    list.push(a, nullptr, c.materialA, 0, c.zA, {});
    list.push(b, nullptr, c.materialB, 0, c.zB, {});
    list.sort();
    // Both materials of a case share one transparency, so both items land in the list chosen here.
    const auto& sorted = c.materialA->transparent ? list.transparent() : list.opaque();
    ASSERT_EQ(sorted.size(), 2u);
    EXPECT_EQ(sorted[0]->object.get(), c.aFirst ? a.get() : b.get());
  }
}

// Many NaN depths among numbers: the comparators must stay a strict weak order (the sanitizer build and the
// library's own checks catch an inconsistent one), numbers keep their order and NaN items come last in push order.
TEST(WebGLRenderListTest, NaNDepthsSortToTheEndInPushOrder) {
  for (const bool transparent : {false, true}) {
    SCOPED_TRACE(transparent ? "transparent" : "opaque");
    WebGLRenderList list;
    const auto shared = material(transparent);
    std::vector<std::shared_ptr<Mesh>> meshes;
    // There are 18 depths: 11 numbers and 7 NaN, so the first NaN must sit at index 11.
    const double depths[] = {0.5, kNaN, 0.1, kNaN, 0.9, 0.3, kNaN, 0.7, kNaN, 0.2, 0.4, kNaN, 0.6, 0.8, kNaN, 0.0,
                             kNaN, 0.05};
    for (const double z : depths) {
      meshes.push_back(mesh());
      list.push(meshes.back(), nullptr, shared, 0, z, {});
    }
    list.sort();
    const auto& sorted = transparent ? list.transparent() : list.opaque();
    ASSERT_EQ(sorted.size(), std::size(depths));
    size_t firstNaN = sorted.size();
    for (size_t i = 0; i < sorted.size(); ++i) {
      if (std::isnan(sorted[i]->z)) {
        if (firstNaN == sorted.size()) firstNaN = i;
        if (i > firstNaN) {
          // Each mesh is made just before its push, and the test reads rising ids among NaN items
          // as push order.
          EXPECT_LT(sorted[i - 1]->id, sorted[i]->id);
        }
      } else {
        EXPECT_EQ(firstNaN, sorted.size()) << "number after NaN at " << i;
        if (i > 0) {
          // Opaque items must rise in z and transparent items fall, so `<` between neighbours
          // holds exactly when the list is opaque.
          EXPECT_EQ(sorted[i - 1]->z < sorted[i]->z, !transparent) << i;
        }
      }
    }
    EXPECT_EQ(firstNaN, 11u);
  }
}

TEST(WebGLRenderListTest, ItemsThatTieKeepTheirListOrder) {
  WebGLRenderList list;
  auto object = mesh();
  const auto shared = material();
  // One object, material and depth with groups starting at 0, 6, 12 and 18: every key ties, so
  // only a stable sort keeps push order.
  for (int64_t start : {0, 6, 12, 18}) {
    list.push(object, nullptr, shared, 0, 0.5, BufferGeometry::DrawGroup{start, 6, 0});
  }
  list.sort();
  ASSERT_EQ(list.opaque().size(), 4u);
  // For example, index 2 must hold the group that starts at 12.
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(list.opaque()[i]->group->start, static_cast<int64_t>(i) * 6);
}

// The first frame fills 12 pool slots and the second reuses 10, so finish must reset slots 10 and
// 11 and leave slots 0 to 9 alone.
TEST(WebGLRenderListTest, FinishClearsOnlyTheUnusedTailOfThePool) {
  WebGLRenderList list;
  std::vector<std::shared_ptr<Mesh>> meshes;
  const auto shared = material();
  for (int i = 0; i < 12; ++i) meshes.push_back(mesh());
  for (const auto& m : meshes) list.push(m, nullptr, shared, 0, 0, {});
  list.finish();
  list.init();
  for (int i = 0; i < 10; ++i) list.push(meshes[static_cast<size_t>(i)], nullptr, shared, 0, 0, {});
  list.finish();
  ASSERT_EQ(list.renderItems().size(), 12u);
  for (size_t i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    const RenderItem& item = *list.renderItems()[i];
    EXPECT_EQ(item.id == 0, i >= 10);
    EXPECT_EQ(item.object == nullptr, i >= 10);
    EXPECT_EQ(item.material == nullptr, i >= 10);
  }
  // A count of 1 means the cleared slot no longer holds a reference to the mesh.
  EXPECT_EQ(meshes[11].use_count(), 1);
}

TEST(WebGLRenderListTest, AReusedItemTakesTheNewObjectsRenderOrder) {
  WebGLRenderList list;
  const auto shared = material();
  // The render orders differ in sign, so a stale 5 left in the reused slot would show.
  auto first = mesh(5), second = mesh(-3);
  list.push(first, nullptr, shared, 0, 0, {});
  list.init();
  list.push(second, nullptr, shared, 0, 0, {});
  // After init the push reuses the one existing slot instead of appending a second.
  ASSERT_EQ(list.renderItems().size(), 1u);
  EXPECT_EQ(list.opaque()[0]->renderOrder, -3);
  EXPECT_EQ(list.opaque()[0]->id, second->id);
}

TEST(WebGLRenderListsTest, ListsAndStatesArePerSceneAndDepth) {
  WebGLRenderLists lists;
  WebGLRenderStates states(nullptr, nullptr);
  Scene scene, other;
  // A list is keyed by scene and depth, and the same key must return the same reference.
  WebGLRenderList& outer = lists.get(scene, 0);
  WebGLRenderList& inner = lists.get(scene, 1);
  EXPECT_NE(&outer, &inner);
  EXPECT_EQ(&lists.get(scene, 0), &outer);
  EXPECT_NE(&lists.get(other, 0), &outer);
  WebGLRenderState& outerState = states.get(scene);
  EXPECT_NE(&states.get(scene, 1), &outerState);
  // get with no depth must give the same state as depth 0.
  EXPECT_EQ(&states.get(scene, 0), &outerState);
  EXPECT_NE(&states.get(other), &outerState);
}

}  // namespace
}  // namespace terravox::engine
