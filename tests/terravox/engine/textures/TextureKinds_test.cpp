/*
 * Compares the default settings of Texture and its data, array, 3D and cube kinds through one
 * table, then checks how each kind builds its image. DataTexture and DataArrayTexture wrap the
 * given array with the given size, Data3DTexture starts with a 1x1x1 image without data, and
 * CubeTexture keeps its faces as a list. All kinds share the base defaults such as version 0,
 * offset 0, repeat 1 and no mipmaps, and differ in filters, mipmap generation, flipY and unpack
 * alignment.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "terravox/engine/textures/CubeTexture.h"
#include "terravox/engine/textures/Data3DTexture.h"
#include "terravox/engine/textures/DataArrayTexture.h"
#include "terravox/engine/textures/DataTexture.h"
#include "terravox/engine/textures/Texture.h"
#include "terravox_gl/native_array/Float32Array.h"

namespace terravox::engine {
namespace {

using terravox_gl::Float32Array;

// The settings every kind is judged by; the image is checked separately.
struct Defaults {
  // The class name t.className() must report for this row.
  const char* kind;
  // Held through the base type so one loop can read every kind's fields.
  std::shared_ptr<Texture> texture;
  int mapping, wrapS, wrapT, wrapR, magFilter, minFilter, format, type, anisotropy, encoding;
  bool generateMipmaps, flipY;
  int unpackAlignment;
};

TEST(TextureKinds, DefaultsOfEachKind) {
  // The data kinds turn off mipmap generation and flipY and use alignment 1; the array kind also
  // uses 1003 for both filters and the 3D kind 1006 for both, while CubeTexture keeps mipmaps and
  // alignment 4 but turns flipY off.
  const Defaults table[] = {
      {"Texture", std::make_shared<Texture>(), 300, 1001, 1001, 1001, 1006, 1008, 1023, 1009, 1, 3000, true, true, 4},
      {"DataTexture", std::make_shared<DataTexture>(), 300, 1001, 1001, 1001, 1006, 1008, 1023, 1009, 1, 3000, false,
       false, 1},
      {"DataArrayTexture", std::make_shared<DataArrayTexture>(), 300, 1001, 1001, 1001, 1003, 1003, 1023, 1009, 1, 3000,
       false, false, 1},
      {"Data3DTexture", std::make_shared<Data3DTexture>(), 300, 1001, 1001, 1001, 1006, 1006, 1023, 1009, 1, 3000,
       false, false, 1},
      {"CubeTexture", std::make_shared<CubeTexture>(), 300, 1001, 1001, 1001, 1006, 1008, 1023, 1009, 1, 3000, true,
       false, 4},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.kind);
    const Texture& t = *row.texture;
    EXPECT_EQ(t.className(), row.kind);
    EXPECT_EQ(t.mapping, row.mapping);
    EXPECT_EQ(t.wrapS, row.wrapS);
    EXPECT_EQ(t.wrapT, row.wrapT);
    EXPECT_EQ(t.wrapR, row.wrapR);
    EXPECT_EQ(t.magFilter, row.magFilter);
    EXPECT_EQ(t.minFilter, row.minFilter);
    EXPECT_EQ(t.format, row.format);
    EXPECT_EQ(t.type, row.type);
    EXPECT_EQ(t.anisotropy, row.anisotropy);
    EXPECT_EQ(t.encoding, row.encoding);
    EXPECT_EQ(t.generateMipmaps, row.generateMipmaps);
    EXPECT_EQ(t.flipY, row.flipY);
    EXPECT_EQ(t.unpackAlignment, row.unpackAlignment);
    EXPECT_EQ(t.version, 0);
    EXPECT_EQ(t.offset.x, 0);
    EXPECT_EQ(t.repeat.y, 1);
    EXPECT_EQ(t.rotation, 0);
    EXPECT_TRUE(t.matrixAutoUpdate);
    EXPECT_FALSE(t.premultiplyAlpha);
    EXPECT_FALSE(t.internalFormat.has_value());
    EXPECT_FALSE(t.isRenderTargetTexture);
    EXPECT_TRUE(t.mipmaps.empty());
  }
}

TEST(TextureKinds, DataTextureWrapsTheGivenArray) {
  // 4 x 4 texels times 4 channels for RGBA is 64 floats.
  auto data = std::make_shared<Float32Array>(4 * 4 * 4);
  DataTexture texture(data, 4, 4, RGBAFormat, FloatType);
  const auto image = texture.source()->image();
  ASSERT_TRUE(image);
  // The image holds the very array passed in, not a copy.
  EXPECT_EQ(image->data, data);
  EXPECT_EQ(image->width, 4);
  EXPECT_EQ(image->height, 4);
  EXPECT_EQ(image->depth, 1);
  EXPECT_TRUE(image->complete);
  EXPECT_EQ(texture.format, RGBAFormat);
  EXPECT_EQ(texture.type, FloatType);
}

TEST(TextureKinds, DataArrayTextureFromAnArrayAloneIsOneTexel) {
  auto data = std::make_shared<Float32Array>(4);
  // Given only an array, width, height and depth are all 1, whatever its length (here 4 floats).
  DataArrayTexture texture(data);
  const auto image = texture.source()->image();
  ASSERT_TRUE(image);
  EXPECT_EQ(image->data, data);
  EXPECT_EQ(image->width, 1);
  EXPECT_EQ(image->height, 1);
  EXPECT_EQ(image->depth, 1);
  EXPECT_TRUE(image->complete);

  // 2 wide, 3 high and 5 layers with 4 floats per texel is 120 floats.
  DataArrayTexture layered(std::make_shared<Float32Array>(2 * 3 * 5 * 4), 2, 3, 5);
  EXPECT_EQ(layered.source()->image()->depth, 5);
}

TEST(TextureKinds, Data3DTextureHasOneEmptyImage) {
  Data3DTexture texture;
  const auto image = texture.source()->image();
  ASSERT_TRUE(image);
  EXPECT_EQ(image->data, nullptr);
  EXPECT_EQ(image->width, 1);
  EXPECT_EQ(image->height, 1);
  EXPECT_EQ(image->depth, 1);
  EXPECT_TRUE(image->complete);
}

TEST(TextureKinds, CubeTextureHoldsItsFacesAsAList) {
  CubeTexture empty;
  // An empty cube still has a non-null image list, and hasData reports true for it.
  ASSERT_NE(empty.source()->images(), nullptr);
  EXPECT_TRUE(empty.images().empty());
  EXPECT_TRUE(empty.source()->hasData());

  ImageList faces;
  // Six 8x8 faces without pixel data.
  for (int i = 0; i < 6; ++i) faces.push_back(std::make_shared<ImageElement>(nullptr, 8, 8));
  CubeTexture cube(faces, CubeReflectionMapping);
  EXPECT_EQ(cube.images(), faces);
  EXPECT_EQ(cube.mapping, CubeReflectionMapping);
  EXPECT_FALSE(cube.flipY);
}

}  // namespace
}  // namespace terravox::engine
