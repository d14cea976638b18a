/*
 * Typed readers over the stored variant. Each one uses get_if to check whether the held
 * alternative is the kind asked for, and returns a copy of it. Otherwise it returns an empty byte
 * buffer or a null pointer, so asking for the wrong kind never throws.
 */
#include "terravox/addons/loaders/gltf/GLTFValue.h"

namespace terravox::addons {

GLTFByteBuffer GLTFValue::bytes() const {
  const auto* held = std::get_if<GLTFByteBuffer>(&data_);
  return held ? *held : GLTFByteBuffer();
}

std::shared_ptr<engine::BaseBufferAttribute> GLTFValue::attribute() const {
  const auto* held = std::get_if<std::shared_ptr<engine::BaseBufferAttribute>>(&data_);
  return held ? *held : nullptr;
}

std::shared_ptr<engine::InterleavedBuffer> GLTFValue::interleavedBuffer() const {
  const auto* held = std::get_if<std::shared_ptr<engine::InterleavedBuffer>>(&data_);
  return held ? *held : nullptr;
}

std::shared_ptr<const GLTFValue::List> GLTFValue::list() const {
  const auto* held = std::get_if<std::shared_ptr<const List>>(&data_);
  return held ? *held : nullptr;
}

}  // namespace terravox::addons
