#pragma once

#include <optional>
#include <string>

namespace terravox::engine {

// Reads the names of animation tracks, "[dir/]node[.object[index]].property[index]", into their parts, and makes
// node names that such a name can carry. PropertyBinding parses every track name with it when a mixer makes a
// binding; the glTF loader sanitises node names with it (through PropertyBinding::sanitizeNodeName). Stateless.
//
// The directory is any number of words each ended by "/" or ":" and is dropped; words hold none of the reserved
// characters [ ] . : /, the node name may hold dots, and an index is any text but a line break between brackets.
// Where several readings fit, the node name takes as many dotted words as it can, so the last dotted word is the
// property; a node name ending in ".material", ".materials" or ".bones" gives that word as the object name.
class TrackNameParser {
 public:
  struct Parsed {
    std::optional<std::string> nodeName;
    std::optional<std::string> objectName;
    std::optional<std::string> objectIndex;
    std::optional<std::string> propertyName;
    std::optional<std::string> propertyIndex;
  };

  // Throws std::invalid_argument "PropertyBinding: Cannot parse trackName: <name>" for names outside the grammar,
  // and "PropertyBinding: can not parse propertyName from trackName: <name>" when no property name results.
  static Parsed parse(const std::string& trackName);

  // Every white-space character becomes "_", then the reserved characters [ ] . : / are removed.
  static std::string sanitizeNodeName(const std::string& name);
};

}  // namespace terravox::engine
