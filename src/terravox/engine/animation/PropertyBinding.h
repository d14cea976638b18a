#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/Value.h"
#include "terravox/engine/animation/TrackNameParser.h"

namespace terravox::engine {

class Color;
class Material;
class Object3D;
class Quaternion;
class Vector3;

// Connects a track name such as "Hips.quaternion" to one property of one object under a root node, and copies the
// property's value out of and into a flat buffer of numbers. The animation mixer makes one per root and track
// name for a PropertyMixer, which reads the property once when it goes into use and writes blended values every
// frame; the glTF loader uses sanitizeNodeName to make node names that track names can carry.
//
// Construction parses the name and finds the node; the property itself is resolved on the first read or write.
// A binding whose property cannot be found prints why once and from then on reads and writes nothing. Once bound,
// reads and writes go straight to the property's value (no lookup by name, no allocation), and a write marks the
// node's world matrix for an update (or the material for a new upload).
//
// The binding holds its node weakly: the mixer that owns it is kept in the root node's `extra` map, and a strong
// hold would keep that root alive forever. Reads and writes on a node that has gone do nothing.
class PropertyBinding {
 public:
  using ParsedPath = TrackNameParser::Parsed;

  enum BindingType { Direct = 0, EntireArray = 1, ArrayElement = 2, HasFromToArray = 3 };
  enum Versioning { None = 0, NeedsUpdate = 1, MatrixWorldNeedsUpdate = 2 };

  // Throws std::invalid_argument for a null root and for names outside the track-name grammar (parseTrackName).
  PropertyBinding(const std::shared_ptr<Object3D>& rootNode, const std::string& path);
  PropertyBinding(const PropertyBinding&) = delete;
  PropertyBinding& operator=(const PropertyBinding&) = delete;

  // TrackNameParser::parse: the node name, object name and index, property name and index of a track name.
  static ParsedPath parseTrackName(const std::string& trackName);
  // The root for no name, "", "." or the root's own name or uuid; otherwise the first node of that name or uuid
  // in depth-first pre-order below the root, or null.
  static std::shared_ptr<Object3D> findNode(const std::shared_ptr<Object3D>& root,
                                            const std::optional<std::string>& nodeName);
  static std::shared_ptr<Object3D> searchNodeSubtree(const std::vector<std::shared_ptr<Object3D>>& children,
                                                     const std::string& nodeName);
  // TrackNameParser::sanitizeNodeName.
  static std::string sanitizeNodeName(const std::string& name);

  // Resolves the property to its storage: a vector, quaternion or colour object, a list of numbers or one of its
  // entries, or the field of a number or flag. An object index picks an element of the node's material list. An
  // unknown property name of a node throws the node's std::invalid_argument; a missing object, element or property
  // prints a message and leaves the binding inert.
  void bind();
  // buffer[offset ..] = the property's value / the property = buffer[offset ..]. The first call binds. A range
  // that does not fit the buffer reads or writes nothing.
  void getValue(std::vector<double>& buffer, size_t offset);
  void setValue(const std::vector<double>& buffer, size_t offset);

  const std::string path;
  const ParsedPath parsedPath;
  // The node the name found, or the root when none was found.
  std::weak_ptr<Object3D> node;
  std::weak_ptr<Object3D> rootNode;

  // What bind chose; meaningful once bound.
  BindingType bindingType() const { return bindingType_; }
  Versioning versioning() const { return versioning_; }
  bool isBound() const { return state_ == State::Bound; }

 private:
  enum class State { Unbound, Bound, Unavailable };

  // A colour: the binding keeps a colour the owner holds by shared pointer alive, since the owner may replace it
  // at any time (then `held` holds it; a colour inside the owner leaves it empty).
  struct ColourValue {
    Color* colour;
    std::shared_ptr<Color> held;
  };
  // One entry of a list of numbers, by position.
  struct ListElement {
    std::vector<double>* list;
    size_t index;
  };
  // The bound property's own storage. Numbers and flags are the field itself: an integer field takes the buffer
  // value rounded to the nearest integer.
  using Target = std::variant<Vector3*, Quaternion*, ColourValue, std::vector<double>*, ListElement, double*, bool*,
                              int*, int64_t*>;

  // Where the property lives once bound: its owner (held weakly, see above), the node or material that owns it (for
  // the update marks) and the storage itself.
  struct Resolved {
    std::weak_ptr<const void> owner;
    Object3D* targetNode = nullptr;
    Material* targetMaterial = nullptr;
    Target target = static_cast<double*>(nullptr);
  };

  void unavailable(const std::string& message);
  void markUpdated() const;

  State state_ = State::Unbound;
  BindingType bindingType_ = Direct;
  Versioning versioning_ = MatrixWorldNeedsUpdate;
  Resolved resolved_;
};

}  // namespace terravox::engine
