#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/Value.h"
#include "terravox/engine/WeakMapKey.h"
#include "terravox/engine/core/UpdateRange.h"
#include "terravox/engine/math/Number.h"
#include "terravox_gl/native_array/NativeArray.h"

namespace terravox::engine {

class InterleavedBuffer;
class Matrix3;
class Matrix4;

// One per-vertex data stream of a geometry (positions, normals, texture coordinates, skin data, colours) or its
// index list, kept in a native typed array so that the renderer hands the same memory to GL without copying. Two
// layouts exist: a plain attribute owns its array and stores item i at elements i x itemSize onwards
// (BufferAttribute and its typed kinds); an interleaved attribute reads its components at a fixed offset inside
// the vertex records of a buffer that several attributes share (InterleavedBufferAttribute). Geometries hold
// attributes by shared pointer; the renderer keys its GL buffers on them (they are WeakMap keys) and uploads
// again when `version` has risen; bounds, picking and the math types read items through getX .. getW.
//
// Reads give the element as the array holds it (a double for float arrays, an integer for integer arrays) or
// nothing when the item has no such component: past the end of the data, or a component at or beyond itemSize.
// Writes that would land outside the item or the array throw std::out_of_range.
class BaseBufferAttribute : public WeakMapKey {
 public:
  // The GL usage hint for data that is written once and drawn many times.
  static constexpr int64_t StaticDrawUsage = 35044;

  BaseBufferAttribute(const BaseBufferAttribute&) = delete;
  BaseBufferAttribute& operator=(const BaseBufferAttribute&) = delete;
  virtual ~BaseBufferAttribute() = default;

  // The elements (for an interleaved attribute: its buffer's, shared with the other attributes of that buffer).
  virtual terravox_gl::NativeArray& array() = 0;
  virtual const terravox_gl::NativeArray& array() const = 0;
  // Number of items (for an interleaved attribute: its buffer's vertex records).
  virtual size_t count() const = 0;
  size_t length() const { return count(); }
  int itemSize() const { return itemSize_; }
  // The shared buffer of an interleaved attribute; null for plain attributes.
  virtual const std::shared_ptr<InterleavedBuffer>& data() const;

  std::optional<Number> getX(size_t index) const { return getComponent(index, 0); }
  std::optional<Number> getY(size_t index) const { return getComponent(index, 1); }
  std::optional<Number> getZ(size_t index) const { return getComponent(index, 2); }
  std::optional<Number> getW(size_t index) const { return getComponent(index, 3); }
  virtual std::optional<Number> getComponent(size_t index, size_t component) const = 0;
  // The component for callers that need one: throws std::out_of_range when the item has no such component.
  Number requireComponent(size_t index, size_t component) const;
  virtual BaseBufferAttribute& setXYZ(size_t index, double x, double y, double z) = 0;
  virtual BaseBufferAttribute& setXYZW(size_t index, double x, double y, double z, double w) = 0;

  // Marks the data as changed: every call raises the version the renderer compares by one (for an interleaved
  // attribute, its buffer's version).
  virtual void setNeedsUpdate(bool value = true) = 0;

  // Each item's x, y, z as a point through m (with the divide by w). Throws std::out_of_range for an attribute
  // whose items have fewer than three components.
  BaseBufferAttribute& applyMatrix4(const Matrix4& m);
  // Each item's x, y, z through the normal matrix m, normalised.
  BaseBufferAttribute& applyNormalMatrix(const Matrix3& m);
  // Each item's x, y, z through the upper 3x3 of m, normalised.
  BaseBufferAttribute& transformDirection(const Matrix4& m);

  // The attribute in the scene graph's JSON format.
  virtual platform::ValueMap toJSON() const = 0;
  // A new attribute of the same kind with its own copy of the data.
  virtual std::shared_ptr<BaseBufferAttribute> clone() const = 0;

  // Kind tag: "Float32BufferAttribute", ..., "InterleavedBufferAttribute".
  std::string type;
  std::optional<std::string> name;
  // Whether the renderer maps integer components to 0..1 or -1..1 when a shader reads them as floats.
  bool normalized = false;
  int64_t usage = StaticDrawUsage;
  int64_t version = 0;
  UpdateRange updateRange;

 protected:
  // Throws std::invalid_argument for an item size below 1.
  BaseBufferAttribute(int itemSize, std::string type, bool normalized);

  // The element value as a number of the array's own kind.
  static Number numberOf(const terravox_gl::NativeArray& array, size_t element);

  int itemSize_;
};

}  // namespace terravox::engine
