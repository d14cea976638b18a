#pragma once

#include <memory>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/Value.h"
#include "terravox/addons/loaders/gltf/GLTFByteBuffer.h"
#include "terravox/engine/core/BaseBufferAttribute.h"
#include "terravox/engine/core/InterleavedBuffer.h"

namespace terravox::addons {

// What one glTF definition loads into, as the parser's registry keeps it and `GLTFParser::getDependency` yields
// it: nothing (a definition that gives no value), the bytes of a buffer or buffer view, a vertex attribute, an
// interleaved buffer, an engine object (scene, node, mesh, material, texture, clip, camera, light, geometry) or the
// list `getDependencies` builds. Values share what they hold.
class GLTFValue {
 public:
  using List = std::vector<GLTFValue>;

  GLTFValue() = default;
  GLTFValue(std::nullptr_t) {}
  GLTFValue(GLTFByteBuffer bytes) : data_(nullOr(std::move(bytes))) {}
  GLTFValue(std::shared_ptr<engine::BaseBufferAttribute> attribute) : data_(nullOr(std::move(attribute))) {}
  GLTFValue(std::shared_ptr<engine::InterleavedBuffer> buffer) : data_(nullOr(std::move(buffer))) {}
  template <typename T, std::enable_if_t<std::is_base_of_v<platform::DynamicObject, T>, int> = 0>
  GLTFValue(std::shared_ptr<T> object) : data_(nullOr(std::shared_ptr<platform::DynamicObject>(std::move(object)))) {}
  GLTFValue(List list) : data_(std::make_shared<const List>(std::move(list))) {}

  bool isNull() const { return data_.index() == 0; }
  bool isBytes() const { return std::holds_alternative<GLTFByteBuffer>(data_); }

  // Each reader gives an empty or null result when the value holds another kind.
  GLTFByteBuffer bytes() const;
  std::shared_ptr<engine::BaseBufferAttribute> attribute() const;
  std::shared_ptr<engine::InterleavedBuffer> interleavedBuffer() const;
  // The held object as T, or null when it is no T.
  template <typename T>
  std::shared_ptr<T> object() const {
    const auto* held = std::get_if<std::shared_ptr<platform::DynamicObject>>(&data_);
    return held ? std::dynamic_pointer_cast<T>(*held) : nullptr;
  }
  // The list, or null.
  std::shared_ptr<const List> list() const;

 private:
  using Data = std::variant<std::monostate, GLTFByteBuffer, std::shared_ptr<engine::BaseBufferAttribute>,
                            std::shared_ptr<engine::InterleavedBuffer>, std::shared_ptr<platform::DynamicObject>,
                            std::shared_ptr<const List>>;

  // A null pointer is stored as nothing, so that isNull answers for it too.
  template <typename P>
  static Data nullOr(P pointer) {
    if (!pointer) return Data();
    return Data(std::move(pointer));
  }

  Data data_;
};

}  // namespace terravox::addons
