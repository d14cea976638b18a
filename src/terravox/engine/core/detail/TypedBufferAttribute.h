#pragma once

#include <memory>
#include <string>
#include <utility>

#include "terravox/engine/core/BufferAttribute.h"

namespace terravox::engine::detail {

// What the seven typed attribute kinds share: a plain attribute over one kind of native array, with typed access
// to that array for code that fills or reads it in bulk.
template <typename ArrayType>
class TypedBufferAttribute : public BufferAttribute {
 public:
  using Array = ArrayType;

  Array& typedArray() { return static_cast<Array&>(array()); }
  const Array& typedArray() const { return static_cast<const Array&>(array()); }

 protected:
  TypedBufferAttribute(Array array, int itemSize, bool normalized, std::string type)
      : BufferAttribute(std::make_unique<Array>(std::move(array)), itemSize, normalized, std::move(type)) {}
};

}  // namespace terravox::engine::detail
