// The resurrection halo: the 20 sprites of one call, their materials, sizes and places, the untouched group, and
// calls that share nothing; a missing flare image fails the call with its path.
#include "terravox/objects/Flares.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "platform/AssetBundle.h"
#include "support/TempFolder.h"
#include "terravox/engine/materials/SpriteMaterial.h"
#include "terravox/engine/objects/Sprite.h"
#include "terravox/world/WorldTestSupport.h"

namespace terravox {
namespace {

class FlaresTest : public terravox_test::WorldTest {
 protected:
  // valueOf takes the value of the result that createFlares returns. The last test uses settled
  // for a result that holds an error.
  std::shared_ptr<engine::Group> flares() { return valueOf(Flares().createFlares()); }

  static std::shared_ptr<engine::SpriteMaterial> materialOf(const engine::Object3D& node) {
    // Null when the material is not a SpriteMaterial, which the test then stops on.
    return std::dynamic_pointer_cast<engine::SpriteMaterial>(node.material.single());
  }
};

TEST_F(FlaresTest, TwentyAdditiveSpritesWhiteInFrontAndRedBehindInAGroupAtIdentity) {
  const auto group = flares();
  EXPECT_EQ(group->type, "Group");
  const auto& at = group->position;
  const auto& scale = group->scale;
  const auto& turn = group->quaternion;
  EXPECT_TRUE(at.x == 0 && at.y == 0 && at.z == 0);
  EXPECT_TRUE(scale.x == 1 && scale.y == 1 && scale.z == 1);
  EXPECT_TRUE(turn.x() == 0 && turn.y() == 0 && turn.z() == 0 && turn.w() == 1);
  ASSERT_EQ(group->children().size(), 20u);

  std::set<engine::Material*> materials;
  std::set<engine::Texture*> smallMaps;
  std::set<engine::Texture*> largeMaps;
  for (size_t i = 0; i < 20; ++i) {
    SCOPED_TRACE("sprite " + std::to_string(i + 1));
    const auto& sprite = *group->children()[i];
    ASSERT_TRUE(dynamic_cast<const engine::Sprite*>(&sprite));
    const auto material = materialOf(sprite);
    ASSERT_TRUE(material);
    materials.insert(material.get());
    EXPECT_EQ(material->blending, engine::AdditiveBlending);
    EXPECT_TRUE(material->transparent);
    EXPECT_TRUE(material->fog);
    ASSERT_TRUE(material->map);
    // Children 12 to 19 are the red ones.
    const bool red = i >= 12;
    EXPECT_EQ(material->color->r, 1.0);
    EXPECT_EQ(material->color->g, red ? 0.0 : 1.0);
    EXPECT_EQ(material->color->b, red ? 0.0 : 1.0);
    // Rows 1-3, 7-9, 13-14 and 17-18 are the small flares; the others the large ones.
    const size_t inGroup = red ? (i - 12) % 4 : i % 6;
    const bool small = red ? inGroup < 2 : inGroup < 3;
    (small ? smallMaps : largeMaps).insert(material->map.get());
    const double size = small ? 7.68 : 19.2;
    EXPECT_NEAR(sprite.scale.x, size, 1e-12);
    EXPECT_NEAR(sprite.scale.y, size, 1e-12);
    // The z scale is the size divided by 128 for both kinds: 7.68 / 128 = 0.06 and 19.2 / 128 =
    // 0.15.
    EXPECT_NEAR(sprite.scale.z, small ? 0.06 : 0.15, 1e-12);
    if (red) {
      EXPECT_NEAR(sprite.position.z, -2.46, 1e-12);
    } else {
      EXPECT_GE(sprite.position.z, 2.4 - 1e-12);
      EXPECT_LE(sprite.position.z, 2.44 + 1e-12);
    }
  }
  // Every sprite has its own material, yet there are only two distinct maps: one texture per size,
  // shared across sprites.
  EXPECT_EQ(materials.size(), 20u) << "every sprite has a material of its own";
  EXPECT_EQ(smallMaps.size(), 1u);
  EXPECT_EQ(largeMaps.size(), 1u);
  EXPECT_NE(*smallMaps.begin(), *largeMaps.begin());

  // Places are the table's whole units times 0.02: the first white and the first red flare, mirrored on x.
  const auto& first = group->children()[0]->position;
  EXPECT_NEAR(first.x, 0.94, 1e-12);
  EXPECT_NEAR(first.y, 0.76, 1e-12);
  EXPECT_NEAR(group->children()[6]->position.x, -0.94, 1e-12);
  EXPECT_NEAR(group->children()[2]->position.z, 2.44, 1e-12);
  EXPECT_NEAR(group->children()[12]->position.x, 0.44, 1e-12);
  EXPECT_NEAR(group->children()[12]->position.y, 1.0, 1e-12);
}

TEST_F(FlaresTest, TwoCallsShareNoMaterial) {
  const auto one = flares();
  const auto two = flares();
  ASSERT_NE(one, two);
  std::set<engine::Material*> materials;
  for (const auto& group : {one, two}) {
    for (const auto& sprite : group->children()) materials.insert(materialOf(*sprite).get());
  }
  // 2 calls × 20 sprites, with no material repeated.
  EXPECT_EQ(materials.size(), 40u);
}

TEST_F(FlaresTest, AMissingFlareImageFailsTheCallNamingItsPath) {
  // Each image in turn is left out of an otherwise complete folder.
  for (const char* missing : {Flares::glowPath, Flares::haloPath}) {
    SCOPED_TRACE(missing);
    terravox_test::TempFolder folder;
    for (const char* key : {Flares::glowPath, Flares::haloPath}) {
      if (std::string(key) == missing) continue;
      std::filesystem::create_directories((folder.path() / key).parent_path());
      // Copies the other image from the current bundle, keeping its relative path.
      std::filesystem::copy_file(platform::AssetBundle::shared()->resolve(key), folder.path() / key);
    }
    const auto pack = platform::AssetBundle::shared();
    platform::AssetBundle::setShared(std::make_shared<const platform::AssetBundle>(folder.path()));
    auto made = settled(Flares().createFlares());
    // The shared bundle is put back before any assertion, so a failing ASSERT cannot leave the
    // temporary folder in use.
    platform::AssetBundle::setShared(pack);
    ASSERT_TRUE(made.hasError());
    try {
      // Rethrows the stored error, whose message must contain the missing path.
      made.get();
    } catch (const std::exception& error) {
      EXPECT_NE(std::string(error.what()).find(missing), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace terravox
