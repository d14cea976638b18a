#pragma once

#include <cstddef>
#include <memory>
#include <optional>

#include "platform/Value.h"
#include "terravox/engine/core/BaseBufferAttribute.h"
#include "terravox/engine/core/InterleavedBuffer.h"
#include "terravox/engine/math/Number.h"

namespace terravox::engine {

// An attribute that is a view into an InterleavedBuffer: item i has its components at elements
// i x stride + offset .. + itemSize - 1 of the shared buffer. `array` and `count` answer the buffer's, and
// marking the attribute for upload marks the whole buffer. The renderer recognises it by its type text
// "InterleavedBufferAttribute" and binds the buffer's GL buffer with the stride and offset.
class InterleavedBufferAttribute final : public BaseBufferAttribute {
 public:
  // Throws std::invalid_argument for a null buffer or when offset + itemSize passes the buffer's stride.
  InterleavedBufferAttribute(std::shared_ptr<InterleavedBuffer> data, int itemSize, int offset);

  terravox_gl::NativeArray& array() override { return data_->array(); }
  const terravox_gl::NativeArray& array() const override { return data_->array(); }
  size_t count() const override { return data_->count(); }
  const std::shared_ptr<InterleavedBuffer>& data() const override { return data_; }
  int offset() const { return offset_; }

  // Nothing for an item at or beyond the buffer's count or a component at or beyond itemSize.
  std::optional<Number> getComponent(size_t index, size_t component) const override;
  // Throws std::out_of_range for an item at or beyond the buffer's count or an itemSize too small for the write.
  InterleavedBufferAttribute& setXYZ(size_t index, double x, double y, double z) override;
  InterleavedBufferAttribute& setXYZW(size_t index, double x, double y, double z, double w) override;

  // Raises the buffer's version; the attribute's own stays.
  void setNeedsUpdate(bool value = true) override;

  // A new attribute over a clone of the buffer. Attributes that must keep sharing one buffer are cloned
  // together with cloneOnto.
  std::shared_ptr<BaseBufferAttribute> clone() const override;
  // A new attribute with this one's layout and name over `data` (typically a clone of this one's buffer).
  std::shared_ptr<InterleavedBufferAttribute> cloneOnto(std::shared_ptr<InterleavedBuffer> data) const;
  // Prints that the data gets deinterleaved, then gives "itemSize", "type", "array" (this attribute's
  // components only, item after item) and "normalized".
  platform::ValueMap toJSON() const override;

 private:
  // The element of the component, after checking that the item and component exist.
  size_t elementOf(size_t index, size_t component) const;

  std::shared_ptr<InterleavedBuffer> data_;
  int offset_;
};

}  // namespace terravox::engine
