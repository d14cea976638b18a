// "assets/config.json" parses as the game reads it, uses every part type and places, and names only files of
// the pack.

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "PackFiles.h"
#include "platform/Value.h"

namespace {

using namespace assetpack_test;
using platform::Value;

// Recurses through lists and map values, but never map keys, and keeps any string ending in a
// listed extension under whatever key it sits; the set drops repeats.
void collectPaths(const Value& value, std::set<std::string>& paths) {
  if (value.isString()) {
    const std::string& text = value.asString();
    for (const char* extension : {".png", ".jpg", ".glb", ".json", ".mp3", ".wav"}) {
      if (text.ends_with(extension)) paths.insert(text);
    }
  } else if (value.isList()) {
    for (const Value& item : value.asList()) collectPaths(item, paths);
  } else if (value.isMap()) {
    for (const auto& [key, item] : value.asMap()) collectPaths(item, paths);
  }
}

TEST(SceneConfig, parsesWithEveryPartTypeAndBothKindsOfPlaces) {
  const Value config = Value::fromJson(readText(packRoot() / "assets/config.json"));
  std::set<std::string> kinds;
  for (const Value& definition : config.at("objects").asList()) {
    ASSERT_TRUE(definition.at("name").isString());
    for (const Value& part : definition.at("object").asList()) {
      const std::string type = part.at("type").asString();
      // Planes count as two kinds, split on whether they carry "text". Every other type is kept as
      // it is named.
      kinds.insert(type == "plane" ? (part.contains("text") ? "plane with text" : "plane with texture") : type);
      if (type == "fire" && part.contains("s")) {
        EXPECT_TRUE(part.at("s").isDouble()) << "a fire's scale is a real number";
      }
    }
  }
  // The sets must be equal, so a type outside these six fails the test as much as a missing one
  // does.
  EXPECT_EQ(kinds, (std::set<std::string>{"sprite", "plane with texture", "plane with text", "model", "pointlight", "fire"}));
  const Value& positions = config.at("positions");
  EXPECT_GT(positions.at("staticpositions").size(), 0u);
  ASSERT_GT(positions.at("poolpositions").size(), 0u);
  for (const Value& pool : positions.at("poolpositions").asList()) {
    EXPECT_TRUE(pool.at("poolsize").isInt());
    for (const Value& place : pool.at("positions").asList()) {
      const Value& p = place.at("p");
      // Only places with three coordinates are checked; two-element places are skipped.
      if (p.size() == 3) {
        EXPECT_TRUE(p[2].isDouble()) << "a pool place's height is a real number";
      }
    }
  }
}

// The town places its shop signs itself, each with its menu; a copy from the scenery beside one would be a second
// sign that does nothing when tapped.
TEST(SceneConfig, placesNothingAtTheTownsOwnSigns) {
  const Value config = Value::fromJson(readText(packRoot() / "assets/config.json"));
  struct Sign {
    const char* name;
    double x, y;
  };
  // A static place must be more than 2 away from each sign; one at (385.15, 265) is 1.0 from the
  // armour sign and fails.
  for (const Sign& sign : {Sign{"armour sign", 385.15, 264}, Sign{"bottle-shop sign", 378, 267.6}}) {
    SCOPED_TRACE(sign.name);
    for (const Value& place : config.at("positions").at("staticpositions").asList()) {
      const Value& p = place.at("p");
      EXPECT_GT(std::hypot(p[0].asDouble() - sign.x, p[1].asDouble() - sign.y), 2.0) << place.at("name").asString();
    }
  }
  for (const Value& definition : config.at("objects").asList()) {
    for (const Value& part : definition.at("object").asList()) {
      if (part.contains("texture")) {
        EXPECT_NE(part.at("texture").asString(), "assets/textures/armourer.png");
      }
    }
  }
}

TEST(SceneConfig, namesOnlyFilesOfThePack) {
  const Value config = Value::fromJson(readText(packRoot() / "assets/config.json"));
  std::set<std::string> paths;
  collectPaths(config, paths);
  // Requiring more than three paths shows the walk found something before each path is checked.
  EXPECT_GT(paths.size(), 3u);
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    // Paths in the config are taken as relative to the pack root.
    EXPECT_TRUE(std::filesystem::is_regular_file(packRoot() / path));
  }
}

}  // namespace
