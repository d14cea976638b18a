// The terrain material pass over a generated model: which meshes get which detail layer, what it does to their own
// material, and that each layer is one material shared by all its meshes.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kelvara3d/world/World.h"
#include "platform/Console.h"
#include "platform/EventLoop.h"
#include "terravox/addons/loaders/MTLLoader.h"
#include "terravox/addons/loaders/OBJLoader.h"
#include "terravox/engine/constants.h"
#include "terravox/engine/objects/Group.h"
#include "terravox/engine/textures/Texture.h"

namespace kelvara3d {
namespace {

using terravox::engine::Object3D;

// One triangle per object; "surface_multi" switches material half-way, which makes its material a list.
constexpr const char* kModel = R"(mtllib terrain.mtl
v 0 0 0
v 1 0 0
v 0 0 1
v 1 0 1
o surface_a
usemtl ground
f 1 2 3
o surface_marenta
usemtl ground
f 1 2 3
o acropolis_surface
usemtl ground
f 1 2 3
o surface_beach
usemtl ground
f 1 2 3
o wall_1
usemtl ground
f 1 2 3
o surface_multi
usemtl ground
f 1 2 3
usemtl stone
f 2 4 3
)";

// Both materials start with nonzero shininess and emission, so the checks below can tell which own
// materials the pass flattened to shininess 0 and black emission ("ground") and which it left
// alone ("stone", reached only through the list mesh).
constexpr const char* kMaterials = R"(newmtl ground
Kd 0.5 0.5 0.5
Ks 0.2 0.2 0.2
Ke 0.3 0.3 0.3
Ns 30
newmtl stone
Kd 0.4 0.4 0.4
Ke 0.3 0.3 0.3
Ns 10
)";

class TerrainLayersTest : public ::testing::Test {
 protected:
  // The virtual-clock loop is run until idle before parsing.get(), so the model has finished
  // loading when the fixture reads it; the detail layers are made once here and shared by every
  // mesh of the test.
  TerrainLayersTest() {
    terravox::addons::MTLLoader materialLoader;
    auto materials = materialLoader.parse(kMaterials, "");
    terravox::addons::OBJLoader loader;
    loader.setMaterials(materials);
    auto parsing = loader.parse(kModel);
    loop.runUntilIdle();
    terrain = parsing.get();
    auto picture = [] { return std::make_shared<terravox::engine::Texture>(); };
    world.makeDetailLayers(picture(), picture(), picture());
  }

  // Takes the node with this name whose type is "Mesh"; if several match, the last one traversed
  // wins. It records a failure and returns null when none matches.
  std::shared_ptr<Object3D> mesh(const std::string& name) {
    std::shared_ptr<Object3D> found;
    terrain->traverse([&](Object3D& node) {
      if (node.name == name && node.type == "Mesh") found = node.shared_from_this();
    });
    if (!found) ADD_FAILURE() << "no mesh " << name;
    return found;
  }

  platform::EventLoop loop{platform::EventLoop::ClockKind::Virtual};
  std::shared_ptr<terravox::engine::Group> terrain;
  World world;
};

TEST_F(TerrainLayersTest, EachMeshGetsTheLayerOfItsName) {
  // Own materials are read before the pass, because afterwards a layered mesh's slot holds a list
  // instead of a single material.
  const auto own = [&](const std::string& name) { return mesh(name)->material.single(); };
  const auto ownA = own("surface_a");
  const auto ownMarenta = own("surface_marenta");
  const auto ownAcropolis = own("acropolis_surface");
  const auto ownBeach = own("surface_beach");
  const auto ownWall = own("wall_1");
  const auto multi = mesh("surface_multi")->material.list();
  ASSERT_EQ(multi.size(), 2u);

  // Capturing starts just before the pass, so the exact text compared at the end is the pass's
  // output alone.
  platform::Console::Capture console;
  terrain->traverse([&](Object3D& node) { world.applyDetailLayers(node); });

  struct Case {
    const char* name;
    std::shared_ptr<terravox::engine::Material> own;
    std::shared_ptr<terravox::engine::Material> layer;  // null: the mesh keeps its own material only
  };
  // A null layer means the name earns no detail layer, as with "surface_marenta" and "wall_1"; the
  // other three names each map to one of the three layers.
  const Case cases[] = {
      {"surface_a", ownA, world.aerialLayer},
      {"surface_marenta", ownMarenta, nullptr},
      {"acropolis_surface", ownAcropolis, world.mapLayer},
      {"surface_beach", ownBeach, world.beachLayer},
      {"wall_1", ownWall, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto& slot = mesh(c.name)->material;
    // A layered mesh holds exactly two entries: its own material first, then the shared layer
    // object itself, compared by pointer.
    if (c.layer) {
      ASSERT_TRUE(slot.isList());
      ASSERT_EQ(slot.list().size(), 2u);
      EXPECT_EQ(slot.list()[0], c.own);
      EXPECT_EQ(slot.list()[1], c.layer);
    } else {
      EXPECT_EQ(slot.single(), c.own);
    }
    // Checked for meshes with and without a layer: the pass flattens an own material whether or
    // not it adds a layer.
    EXPECT_EQ(c.own->shininess, 0);
    EXPECT_EQ(c.own->emissive->getHex(), 0x000000);
  }
  // A mesh that already draws a list keeps it as it was, own materials included ("ground" is shared with the
  // single-material meshes, "stone" is its own).
  EXPECT_EQ(mesh("surface_multi")->material.list(), multi);
  // "stone" keeping shininess 10 shows that a mesh whose slot was already a list was skipped
  // entirely.
  EXPECT_EQ(multi[1]->shininess, 10);
  EXPECT_NE(multi[1]->emissive->getHex(), 0x000000);
  EXPECT_EQ(console.text(), "found surfacesurface_a\nfound beachsurface_beach");
}

TEST_F(TerrainLayersTest, TheAlphaMapOfAnOwnMaterialIsDropped) {
  const auto own = mesh("surface_a")->material.single();
  own->alphaMap = std::make_shared<terravox::engine::Texture>();
  // The version is read before the pass so the check below can tell that dropping the alpha map
  // also bumped it.
  const auto version = own->version;
  world.applyDetailLayers(*mesh("surface_a"));
  EXPECT_EQ(own->alphaMap, nullptr);
  // The program is built anew without the alpha map.
  EXPECT_GT(own->version, version);
}

TEST_F(TerrainLayersTest, TheThreeLayersAreRepeatingTransparentPictures) {
  struct Case {
    const char* name;
    std::shared_ptr<terravox::engine::MeshBasicMaterial> layer;
    double repeat;
    double opacity;
  };
  // Each row gives a layer's expected texture repeat on both axes and its opacity.
  const Case cases[] = {
      {"aerial", world.aerialLayer, 64, 0.5},
      {"map", world.mapLayer, 1, 0.4},
      {"beach", world.beachLayer, 64, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.layer, nullptr);
    EXPECT_TRUE(c.layer->transparent);
    EXPECT_EQ(c.layer->opacity, c.opacity);
    ASSERT_NE(c.layer->map, nullptr);
    EXPECT_EQ(c.layer->map->wrapS, terravox::engine::RepeatWrapping);
    EXPECT_EQ(c.layer->map->wrapT, terravox::engine::RepeatWrapping);
    EXPECT_EQ(c.layer->map->repeat.x, c.repeat);
    EXPECT_EQ(c.layer->map->repeat.y, c.repeat);
    // A version above zero shows that the texture was marked for upload after its wrap and repeat
    // were set.
    EXPECT_GT(c.layer->map->version, 0);
  }
}

}  // namespace
}  // namespace kelvara3d
