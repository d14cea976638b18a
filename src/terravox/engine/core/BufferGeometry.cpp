/*
 * Holds a mesh's vertex data: named attributes, optional lists of morph targets per attribute
 * name, an optional index, draw groups and a draw range. It derives bounds from the "position"
 * attribute. applyMatrix4 rewrites positions, normals and tangents in place, raises their versions
 * so the renderer uploads them again, and refreshes only the bounds that were already computed.
 * copy clones every attribute through one AttributeCloner, so interleaved attributes keep sharing
 * a buffer in the copy, and clone is copy onto a new geometry. toJSON writes either the stored
 * parameters or the raw data, never both.
 */
#include "terravox/engine/core/BufferGeometry.h"

#include <atomic>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "platform/Console.h"
#include "terravox/engine/core/Event.h"
#include "terravox/engine/core/Float32BufferAttribute.h"
#include "terravox/engine/core/detail/AttributePoints.h"
#include "terravox/engine/core/InterleavedBufferAttribute.h"
#include "terravox/engine/core/Uint16BufferAttribute.h"
#include "terravox/engine/core/Uint32BufferAttribute.h"
#include "terravox/engine/math/Math.h"
#include "terravox/engine/math/MathUtils.h"
#include "terravox/engine/math/Matrix3.h"
#include "terravox/engine/math/Matrix4.h"
#include "terravox/engine/math/Number.h"
#include "terravox/engine/math/Vector2.h"
#include "terravox/engine/math/Vector3.h"
#include "terravox/engine/utils.h"

namespace terravox::engine {

namespace {

// Ids are 2, 4, 6 and so on in order of construction. The counter is atomic, so geometries built
// on different threads still get distinct ids.
int64_t nextGeometryId() {
  static std::atomic<int64_t> counter{0};
  return counter += 2;
}

// Clones attributes for one geometry copy. Interleaved attributes that share a buffer in the source share one
// cloned buffer in the copy, as the renderer expects of the attributes of one buffer.
class AttributeCloner {
 public:
  BufferGeometry::AttributePointer clone(const BaseBufferAttribute& attribute) {
    const auto* interleaved = dynamic_cast<const InterleavedBufferAttribute*>(&attribute);
    // Plain attributes clone themselves with their own copy of the data.
    if (interleaved == nullptr) return attribute.clone();
    // The map is keyed by the source buffer's address. If position and uv are interleaved in one
    // buffer B, the first of them clones B and the second reuses that clone.
    std::shared_ptr<InterleavedBuffer>& buffer = buffers_[interleaved->data().get()];
    if (!buffer) buffer = interleaved->data()->clone();
    return interleaved->cloneOnto(buffer);
  }

 private:
  std::unordered_map<const InterleavedBuffer*, std::shared_ptr<InterleavedBuffer>> buffers_;
};

// Widens `box` by each morph target of `targets`, as the bounds of morphed positions: absolute targets by their
// own bounds, relative ones by their smallest and largest offsets added to the box as it was before that target.
void widenByMorphTargets(Box3& box, const std::vector<BufferGeometry::AttributePointer>& targets, bool relative) {
  Box3 targetBox;
  for (const BufferGeometry::AttributePointer& target : targets) {
    targetBox.setFromBufferAttribute(*target);
    if (relative) {
      // Offsets are added to the box as it was before this target. For example, a box from (0,0,0)
      // to (1,1,1) with offsets from (-1,0,0) to (0,2,0) grows to include (-1,0,0) and (1,3,1).
      const Box3 before = box;
      box.expandByPoint(Vector3().addVectors(before.min, targetBox.min));
      box.expandByPoint(Vector3().addVectors(before.max, targetBox.max));
    } else {
      box.expandByPoint(targetBox.min);
      box.expandByPoint(targetBox.max);
    }
  }
}

}  // namespace

int64_t BufferGeometry::DrawRange::end() const {
  int64_t sum = 0;
  // The sum saturates instead of wrapping. For example, start INT64_MAX - 1 with count 5 gives
  // INT64_MAX, and a negative count that overflows gives INT64_MIN.
  if (__builtin_add_overflow(start, count, &sum)) {
    return count > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
  }
  return sum;
}

BufferGeometry::BufferGeometry() : id(nextGeometryId()), uuid(MathUtils::generateUUID()) {}

void BufferGeometry::setIndex(const std::vector<double>& list) {
  std::vector<int64_t> integers;
  integers.reserve(list.size());
  // Each double is converted to an integer, and the list is then sized like any integer index
  // list.
  for (double value : list) integers.push_back(Number::doubleToInt(value));
  setIndex(std::span<const int64_t>(integers));
}

void BufferGeometry::setIndex(std::span<const int64_t> list) {
  // A largest index of 65535 gives a Uint16 index and 65536 gives a Uint32 one. An empty list has
  // no maximum and gives an empty Uint16 index.
  const std::optional<int64_t> largest = arrayMax(std::vector<int64_t>(list.begin(), list.end()));
  if (!largest || *largest <= 65535) {
    index = std::make_shared<Uint16BufferAttribute>(terravox_gl::Uint16Array::from(list), 1);
  } else {
    index = std::make_shared<Uint32BufferAttribute>(terravox_gl::Uint32Array::from(list), 1);
  }
}

void BufferGeometry::setIndex(AttributePointer attribute) {
  index = std::move(attribute);
}

BufferGeometry::AttributePointer BufferGeometry::getAttribute(const std::string& name) const {
  const AttributePointer* attribute = attributes.find(name);
  // A name that is not present gives a null pointer, never an exception.
  return attribute ? *attribute : nullptr;
}

BufferGeometry& BufferGeometry::setAttribute(const std::string& name, AttributePointer attribute) {
  attributes.set(name, std::move(attribute));
  return *this;
}

void BufferGeometry::addGroup(int64_t start, int64_t count, int64_t materialIndex) {
  groups.push_back(DrawGroup{start, count, materialIndex});
}

void BufferGeometry::applyMatrix4(const Matrix4& matrix) {
  // Each of the three attributes is optional and is transformed only when present.
  if (const AttributePointer position = getAttribute("position")) {
    position->applyMatrix4(matrix);
    position->setNeedsUpdate(true);
  }
  if (const AttributePointer normal = getAttribute("normal")) {
    Matrix3 normalMatrix;
    // Normals go through the normal matrix derived from `matrix`, so they stay perpendicular to
    // surfaces under non-uniform scale.
    normalMatrix.getNormalMatrix(matrix);
    normal->applyNormalMatrix(normalMatrix);
    normal->setNeedsUpdate(true);
  }
  if (const AttributePointer tangent = getAttribute("tangent")) {
    tangent->transformDirection(matrix);
    tangent->setNeedsUpdate(true);
  }
  // Bounds are recomputed only if they were computed before; unset bounds stay unset until asked
  // for.
  if (boundingBox) computeBoundingBox();
  if (boundingSphere) computeBoundingSphere();
}

BufferGeometry& BufferGeometry::scale(double x, double y, double z) {
  Matrix4 m;
  // Goes through applyMatrix4, so normals, tangents and existing bounds follow the scale.
  m.makeScale(x, y, z);
  applyMatrix4(m);
  return *this;
}

void BufferGeometry::computeBoundingBox() {
  // The box is created on the first call. Without a position attribute it is made empty, whereas
  // the sphere below keeps its previous value.
  if (!boundingBox) boundingBox.emplace();
  const AttributePointer position = getAttribute("position");
  if (!position) {
    boundingBox->makeEmpty();
    return;
  }
  boundingBox->setFromBufferAttribute(*position);
  if (const auto* targets = morphAttributes.find("position")) {
    widenByMorphTargets(*boundingBox, *targets, morphTargetsRelative);
  }
}

void BufferGeometry::computeBoundingSphere() {
  if (!boundingSphere) boundingSphere.emplace();
  const AttributePointer position = getAttribute("position");
  // With no position attribute the sphere keeps whatever it held, or its default after emplace.
  if (!position) return;
  const auto* targets = morphAttributes.find("position");

  Box3 box;
  box.setFromBufferAttribute(*position);
  if (targets != nullptr) widenByMorphTargets(box, *targets, morphTargetsRelative);
  Vector3 center;
  // The centre is the middle of the box, morph targets included, not the average of the points.
  box.getCenter(center);

  // Math::max keeps a NaN once one appears, so a single NaN coordinate makes the radius NaN.
  double largest = 0;
  const auto reach = [&](double x, double y, double z) {
    const double dx = x - center.x, dy = y - center.y, dz = z - center.z;
    largest = Math::max(largest, dx * dx + dy * dy + dz * dz);
  };
  detail::forEachPoint(*position, reach);
  if (targets != nullptr) {
    for (const AttributePointer& target : *targets) {
      if (!morphTargetsRelative) {
        detail::forEachPoint(*target, reach);
        continue;
      }
      // In relative mode, target item j is an offset from position item j. A target with more
      // items than position throws std::out_of_range from requireComponent.
      size_t j = 0;
      Vector3 base;
      detail::forEachPoint(*target, [&](double x, double y, double z) {
        base.fromBufferAttribute(*position, j++);
        reach(x + base.x, y + base.y, z + base.z);
      });
    }
  }
  // Squared distances are compared throughout, and only the largest one has its root taken.
  boundingSphere->set(center, std::sqrt(largest));
  // A NaN radius is only reported; it is kept and nothing throws.
  if (std::isnan(boundingSphere->radius)) {
    platform::Console::print(
        "ENGINE.BufferGeometry.computeBoundingSphere(): Computed radius is NaN. The \"position\" attribute is likely "
        "to have NaN values. " +
        type);
  }
}

BufferGeometry& BufferGeometry::setFromPoints(std::span<const Vector3> points) {
  std::vector<double> coordinates;
  coordinates.reserve(points.size() * 3);
  for (const Vector3& point : points) coordinates.insert(coordinates.end(), {point.x, point.y, point.z});
  return setAttribute("position",
                      std::make_shared<Float32BufferAttribute>(terravox_gl::Float32Array::from(coordinates), 3));
}

BufferGeometry& BufferGeometry::setFromPoints(std::span<const Vector2> points) {
  std::vector<double> coordinates;
  coordinates.reserve(points.size() * 3);
  // Two-dimensional points are stored as three components with z set to 0.
  for (const Vector2& point : points) coordinates.insert(coordinates.end(), {point.x, point.y, 0.0});
  return setAttribute("position",
                      std::make_shared<Float32BufferAttribute>(terravox_gl::Float32Array::from(coordinates), 3));
}

BufferGeometry& BufferGeometry::copy(const BufferGeometry& source) {
  AttributeCloner cloner;
  name = source.name;
  // The index goes through the same cloner, so an interleaved index shares its cloned buffer with
  // the attributes.
  if (source.index) setIndex(cloner.clone(*source.index));
  // Lists are taken first, so copying a geometry into itself ends and clones what it held before.
  const auto sourceAttributes = std::vector(source.attributes.begin(), source.attributes.end());
  for (const auto& [attributeName, attribute] : sourceAttributes)
    attributes.set(attributeName, cloner.clone(*attribute));
  const auto sourceMorphs = std::vector(source.morphAttributes.begin(), source.morphAttributes.end());
  for (const auto& [attributeName, targets] : sourceMorphs) {
    std::vector<AttributePointer> clones;
    clones.reserve(targets.size());
    for (const AttributePointer& target : targets) clones.push_back(cloner.clone(*target));
    morphAttributes.set(attributeName, std::move(clones));
  }
  morphTargetsRelative = source.morphTargetsRelative;
  const std::vector<DrawGroup> sourceGroups = source.groups;
  for (const DrawGroup& group : sourceGroups) addGroup(group.start, group.count, group.materialIndex);
  // Bounds are copied only when the source has them.
  if (source.boundingBox) boundingBox = source.boundingBox->clone();
  if (source.boundingSphere) boundingSphere = source.boundingSphere->clone();
  drawRange.start = source.drawRange.start;
  drawRange.count = source.drawRange.count;
  userData = source.userData;
  return *this;
}

std::shared_ptr<BufferGeometry> BufferGeometry::clone() const {
  auto geometry = std::make_shared<BufferGeometry>();
  geometry->copy(*this);
  return geometry;
}

platform::ValueMap BufferGeometry::toJSON(Object3dMeta*) const {
  platform::ValueMap json;
  json["metadata"] =
      platform::ValueMap{{"version", 4.5}, {"type", "BufferGeometry"}, {"generator", "BufferGeometry.toJSON"}};
  json["uuid"] = uuid;
  json["type"] = type;
  if (!name.empty()) json["name"] = name;
  if (userData && !userData->empty()) json["userData"] = *userData;
  // When parameters are set, the record holds them, minus null values, and carries no vertex data.
  if (parameters) {
    for (const auto& [key, value] : *parameters) {
      if (!value.isNull()) json[key] = value;
    }
    return json;
  }

  platform::ValueMap data;
  platform::ValueMap attributeRecords;
  for (const auto& [attributeName, attribute] : attributes) attributeRecords[attributeName] = attribute->toJSON();
  data["attributes"] = std::move(attributeRecords);
  if (index) {
    platform::ValueMap indexRecord = index->toJSON();
    // The index record keeps only "type" and "array" from the attribute's full record.
    data["index"] = platform::ValueMap{{"type", indexRecord.at("type")}, {"array", indexRecord.at("array")}};
  }
  if (!groups.empty()) {
    platform::ValueList groupRecords;
    for (const DrawGroup& group : groups) {
      groupRecords.push_back(
          platform::ValueMap{{"start", group.start}, {"count", group.count}, {"materialIndex", group.materialIndex}});
    }
    data["groups"] = std::move(groupRecords);
  }
  if (boundingSphere) {
    const Vector3& center = boundingSphere->center;
    data["boundingSphere"] = platform::ValueMap{{"center", platform::ValueList{center.x, center.y, center.z}},
                                                {"radius", boundingSphere->radius}};
  }
  json["data"] = std::move(data);
  return json;
}

void BufferGeometry::dispose() {
  platform::Console::print(" BufferGeometry dispose ........... ");
  // Only notifies listeners with a "dispose" event; the geometry's own attributes are left
  // unchanged.
  dispatchEvent(Event("dispose"));
}

}  // namespace terravox::engine
