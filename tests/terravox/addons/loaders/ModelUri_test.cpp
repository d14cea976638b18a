/*
 * Checks resolveModelUri, which joins a model folder with a reference found in a model file. An
 * accepted reference comes back as the base followed by a normalized path. Every other form throws
 * std::invalid_argument, and its message contains "Refused URI" and the reference itself.
 */
#include "terravox/addons/loaders/detail/ModelUri.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace terravox::addons::detail {
namespace {

TEST(ModelUri, AcceptedReferencesStayInsideTheModelFolder) {
  struct Case {
    std::string base;
    std::string uri;
    std::string address;
  };
  // Backslashes become forward slashes, "." and empty segments drop out, and ".." cancels the
  // segment before it as long as it never climbs above the base. The base is prefixed unchanged,
  // even when it is empty, "./" or an http address. A lowercase data URI passes through whole, and
  // a colon is kept once a "./" prefix puts it inside a segment.
  const Case cases[] = {
      {"assets/models/", "box.bin", "assets/models/box.bin"},
      {"assets/models/", "textures/wood.png", "assets/models/textures/wood.png"},
      {"assets/models/", ".\\SpiderTex.jpg", "assets/models/SpiderTex.jpg"},
      {"assets/models/", "maps\\stone\\a.jpg", "assets/models/maps/stone/a.jpg"},
      {"assets/models/", "a/../b.bin", "assets/models/b.bin"},
      {"assets/models/", "a/b/../../c/./d.bin", "assets/models/c/d.bin"},
      {"assets/models/", "a//b.bin", "assets/models/a/b.bin"},
      {"assets/models/", "./a:b.bin", "assets/models/a:b.bin"},
      {"assets/models/", "Box With Spaces.bin", "assets/models/Box With Spaces.bin"},
      {"", "box.bin", "box.bin"},
      {"./", "box.bin", "./box.bin"},
      {"http://127.0.0.1:8080/m/", "box.bin", "http://127.0.0.1:8080/m/box.bin"},
      {"assets/models/", "data:application/octet-stream;base64,AAAA", "data:application/octet-stream;base64,AAAA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uri);
    EXPECT_EQ(resolveModelUri(c.base, c.uri), c.address);
  }
}

TEST(ModelUri, RefusesEveryWayOutOfTheModelFolder) {
  // Refused here: empty or dot-only results, ".." reaching past the base, rooted or network paths
  // with either slash, schemes in any letter case (uppercase DATA included), drive letters,
  // percent-encoded dots or slashes, and embedded newline or NUL. The last entry is built with an
  // explicit length so its NUL stays in the string.
  const std::string refused[] = {
      "",
      "../x.bin",
      "../../../x.bin",
      "a/../../x.bin",
      "..\\x.bin",
      "a\\..\\..\\x.bin",
      "/x",
      "\\x",
      "//h/x",
      "\\\\h\\x",
      "file:///x",
      "http://127.0.0.1:1/x",
      "https://example.com/x.bin",
      "HTTP://example.com/x.bin",
      "DATA:application/octet-stream;base64,AAAA",
      "blob:abc",
      "C:/x.bin",
      "C:\\x.bin",
      "c:x.bin",
      "%2e%2e/x.bin",
      "a%2F..%2F..%2Fx.bin",
      "a%5c..%5cx.bin",
      ".",
      "a/..",
      "x.bin\nhttp://h/",
      std::string("x.bin\0y", 7),
  };
  for (const std::string& uri : refused) {
    SCOPED_TRACE(uri);
    try {
      resolveModelUri("assets/models/", uri);
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& e) {
      // Only std::invalid_argument is caught, so any other exception type escapes and fails the
      // test.
      EXPECT_THAT(e.what(), testing::HasSubstr("Refused URI"));
    }
  }
}

TEST(ModelUri, MessageNamesTheUri) {
  try {
    resolveModelUri("assets/", "../secret.bin");
    FAIL() << "accepted";
  } catch (const std::invalid_argument& e) {
    EXPECT_THAT(e.what(), testing::HasSubstr("../secret.bin"));
  }
}

}  // namespace
}  // namespace terravox::addons::detail
