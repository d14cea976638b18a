/*
 * Covers Texture's versioning, constructor arguments, ids, clone and copy, uv matrix, disposal and
 * JSON. A texture reaches its pixels through a source that counts its users: clone and copy join
 * it, while dispose and destruction leave it, and the pixels are disposed once the count reaches
 * zero. setNeedsUpdate(true) raises both the texture's and the source's version, so every texture
 * sharing a source sees the others' uploads. toJSON writes the fields in a fixed order and, given
 * an Object3dMeta, records the texture and its image there and returns the stored description on
 * later calls.
 */
#include "terravox/engine/textures/Texture.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Value.h"
#include "terravox/engine/core/Event.h"
#include "terravox/engine/core/Object3dMeta.h"
#include "terravox/engine/textures/CubeTexture.h"
#include "terravox/engine/textures/DataTexture.h"
#include "terravox_gl/native_array/Float32Array.h"
#include "terravox_gl/native_array/Uint8Array.h"

namespace terravox::engine {
namespace {

using platform::Value;
using platform::ValueList;
using platform::ValueMap;
using terravox_gl::Float32Array;
using terravox_gl::Uint8Array;

std::shared_ptr<ImageElement> rgbaImage(int width, int height) {
  // Zeroed RGBA bytes, width * height * 4 of them: 16 for a 2x2 image.
  auto pixels = std::make_shared<Uint8Array>(static_cast<size_t>(width * height * 4));
  return std::make_shared<ImageElement>(pixels, width, height);
}

// Applies a uv matrix to (u, v, 1).
std::pair<double, double> transform(const Matrix3& m, double u, double v) {
  const auto& e = m.elements;
  // The elements are column-major: e[0], e[1] scale u, e[3], e[4] scale v, and e[6], e[7] hold the
  // translation.
  return {e[0] * u + e[3] * v + e[6], e[1] * u + e[4] * v + e[7]};
}

TEST(Texture, NeedsUpdateRaisesTheTextureAndTheSourceVersion) {
  Texture texture;
  EXPECT_EQ(texture.version, 0);
  EXPECT_EQ(texture.source()->version, 0);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(texture.image()));

  // true raises both versions by one.
  texture.setNeedsUpdate(true);
  EXPECT_EQ(texture.version, 1);
  EXPECT_EQ(texture.source()->version, 1);

  // false changes nothing; only true counts.
  texture.setNeedsUpdate(false);
  EXPECT_EQ(texture.version, 1);
  EXPECT_EQ(texture.source()->version, 1);

  // A clone shares the source, so its upload raises the version every sharer's upload compares with.
  auto clone = texture.clone();
  clone->setNeedsUpdate(true);
  EXPECT_EQ(clone->version, 1);
  EXPECT_EQ(texture.version, 1);
  // The clone's own version is 1, but the shared source has reached 2 after both uploads.
  EXPECT_EQ(texture.source()->version, 2);
}

TEST(Texture, ConstructorArgumentsOverrideDefaultsInOrder) {
  auto image = rgbaImage(2, 2);
  // The arguments go in the order image, mapping, wrapS, wrapT, magFilter, minFilter, format,
  // type, anisotropy, encoding, and the checks below give the number stored for each.
  Texture texture(image, CubeReflectionMapping, RepeatWrapping, MirroredRepeatWrapping, NearestFilter,
                  LinearMipmapNearestFilter, RedFormat, FloatType, 8, sRGBEncoding);
  EXPECT_EQ(texture.source()->image(), image);
  EXPECT_EQ(texture.mapping, 301);
  EXPECT_EQ(texture.wrapS, 1000);
  EXPECT_EQ(texture.wrapT, 1002);
  EXPECT_EQ(texture.magFilter, 1003);
  EXPECT_EQ(texture.minFilter, 1007);
  EXPECT_EQ(texture.format, 1028);
  EXPECT_EQ(texture.type, 1015);
  EXPECT_EQ(texture.anisotropy, 8);
  EXPECT_EQ(texture.encoding, 3001);

  // Arguments left as none take the defaults.
  Texture partly(nullptr, std::nullopt, RepeatWrapping);
  EXPECT_FALSE(partly.source()->hasData());
  EXPECT_EQ(partly.mapping, 300);
  EXPECT_EQ(partly.wrapS, 1000);
  EXPECT_EQ(partly.wrapT, 1001);
  EXPECT_EQ(partly.magFilter, 1006);
  EXPECT_EQ(partly.minFilter, 1008);
}

TEST(Texture, IdsRiseByOneAndUuidsDiffer) {
  Texture a;
  Texture b;
  // Each texture takes the next id from one counter and gets its own source with its own uuid.
  EXPECT_EQ(b.id, a.id + 1);
  EXPECT_NE(a.uuid, b.uuid);
  EXPECT_EQ(a.uuid.size(), 36u);
  EXPECT_NE(a.source()->uuid, b.source()->uuid);
}

TEST(Texture, CloneSharesTheSourceWithSeparateTransforms) {
  Texture texture(rgbaImage(4, 4));
  texture.name = "bricks";
  texture.wrapS = RepeatWrapping;
  // Set only to show below that clone does not carry wrapR over.
  texture.wrapR = RepeatWrapping;
  texture.offset.set(0.25, 0.5);
  texture.repeat.set(-1, 2);
  texture.center.set(0.5, 0.5);
  texture.rotation = 0.75;
  texture.matrixAutoUpdate = false;
  // With matrixAutoUpdate off, the matrix is built once here so the clone's elements can be
  // compared with it.
  texture.updateMatrix();
  texture.flipY = false;
  texture.unpackAlignment = 1;
  texture.userData = ValueMap{{"tag", ValueList{1, "two", 3.5}}};
  texture.setNeedsUpdate(true);
  texture.isRenderTargetTexture = true;
  texture.mipmaps.push_back(rgbaImage(2, 2));

  // The clone takes the name, wrapS, transforms, userData and matrix and shares the source, but
  // starts with version 0, the default wrapR, no mipmaps and no render target flag.
  auto clone = texture.clone();
  EXPECT_NE(clone->uuid, texture.uuid);
  // Higher because the clone is created after the texture.
  EXPECT_GT(clone->id, texture.id);
  EXPECT_EQ(clone->source(), texture.source());
  EXPECT_EQ(clone->name, "bricks");
  EXPECT_EQ(clone->wrapS, RepeatWrapping);
  EXPECT_EQ(clone->rotation, 0.75);
  EXPECT_FALSE(clone->matrixAutoUpdate);
  EXPECT_FALSE(clone->flipY);
  EXPECT_EQ(clone->unpackAlignment, 1);
  EXPECT_EQ(Value(clone->userData), Value(texture.userData));
  EXPECT_EQ(clone->matrix.elements, texture.matrix.elements);
  EXPECT_EQ(clone->offset.x, 0.25);
  EXPECT_EQ(clone->repeat.x, -1);
  EXPECT_EQ(clone->center.y, 0.5);
  // Not taken by copy.
  EXPECT_EQ(clone->version, 0);
  EXPECT_EQ(clone->wrapR, ClampToEdgeWrapping);
  EXPECT_TRUE(clone->mipmaps.empty());
  EXPECT_FALSE(clone->isRenderTargetTexture);

  // The transforms are the clone's own.
  clone->offset.set(9, 9);
  clone->repeat.set(3, 3);
  clone->center.set(7, 7);
  clone->matrix.elements[0] = 42;
  EXPECT_EQ(texture.offset.x, 0.25);
  EXPECT_EQ(texture.repeat.x, -1);
  EXPECT_EQ(texture.center.x, 0.5);
  EXPECT_NE(texture.matrix.elements[0], 42);
}

TEST(Texture, CopyRefusesUserDataWithoutJsonForm) {
  Texture source;
  source.name = "holder";
  // A Texture held in userData has no JSON form.
  source.userData = ValueMap{{"object", Value(std::make_shared<Texture>())}};
  Texture target;
  target.name = "kept";
  // copy throws before changing anything, so the target keeps its name and its own source.
  EXPECT_THROW(target.copy(source), std::invalid_argument);
  EXPECT_EQ(target.name, "kept");
  EXPECT_NE(target.source(), source.source());
}

TEST(Texture, UpdateMatrixFollowsOffsetRepeatRotationAndCenter) {
  Texture texture;
  texture.repeat.set(-1, 1);
  // repeat (-1, 1) mirrors u, so (0.25, 0.75) maps to (-0.25, 0.75).
  texture.updateMatrix();
  const auto [mu, mv] = transform(texture.matrix, 0.25, 0.75);
  EXPECT_DOUBLE_EQ(mu, -0.25);
  EXPECT_DOUBLE_EQ(mv, 0.75);

  // Rotating a quarter turn about the centre (0.5, 0.5), then offsetting; changing the transform needs no upload.
  texture.repeat.set(1, 1);
  texture.rotation = M_PI / 2;
  texture.center.set(0.5, 0.5);
  texture.offset.set(0.1, 0.2);
  texture.updateMatrix();
  const auto [ru, rv] = transform(texture.matrix, 1, 0.5);
  // (1, 0.5) is 0.5 right of the centre; turned by -90 degrees in uv space it lands 0.5 below it.
  EXPECT_NEAR(ru, 0.5 + 0.1, 1e-6);
  EXPECT_NEAR(rv, 0.0 + 0.2, 1e-6);
  // Changing the matrix leaves the version at 0.
  EXPECT_EQ(texture.version, 0);
}

// Disposing a texture must never take the pixels away from a clone that still uses them.
TEST(Texture, PixelsLiveUntilTheLastSharingTextureIsDisposed) {
  auto image = rgbaImage(1, 1);
  // Kept to read the pixel array's disposed state after the textures let go of it.
  auto pixels = image->data;
  auto texture = std::make_shared<Texture>(image);
  auto clone = texture->clone();

  std::vector<const EventDispatcher*> targets;
  // The listener records the target of each dispose event.
  texture->addEventListener("dispose", [&](Event& event) { targets.push_back(event.target); });
  texture->dispose();
  ASSERT_EQ(targets.size(), 1u);
  EXPECT_EQ(targets[0], texture.get());
  // The clone still uses the source, so the pixels remain; the user count fell from 2 to 1.
  EXPECT_FALSE(pixels->disposed());
  EXPECT_EQ(clone->source()->users(), 1);

  // A second dispose dispatches again but gives up nothing more.
  texture->dispose();
  EXPECT_EQ(targets.size(), 2u);
  EXPECT_FALSE(pixels->disposed());

  clone->dispose();
  // The last user is gone, so the pixels are disposed and the count is 0.
  EXPECT_TRUE(pixels->disposed());
  EXPECT_EQ(clone->source()->users(), 0);
}

TEST(Texture, ADestroyedTextureStopsCountingAsAUser) {
  auto image = rgbaImage(1, 1);
  auto texture = std::make_shared<Texture>(image);
  {
    auto temporary = texture->clone();
    // Cloning joins the source, giving 2 users.
    EXPECT_EQ(texture->source()->users(), 2);
  }
  // Destroying the clone without dispose still lowers the count to 1, so the next dispose frees
  // the pixels.
  EXPECT_EQ(texture->source()->users(), 1);
  texture->dispose();
  EXPECT_TRUE(image->data->disposed());
}

TEST(Texture, CopyMovesTheUseToTheNewSource) {
  auto oldImage = rgbaImage(1, 1);
  auto newImage = rgbaImage(1, 1);
  Texture target(oldImage);
  Texture keeper(oldImage);
  auto other = std::make_shared<Texture>(newImage);
  const auto oldSource = target.source();

  // keeper was built from the same image but got its own source, so target was oldSource's only
  // user and leaving it drops the count to 0; other's source now has 2 users.
  target.copy(*other);
  EXPECT_EQ(oldSource->users(), 0);
  EXPECT_EQ(other->source()->users(), 2);
  other->dispose();
  // target still uses the new pixels.
  EXPECT_FALSE(newImage->data->disposed());
  target.dispose();
  EXPECT_TRUE(newImage->data->disposed());

  // A disposed texture that copies again becomes a user of what it copied.
  Texture revived(oldImage);
  revived.dispose();
  // revived was its source's only user, so dispose freed the pixels.
  EXPECT_TRUE(oldImage->data->disposed());
  Texture fresh(rgbaImage(1, 1));
  revived.copy(fresh);
  // Even after dispose, copying makes revived a user again: fresh plus revived gives 2.
  EXPECT_EQ(fresh.source()->users(), 2);
}

TEST(Texture, ANewSourceLeavesTheOldOneToItsOtherUsers) {
  auto image = rgbaImage(1, 1);
  Texture original(image);
  Texture copy;
  copy.copy(original);
  // Raises the shared source's version, to show the new source starts again at 0.
  copy.setNeedsUpdate(true);
  const auto sharedSource = original.source();

  // A view over the same pixels, wrapped as a separate image.
  const auto view = std::make_shared<ImageElement>(std::shared_ptr(image->data->viewArray()), 1, 1);
  // copy leaves the shared source for a new one of its own, leaving original as the old source's
  // only user.
  copy.useNewSource(view);
  EXPECT_NE(copy.source(), sharedSource);
  EXPECT_EQ(copy.source()->version, 0);
  EXPECT_EQ(copy.source()->image(), view);
  EXPECT_EQ(copy.source()->users(), 1);
  EXPECT_EQ(sharedSource->users(), 1);

  original.dispose();
  EXPECT_TRUE(image->data->disposed());
  // Disposing the array does not dispose a view over it, and the view is freed only when copy is
  // disposed.
  EXPECT_FALSE(view->data->disposed());
  copy.dispose();
  EXPECT_TRUE(view->data->disposed());
}

TEST(Texture, ADataTextureOverAViewLeavesTheOwnersArrayUsable) {
  Float32Array boneMatrices(16);
  boneMatrices[0] = 1.5f;
  // viewArray shares boneMatrices' memory, so later writes to the array show through the texture.
  auto texture = std::make_shared<DataTexture>(boneMatrices.viewArray(), 2, 2, RGBAFormat, FloatType);
  boneMatrices[1] = 2.5f;
  const auto image = texture->source()->image();
  EXPECT_EQ(image->data->numberAt(1), 2.5);  // the same memory, no copy

  texture->dispose();
  EXPECT_TRUE(image->data->disposed());
  // Disposing the view leaves the owning array undisposed with its values intact.
  EXPECT_FALSE(boneMatrices.disposed());
  EXPECT_EQ(boneMatrices[0], 1.5);
}

TEST(Texture, DisposeFreesEveryFaceOfACubeTexture) {
  ImageList faces;
  for (int i = 0; i < 6; ++i) faces.push_back(rgbaImage(1, 1));
  faces.push_back(std::make_shared<ImageElement>());  // an image without data is skipped
  CubeTexture cube(faces);
  cube.dispose();
  // Only the first six faces have data to check.
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(faces[static_cast<size_t>(i)]->data->disposed()) << i;
}

TEST(Texture, ToJsonListsTheFieldsInOrderAndFillsTheMeta) {
  Texture texture;
  texture.name = "grass";
  texture.repeat.set(4, 2);
  texture.wrapS = RepeatWrapping;
  const ValueMap description = texture.toJSON();
  const std::vector<std::string> keys{
      "metadata",       "uuid",      "name",      "image",      "mapping", "repeat",
      "offset",         "center",    "rotation",  "wrap",       "format",  "type",
      "encoding",       "minFilter", "magFilter", "anisotropy", "flipY",   "premultiplyAlpha",
      "unpackAlignment"};
  EXPECT_EQ(description.keys(), keys);
  // metadata comes first, with version 4.5, the type and the generator.
  EXPECT_EQ(description.at("metadata"),
            Value(ValueMap{{"version", 4.5}, {"type", "Texture"}, {"generator", "Texture.toJSON"}}));
  EXPECT_EQ(description.at("image"), Value(texture.source()->uuid));
  EXPECT_EQ(description.at("repeat"), Value(ValueList{4.0, 2.0}));
  // wrap lists wrapS then wrapT: RepeatWrapping is 1000 and the default is 1001.
  EXPECT_EQ(description.at("wrap"), Value(ValueList{1000, 1001}));
  EXPECT_EQ(description.at("flipY"), Value(true));

  texture.userData = ValueMap{{"kind", "ground"}};
  Object3dMeta meta;
  // With a meta, userData is appended last and the texture and its image are recorded under their
  // uuids, the image with an empty url.
  const ValueMap stored = texture.toJSON(&meta);
  EXPECT_EQ(stored.keys().back(), "userData");
  ASSERT_TRUE(meta.textures.contains(texture.uuid));
  EXPECT_EQ(meta.images.at(texture.source()->uuid), Value(ValueMap{{"uuid", texture.source()->uuid}, {"url", ""}}));

  // Once in the meta, the stored description is the answer, even after a change.
  texture.name = "renamed";
  EXPECT_EQ(texture.toJSON(&meta).at("name"), Value("grass"));
}

}  // namespace
}  // namespace terravox::engine
