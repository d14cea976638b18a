#include "terravox/engine/animation/PropertyBinding.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <span>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "platform/Console.h"
#include "terravox/engine/core/Object3D.h"
#include "terravox/engine/core/PropertyHandle.h"
#include "terravox/engine/materials/Material.h"
#include "terravox/engine/math/Color.h"
#include "terravox/engine/math/Quaternion.h"
#include "terravox/engine/math/Vector3.h"
#include "terravox/engine/objects/Bone.h"
#include "terravox/engine/objects/Skeleton.h"

namespace terravox::engine {

namespace {

// ---- track-name grammar ----
//
// A track name is "[directory]node[.object[index]].property[index]" where the directory is any number of words
// each ended by "/" or ":" (and dropped), the node name may hold dots, and words hold none of [ ] . : /. The
// matcher below tries the alternatives in the order a backtracking pattern matcher would (greedy parts longest
// first, an optional part present before absent), so the node name takes as many dotted words as it can and the
// last dotted word is the property.

bool isReserved(char c) {
  return c == '[' || c == ']' || c == '.' || c == ':' || c == '/';
}
bool isWordChar(char c) {
  return !isReserved(c);
}
bool isNodeChar(char c) {
  return c == '.' || !isReserved(c);
}
// Any character but a line break may stand inside the brackets of an index.
bool isIndexChar(char c) {
  return c != '\n' && c != '\r';
}

using Text = std::string_view;

// Length of the run of characters accepted by `accept` from `start`.
template <typename Accept>
size_t runLength(Text s, size_t start, Accept accept) {
  size_t end = start;
  while (end < s.size() && accept(s[end])) ++end;
  return end - start;
}

struct Match {
  std::optional<std::string> objectName, objectIndex, propertyName, propertyIndex;
};

// "\.(word)(\[(.+)\])?" at p, running to the end of the name.
bool matchProperty(Text s, size_t p, Match& match) {
  if (p >= s.size() || s[p] != '.') return false;
  const size_t maxWord = runLength(s, p + 1, isWordChar);
  for (size_t word = maxWord; word >= 1; --word) {
    const size_t after = p + 1 + word;
    // With an index: "[" here, "]" as the last character, at least one index character between.
    if (after < s.size() && s[after] == '[' && s.size() >= after + 3 && s.back() == ']' &&
        runLength(s, after + 1, isIndexChar) >= s.size() - 1 - (after + 1)) {
      match.propertyName = std::string(s.substr(p + 1, word));
      match.propertyIndex = std::string(s.substr(after + 1, s.size() - 1 - (after + 1)));
      return true;
    }
    if (after == s.size()) {
      match.propertyName = std::string(s.substr(p + 1, word));
      match.propertyIndex.reset();
      return true;
    }
  }
  return false;
}

// "(\.(word)(\[(.+)\])?)?" at p followed by the property part.
bool matchObjectAndProperty(Text s, size_t p, Match& match) {
  if (p < s.size() && s[p] == '.') {
    const size_t maxWord = runLength(s, p + 1, isWordChar);
    for (size_t word = maxWord; word >= 1; --word) {
      const size_t after = p + 1 + word;
      if (after < s.size() && s[after] == '[') {
        // The index is greedy: try the longest content that a "]" closes and the property part follows.
        const size_t maxContent = runLength(s, after + 1, isIndexChar);
        for (size_t content = maxContent; content >= 1; --content) {
          const size_t close = after + 1 + content;
          if (close < s.size() && s[close] == ']' && matchProperty(s, close + 1, match)) {
            match.objectName = std::string(s.substr(p + 1, word));
            match.objectIndex = std::string(s.substr(after + 1, content));
            return true;
          }
        }
      }
      if (matchProperty(s, after, match)) {
        match.objectName = std::string(s.substr(p + 1, word));
        match.objectIndex.reset();
        return true;
      }
    }
  }
  match.objectName.reset();
  match.objectIndex.reset();
  return matchProperty(s, p, match);
}

std::optional<PropertyBinding::ParsedPath> matchTrackName(Text s) {
  // The directory: as many "word/" or "word:" pieces as there are from the start, fewer on backtracking.
  std::vector<size_t> directoryEnds{0};
  for (size_t p = 0;;) {
    const size_t word = runLength(s, p, isWordChar);
    if (word == 0 || p + word >= s.size() || (s[p + word] != '/' && s[p + word] != ':')) break;
    p += word + 1;
    directoryEnds.push_back(p);
  }
  for (auto end = directoryEnds.rbegin(); end != directoryEnds.rend(); ++end) {
    const size_t nodeStart = *end;
    const size_t maxNode = runLength(s, nodeStart, isNodeChar);
    Match match;
    // The node name, longest first, then no node name at all.
    for (size_t node = maxNode; node >= 1; --node) {
      if (matchObjectAndProperty(s, nodeStart + node, match)) {
        return PropertyBinding::ParsedPath{std::string(s.substr(nodeStart, node)), match.objectName, match.objectIndex,
                                           match.propertyName, match.propertyIndex};
      }
    }
    if (matchObjectAndProperty(s, nodeStart, match)) {
      return PropertyBinding::ParsedPath{std::nullopt, match.objectName, match.objectIndex, match.propertyName,
                                         match.propertyIndex};
    }
  }
  return std::nullopt;
}

// ---- white space as the track-name rules know it ----

// The length of the white-space character at s[p], or 0: ASCII tab to carriage return and space, and the Unicode
// spaces (no-break, Ogham, the U+2000 block, line and paragraph separators, narrow no-break, medium mathematical,
// ideographic, byte order mark) in their UTF-8 forms.
size_t whiteSpaceLength(Text s, size_t p) {
  const auto byte = [&](size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0u; };
  const unsigned b0 = byte(p);
  if (b0 == ' ' || (b0 >= '\t' && b0 <= '\r')) return 1;
  if (b0 == 0xC2 && byte(p + 1) == 0xA0) return 2;
  if (b0 == 0xE1 && byte(p + 1) == 0x9A && byte(p + 2) == 0x80) return 3;
  if (b0 == 0xE2 && byte(p + 1) == 0x80) {
    const unsigned b2 = byte(p + 2);
    if ((b2 >= 0x80 && b2 <= 0x8A) || b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF) return 3;
  }
  if (b0 == 0xE2 && byte(p + 1) == 0x81 && byte(p + 2) == 0x9F) return 3;
  if (b0 == 0xE3 && byte(p + 1) == 0x80 && byte(p + 2) == 0x80) return 3;
  if (b0 == 0xEF && byte(p + 1) == 0xBB && byte(p + 2) == 0xBF) return 3;
  return 0;
}

std::string textOf(const std::optional<std::string>& text) {
  return text ? *text : "null";
}

const std::string bindingText = "Instance of 'PropertyBinding'";

// An index text as a list position: decimal digits only.
std::optional<size_t> parseIndex(const std::string& text) {
  size_t index = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, index);
  if (error != std::errc() || stop != end) return std::nullopt;
  return index;
}

}  // namespace

PropertyBinding::PropertyBinding(const std::shared_ptr<Object3D>& rootNode, const std::string& path)
    : path(path), parsedPath(parseTrackName(path)) {
  if (!rootNode) throw std::invalid_argument("ENGINE.PropertyBinding: the root node of track " + path + " is null");
  std::shared_ptr<Object3D> found = findNode(rootNode, parsedPath.nodeName);
  node = found ? found : rootNode;
  this->rootNode = rootNode;
}

PropertyBinding::ParsedPath PropertyBinding::parseTrackName(const std::string& trackName) {
  std::optional<ParsedPath> matched = matchTrackName(trackName);
  if (!matched) throw std::invalid_argument("PropertyBinding: Cannot parse trackName: " + trackName);
  ParsedPath results = std::move(*matched);

  if (results.nodeName) {
    const size_t lastDot = results.nodeName->rfind('.');
    if (lastDot != std::string::npos) {
      const std::string objectName = results.nodeName->substr(lastDot + 1);
      static const std::array<std::string, 3> supportedObjectNames{"material", "materials", "bones"};
      for (const std::string& supported : supportedObjectNames) {
        if (objectName == supported) {
          results.nodeName = results.nodeName->substr(0, lastDot);
          results.objectName = objectName;
          break;
        }
      }
    }
  }

  if (!results.propertyName || results.propertyName->empty()) {
    throw std::invalid_argument("PropertyBinding: can not parse propertyName from trackName: " + trackName);
  }
  return results;
}

std::shared_ptr<Object3D> PropertyBinding::findNode(const std::shared_ptr<Object3D>& root,
                                                    const std::optional<std::string>& nodeName) {
  if (!root) return nullptr;
  if (!nodeName || nodeName->empty() || *nodeName == "." || *nodeName == root->name || *nodeName == root->uuid) {
    return root;
  }
  if (root->skeleton) {
    if (std::shared_ptr<Bone> bone = root->skeleton->getBoneByName(*nodeName)) return bone;
  }
  if (!root->children().empty()) {
    if (std::shared_ptr<Object3D> found = searchNodeSubtree(root->children(), *nodeName)) return found;
  }
  return nullptr;
}

std::shared_ptr<Object3D> PropertyBinding::searchNodeSubtree(const std::vector<std::shared_ptr<Object3D>>& children,
                                                             const std::string& nodeName) {
  for (const std::shared_ptr<Object3D>& child : children) {
    if (child->name == nodeName || child->uuid == nodeName) return child;
    if (std::shared_ptr<Object3D> found = searchNodeSubtree(child->children(), nodeName)) return found;
  }
  return nullptr;
}

std::string PropertyBinding::sanitizeNodeName(const std::string& name) {
  std::string result;
  result.reserve(name.size());
  for (size_t p = 0; p < name.size();) {
    if (const size_t length = whiteSpaceLength(name, p)) {
      result += '_';
      p += length;
      continue;
    }
    if (!isReserved(name[p])) result += name[p];
    ++p;
  }
  return result;
}

void PropertyBinding::unavailable(const std::string& message) {
  platform::Console::print(message);
  state_ = State::Unavailable;
}

void PropertyBinding::bind() {
  // Whatever happens below, a failed binding is not tried again.
  state_ = State::Unavailable;
  std::shared_ptr<Object3D> node = this->node.lock();
  if (!node) return;

  // The object that owns the property: the node, or a material reached through it ("Mesh.material.opacity").
  std::shared_ptr<Material> material;
  if (parsedPath.objectName) {
    const auto notBound = [&] {
      unavailable("ENGINE.PropertyBinding: Trying to update property for track: " + textOf(parsedPath.nodeName) + " " +
                  *parsedPath.propertyName + "  but it wasn't found. " + bindingText);
    };
    // Lists of materials and bones ("materials[1]", "bones[Hip]") have no producer in the engine and nodes do not
    // answer those names: such a track is reported like a property that is not there.
    if (*parsedPath.objectName == "materials" || *parsedPath.objectName == "bones") {
      notBound();
      return;
    }
    const platform::Value object = node->getProperty(*parsedPath.objectName);
    if (object.isNull()) {
      unavailable("ENGINE.PropertyBinding: Can not bind to objectName of node null. " + bindingText);
      return;
    }
    // An element of the node's material ("material[0]") is not bound either.
    material = parsedPath.objectIndex ? nullptr : object.asObject<Material>();
    if (!material) {
      notBound();
      return;
    }
  }

  const std::string& propertyName = *parsedPath.propertyName;
  const std::string targetText = "Instance of '" + (material ? material->type : node->type) + "'";
  const platform::Value property = material ? material->getProperty(propertyName) : node->getProperty(propertyName);
  const auto notFound = [&](const std::string& shownName) {
    unavailable("ENGINE.PropertyBinding: Trying to update property for track: " + textOf(parsedPath.nodeName) + " " +
                shownName + "  but it wasn't found. " + targetText);
  };
  if (property.isNull()) {
    notFound(propertyName);
    return;
  }

  Resolved resolved;
  if (material) {
    resolved.owner = material;
    resolved.targetMaterial = material.get();
  } else {
    resolved.owner = node;
    resolved.targetNode = node.get();
  }
  Color* color = PropertyHandle<Color>::in(property);
  std::shared_ptr<Color> sharedColor;
  if (color == nullptr) {
    sharedColor = property.asObject<Color>();
    color = sharedColor.get();
  }
  if (auto* vector = PropertyHandle<Vector3>::in(property)) {
    resolved.value = vector;
    resolved.slot = Slot::Vector3Value;
    bindingType_ = HasFromToArray;
  } else if (auto* quaternion = PropertyHandle<Quaternion>::in(property)) {
    resolved.value = quaternion;
    resolved.slot = Slot::QuaternionValue;
    bindingType_ = HasFromToArray;
  } else if (color != nullptr) {
    resolved.value = color;
    resolved.heldValue = std::move(sharedColor);
    resolved.slot = Slot::ColorValue;
    bindingType_ = HasFromToArray;
  } else if (auto* list = PropertyHandle<std::vector<double>>::in(property)) {
    resolved.value = list;
    resolved.slot = Slot::NumberList;
    bindingType_ = EntireArray;
  } else if (property.isBool() || property.isInt() || property.isDouble()) {
    resolved.slot = property.isBool() ? Slot::Flag : property.isInt() ? Slot::Integer : Slot::Number;
    bindingType_ = Direct;
    propertyName_ = propertyName;
  } else {
    // A text (such as "name") cannot travel through a buffer of numbers.
    notFound(propertyName);
    return;
  }

  if (parsedPath.propertyIndex) {
    std::optional<size_t> index = parseIndex(*parsedPath.propertyIndex);
    if (resolved.slot == Slot::NumberList && !index && !material && node->morphTargetDictionary) {
      // A morph target may also be named, as the node's dictionary of targets knows it.
      const auto entry = node->morphTargetDictionary->find(*parsedPath.propertyIndex);
      if (entry != node->morphTargetDictionary->end() && entry->second >= 0) {
        index = static_cast<size_t>(entry->second);
      }
    }
    if (resolved.slot != Slot::NumberList || !index) {
      notFound(propertyName + "[" + *parsedPath.propertyIndex + "]");
      return;
    }
    resolved.element = *index;
    bindingType_ = ArrayElement;
  }

  versioning_ = material ? NeedsUpdate : MatrixWorldNeedsUpdate;
  resolved_ = resolved;
  state_ = State::Bound;
}

void PropertyBinding::getValue(std::vector<double>& buffer, size_t offset) {
  if (state_ == State::Unbound) bind();
  if (state_ != State::Bound || resolved_.owner.expired()) return;
  const auto fits = [&](size_t count) { return offset <= buffer.size() && count <= buffer.size() - offset; };
  switch (resolved_.slot) {
    case Slot::Vector3Value:
      if (fits(3)) static_cast<Vector3*>(resolved_.value)->toArray(std::span<double>(buffer), offset);
      break;
    case Slot::QuaternionValue:
      if (fits(4)) static_cast<Quaternion*>(resolved_.value)->toArray(std::span<double>(buffer), offset);
      break;
    case Slot::ColorValue:
      if (fits(3)) static_cast<Color*>(resolved_.value)->toArray(std::span<double>(buffer), offset);
      break;
    case Slot::NumberList: {
      const auto& list = *static_cast<std::vector<double>*>(resolved_.value);
      if (bindingType_ == ArrayElement) {
        if (resolved_.element < list.size() && fits(1)) buffer[offset] = list[resolved_.element];
      } else if (fits(list.size())) {
        std::copy(list.begin(), list.end(), buffer.begin() + static_cast<ptrdiff_t>(offset));
      }
      break;
    }
    case Slot::Number:
    case Slot::Flag:
    case Slot::Integer: {
      if (!fits(1)) break;
      const platform::Value value = resolved_.targetMaterial ? resolved_.targetMaterial->getProperty(propertyName_)
                                                             : resolved_.targetNode->getProperty(propertyName_);
      if (value.isBool()) {
        buffer[offset] = value.asBool() ? 1 : 0;
      } else if (value.isNumber()) {
        buffer[offset] = value.asDouble();
      }
      break;
    }
  }
}

void PropertyBinding::setValue(const std::vector<double>& buffer, size_t offset) {
  if (state_ == State::Unbound) bind();
  if (state_ != State::Bound || resolved_.owner.expired()) return;
  const auto fits = [&](size_t count) { return offset <= buffer.size() && count <= buffer.size() - offset; };
  const std::span<const double> numbers(buffer);
  switch (resolved_.slot) {
    case Slot::Vector3Value:
      if (!fits(3)) return;
      static_cast<Vector3*>(resolved_.value)->fromArray(numbers, offset);
      break;
    case Slot::QuaternionValue:
      if (!fits(4)) return;
      static_cast<Quaternion*>(resolved_.value)->fromArray(numbers, offset);
      break;
    case Slot::ColorValue:
      if (!fits(3)) return;
      static_cast<Color*>(resolved_.value)->fromArray(numbers, offset);
      break;
    case Slot::NumberList: {
      auto& list = *static_cast<std::vector<double>*>(resolved_.value);
      if (bindingType_ == ArrayElement) {
        if (resolved_.element >= list.size() || !fits(1)) return;
        list[resolved_.element] = buffer[offset];
      } else {
        if (!fits(list.size())) return;
        std::copy_n(buffer.begin() + static_cast<ptrdiff_t>(offset), list.size(), list.begin());
      }
      break;
    }
    case Slot::Number:
      if (!fits(1)) return;
      setDirect(buffer[offset]);
      break;
    case Slot::Flag:
      if (!fits(1)) return;
      setDirect(buffer[offset] != 0);
      break;
    case Slot::Integer: {
      if (!fits(1) || !std::isfinite(buffer[offset]) || std::fabs(buffer[offset]) > 9.0e18) return;
      setDirect(static_cast<int64_t>(std::llround(buffer[offset])));
      break;
    }
  }
  markUpdated();
}

void PropertyBinding::setDirect(const platform::Value& value) const {
  if (resolved_.targetMaterial) {
    resolved_.targetMaterial->setProperty(propertyName_, value);
  } else {
    resolved_.targetNode->setProperty(propertyName_, value);
  }
}

void PropertyBinding::markUpdated() const {
  if (versioning_ == NeedsUpdate && resolved_.targetMaterial) resolved_.targetMaterial->setNeedsUpdate(true);
  if (versioning_ == MatrixWorldNeedsUpdate && resolved_.targetNode)
    resolved_.targetNode->matrixWorldNeedsUpdate = true;
}

}  // namespace terravox::engine
