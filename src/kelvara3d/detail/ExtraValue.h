#pragma once

#include <string>

#include "platform/Value.h"
#include "terravox/engine/core/Object3D.h"

namespace kelvara3d::detail {

// The value under `key` in the node's `extra` map, or null when absent: the page's rules read optional keys.
inline const platform::Value& extraValue(const terravox::engine::Object3D& node, const std::string& key) {
  static const platform::Value none;
  const platform::Value* value = node.extra.find(key);
  return value != nullptr ? *value : none;
}

}  // namespace kelvara3d::detail
