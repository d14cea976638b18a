#include "terravox/engine/animation/TrackNameParser.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace terravox::engine {
namespace {

struct ParseCase {
  std::string trackName;
  std::optional<std::string> nodeName, objectName, objectIndex, propertyName, propertyIndex;
};

TEST(TrackNameParser, ReadsEveryPartOfTheGrammar) {
  const std::optional<std::string> none;
  const std::vector<ParseCase> cases{
      // Directories of either separator are dropped, however many there are.
      {"a/b:c/Hips.position", "Hips", none, none, "position", none},
      {"scene:Hips.scale", "Hips", none, none, "scale", none},
      // No node name at all: the root's property.
      {".visible", none, none, none, "visible", none},
      {"dir/.visible", none, none, none, "visible", none},
      // The longest node name wins, so a dotted word before the property is part of the node, not an object...
      {"Body.Arm.L.quaternion", "Body.Arm.L", none, none, "quaternion", none},
      {"Mesh.materialx.opacity", "Mesh.materialx", none, none, "opacity", none},
      // ... except the three object words, which become the object name.
      {"Arm.L.material.color", "Arm.L", "material", none, "color", none},
      {"Arm.L.materials.color", "Arm.L", "materials", none, "color", none},
      // An indexed object cannot be part of the node name; its index may hold dots and spaces.
      {"Rig.bones[Hip.L 2].position", "Rig", "bones", "Hip.L 2", "position", none},
      {"Mesh.material[3].opacity", "Mesh", "material", "3", "opacity", none},
      {"Mesh.custom[1].value", "Mesh", "custom", "1", "value", none},
      // The property index runs to the last character.
      {"Face.morphTargetInfluences[Smile Left]", "Face", none, none, "morphTargetInfluences", "Smile Left"},
      {"Face.morphTargetInfluences[[0]]", "Face", none, none, "morphTargetInfluences", "[0]"},
      {"Mesh.material[0].color[1]", "Mesh", "material", "0", "color", "1"},
      // Characters outside ASCII are word characters.
      {"Bra\u00e7o.position", "Bra\u00e7o", none, none, "position", none},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.trackName);
    const TrackNameParser::Parsed parsed = TrackNameParser::parse(c.trackName);
    EXPECT_EQ(parsed.nodeName, c.nodeName);
    EXPECT_EQ(parsed.objectName, c.objectName);
    EXPECT_EQ(parsed.objectIndex, c.objectIndex);
    EXPECT_EQ(parsed.propertyName, c.propertyName);
    EXPECT_EQ(parsed.propertyIndex, c.propertyIndex);
  }
}

TEST(TrackNameParser, RefusesNamesOutsideTheGrammar) {
  for (const std::string name :
       {".", "Hips..", "/Hips.position", "Hips/", "Hips.position]", "Hips.pos]ition", "Hips.position[1",
        "Hips.position[\n]", "Mesh.material[].opacity", "Hips.po/sition", "Hips.posi:tion"}) {
    SCOPED_TRACE(name);
    try {
      TrackNameParser::parse(name);
      FAIL() << "parsed";
    } catch (const std::invalid_argument& error) {
      EXPECT_EQ(std::string(error.what()), "PropertyBinding: Cannot parse trackName: " + name);
    }
  }
}

TEST(TrackNameParser, SanitizedNamesParseAsOneNode) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"Left Arm.001", "Left_Arm001"}, {"[a]:b/c", "abc"}, {" \t", "__"}, {"Hips", "Hips"}, {"", ""},
  };
  for (const auto& [raw, sanitized] : cases) {
    SCOPED_TRACE(raw);
    EXPECT_EQ(TrackNameParser::sanitizeNodeName(raw), sanitized);
    if (sanitized.empty()) continue;
    const TrackNameParser::Parsed parsed = TrackNameParser::parse(sanitized + ".position");
    EXPECT_EQ(parsed.nodeName, sanitized);
    EXPECT_EQ(parsed.propertyName, "position");
  }
}

}  // namespace
}  // namespace terravox::engine
