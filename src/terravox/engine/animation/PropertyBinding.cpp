#include "terravox/engine/animation/PropertyBinding.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <span>
#include <stdexcept>
#include <utility>

#include "platform/Console.h"
#include "terravox/engine/animation/TrackNameParser.h"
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
  return TrackNameParser::parse(trackName);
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
  return TrackNameParser::sanitizeNodeName(name);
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
