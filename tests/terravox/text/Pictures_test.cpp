/*
 * Exercises the picture builders end to end. Text is rendered into RGBA textures, and PNG files
 * from a temporary asset bundle become sprites and planes. Helper calls then mirror, clone and
 * tint the resulting groups. The fixture writes the assets, installs them as the shared bundle and
 * pumps the game world's loop until each asynchronous build completes. Results are inspected
 * through the texture's ImageElement and its Uint8Array bytes, or through a group's single child,
 * that child's material and the flags in the group's extra map.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "platform/AssetBundle.h"
#include "support/GameWorld.h"
#include "support/ImageFiles.h"
#include "support/TempFolder.h"
#include "terravox/Plane.h"
#include "terravox/Sprite.h"
#include "terravox/Texture.h"
#include "terravox/Time.h"
#include "terravox/engine/geometries/BoxGeometry.h"
#include "terravox/engine/lights/AmbientLight.h"
#include "terravox/engine/materials/MeshBasicMaterial.h"
#include "terravox/engine/objects/Mesh.h"
#include "terravox/engine/textures/ImageElement.h"
#include "terravox_gl/native_array/Uint8Array.h"

namespace terravox {
namespace {

using engine::Object3D;

// The RGBA bytes of a texture made from pixels.
std::span<const uint8_t> pixelsOf(const engine::Texture& texture) {
  // Works only for a texture whose image variant holds an ImageElement; any other alternative
  // makes std::get throw std::bad_variant_access.
  const auto image = std::get<std::shared_ptr<engine::ImageElement>>(texture.image());
  return std::dynamic_pointer_cast<terravox_gl::Uint8Array>(image->data)->span();
}

::testing::AssertionResult isVector(const engine::Vector3& v, double x, double y, double z) {
  // Compares every component exactly, with no tolerance, and on failure reports the actual vector
  // beside the expected one.
  if (v.x == x && v.y == y && v.z == z) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << v.x << ", " << v.y << ", " << v.z << ") is not (" << x << ", " << y
                                       << ", " << z << ")";
}

const engine::ImageElement& imageOf(const engine::Texture& texture) {
  return *std::get<std::shared_ptr<engine::ImageElement>>(texture.image());
}

class Pictures : public ::testing::Test {
 protected:
  // Writes a 2 by 2 PNG with three bytes per pixel, twelve in all, plus a file that is not an
  // image. It then installs the temporary folder as the shared asset bundle so that asset paths
  // resolve inside it.
  Pictures() {
    Texture::fontfamily = "NanumMyeongjo";
    terravox_test::PngFile png;
    png.width = 2;
    png.height = 2;
    png.rows = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    folder.write("assets/sign.png", terravox_test::writePng(png));
    folder.write("assets/broken.png", std::string_view("not a picture"));
    platform::AssetBundle::setShared(std::make_shared<const platform::AssetBundle>(folder.path()));
  }
  // Clearing the shared bundle keeps later tests from resolving assets through this fixture's
  // folder.
  ~Pictures() override { platform::AssetBundle::setShared(nullptr); }

  // Runs the loop until the future completes: text is drawn and images decoded on worker threads.
  template <typename T>
  T await(const platform::Future<T>& future) {
    // After 30 seconds await throws runtime_error instead of spinning forever on a build that
    // never finishes.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!future.isReady()) {
      if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("the future never completed");
      // Each pass runs whatever the loop has queued, then yields so other threads can progress
      // before isReady is polled again.
      world.loop.runUntilIdle();
      std::this_thread::yield();
    }
    return future.get();
  }
  template <typename T>
  bool fails(const platform::Future<T>& future) {
    try {
      // Any std::exception counts, including await's timeout, so a build that hangs is also
      // reported as failed.
      await(future);
    } catch (const std::exception&) {
      return true;
    }
    return false;
  }

  terravox_test::GameWorld world;
  terravox_test::TempFolder folder;
  const std::string picture = "assets/sign.png";
};

TEST_F(Pictures, TextWrapsAtItsWidthIntoATruncatedUprightTextureMarkedForUpload) {
  const std::string text = "Under the old bridge the river talks all night about the ships that never came back.";
  // The last argument is the width to wrap at and the one before it is the font size, as the
  // designated options passed to makeTextPlane below show.
  const TextTexture oneLine = await(Texture::makeText(text, 0xFFFFFFFF, 0xFF000000, 0, false, 20, 10000));
  const TextTexture wrapped = await(Texture::makeText(text, 0xFFFFFFFF, 0xFF000000, 0, false, 20, 200));
  EXPECT_GT(oneLine.width, 200);
  EXPECT_LE(wrapped.width, 200);
  EXPECT_GE(wrapped.height, 3 * oneLine.height);
  const engine::ImageElement& image = imageOf(*wrapped.texture);
  EXPECT_EQ(image.width, static_cast<int>(wrapped.width));
  EXPECT_EQ(image.height, static_cast<int>(wrapped.height));
  EXPECT_EQ(pixelsOf(*wrapped.texture).size(), static_cast<size_t>(image.width) * image.height * 4);
  // A repeat.y of -1 mirrors the rows so the text stands upright, and a version above 0 marks the
  // texture for upload.
  EXPECT_EQ(wrapped.texture->wrapT, 1000);
  EXPECT_EQ(wrapped.texture->repeat.y, -1);
  EXPECT_GT(wrapped.texture->version, 0);
}

TEST_F(Pictures, TextColourAndBackgroundOpacityReachThePixels) {
  // A short last line, so the image has room right of it that no line's background covers.
  const TextTexture text = await(Texture::makeText("WWWWWW\nW", 0xFFFF9800, 0xFF000000, 0.5, false, 20, 10000));
  const auto pixels = pixelsOf(*text.texture);
  const int width = imageOf(*text.texture).width;
  const int height = imageOf(*text.texture).height;
  auto at = [&](int x, int y) {
    const size_t i = (static_cast<size_t>(y) * width + x) * 4;
    return std::vector<int>{pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
  };
  // The scan looks for the opaque orange of a glyph interior and for black at opacity 0.5, stored
  // as alpha 128 from 0.5 × 255 = 127.5.
  bool glyphCore = false;
  bool background = false;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      glyphCore = glyphCore || at(x, y) == std::vector<int>{255, 152, 0, 255};
      background = background || at(x, y) == std::vector<int>{0, 0, 0, 128};
    }
  }
  EXPECT_TRUE(glyphCore);
  EXPECT_TRUE(background);
  // The bottom-right pixel lies to the right of the short second line, where neither glyphs nor a
  // line background reach, so it stays fully transparent.
  EXPECT_EQ(at(width - 1, height - 1), (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(Pictures, ATextSpriteIsAsManyUnitsAsItsTextHasPixelsAtItsHeight) {
  const TextTexture text = await(Texture::makeText("Marenta", 0xFFFFFFFF, 0xFF000000, 0.5, false, 20, 200));
  const auto sprite = await(Sprite::makeTextSprite("Marenta", 0xFFFFFFFF, 0.5, 200, {.bold = false, .z = 80}));
  // The sprite's scale is the text texture's size in pixels, so one pixel is one unit; the .z
  // option ends up as position.y.
  EXPECT_TRUE(isVector(sprite->scale, text.width, text.height, 1));
  EXPECT_EQ(sprite->position.y, 80);
  const auto& material = sprite->material.single();
  ASSERT_TRUE(material && material->map);
  EXPECT_TRUE(material->transparent);
  EXPECT_TRUE(material->sizeAttenuation);
  EXPECT_EQ(material->map->repeat.y, -1);
}

TEST_F(Pictures, ASpriteStandsOnItsGroupsOriginAndAmbientOnesShareTheAmbientLightsColourObject) {
  auto light = std::make_shared<engine::AmbientLight>(0x666666);
  Time::init(nullptr, nullptr, light);
  // Both loads use the same picture. Only the last flag differs, and it decides whether the sprite
  // takes the ambient light's colour.
  const auto lit = await(Sprite::loadSprite(picture, 0.5, 0.8, true));
  const auto plain = await(Sprite::loadSprite(picture, 0.5, 0.8, false));
  ASSERT_EQ(lit->children().size(), 1u);
  const auto& sprite = *lit->children()[0];
  // Half of the 0.8 height lifts the sprite so that its bottom edge rests on the group's origin.
  EXPECT_EQ(sprite.position.y, 0.4);
  EXPECT_TRUE(isVector(sprite.scale, 0.5, 0.8, 1));
  // This compares pointers, not colour values: the lit material holds the light's own Color
  // object, so later changes to the light reach it.
  EXPECT_EQ(sprite.material.single()->color, light->color);
  EXPECT_TRUE(lit->extra.at("ambient").asBool());
  EXPECT_NE(plain->children()[0]->material.single()->color, light->color);
  EXPECT_FALSE(plain->extra.contains("ambient"));
  EXPECT_EQ(sprite.material.single()->map->repeat.y, -1);

  // Without a recorded ambient light the picture keeps its own colour but is still marked for the tint.
  Time::reset();
  const auto early = await(Sprite::loadSprite(picture, 1, 1, true));
  const engine::Color& own = *early->children()[0]->material.single()->color;
  EXPECT_TRUE(own.r == 1 && own.g == 1 && own.b == 1);
  EXPECT_TRUE(early->extra.at("ambient").asBool());
}

TEST_F(Pictures, MirroringShowsOnEveryCloneAndUnmirroringKeepsTheWrap) {
  // Mirroring at load sets repeat.x to -1 and wrapS to the same wrap value that text textures use
  // for wrapT.
  const auto group = await(Sprite::loadSprite(picture, 2, 3, true, {.flipx = true}));
  const auto& texture = *group->children()[0]->material.single()->map;
  EXPECT_EQ(texture.wrapS, 1000);
  EXPECT_EQ(texture.repeat.x, -1);

  // The clone shares the original's material object, keeps the scale and the half-height offset of
  // 1.5, and copies the ambient flag.
  const auto copy = Sprite::cloneSprite(*group);
  ASSERT_TRUE(copy);
  ASSERT_EQ(copy->children().size(), 1u);
  EXPECT_EQ(copy->children()[0]->material.single(), group->children()[0]->material.single());
  EXPECT_TRUE(isVector(copy->children()[0]->scale, 2, 3, 1));
  EXPECT_EQ(copy->children()[0]->position.y, 1.5);
  EXPECT_TRUE(copy->extra.at("ambient").asBool());

  // Because the material and its map are shared, unmirroring the clone resets repeat.x on the
  // original's texture too, leaving wrapS untouched. Mirroring the original likewise shows up on
  // the clone.
  Texture::flipx(*copy, false);
  EXPECT_EQ(texture.repeat.x, 1);
  EXPECT_EQ(texture.wrapS, 1000);
  Texture::flipx(*group, true);
  EXPECT_EQ(copy->children()[0]->material.single()->map->repeat.x, -1);

  // Nothing to mirror or clone: left alone.
  auto empty = std::make_shared<engine::Group>();
  Texture::flipx(*empty, true);
  EXPECT_EQ(Sprite::cloneSprite(*empty), nullptr);
}

TEST_F(Pictures, AnImageThatCannotBeReadFailsTheSpriteAndThePlane) {
  // A missing file and a file that does not decode both make the future fail, while the valid PNG
  // resolves.
  EXPECT_TRUE(fails(Sprite::loadSprite("assets/nothing-here.png", 1, 1, false)));
  EXPECT_TRUE(fails(Plane::loadPlane("assets/nothing-here.png", 1, 1, false)));
  EXPECT_TRUE(fails(Sprite::loadSprite("assets/broken.png", 1, 1, false)));
  EXPECT_FALSE(fails(Sprite::loadSprite(picture, 1, 1, false)));
}

TEST_F(Pictures, APlaneLiesWithItsWidthAlongTheGroupsZAxisAndIsMarkedAsPlane) {
  auto light = std::make_shared<engine::AmbientLight>(0x666666);
  Time::init(nullptr, nullptr, light);
  const auto group = await(Plane::loadPlane(picture, 2, 1, true, {.doublesided = true}));
  ASSERT_EQ(group->children().size(), 1u);
  const auto& mesh = *group->children()[0];
  EXPECT_TRUE(isVector(mesh.scale, 2, 1, 1));
  // Rotating the unit x axis by the mesh's quaternion lands it on z within 1e-12, so the plane's
  // width runs along the group's z axis.
  engine::Vector3 widthAxis(1, 0, 0);
  widthAxis.applyQuaternion(mesh.quaternion);
  EXPECT_NEAR(widthAxis.x, 0, 1e-12);
  EXPECT_NEAR(widthAxis.z, 1, 1e-12);
  const auto& material = *mesh.material.single();
  // A lit, double-sided plane gets a standard material with side 2 and the light's shared colour.
  // A one-sided plane loaded without the flag gets side 0 and no ambient mark.
  EXPECT_EQ(material.type, "MeshStandardMaterial");
  EXPECT_EQ(material.side, 2);
  EXPECT_TRUE(material.transparent);
  EXPECT_EQ(material.color, light->color);
  EXPECT_EQ(material.map->repeat.y, -1);
  EXPECT_TRUE(group->extra.at("isplane").asBool());
  EXPECT_TRUE(group->extra.at("ambient").asBool());

  const auto oneSided = await(Plane::loadPlane(picture, 2, 1, false));
  EXPECT_EQ(oneSided->children()[0]->material.single()->side, 0);
  EXPECT_FALSE(oneSided->extra.contains("ambient"));
}

TEST_F(Pictures, ATextBoardIsOneUnitWideAndKeepsTheTextsProportions) {
  const TextTexture text = await(Texture::makeText("Inn of the Blue Heron", 0xFF2040FF, 0xFF000000, 0, false, 30, 300));
  const auto board = await(Plane::makeTextPlane("Inn of the Blue Heron", 0xFF2040FF, 0,
                                                {.backgroundcolor = 0xFF000000, .fontSize = 30, .width = 300}));
  ASSERT_EQ(board->children().size(), 1u);
  const auto& mesh = *board->children()[0];
  // The board is one unit wide, so its height is the text's pixel height divided by its pixel
  // width. It sits at the origin and sets nothing in extra.
  EXPECT_TRUE(isVector(mesh.scale, 1, text.height / text.width, 1));
  EXPECT_EQ(mesh.position.y, 0);
  EXPECT_EQ(imageOf(*mesh.material.single()->map).width, static_cast<int>(text.width));
  EXPECT_TRUE(board->extra.empty());
  // An empty text has no width to keep proportions with: a board of no height, not NaN.
  const auto empty = await(Plane::makeTextPlane("", 0xFFFFFFFF, 0.5));
  EXPECT_EQ(empty->children()[0]->scale.y, 0);
}

TEST_F(Pictures, EmissiveColourGoesToEverySingleMaterialOfTheSubtreeAsOneObject) {
  auto box = std::make_shared<engine::BoxGeometry>(1, 1, 1);
  auto root = std::make_shared<engine::Mesh>(box, std::make_shared<engine::MeshBasicMaterial>());
  auto child = std::make_shared<engine::Mesh>(box, std::make_shared<engine::MeshBasicMaterial>());
  auto listed =
      std::make_shared<engine::Mesh>(box, engine::MaterialSlot::List{std::make_shared<engine::MeshBasicMaterial>()});
  root->add(child);
  child->add(listed);
  auto glow = std::make_shared<engine::Color>(1, 0.5, 0);
  // Every single-material slot receives the same glow object, while a material inside a list slot
  // is left without it.
  Texture::setEmissive(*root, glow);
  EXPECT_EQ(root->material.single()->emissive, glow);
  EXPECT_EQ(child->material.single()->emissive, glow);
  EXPECT_NE(listed->material.list()[0]->emissive, glow);
}

}  // namespace
}  // namespace terravox
