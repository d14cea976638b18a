#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/Value.h"
#include "terravox/engine/WeakMapKey.h"
#include "terravox/engine/core/BaseBufferAttribute.h"
#include "terravox/engine/core/EventDispatcher.h"
#include "terravox/engine/core/NamedMap.h"
#include "terravox/engine/core/Object3dMeta.h"
#include "terravox/engine/math/Box3.h"
#include "terravox/engine/math/Sphere.h"

namespace terravox::engine {

class Matrix4;
class Vector2;
class Vector3;

// The vertex data of everything that is drawn: named buffer attributes, an optional index, draw groups that map
// index ranges to materials, a draw range, morph-target attributes and cached bounds. Meshes, lines, points and
// sprites hold one (several nodes may share it); loaders and the geometry generators build them; the renderer
// uploads the attributes, draws the groups within the draw range, culls with the bounding sphere and frees its GL
// state when the geometry raises "dispose"; picking reads the same data.
//
// Held by std::shared_ptr. The renderer keys its per-geometry state on `id` (and on the geometry as a WeakMap
// key). Bounds are caches: only applyMatrix4 and scale recompute the ones that exist.
class BufferGeometry : public EventDispatcher, public WeakMapKey {
 public:
  using AttributePointer = std::shared_ptr<BaseBufferAttribute>;

  // The range of indices (or vertices without an index) that is drawn and picked; the default count means "no
  // limit". Readers take the end through `end`, which saturates instead of overflowing.
  struct DrawRange {
    int64_t start = 0;
    int64_t count = std::numeric_limits<int64_t>::max();

    // start + count, held at the largest 64-bit integer (or the smallest) instead of overflowing.
    int64_t end() const;
  };

  // A draw group in index (or vertex) units.
  struct DrawGroup {
    int64_t start = 0;
    int64_t count = 0;
    int64_t materialIndex = 0;
  };

  BufferGeometry();
  BufferGeometry(const BufferGeometry&) = delete;
  BufferGeometry& operator=(const BufferGeometry&) = delete;

  const AttributePointer& getIndex() const { return index; }
  // An index from a list of numbers, each truncated to an integer: a Uint16BufferAttribute when the largest is at
  // most 65535 (or the list is empty), else a Uint32BufferAttribute. Throws std::invalid_argument for NaN or an
  // infinity.
  void setIndex(const std::vector<double>& list);
  void setIndex(std::span<const int64_t> list);
  // An index attribute as it is; null removes the index.
  void setIndex(AttributePointer attribute);

  // The attribute of that name, or null.
  AttributePointer getAttribute(const std::string& name) const;
  // Stores (or replaces) the attribute of that name.
  BufferGeometry& setAttribute(const std::string& name, AttributePointer attribute);
  void addGroup(int64_t start, int64_t count, int64_t materialIndex = 0);

  // Transforms "position" as points, "normal" by the normal matrix and "tangent" as directions (marking each
  // for upload), then recomputes the bounds that exist.
  void applyMatrix4(const Matrix4& matrix);
  BufferGeometry& scale(double x, double y, double z);
  // The box around "position" and its morph targets (empty without "position"). Relative morph targets widen the
  // box by their smallest and largest offsets, both added to the box as it was before that target.
  void computeBoundingBox();
  // The sphere centred on the middle of that box with the radius that reaches the farthest base or morphed point;
  // without "position" the sphere keeps what it held. A NaN coordinate gives a NaN radius and a printed warning.
  void computeBoundingSphere();
  // A new "position" attribute (item size 3) from the points; two-component points get z = 0.
  BufferGeometry& setFromPoints(std::span<const Vector3> points);
  BufferGeometry& setFromPoints(std::span<const Vector2> points);

  // Adds the source's name, index, attributes and morph attributes (as clones), groups, bounds (as clones) and
  // draw range to this geometry, and shares its userData map. Attributes of one interleaved buffer keep sharing
  // one cloned buffer. Keeps id, uuid, type and parameters.
  BufferGeometry& copy(const BufferGeometry& source);
  // A new plain geometry copied from this one.
  std::shared_ptr<BufferGeometry> clone() const;
  // The geometry in the scene graph's JSON format: the generator parameters for generated geometries, else the
  // data (attributes, index, groups, bounding sphere).
  platform::ValueMap toJSON(Object3dMeta* meta = nullptr) const;
  // Prints a line and raises "dispose", on which the renderer frees the geometry's GL state. May be called again.
  void dispose();

  int64_t id;
  std::string uuid;
  std::string type = "BufferGeometry";
  std::optional<Box3> boundingBox;
  std::string name;
  NamedMap<AttributePointer> attributes;
  // Morph targets per base attribute name; list position = morph target number.
  NamedMap<std::vector<AttributePointer>> morphAttributes;
  // True: morph values are offsets added to the base attribute; false: absolute positions.
  bool morphTargetsRelative = false;
  std::optional<Sphere> boundingSphere;
  DrawRange drawRange;
  // Shared with the geometries copied from this one.
  std::shared_ptr<platform::ValueMap> userData = std::make_shared<platform::ValueMap>();
  std::vector<DrawGroup> groups;
  AttributePointer index;
  // The inputs of the generator kinds; none for plain geometries.
  std::optional<platform::ValueMap> parameters;
};

}  // namespace terravox::engine
