/*
 * Checks three LoaderUtils helpers against case tables: extractUrlBase, resolveURL together with
 * the console output it produces, and decodeText's UTF-8 check.
 */
#include "terravox/engine/loaders/LoaderUtils.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Console.h"

namespace terravox::engine {
namespace {

TEST(LoaderUtilsTest, ExtractUrlBaseKeepsEverythingUpToTheLastSlash) {
  // A URL with no slash, including the empty one, gets "./"; otherwise everything up to and
  // including the last slash is kept, so "/" stays "/".
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"assets/models/kelvara.gltf", "assets/models/"},
      {"kelvara.gltf", "./"},
      {"https://example.com/a/b.glb", "https://example.com/a/"},
      {"/", "/"},
      {"", "./"},
  };
  for (const auto& [url, base] : cases) EXPECT_EQ(LoaderUtils::extractUrlBase(url), base) << url;
}

TEST(LoaderUtilsTest, ResolveUrlFollowsItsRulesInOrder) {
  struct Case {
    platform::Value url;
    std::string path;
    std::string resolved;
    bool printsDebugLine;
  };
  // Read in order: data: URLs with a comma (in any case), blob: URLs and absolute or
  // protocol-relative addresses pass through unchanged; a data: URL without a comma is treated as
  // relative; empty, null and non-string values give ""; a root-relative URL against an http(s)
  // base keeps only the base's scheme and host and prints the debug line, while against a plain
  // folder it is simply appended.
  const std::vector<Case> cases = {
      {"town.bin", "assets/models/", "assets/models/town.bin", false},
      {"data:application/octet-stream;base64,AAEC", "assets/", "data:application/octet-stream;base64,AAEC", false},
      {"DATA:text/plain,x", "assets/", "DATA:text/plain,x", false},
      {"data:no-comma", "assets/", "assets/data:no-comma", false},
      {"blob:1234", "assets/", "blob:1234", false},
      {"", "assets/", "", false},
      {nullptr, "assets/", "", false},
      {42, "assets/", "", false},
      {"HTTPS://cdn.example.com/x.png", "assets/", "HTTPS://cdn.example.com/x.png", false},
      {"//cdn.example.com/x.png", "assets/", "//cdn.example.com/x.png", false},
      {"/textures/a.png", "https://example.com/models/town/", "https://example.com/textures/a.png", true},
      {"/textures/a.png", "HTTP://example.com:8080", "HTTP://example.com:8080/textures/a.png", true},
      {"/textures/a.png", "assets/models/", "assets/models//textures/a.png", false},
      {"a.png", "https://example.com/models/", "https://example.com/models/a.png", false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.url.toString() + " against " + test.path);
    // A new capture for each case, so each case's console lines are checked on their own.
    platform::Console::Capture capture;
    EXPECT_EQ(LoaderUtils::resolveURL(test.url, test.path), test.resolved);
    // The expected debug line is compared exactly, trailing spaces included.
    const std::vector<std::string> expectedLines = test.printsDebugLine
                                                       ? std::vector<std::string>{"GLTFHelper.resolveURL todo debug  "}
                                                       : std::vector<std::string>{};
    EXPECT_EQ(capture.lines(), expectedLines);
  }
}

TEST(LoaderUtilsTest, DecodeTextAcceptsOnlyUtf8) {
  // 0xC3 0xA9 is a valid two-byte UTF-8 sequence and passes through unchanged; a lone 0xE9 between
  // ASCII bytes is invalid and throws.
  EXPECT_EQ(LoaderUtils::decodeText(std::vector<uint8_t>{'{', '}', 0xC3, 0xA9}), "{}\xC3\xA9");
  EXPECT_EQ(LoaderUtils::decodeText(std::vector<uint8_t>{}), "");
  EXPECT_THROW(LoaderUtils::decodeText(std::vector<uint8_t>{'{', 0xE9, '}'}), std::invalid_argument);
}

}  // namespace
}  // namespace terravox::engine
