/*
 * Tests AssetBundle, which reads files named by slash-separated keys under a root folder, as raw
 * bytes through load or as text through loadString. The fixture fills a bundle folder and a
 * separate outside folder and links between them. Keys that escape the root through '..', an
 * absolute path or a directory link must fail with invalid_argument. Missing keys and folders fail
 * with runtime_error.
 */
#include "platform/AssetBundle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/TempFolder.h"

namespace platform {
namespace {

using terravox_test::TempFolder;

class AssetBundleTest : public ::testing::Test {
 protected:
  AssetBundleTest() {
    bundleFolder.write("assets/config.json", "{\"a\": 1}");
    bundleFolder.write("assets/textures/grass.png", std::vector<uint8_t>{0x89, 'P', 0, 255});
    bundleFolder.write("icons/book.png", "book");
    bundleFolder.write("assets/bad.txt", std::vector<uint8_t>{'o', 'k', 0xFF});
    outside.write("secret.txt", "secret");
    std::filesystem::create_directory_symlink(outside.path(), bundleFolder.path() / "assets" / "elsewhere");
    std::filesystem::create_symlink(bundleFolder.path() / "icons" / "book.png",
                                    bundleFolder.path() / "assets" / "book-link.png");
  }

  TempFolder bundleFolder;
  TempFolder outside;
  // Declared after both folders, so it is built before the constructor body writes any file; the
  // reads in the tests therefore find the files at load time.
  AssetBundle bundle{bundleFolder.path()};
};

TEST_F(AssetBundleTest, ReadsKeysBelowTheRootAsBytesOrText) {
  EXPECT_EQ(bundle.loadString("assets/config.json"), "{\"a\": 1}");
  EXPECT_EQ(bundle.load("assets/textures/grass.png"), (std::vector<uint8_t>{0x89, 'P', 0, 255}));
  EXPECT_EQ(bundle.loadString("icons/book.png"), "book");
  // A link that stays inside the root is followed.
  EXPECT_EQ(bundle.loadString("assets/book-link.png"), "book");
  EXPECT_EQ(bundle.loadString("assets/./config.json"), "{\"a\": 1}");
}

TEST_F(AssetBundleTest, KeysThatLeaveTheRootAreRefused) {
  // The third key climbs back down into the root, to icons/book.png, and is still expected to be
  // refused.
  const std::vector<std::string> keys = {"assets/../../secret.txt", "../secret.txt",
                                         "assets/textures/../../icons/book.png", "/etc/passwd",
                                         "assets/elsewhere/secret.txt"};
  for (const std::string& key : keys) {
    SCOPED_TRACE(key);
    try {
      bundle.load(key);
      ADD_FAILURE() << "read without an error";
    } catch (const std::invalid_argument& error) {
      EXPECT_EQ(std::string(error.what()), "AssetBundle: the key \"" + key + "\" leaves the asset folder");
    }
  }
}

TEST_F(AssetBundleTest, MissingKeysFoldersAndMalformedTextFail) {
  try {
    bundle.load("assets/missing.png");
    FAIL() << "no error";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "AssetBundle: no asset under the key \"assets/missing.png\"");
  }
  EXPECT_THROW(bundle.load("assets/textures"), std::runtime_error);
  EXPECT_THROW(bundle.load(""), std::invalid_argument);
  // The length 23 keeps the embedded NUL, so the key is not cut short to assets/config.json and
  // must be refused instead of read.
  EXPECT_THROW(bundle.load(std::string("assets/config.json\0.png", 23)), std::invalid_argument);
  // 0xFF never occurs in UTF-8, so loadString refuses the file, while load below still returns its
  // three raw bytes.
  EXPECT_THROW(bundle.loadString("assets/bad.txt"), std::invalid_argument);
  EXPECT_EQ(bundle.load("assets/bad.txt").size(), 3u);
  EXPECT_THROW(AssetBundle(bundleFolder.path() / "nowhere"), std::invalid_argument);
}

TEST_F(AssetBundleTest, TheSharedBundleCanBeReplaced) {
  auto mine = std::make_shared<const AssetBundle>(bundleFolder.path());
  AssetBundle::setShared(mine);
  EXPECT_EQ(AssetBundle::shared(), mine);
  // root() is expected in canonical form; setShared(nullptr) afterwards keeps this bundle from
  // reaching later tests.
  EXPECT_EQ(AssetBundle::shared()->root(), std::filesystem::canonical(bundleFolder.path()));
  AssetBundle::setShared(nullptr);
}

}  // namespace
}  // namespace platform
