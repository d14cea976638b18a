/*
 * Drives the WebGL texture manager against a recording GL object and checks the exact calls it
 * emits, the texture-memory counter and which GL texture name each engine texture ends up bound
 * to. Each test builds a fresh Managers bundle and flags textures with setNeedsUpdate. It then
 * calls setTexture2D, setTextureCube or setTexture2DArray and reads the recorded calls back with
 * callTexts or count, often after clearCalls so that only one step is seen. GL textures are shared
 * by source and cache key, so many tests clone or copy textures and dispose them in a chosen order
 * to check reference counting and deletion. Console::Capture collects the warnings the manager
 * prints.
 */
#include "terravox/engine/renderers/webgl/WebGLTextures.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Console.h"
#include "support/WebGLManagers.h"
#include "terravox/engine/constants.h"
#include "terravox/engine/textures/CubeTexture.h"
#include "terravox/engine/textures/DataArrayTexture.h"
#include "terravox/engine/textures/DataTexture.h"
#include "terravox/engine/textures/Texture.h"
#include "terravox_gl/native_array/Float32Array.h"

namespace terravox::engine {
namespace {

using Calls = std::vector<std::string>;
using Managers = terravox_test::WebGLManagers;
using terravox_test::rgbaImage;

// The placeholders take the first two texture names, so the first texture the manager makes is 3.
constexpr uint32_t kFirstTexture = 3;

// Returns a texture over the image that is already marked for upload. Without setNeedsUpdate,
// setTexture2D only binds the placeholder, as the never-flagged test shows.
std::shared_ptr<Texture> flaggedTexture(std::shared_ptr<ImageElement> image) {
  auto texture = std::make_shared<Texture>(std::move(image));
  texture->setNeedsUpdate(true);
  return texture;
}

TEST(WebGLTexturesTest, TheDefaultCacheKeyConcatenatesTheSettings) {
  Managers m;
  Texture texture;
  // The key is compared as an opaque string. The second expectation checks that changing wrapS,
  // flipY and encoding changes it.
  EXPECT_EQ(m.textures.getTextureCacheKey(texture), "10011001100610081null10231009truefalsetrue43000");
  texture.wrapS = RepeatWrapping;
  texture.flipY = false;
  texture.encoding = sRGBEncoding;
  EXPECT_EQ(m.textures.getTextureCacheKey(texture), "10001001100610081null10231009truefalsefalse43001");
}

TEST(WebGLTexturesTest, AFirstUploadAllocatesTheWholeMipChainAndUploadsLevelZero) {
  Managers m;
  const auto texture = flaggedTexture(rgbaImage(1024, 512));
  // A 1024x512 RGBA image with the default minification filter: storage for 11 levels is allocated
  // once with texStorage2D. Only level 0 gets pixels (1024*512*4 = 2097152 bytes), and
  // generateMipmap fills the other levels.
  m.textures.setTexture2D(*texture, 0);
  const Calls expected = {
      "createTexture()",
      "activeTexture(33984)",
      "bindTexture(3553, 3)",
      "pixelStorei(3317, 4)",
      "texParameteri(3553, 10242, 33071)",
      "texParameteri(3553, 10243, 33071)",
      "texParameteri(3553, 10240, 9729)",
      "texParameteri(3553, 10241, 9987)",
      "texStorage2D(3553, 11, 32856, 1024, 512)",
      "texSubImage2D(3553, 0, 0, 0, 1024, 512, 6408, 5121, Uint8Array(2097152))",
      "generateMipmap(3553)",
  };
  EXPECT_EQ(m.gl.callTexts(), expected);
  // One GL texture has been allocated, so it is counted once.
  EXPECT_EQ(m.info.memory.textures, 1);
  EXPECT_EQ(m.textures.glTexture(*texture), kFirstTexture);

  // Unchanged: only bound again.
  m.gl.clearCalls();
  // Unit 0 is still the active one, so no activeTexture call is expected either.
  m.textures.setTexture2D(*texture, 0);
  EXPECT_EQ(m.gl.callTexts(), (Calls{"bindTexture(3553, 3)"}));
}

TEST(WebGLTexturesTest, LinearMinificationAllocatesOneLevelAndGeneratesNoMipmaps) {
  Managers m;
  const auto texture = flaggedTexture(rgbaImage(1024, 512));
  // A non-mipmap filter alone drops the level count to 1 and skips generateMipmap, even though
  // generateMipmaps stays true.
  texture->minFilter = LinearFilter;
  m.textures.setTexture2D(*texture, 0);
  EXPECT_EQ(m.gl.callTexts("texStorage2D"), (Calls{"texStorage2D(3553, 1, 32856, 1024, 512)"}));
  EXPECT_EQ(m.gl.count("generateMipmap"), 0u);
}

TEST(WebGLTexturesTest, MipLevelsAreTheBitWidthOfTheLargerSide) {
  Managers m;
  const struct {
    int width;
    int height;
    int minFilter;
    bool generateMipmaps;
    int levels;
  } cases[] = {
      {1024, 512, LinearMipmapLinearFilter, true, 11}, {1000, 1000, LinearMipmapLinearFilter, true, 10},
      {1, 1, LinearMipmapLinearFilter, true, 1},       {1023, 3, NearestMipmapNearestFilter, true, 10},
      {1025, 3, LinearMipmapNearestFilter, true, 11},  {512, 512, NearestFilter, true, 1},
      {512, 512, LinearMipmapLinearFilter, false, 1},
  };
  // getMipLevels is called directly with a pixel-less image, since only the size matters. 1024 and
  // 1025 need 11 binary digits, 1000 and 1023 need 10, and 1 needs 1. A non-mipmap filter or
  // generateMipmaps false gives 1 at any size.
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height << ", filter " << c.minFilter);
    Texture texture;
    texture.minFilter = c.minFilter;
    texture.generateMipmaps = c.generateMipmaps;
    EXPECT_EQ(m.textures.getMipLevels(texture, ImageElement(nullptr, c.width, c.height)), c.levels);
  }
}

TEST(WebGLTexturesTest, InternalFormatsFollowFormatTypeAndEncoding) {
  Managers m;
  const struct {
    int glFormat;
    int glType;
    int encoding;
    int internalFormat;
  } cases[] = {
      {6403, 5126, 3000, 33326}, {6403, 5131, 3000, 33325}, {6403, 5121, 3000, 33321}, {33319, 5126, 3000, 33328},
      {33319, 5131, 3000, 33327}, {33319, 5121, 3000, 33323}, {6407, 5126, 3000, 34837}, {6407, 5131, 3000, 34843},
      {6407, 5121, 3000, 32849}, {6408, 5126, 3000, 34836}, {6408, 5131, 3000, 34842}, {6408, 5121, 3000, 32856},
      {6408, 5121, 3001, 35907}, {6408, 32819, 3000, 32854}, {6408, 32820, 3000, 32855}, {6402, 5125, 3000, 6402},
  };
  // Neighbouring rows differ in one input, so a failing row shows which input the mapping got
  // wrong. The 6408/5121 pair maps differently under encoding 3001 than under 3000, and the last
  // row expects its format back unchanged.
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.glFormat << ", " << c.glType << ", " << c.encoding);
    EXPECT_EQ(m.textures.getInternalFormat(c.glFormat, c.glType, c.encoding), c.internalFormat);
  }
}

TEST(WebGLTexturesTest, FloatAndSRGBTexturesGetTheirSizedFormats) {
  Managers m;
  // A 2x2 RGBA float data texture holds 2*2*4 = 16 floats, which are uploaded as the typed array.
  // The expected calls show 1 level here but 2 levels for the 2x2 image texture with its default
  // filter.
  const auto floats = std::make_shared<DataTexture>(std::make_shared<terravox_gl::Float32Array>(16), 2, 2,
                                                    RGBAFormat, FloatType);
  floats->setNeedsUpdate(true);
  const auto srgb = flaggedTexture(rgbaImage(2, 2));
  srgb->encoding = sRGBEncoding;
  m.textures.setTexture2D(*floats, 0);
  m.textures.setTexture2D(*srgb, 1);
  EXPECT_EQ(m.gl.callTexts("texStorage2D"),
            (Calls{"texStorage2D(3553, 1, 34836, 2, 2)", "texStorage2D(3553, 2, 35907, 2, 2)"}));
  EXPECT_EQ(m.gl.callTexts("texSubImage2D")[0], "texSubImage2D(3553, 0, 0, 0, 2, 2, 6408, 5126, Float32Array(16))");
}

TEST(WebGLTexturesTest, TexturesOfOneSourceAndKeyShareOneGLTextureUntilTheLastIsDisposed) {
  Managers m;
  const auto first = flaggedTexture(rgbaImage(4, 4));
  // The clone shares the source, and no setting differs, so both textures resolve to the same
  // source and key.
  const std::shared_ptr<Texture> second = first->clone();
  second->setNeedsUpdate(true);
  m.textures.setTexture2D(*first, 0);
  m.textures.setTexture2D(*second, 1);
  // The second setTexture2D finds the existing entry and neither creates nor uploads again.
  EXPECT_EQ(m.gl.count("createTexture"), 1u);
  EXPECT_EQ(m.gl.count("texStorage2D"), 1u);
  EXPECT_EQ(m.gl.count("texSubImage2D"), 1u);
  EXPECT_EQ(m.textures.glTexture(*second), kFirstTexture);
  EXPECT_EQ(m.info.memory.textures, 1);

  m.gl.clearCalls();
  // Disposing one of two users only drops a reference. The GL texture is deleted with the last
  // user.
  first->dispose();
  EXPECT_EQ(m.gl.count("deleteTexture"), 0u);
  EXPECT_EQ(m.info.memory.textures, 1);
  second->dispose();
  EXPECT_EQ(m.gl.callTexts(), (Calls{"deleteTexture(3)"}));
  EXPECT_EQ(m.info.memory.textures, 0);
  // Disposal also removes the properties entries of both textures.
  EXPECT_FALSE(m.properties.has(*first));
  EXPECT_FALSE(m.properties.has(*second));

  // The source's entries went with the last user: a new user of the source (given new pixels, since the last
  // dispose freed them) gets a new GL texture.
  const std::shared_ptr<Texture> third = std::make_shared<Texture>();
  // third takes first's settings and source, so it has the same key. The new name 4 shows that the
  // freed entry is not reused.
  third->copy(*first);
  third->source()->data = rgbaImage(4, 4);
  third->setNeedsUpdate(true);
  m.textures.setTexture2D(*third, 0);
  EXPECT_EQ(m.textures.glTexture(*third), 4u);
}

TEST(WebGLTexturesTest, ASettingChangeTakesEffectWithTheNextVersionOnANewGLTexture) {
  Managers m;
  const auto texture = flaggedTexture(rgbaImage(4, 4));
  m.textures.setTexture2D(*texture, 0);
  // A setting change without a new version leaves the binding as it was. Only name 3 is bound
  // again.
  texture->wrapS = RepeatWrapping;
  m.gl.clearCalls();
  m.textures.setTexture2D(*texture, 0);
  EXPECT_EQ(m.gl.callTexts(), (Calls{"bindTexture(3553, 3)"}));

  // With the new version the key differs, so name 4 is created, configured and uploaded. Name 3
  // had no other user and is deleted, so the memory count stays at 1.
  texture->setNeedsUpdate(true);
  m.gl.clearCalls();
  m.textures.setTexture2D(*texture, 0);
  EXPECT_EQ(m.gl.callTexts("createTexture"), (Calls{"createTexture()"}));
  EXPECT_EQ(m.gl.callTexts("deleteTexture"), (Calls{"deleteTexture(3)"}));
  EXPECT_EQ(m.gl.callTexts("bindTexture"), (Calls{"bindTexture(3553, 4)"}));
  // The first texParameteri now carries the repeat value for wrapS.
  EXPECT_EQ(m.gl.callTexts("texParameteri")[0], "texParameteri(3553, 10242, 10497)");
  EXPECT_EQ(m.gl.count("texStorage2D"), 1u);
  EXPECT_EQ(m.gl.count("texSubImage2D"), 1u);
  EXPECT_EQ(m.info.memory.textures, 1);
}

TEST(WebGLTexturesTest, ANewKeyKeepsTheOldGLTextureWhileAnotherTextureUsesIt) {
  Managers m;
  const auto first = flaggedTexture(rgbaImage(4, 4));
  const std::shared_ptr<Texture> second = first->clone();
  second->setNeedsUpdate(true);
  m.textures.setTexture2D(*first, 0);
  m.textures.setTexture2D(*second, 0);
  // first moves to a new key while second keeps the old one. first gets name 4, name 3 stays alive
  // for second, and two textures are counted.
  first->wrapT = MirroredRepeatWrapping;
  first->setNeedsUpdate(true);
  m.textures.setTexture2D(*first, 0);
  EXPECT_EQ(m.gl.count("deleteTexture"), 0u);
  EXPECT_EQ(m.textures.glTexture(*first), 4u);
  EXPECT_EQ(m.textures.glTexture(*second), kFirstTexture);
  EXPECT_EQ(m.info.memory.textures, 2);
}

TEST(WebGLTexturesTest, ATextureCopiedOntoAnotherSourceMovesToThatSourcesGLTexture) {
  Managers m;
  const auto first = flaggedTexture(rgbaImage(2, 2));
  const auto second = flaggedTexture(rgbaImage(2, 2));
  m.textures.setTexture2D(*first, 0);
  m.textures.setTexture2D(*second, 1);
  ASSERT_EQ(m.info.memory.textures, 2);

  // Same settings, so the same key, but on the other source: the first texture joins the second's GL texture and
  // its own, now unused, is deleted.
  first->copy(*second);
  first->setNeedsUpdate(true);
  m.gl.clearCalls();
  m.textures.setTexture2D(*first, 0);
  // Name 4 already belonged to second. first's old name 3 had no other user, so it is deleted.
  EXPECT_EQ(m.gl.callTexts("deleteTexture"), (Calls{"deleteTexture(3)"}));
  EXPECT_EQ(m.textures.glTexture(*first), 4u);
  EXPECT_EQ(m.info.memory.textures, 1);

  // first and second now share name 4, so it survives first's dispose. The deleteTexture(3) in the
  // later list is left over from the earlier step, because the calls were not cleared.
  first->dispose();
  EXPECT_EQ(m.info.memory.textures, 1);
  second->dispose();
  EXPECT_EQ(m.gl.callTexts("deleteTexture"), (Calls{"deleteTexture(3)", "deleteTexture(4)"}));
  EXPECT_EQ(m.info.memory.textures, 0);
}

TEST(WebGLTexturesTest, ATextureWhoseGLTextureWasDeletedDirectlyGetsANewOne) {
  Managers m;
  const auto texture = flaggedTexture(rgbaImage(2, 2));
  m.textures.setTexture2D(*texture, 0);
  // deleteTexture frees the GL texture outside dispose. The next flagged use allocates name 4 and
  // its storage again, and memory counts one texture, not two.
  m.textures.deleteTexture(*texture);
  texture->setNeedsUpdate(true);
  m.textures.setTexture2D(*texture, 0);
  EXPECT_EQ(m.textures.glTexture(*texture), 4u);
  EXPECT_EQ(m.gl.count("texStorage2D"), 2u);
  EXPECT_EQ(m.info.memory.textures, 1);
}

TEST(WebGLTexturesTest, AnImageOfAnotherSizeGetsNewStorageThatEverySharerUses) {
  Managers m;
  const auto first = flaggedTexture(rgbaImage(2, 2));
  first->minFilter = LinearFilter;
  const std::shared_ptr<Texture> second = first->clone();
  second->setNeedsUpdate(true);
  m.textures.setTexture2D(*first, 0);
  m.textures.setTexture2D(*second, 1);

  // The same size again goes into the storage that exists.
  first->source()->data = rgbaImage(2, 2);
  first->setNeedsUpdate(true);
  m.gl.clearCalls();
  m.textures.setTexture2D(*first, 0);
  // Same 2x2 size: no texStorage2D, just a texSubImage2D of 2*2*4 = 16 bytes into the existing
  // level 0.
  EXPECT_EQ(m.gl.count("texStorage2D"), 0u);
  EXPECT_EQ(m.gl.callTexts("texSubImage2D"), (Calls{"texSubImage2D(3553, 0, 0, 0, 2, 2, 6408, 5121, Uint8Array(16))"}));

  // A 4x4 image does not fit the immutable 2x2 storage. Name 3 is deleted, and a new texture gets
  // 4x4 storage and a 64-byte upload.
  first->source()->data = rgbaImage(4, 4);
  first->setNeedsUpdate(true);
  m.gl.clearCalls();
  m.textures.setTexture2D(*first, 0);
  EXPECT_EQ(m.gl.callTexts("deleteTexture"), (Calls{"deleteTexture(3)"}));
  EXPECT_EQ(m.gl.callTexts("texStorage2D"), (Calls{"texStorage2D(3553, 1, 32856, 4, 4)"}));
  EXPECT_EQ(m.gl.callTexts("texSubImage2D"), (Calls{"texSubImage2D(3553, 0, 0, 0, 4, 4, 6408, 5121, Uint8Array(64))"}));
  EXPECT_EQ(m.info.memory.textures, 1);

  m.gl.clearCalls();
  // second was never flagged again, yet it now binds name 4. The reallocation therefore updated
  // the shared entry, not only first's.
  m.textures.setTexture2D(*second, 1);
  EXPECT_EQ(m.gl.callTexts(), (Calls{"activeTexture(33985)", "bindTexture(3553, 4)"}));
  second->dispose();
  // Both users are gone and only name 4 is left to delete.
  first->dispose();
  EXPECT_EQ(m.gl.callTexts("deleteTexture"), (Calls{"deleteTexture(4)"}));
  EXPECT_EQ(m.info.memory.textures, 0);
}

TEST(WebGLTexturesTest, ImagesWithoutPixelsAreNeverUploadedAndThePlaceholderStays) {
  const struct {
    const char* name;
    std::shared_ptr<ImageElement> image;
    bool freePixels;
  } cases[] = {
      {"0 x 0", std::make_shared<ImageElement>(std::make_shared<terravox_gl::Uint8Array>(0), 0, 0), false},
      {"no data", std::make_shared<ImageElement>(nullptr, 4, 4), false},
      {"pixels freed", rgbaImage(4, 4), true},
  };
  // Each case uses its own Managers, so placeholders and unit state start fresh.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Managers m;
    const auto texture = flaggedTexture(c.image);
    // The pixels are freed after flagging, so the upload step must notice the missing data when
    // setTexture2D runs.
    if (c.freePixels) c.image->dispose();
    platform::Console::Capture capture;
    m.textures.setTexture2D(*texture, 0);
    m.textures.setTexture2D(*texture, 0);
    // Both calls bind placeholder 1 with no warning and no allocation. activeTexture appears once
    // because unit 0 stays active.
    EXPECT_EQ(m.gl.callTexts(), (Calls{"activeTexture(33984)", "bindTexture(3553, 1)", "bindTexture(3553, 1)"}));
    EXPECT_TRUE(capture.lines().empty());
    EXPECT_EQ(m.info.memory.textures, 0);
  }
}

TEST(WebGLTexturesTest, ADisposedCloneLeavesItsSiblingsPixelsForTheirUpload) {
  Managers m;
  const auto original = flaggedTexture(rgbaImage(2, 2));
  const std::shared_ptr<Texture> clone = original->clone();
  clone->setNeedsUpdate(true);
  // Disposing the original must not free pixels that the clone's pending upload still needs; the
  // 16 bytes of 2x2 RGBA still arrive.
  original->dispose();
  m.textures.setTexture2D(*clone, 0);
  EXPECT_EQ(m.gl.callTexts("texSubImage2D"), (Calls{"texSubImage2D(3553, 0, 0, 0, 2, 2, 6408, 5121, Uint8Array(16))"}));
}

TEST(WebGLTexturesTest, AFlaggedTextureWithoutAnImageIsReportedAtEveryDraw) {
  const struct {
    const char* name;
    SourceData data;
  } cases[] = {{"no data", std::monostate()}, {"null image", std::shared_ptr<ImageElement>()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Managers m;
    // Two ways to have no image: an empty SourceData variant and a null pointer. Unlike the
    // pixel-less images above, both print the message, once per call.
    Texture texture(c.data);
    texture.setNeedsUpdate(true);
    platform::Console::Capture capture;
    m.textures.setTexture2D(texture, 2);
    m.textures.setTexture2D(texture, 2);
    const std::string message = "ENGINE.WebGLRenderer: Texture marked for update but image is null";
    EXPECT_EQ(capture.lines(), (Calls{message, message}));
    EXPECT_EQ(m.gl.callTexts(), (Calls{"activeTexture(33986)", "bindTexture(3553, 1)", "bindTexture(3553, 1)"}));
  }
}

TEST(WebGLTexturesTest, RowsAreUploadedAsTheyAreWithOnlyTheAlignmentSet) {
  Managers m;
  const auto texture = flaggedTexture(rgbaImage(2, 2));
  // flipY defaults to true, yet the only pixelStorei call is the alignment, taken from
  // unpackAlignment (1 here, 4 in the first-upload test).
  ASSERT_TRUE(texture->flipY);
  texture->unpackAlignment = 1;
  m.textures.setTexture2D(*texture, 0);
  EXPECT_EQ(m.gl.callTexts("pixelStorei"), (Calls{"pixelStorei(3317, 1)"}));
}

TEST(WebGLTexturesTest, TheTenthSamplerOnEightUnitsIsWarnedAboutAndStillHandedOut) {
  // The parameter override sets the unit limit that the warnings quote, 8.
  Managers m({{34930, 8}});
  platform::Console::Capture capture;
  int unit = -1;
  // Units 0 to 9 are handed out. A warning is printed for the 9th and 10th allocations, whose
  // counts 8 and 9 reach the limit of 8.
  for (int i = 0; i < 10; ++i) unit = m.textures.allocateTextureUnit();
  EXPECT_EQ(unit, 9);
  EXPECT_EQ(capture.lines(),
            (Calls{"ENGINE.WebGLTextures: Trying to use 8 texture units while this GPU supports only 8",
                   "ENGINE.WebGLTextures: Trying to use 9 texture units while this GPU supports only 8"}));
  // resetTextureUnits makes the next allocation start at 0 again.
  m.textures.resetTextureUnits();
  EXPECT_EQ(m.textures.allocateTextureUnit(), 0);
}

TEST(WebGLTexturesTest, EncodingProblemsAreReportedAndTheUploadGoesOn) {
  const struct {
    int format;
    int type;
    int encoding;
    std::vector<std::string> lines;
  } cases[] = {
      {RGBAFormat, UnsignedByteType, RGBEEncoding, {"ENGINE.WebGLTextures: Unsupported texture encoding: 3002"}},
      {RGBAFormat, FloatType, sRGBEncoding,
       {"ENGINE.WebGLTextures: sRGB encoded textures have to use RGBAFormat and UnsignedByteType."}},
      {RGBAFormat, UnsignedByteType, sRGBEncoding, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.encoding);
    Managers m;
    const auto texture = flaggedTexture(rgbaImage(1, 1));
    texture->format = c.format;
    texture->type = c.type;
    texture->encoding = c.encoding;
    // A float type needs float pixels, so the image is replaced by a 1x1 Float32Array of 4 values.
    if (c.type == FloatType) texture->source()->data = std::make_shared<ImageElement>(
        std::make_shared<terravox_gl::Float32Array>(4), 1, 1);
    platform::Console::Capture capture;
    m.textures.setTexture2D(*texture, 0);
    // Warnings do not stop the upload: texSubImage2D runs once in every case, and the valid sRGB
    // case prints nothing.
    EXPECT_EQ(capture.lines(), c.lines);
    EXPECT_EQ(m.gl.count("texSubImage2D"), 1u);
  }
}

TEST(WebGLTexturesTest, AnisotropyIsLimitedByTheDriverAndTakenBackWhenLowered) {
  // The driver parameter caps anisotropy at 8. A request of 16 is sent as 8.0, and lowering to 1
  // on the next version sends 1.0 explicitly.
  Managers m({{34047, 8.0}});
  const auto texture = flaggedTexture(rgbaImage(2, 2));
  texture->anisotropy = 16;
  m.textures.setTexture2D(*texture, 0);
  texture->anisotropy = 1;
  texture->setNeedsUpdate(true);
  m.textures.setTexture2D(*texture, 0);
  EXPECT_EQ(m.gl.callTexts("texParameterf"),
            (Calls{"texParameterf(3553, 34046, 8.0)", "texParameterf(3553, 34046, 1.0)"}));
}

TEST(WebGLTexturesTest, AWrapOrFilterOutsideTheTablesIsAnError) {
  Managers m;
  const auto texture = flaggedTexture(rgbaImage(2, 2));
  // 999 is in neither lookup table, so the lookup throws out_of_range and nothing unknown is sent.
  texture->wrapS = 999;
  EXPECT_THROW(m.textures.setTexture2D(*texture, 0), std::out_of_range);
}

TEST(WebGLTexturesTest, ArrayTexturesUploadAllLayersWithClampedDepthWrapping) {
  Managers m;
  // 2x2 pixels in 3 layers of RGBA floats: 2*2*3*4 = 48 values. The expected calls show alignment
  // 1, nearest filters, three clamped wrap parameters, one level, and all layers sent in a single
  // texSubImage3D.
  DataArrayTexture texture(std::make_shared<terravox_gl::Float32Array>(2 * 2 * 3 * 4), 2, 2, 3);
  texture.type = FloatType;
  texture.setNeedsUpdate(true);
  m.textures.setTexture2DArray(texture, 1);
  const Calls expected = {
      "createTexture()",
      "activeTexture(33985)",
      "bindTexture(35866, 3)",
      "pixelStorei(3317, 1)",
      "texParameteri(35866, 10242, 33071)",
      "texParameteri(35866, 10243, 33071)",
      "texParameteri(35866, 32882, 33071)",
      "texParameteri(35866, 10240, 9728)",
      "texParameteri(35866, 10241, 9728)",
      "texStorage3D(35866, 1, 34836, 2, 2, 3)",
      "texSubImage3D(35866, 0, 0, 0, 0, 2, 2, 3, 6408, 5126, Float32Array(48))",
  };
  EXPECT_EQ(m.gl.callTexts(), expected);
}

TEST(WebGLTexturesTest, ATextureThatWasNeverFlaggedBindsThePlaceholderOfItsTarget) {
  Managers m;
  Texture plain;
  CubeTexture cube;
  DataArrayTexture layers;
  m.textures.setTexture2D(plain, 0);
  m.textures.setTextureCube(cube, 1);
  m.textures.setTexture2DArray(layers, 2);
  // Each target binds its own placeholder: names 1 and 2 for 2D and cube, and 0 for the array
  // target.
  EXPECT_EQ(m.gl.callTexts(), (Calls{"activeTexture(33984)", "bindTexture(3553, 1)", "activeTexture(33985)",
                                     "bindTexture(34067, 2)", "activeTexture(33986)", "bindTexture(35866, 0)"}));
}

TEST(WebGLTexturesTest, ACubeOfSixFacesIsUploadedFaceByFace) {
  Managers m;
  ImageList faces;
  for (int i = 0; i < 6; ++i) faces.push_back(rgbaImage(2, 2));
  // Six 2x2 faces: storage is allocated once on the cube target. Each face is then uploaded to its
  // own face target in order; the first and last are checked.
  CubeTexture cube(faces);
  cube.minFilter = LinearFilter;
  cube.setNeedsUpdate(true);
  m.textures.setTextureCube(cube, 0);
  EXPECT_EQ(m.gl.callTexts("texStorage2D"), (Calls{"texStorage2D(34067, 1, 32856, 2, 2)"}));
  const Calls uploads = m.gl.callTexts("texSubImage2D");
  ASSERT_EQ(uploads.size(), 6u);
  EXPECT_EQ(uploads[0], "texSubImage2D(34069, 0, 0, 0, 2, 2, 6408, 5121, Uint8Array(16))");
  EXPECT_EQ(uploads[5], "texSubImage2D(34074, 0, 0, 0, 2, 2, 6408, 5121, Uint8Array(16))");

  // Five faces are not a cube: only the placeholder is bound.
  Managers other;
  faces.pop_back();
  CubeTexture incomplete(faces);
  incomplete.setNeedsUpdate(true);
  // The incomplete cube is flagged, yet nothing is created or uploaded.
  other.textures.setTextureCube(incomplete, 0);
  EXPECT_EQ(other.gl.callTexts(), (Calls{"activeTexture(33984)", "bindTexture(34067, 2)"}));
}

TEST(WebGLTexturesTest, ADisposeAfterTheManagerIsGoneDoesNothing) {
  const auto texture = flaggedTexture(rgbaImage(2, 2));
  {
    Managers m;
    m.textures.setTexture2D(*texture, 0);
  }
  // The texture outlives m. Its dispose must not reach the destroyed manager, and the test passes
  // as long as nothing crashes.
  texture->dispose();
}

TEST(WebGLTexturesTest, ADisposedTextureIsSetUpAgainWhenUsedAgain) {
  Managers m;
  const auto texture = flaggedTexture(rgbaImage(2, 2));
  m.textures.setTexture2D(*texture, 0);
  texture->dispose();
  // dispose freed the pixels, so new ones are supplied before flagging again. The second setup
  // creates a second GL texture, and the second dispose deletes it.
  texture->source()->data = rgbaImage(2, 2);
  texture->setNeedsUpdate(true);
  m.textures.setTexture2D(*texture, 0);
  EXPECT_EQ(m.gl.count("createTexture"), 2u);
  EXPECT_EQ(m.info.memory.textures, 1);
  texture->dispose();
  EXPECT_EQ(m.gl.count("deleteTexture"), 2u);
  EXPECT_EQ(m.info.memory.textures, 0);
}

}  // namespace
}  // namespace terravox::engine
