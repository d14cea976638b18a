/*
 * Resolves a track name to the storage of one property and copies numbers between that storage and
 * a flat buffer. The constructor parses the name and picks the node, falling back to the root.
 * bind runs on the first getValue or setValue: it goes from the node to an optional material,
 * reads the property as a platform::Value, and records a typed pointer to its storage in a variant
 * together with the BindingType. The state changes once, from Unbound to Bound or Unavailable, so
 * a failing lookup is tried and reported a single time. Reads and writes then visit the variant
 * and check the buffer range, and a successful write sets the owner's update flag.
 */
#include "terravox/engine/animation/PropertyBinding.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <span>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>

#include "platform/Console.h"
#include "terravox/engine/animation/TrackNameParser.h"
#include "terravox/engine/core/Object3D.h"
#include "terravox/engine/core/PropertyHandle.h"
#include "terravox/engine/core/ScalarStorage.h"
#include "terravox/engine/materials/Material.h"
#include "terravox/engine/math/Color.h"
#include "terravox/engine/math/Quaternion.h"
#include "terravox/engine/math/Vector3.h"
#include "terravox/engine/objects/Bone.h"
#include "terravox/engine/objects/Skeleton.h"

namespace terravox::engine {

namespace {

// An absent node name appears as "null" in the printed messages.
std::string textOf(const std::optional<std::string>& text) {
  return text ? *text : "null";
}

const std::string bindingText = "Instance of 'PropertyBinding'";

// The text form of an object a track reaches: a material by its kind, a list by its elements.
std::string textForm(const platform::Value& object) {
  // Lists recurse element by element, so two materials print as "[Instance of 'A', Instance of
  // 'B']".
  if (const auto material = object.asObject<Material>()) return "Instance of '" + material->type + "'";
  if (!object.isList()) return object.toString();
  std::string text = "[";
  for (size_t i = 0; i < object.size(); ++i) text += (i == 0 ? "" : ", ") + textForm(object[i]);
  return text + "]";
}

// Merges several lambdas into one visitor for std::visit; the deduction guide below lets it be
// built from the lambdas alone.
template <typename... Visitors>
struct Overloaded : Visitors... {
  using Visitors::operator()...;
};
template <typename... Visitors>
Overloaded(Visitors...) -> Overloaded<Visitors...>;

// An index text as a list position: decimal digits only.
std::optional<size_t> parseIndex(const std::string& text) {
  // from_chars for an unsigned type takes digits only. "", "-1", "+1", " 1", "1a" and a number too
  // large for size_t all give nullopt, while "12" gives 12.
  size_t index = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, index);
  if (error != std::errc() || stop != end) return std::nullopt;
  return index;
}

}  // namespace

// Members initialise in declaration order, so the name is parsed before the null root is checked,
// and a malformed name throws first.
PropertyBinding::PropertyBinding(const std::shared_ptr<Object3D>& rootNode, const std::string& path)
    : path(path), parsedPath(parseTrackName(path)) {
  if (!rootNode) throw std::invalid_argument("ENGINE.PropertyBinding: the root node of track " + path + " is null");
  std::shared_ptr<Object3D> found = findNode(rootNode, parsedPath.nodeName);
  // A name that matches nothing leaves the binding on the root rather than failing here.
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
  // A skeleton bone of that name wins over a descendant with the same name, because bones are
  // looked up before the children are searched.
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
    // Each child is compared before its own descendants, and siblings are tried in order; the
    // first match wins.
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
  // A node that has already gone leaves the binding inert without printing anything.
  if (!node) return;

  // The object that owns the property: the node, or a material reached through it ("Mesh.material.opacity",
  // "Mesh.material[1].opacity" for the second of a node's materials).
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
    // An unknown name can throw here. Because state_ is already Unavailable, the exception
    // propagates once and later calls do not bind again.
    platform::Value object = node->getProperty(*parsedPath.objectName);
    if (object.isNull()) {
      unavailable("ENGINE.PropertyBinding: Can not bind to objectName of node null. " + bindingText);
      return;
    }
    if (parsedPath.objectIndex) {
      // Only a list has elements; an index outside it, or into anything else, yields nothing.
      const std::optional<size_t> index = parseIndex(*parsedPath.objectIndex);
      platform::Value element;
      // A non-numeric index fails parseIndex and yields a null element, so "material[x]" is
      // reported like an index past the end.
      if (object.isList() && index && *index < object.size()) element = object[*index];
      if (element.isNull()) {
        unavailable("ENGINE.PropertyBinding: Trying to bind to objectIndex of objectName, but is null." + bindingText +
                    " " + textForm(object));
        return;
      }
      object = std::move(element);
    }
    // Whatever the name reaches must be a material; any other object is reported as a missing
    // property.
    material = object.asObject<Material>();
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

  // The owner is kept only as a weak handle and checked before every read and write. The raw node
  // or material pointer serves markUpdated.
  Resolved resolved;
  if (material) {
    resolved.owner = material;
    resolved.targetMaterial = material.get();
  } else {
    resolved.owner = node;
    resolved.targetNode = node.get();
  }
  // Taken up front because the property-index step below also needs the list.
  std::vector<double>* list = PropertyHandle<std::vector<double>>::in(property);
  // The checks run in order: vector, quaternion, colour stored in the owner, colour held by shared
  // pointer, list of numbers, then scalars. The first match decides the target.
  if (auto* vector = PropertyHandle<Vector3>::in(property)) {
    resolved.target = vector;
    bindingType_ = HasFromToArray;
  } else if (auto* quaternion = PropertyHandle<Quaternion>::in(property)) {
    resolved.target = quaternion;
    bindingType_ = HasFromToArray;
  } else if (auto* colour = PropertyHandle<Color>::in(property)) {
    resolved.target = ColourValue{colour, nullptr};
    bindingType_ = HasFromToArray;
  } else if (std::shared_ptr<Color> shared = property.asObject<Color>()) {
    resolved.target = ColourValue{shared.get(), shared};
    bindingType_ = HasFromToArray;
  } else if (list != nullptr) {
    resolved.target = list;
    bindingType_ = EntireArray;
  } else if (property.isBool() || property.isInt() || property.isDouble()) {
    // Numbers and flags are bound to their field, so that an update finds them without a lookup by name.
    const ScalarStorage storage = material ? material->scalarStorage(propertyName) : node->scalarStorage(propertyName);
    // scalarStorage yields monostate when the owner has no field for the name; any other
    // alternative is a field pointer stored directly as the target.
    const bool stored = std::visit(Overloaded{[](std::monostate) { return false; },
                                              [&](auto* field) {
                                                resolved.target = field;
                                                return true;
                                              }},
                                   storage);
    if (!stored) {
      notFound(propertyName);
      return;
    }
    bindingType_ = Direct;
  } else {
    // A text (such as "name") cannot travel through a buffer of numbers.
    notFound(propertyName);
    return;
  }

  // An index applies only to a list of numbers. Its bound is not checked here but on each read and
  // write instead.
  if (parsedPath.propertyIndex) {
    std::optional<size_t> index = parseIndex(*parsedPath.propertyIndex);
    // A non-numeric index is looked up in the node's morph target dictionary: with "smile" mapped
    // to 2, "[smile]" binds element 2. Negative entries are ignored, and material lists have no
    // dictionary lookup.
    if (list != nullptr && !index && !material && node->morphTargetDictionary) {
      // A morph target may also be named, as the node's dictionary of targets knows it.
      const auto entry = node->morphTargetDictionary->find(*parsedPath.propertyIndex);
      if (entry != node->morphTargetDictionary->end() && entry->second >= 0) {
        index = static_cast<size_t>(entry->second);
      }
    }
    // An index on a vector, quaternion, colour or scalar, or an unknown target name, leaves the
    // binding unavailable.
    if (list == nullptr || !index) {
      notFound(propertyName + "[" + *parsedPath.propertyIndex + "]");
      return;
    }
    resolved.target = ListElement{list, *index};
    bindingType_ = ArrayElement;
  }

  // Writes to a material flag it for a new upload; writes to a node flag its world matrix.
  versioning_ = material ? NeedsUpdate : MatrixWorldNeedsUpdate;
  resolved_ = std::move(resolved);
  state_ = State::Bound;
}

void PropertyBinding::getValue(std::vector<double>& buffer, size_t offset) {
  if (state_ == State::Unbound) bind();
  // A failed binding, or one whose owner has been destroyed, leaves the buffer untouched.
  if (state_ != State::Bound || resolved_.owner.expired()) return;
  // Written so that offset + count cannot overflow: with 10 numbers, offset 8 and count 3, 3 > 10
  // - 8 and nothing is read.
  const auto fits = [&](size_t count) { return offset <= buffer.size() && count <= buffer.size() - offset; };
  const std::span<double> out(buffer);
  std::visit(Overloaded{
                 [&](Vector3* vector) {
                   if (fits(3)) vector->toArray(out, offset);
                 },
                 [&](Quaternion* quaternion) {
                   if (fits(4)) quaternion->toArray(out, offset);
                 },
                 [&](const ColourValue& colour) {
                   if (fits(3)) colour.colour->toArray(out, offset);
                 },
                 [&](std::vector<double>* list) {
                   // The whole list is copied or nothing is; an empty list always fits and copies
                   // nothing.
                   if (fits(list->size())) std::copy(list->begin(), list->end(), out.begin() + offset);
                 },
                 [&](const ListElement& element) {
                   // Checked on every call, so a list that has shrunk since binding is skipped.
                   if (element.index < element.list->size() && fits(1)) {
                     buffer[offset] = (*element.list)[element.index];
                   }
                 },
                 [&](bool* flag) {
                   if (fits(1)) buffer[offset] = *flag ? 1 : 0;
                 },
                 [&](auto* number) {
                   // The remaining alternatives, double, int and 64-bit integer fields, are
                   // widened to double.
                   if (fits(1)) buffer[offset] = static_cast<double>(*number);
                 },
             },
             resolved_.target);
}

void PropertyBinding::setValue(const std::vector<double>& buffer, size_t offset) {
  if (state_ == State::Unbound) bind();
  if (state_ != State::Bound || resolved_.owner.expired()) return;
  const auto fits = [&](size_t count) { return offset <= buffer.size() && count <= buffer.size() - offset; };
  const std::span<const double> numbers(buffer);
  // Each branch reports whether it wrote, so a range that does not fit, or an unusable number,
  // leaves the property and its update flag as they were. Integer fields round half away from
  // zero: 2.5 becomes 3 and -2.5 becomes -3.
  const bool written =
      std::visit(Overloaded{
                     [&](Vector3* vector) {
                       if (!fits(3)) return false;
                       vector->fromArray(numbers, offset);
                       return true;
                     },
                     [&](Quaternion* quaternion) {
                       if (!fits(4)) return false;
                       quaternion->fromArray(numbers, offset);
                       return true;
                     },
                     [&](const ColourValue& colour) {
                       if (!fits(3)) return false;
                       colour.colour->fromArray(numbers, offset);
                       return true;
                     },
                     [&](std::vector<double>* list) {
                       if (!fits(list->size())) return false;
                       // The count comes from the bound list, not from the buffer: a list of 8
                       // numbers takes buffer[offset .. offset + 8).
                       std::copy_n(numbers.begin() + offset, list->size(), list->begin());
                       return true;
                     },
                     [&](const ListElement& element) {
                       if (element.index >= element.list->size() || !fits(1)) return false;
                       (*element.list)[element.index] = buffer[offset];
                       return true;
                     },
                     [&](double* number) {
                       if (!fits(1)) return false;
                       *number = buffer[offset];
                       return true;
                     },
                     [&](bool* flag) {
                       // Any nonzero number, NaN included, sets the flag to true.
                       if (!fits(1)) return false;
                       *flag = buffer[offset] != 0;
                       return true;
                     },
                     [&](auto* integer) {
                       // Values outside the 64-bit range (and NaN) have no integer to round to: they write nothing.
                       if (!fits(1) || !std::isfinite(buffer[offset]) || std::fabs(buffer[offset]) > 9.0e18)
                         return false;
                       *integer = static_cast<std::remove_pointer_t<decltype(integer)>>(std::llround(buffer[offset]));
                       return true;
                     },
                 },
                 resolved_.target);
  if (written) markUpdated();
}

void PropertyBinding::markUpdated() const {
  // bind sets exactly one of targetNode and targetMaterial, matching the versioning it chose, so
  // at most one flag is set.
  if (versioning_ == NeedsUpdate && resolved_.targetMaterial) resolved_.targetMaterial->setNeedsUpdate(true);
  if (versioning_ == MatrixWorldNeedsUpdate && resolved_.targetNode)
    resolved_.targetNode->matrixWorldNeedsUpdate = true;
}

}  // namespace terravox::engine
