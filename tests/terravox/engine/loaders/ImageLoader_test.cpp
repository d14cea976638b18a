/*
 * Tests ImageLoader on a fixture whose asset root holds a good 2 x 2 PNG, an 8 x 8 grey JPEG, a
 * truncated PNG, a text file and a header-only oversized PNG, with one more PNG in a folder
 * outside the root. Each test starts a load, waits for it through the fixture helpers, and
 * compares the decoded RGBA bytes with kTopRowFirst or kBottomRowFirst. Loads use a private
 * LoadingManager, which must count no items. The failure test runs every bad request on one loader
 * and then a good one, so an error must not leave the loader stuck.
 */
#include "terravox/engine/loaders/ImageLoader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/ImageFiles.h"
#include "support/LoaderTestSupport.h"
#include "support/LoopbackServer.h"
#include "terravox/engine/loaders/HttpStatusError.h"

namespace terravox::engine {
namespace {

using platform::DecodedImage;
using Bytes = std::vector<uint8_t>;

// Copies the decoded bytes into a vector so that whole images compare with a single EXPECT_EQ.
Bytes pixelsOf(const DecodedImage& image) {
  return Bytes(image.pixels().begin(), image.pixels().end());
}

// A 2 x 2 RGB PNG: red, green on top; blue, white below.
Bytes twoByTwoPng() {
  terravox_test::PngFile file;
  file.width = 2;
  file.height = 2;
  file.rows = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
  return terravox_test::writePng(file);
}

// The PNG after decoding to four channels, with alpha 255 added to each RGB pixel: red, green,
// blue, white, 16 bytes in all. kBottomRowFirst holds the same pixels with the rows swapped: blue,
// white, red, green.
const Bytes kTopRowFirst = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
const Bytes kBottomRowFirst = {0, 0, 255, 255, 255, 255, 255, 255, 255, 0, 0, 255, 0, 255, 0, 255};

class ImageLoaderTest : public terravox_test::LoaderFixture {
 protected:
  ImageLoaderTest() {
    root.write("assets/textures/quad.png", twoByTwoPng());
    terravox_test::JpegFile jpeg;
    jpeg.width = 8;
    jpeg.height = 8;
    // 192 samples of 120 make a flat grey image, so AnRgbJpegGetsFullAlpha can check every pixel
    // against one value.
    jpeg.samples.assign(8 * 8 * 3, 120);
    root.write("assets/textures/flat.jpg", terravox_test::writeJpeg(jpeg));
    Bytes truncated = twoByTwoPng();
    // Keeping only the first half of the file cuts the PNG data short, which the failure test
    // expects to be reported as corrupt or truncated.
    truncated.resize(truncated.size() / 2);
    root.write("assets/textures/truncated.png", truncated);
    root.write("assets/textures/notes.png", "just some text");
    terravox_test::PngFile huge;
    huge.width = 100000;
    huge.height = 100000;
    // Only the header is written, so a small file declares 100000 x 100000 pixels, more than the
    // 16384 limit in the expected message.
    huge.headerOnly = true;
    root.write("assets/textures/huge.png", terravox_test::writePng(huge));
    // Kept outside the asset root so the failure test can ask for it both by absolute path and by
    // a key with .. segments.
    outside.write("secret.png", twoByTwoPng());
  }

  std::shared_ptr<LoadingManager> manager = std::make_shared<LoadingManager>();
  ImageLoader loader{manager};
};

TEST_F(ImageLoaderTest, LoadsAnAssetThroughThePathAndCallsOnLoadFirst) {
  loader.setPath("assets/textures/");
  std::vector<std::string> order;
  DecodedImage delivered;
  platform::Future<DecodedImage> result = loader.load(std::string("quad.png"), [&](const DecodedImage& image) {
    order.push_back("onLoad");
    delivered = image;
  });
  result.onComplete([&](const platform::Future<DecodedImage>&) { order.push_back("future"); });
  // ASSERT stops the test if both callbacks have not run, rather than reading an unset image.
  ASSERT_TRUE(runUntil([&] { return order.size() == 2; }));
  EXPECT_EQ(order, (std::vector<std::string>{"onLoad", "future"}));
  EXPECT_EQ(delivered.width(), 2);
  EXPECT_EQ(delivered.height(), 2);
  EXPECT_EQ(pixelsOf(delivered), kTopRowFirst);
  // The future's value and the image given to onLoad share one pixel buffer, compared here by data
  // pointer.
  EXPECT_EQ(result.get().pixels().data(), delivered.pixels().data());
  // Image loads are not counted by the manager.
  EXPECT_EQ(manager->itemsTotal, 0);
}

TEST_F(ImageLoaderTest, FlipYPutsTheBottomRowFirst) {
  loader.flipY = true;
  EXPECT_EQ(pixelsOf(settled(loader.loadAsync("assets/textures/quad.png")).get()), kBottomRowFirst);
}

TEST_F(ImageLoaderTest, AnRgbJpegGetsFullAlpha) {
  const DecodedImage image = settled(loader.loadAsync(std::string("assets/textures/flat.jpg"))).get();
  ASSERT_EQ(image.byteLength(), 8u * 8u * 4u);
  for (size_t i = 0; i < image.byteLength(); i += 4) {
    // JPEG is lossy, so each red sample may be within 2 of 120, while alpha must be exactly 255.
    ASSERT_NEAR(image.pixels()[i], 120, 2);
    ASSERT_EQ(image.pixels()[i + 3], 255);
  }
}

TEST_F(ImageLoaderTest, ABlobIsDecodedFromItsBytesWhateverThePath) {
  // The path points nowhere, so a result proves that the Blob's own bytes were decoded without any
  // file lookup.
  loader.setPath("no/such/folder/");
  const Blob blob(std::make_shared<const Bytes>(twoByTwoPng()), {{"type", "image/png"}});
  EXPECT_EQ(pixelsOf(settled(loader.loadAsync(blob)).get()), kTopRowFirst);
}

TEST_F(ImageLoaderTest, DecodingRunsOffTheUiThread) {
  // The request holds the only reference to the bytes, so they are let go by the thread that decoded them.
  auto releasedOn = std::make_shared<std::atomic<std::thread::id>>();
  std::shared_ptr<const Bytes> bytes(new Bytes(twoByTwoPng()), [releasedOn](const Bytes* released) {
    *releasedOn = std::this_thread::get_id();
    delete released;
  });
  Blob blob(std::move(bytes), {});
  // Calls the static decode step directly with flipY false, bypassing the loader's path and
  // manager.
  platform::Future<DecodedImage> decoded = ImageLoaderLoader::loadImage(std::move(blob), false);
  EXPECT_EQ(pixelsOf(settled(std::move(decoded)).get()), kTopRowFirst);
  // The deleter records the thread on which the last reference dropped; once it has, that thread
  // must differ from the test's.
  ASSERT_TRUE(terravox_test::waitWithoutLoop([&] { return releasedOn->load() != std::thread::id(); }));
  EXPECT_NE(releasedOn->load(), std::this_thread::get_id());
}

TEST_F(ImageLoaderTest, ImageProcess2DecodesOneRequest) {
  const DecodeParam param{Blob(std::make_shared<const Bytes>(twoByTwoPng()), {}), true};
  // The true in DecodeParam asks for the flip, which gives the bottom-row-first order.
  EXPECT_EQ(pixelsOf(imageProcess2(param)), kBottomRowFirst);
}

TEST_F(ImageLoaderTest, FailuresFailTheLoadWithAClearErrorAndLeaveTheLoaderUsable) {
  terravox_test::LoopbackServer server{[](httplib::Server& routes) {
    routes.Get("/missing.png", [](const httplib::Request&, httplib::Response& response) {
      response.status = 404;
      response.set_content("not found", "text/plain");
    });
  }};
  struct Case {
    ImageRequest request;
    std::string message;
  };
  // Each request is paired with a substring of its expected error: two decode failures, an
  // oversized header, a short JPEG header, an HTTP 404, a key escaping through .., a file outside
  // the allowed folders, and a key with no asset.
  const std::vector<Case> cases = {
      {std::string("assets/textures/truncated.png"),
       "ENGINE.ImageLoader: cannot decode \"assets/textures/truncated.png\": Image decoding failed: corrupt or "
       "truncated PNG data"},
      {std::string("assets/textures/notes.png"),
       "ENGINE.ImageLoader: cannot decode \"assets/textures/notes.png\": Image decoding failed: the data is neither "
       "a PNG nor a JPEG image"},
      {std::string("assets/textures/huge.png"),
       "Image decoding failed: the image declares 100000 x 100000 pixels, more than the largest supported size of "
       "16384 x 16384"},
      {Blob(std::make_shared<const Bytes>(Bytes{0xFF, 0xD8, 0xFF, 0xE0}), {}),
       "Image decoding failed: corrupt or truncated JPEG data"},
      {server.url("/missing.png"), "ENGINE.ImageLoader: HTTP status 404 for " + server.url("/missing.png")},
      {std::string("assets/../../secret.png"),
       "AssetBundle: the key \"assets/../../secret.png\" leaves the asset folder"},
      {(outside.path() / "secret.png").string(), "leaves the allowed folders"},
      {std::string("assets/textures/absent.png"), "AssetBundle: no asset under the key"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.message);
    bool loaded = false;
    platform::Future<DecodedImage> result =
        settled(loader.load(test.request, [&](const DecodedImage&) { loaded = true; }));
    // onLoad must never run for a failed load.
    EXPECT_FALSE(loaded);
    try {
      result.get();
      ADD_FAILURE() << "loaded without an error";
    } catch (const std::exception& error) {
      // A substring match lets each message carry whatever prefix the layer that threw it adds.
      EXPECT_NE(std::string(error.what()).find(test.message), std::string::npos) << error.what();
    }
  }
  // A good load after all the failures shows the loader is still usable.
  EXPECT_EQ(pixelsOf(settled(loader.loadAsync(std::string("assets/textures/quad.png"))).get()), kTopRowFirst);
}

}  // namespace
}  // namespace terravox::engine
