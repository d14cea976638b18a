/*
 * Validates a decoded scene configuration by walking it from the top and throwing
 * std::invalid_argument at the first entry that breaks the format. It also reads single entries
 * with fallbacks. checkConfigFormat first visits the "objects" definitions and their parts, then
 * the optional static and pool sections of "positions". As it descends it builds a path such as
 * "objects[2].object[0]", so every failure names its key. All the checkers treat an absent key and
 * an explicit null alike, and each part's kinds are checked before its type-specific rules read
 * those keys.
 */
#include "terravox/detail/ConfigFormat.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace terravox::detail {

namespace {

// Every format error goes through here, so each message starts with "config.json: " followed by
// the path and the complaint.
[[noreturn]] void fail(const std::string& where, const std::string& what) {
  throw std::invalid_argument("config.json: " + where + " " + what);
}

const platform::ValueMap& mapAt(const platform::Value& value, const std::string& where) {
  if (!value.isMap()) fail(where, "must be an object");
  return value.asMap();
}

const platform::ValueList& listAt(const platform::Value& value, const std::string& where) {
  if (!value.isList()) fail(where, "must be a list");
  return value.asList();
}

enum class Kind { Flag, Text, Number };

// An absent key and a JSON null are handled the same way: an error only when `required`, otherwise
// accepted with no kind check.
void checkKey(const platform::ValueMap& map, const std::string& key, Kind kind, const std::string& where,
              bool required = false) {
  const platform::Value* value = map.find(key);
  const std::string path = where + "." + key;
  if (value == nullptr || value->isNull()) {
    if (required) fail(path, "is missing");
    return;
  }
  switch (kind) {
    case Kind::Flag:
      if (!value->isBool()) fail(path, "must be a boolean");
      break;
    case Kind::Text:
      if (!value->isString()) fail(path, "must be a string");
      break;
    case Kind::Number:
      if (!value->isNumber()) fail(path, "must be a number");
      break;
  }
}

// The keys are checked in list order and the first bad one throws, so only that key is reported.
void checkKeys(const platform::ValueMap& map, std::initializer_list<const char*> keys, Kind kind,
               const std::string& where) {
  for (const char* key : keys) checkKey(map, key, kind, where);
}

// The kind check runs first, so `asString` below only ever sees a string. The colour parse is used
// only to reject bad text: its value is discarded and its own message is replaced by one naming
// the key.
void checkColor(const platform::ValueMap& map, const std::string& key, const std::string& where) {
  checkKey(map, key, Kind::Text, where);
  const platform::Value* value = map.find(key);
  if (value == nullptr || value->isNull()) return;
  try {
    opaqueColor(value->asString());
  } catch (const std::invalid_argument&) {
    fail(where + "." + key, "must be a colour \"#RRGGBB\"");
  }
}

// Every part has its keys kind-checked whether it is ignored or not. Only parts that are not
// ignored must also carry the keys their type needs.
void checkPart(const platform::ValueMap& part, const std::string& where) {
  checkKey(part, "type", Kind::Text, where, true);
  checkKeys(part, {"ignore", "ambient", "randommirroru", "flicker", "nightonly"}, Kind::Flag, where);
  checkKeys(part, {"texture", "filename", "text"}, Kind::Text, where);
  checkKeys(part, {"x", "y", "z", "s", "sx", "sy", "sz", "t", "pitch", "roll", "width", "height", "intensity",
                   "distance", "backgroundopacity", "fontsize", "w"},
            Kind::Number, where);
  for (const char* key : {"color", "backgroundcolor", "emissive"}) checkColor(part, key, where);
  // The flag can be read directly here because "ignore" was just checked to be a boolean or
  // absent, and absent means the part is not ignored.
  if (flagOr(part, "ignore", false)) return;
  const std::string& type = part.at("type").asString();
  // A plane with a non-null "text" needs no texture or size, so {"type": "plane", "text": "Exit"}
  // passes while {"type": "plane"} fails on "texture".
  const bool textPlane = type == "plane" && part.contains("text") && !part.at("text").isNull();
  if (type == "sprite" || (type == "plane" && !textPlane)) {
    checkKey(part, "texture", Kind::Text, where, true);
    checkKey(part, "width", Kind::Number, where, true);
    checkKey(part, "height", Kind::Number, where, true);
  } else if (type == "model") {
    checkKey(part, "filename", Kind::Text, where, true);
  }
}

// Beyond its optional numbers, a place must have "p" as a list of two or three numbers. [1, 2] and
// [1, 2, 3] pass, [1] fails on its length and [1, "2"] fails at p[1].
void checkPlace(const platform::ValueMap& place, const std::string& where) {
  checkKey(place, "name", Kind::Text, where, true);
  checkKey(place, "ignore", Kind::Flag, where);
  checkKeys(place, {"n", "d", "rx", "ry", "rz", "s", "sx", "sy", "sz", "rs", "t", "rt", "pitch", "roll"}, Kind::Number,
            where);
  const platform::Value* p = place.find("p");
  if (p == nullptr || p->isNull()) fail(where + ".p", "is missing");
  const platform::ValueList& point = listAt(*p, where + ".p");
  if (point.size() != 2 && point.size() != 3) fail(where + ".p", "must hold 2 or 3 numbers");
  for (size_t i = 0; i < point.size(); ++i) {
    if (!point[i].isNumber()) fail(where + ".p[" + std::to_string(i) + "]", "must be a number");
  }
}

}  // namespace

void checkConfigFormat(const platform::Value& root) {
  const platform::ValueMap& top = mapAt(root, "the file");
  const platform::Value* objects = top.find("objects");
  // A null "objects" is found here and then rejected by listAt as "must be a list", unlike keys
  // that go through checkKey.
  if (objects == nullptr) fail("objects", "is missing");
  const platform::ValueList& definitions = listAt(*objects, "objects");
  for (size_t i = 0; i < definitions.size(); ++i) {
    const std::string where = "objects[" + std::to_string(i) + "]";
    const platform::ValueMap& definition = mapAt(definitions[i], where);
    checkKey(definition, "name", Kind::Text, where, true);
    checkKey(definition, "ignore", Kind::Flag, where);
    const platform::Value* parts = definition.find("object");
    if (parts == nullptr) fail(where + ".object", "is missing");
    const platform::ValueList& list = listAt(*parts, where + ".object");
    for (size_t j = 0; j < list.size(); ++j) {
      const std::string partWhere = where + ".object[" + std::to_string(j) + "]";
      checkPart(mapAt(list[j], partWhere), partWhere);
    }
  }

  const platform::Value* positions = top.find("positions");
  if (positions == nullptr) fail("positions", "is missing");
  const platform::ValueMap& sections = mapAt(*positions, "positions");
  // Both sections of "positions" are optional; when one is present it must be a list, and each of
  // its entries is checked as a place.
  if (const platform::Value* statics = sections.find("staticpositions")) {
    const platform::ValueList& list = listAt(*statics, "positions.staticpositions");
    for (size_t i = 0; i < list.size(); ++i) {
      const std::string where = "positions.staticpositions[" + std::to_string(i) + "]";
      checkPlace(mapAt(list[i], where), where);
    }
  }
  if (const platform::Value* pools = sections.find("poolpositions")) {
    const platform::ValueList& groups = listAt(*pools, "positions.poolpositions");
    for (size_t i = 0; i < groups.size(); ++i) {
      const std::string where = "positions.poolpositions[" + std::to_string(i) + "]";
      const platform::ValueMap& group = mapAt(groups[i], where);
      const platform::Value* poolsize = group.find("poolsize");
      // Only an integer passes for "poolsize": 3 passes, while 3.5 and "3" fail. "maxdistance" may
      // be any number.
      if (poolsize == nullptr || !poolsize->isInt()) fail(where + ".poolsize", "must be an integer");
      checkKey(group, "maxdistance", Kind::Number, where, true);
      const platform::Value* places = group.find("positions");
      if (places == nullptr) fail(where + ".positions", "is missing");
      const platform::ValueList& list = listAt(*places, where + ".positions");
      for (size_t j = 0; j < list.size(); ++j) {
        const std::string placeWhere = where + ".positions[" + std::to_string(j) + "]";
        checkPlace(mapAt(list[j], placeWhere), placeWhere);
      }
    }
  }
}

// These readers never throw: a missing key, a null or a value of another kind all yield the
// fallback. For example, numberOr with "x" set to "5" returns `otherwise`, not 5.
double numberOr(const platform::ValueMap& map, const std::string& key, double otherwise) {
  const platform::Value* value = map.find(key);
  return value != nullptr && value->isNumber() ? value->asDouble() : otherwise;
}

std::optional<double> numberAt(const platform::ValueMap& map, const std::string& key) {
  const platform::Value* value = map.find(key);
  if (value == nullptr || !value->isNumber()) return std::nullopt;
  return value->asDouble();
}

bool flagOr(const platform::ValueMap& map, const std::string& key, bool otherwise) {
  const platform::Value* value = map.find(key);
  return value != nullptr && value->isBool() ? value->asBool() : otherwise;
}

std::string textOr(const platform::ValueMap& map, const std::string& key, const std::string& otherwise) {
  const platform::Value* value = map.find(key);
  return value != nullptr && value->isString() ? value->asString() : otherwise;
}

uint32_t opaqueColor(const std::string& text) {
  std::string digits = text;
  digits.erase(std::remove(digits.begin(), digits.end(), '#'), digits.end());
  uint32_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
  // An empty remainder, a non-hex character or a value too large for 32 bits throws. For example,
  // "#12g456" stops at "g" and fails the end check.
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
    throw std::invalid_argument("not a hexadecimal colour: \"" + text + "\"");
  }
  // Only the low 24 bits are kept, under a full alpha byte: "#1a2b3c" gives 0xFF1A2B3C and
  // "ABCDEF12" gives 0xFFCDEF12.
  return 0xFF000000u | (value & 0xFFFFFFu);
}

}  // namespace terravox::detail
