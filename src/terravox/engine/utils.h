#pragma once

#include <optional>
#include <vector>

namespace terravox::engine {

// The greatest element of `list` under the elements' own `>`, the first of several equal greatest ones; nothing
// for an empty list. Geometry index set-up and the renderer's wireframe index use it to choose between 16-bit
// and 32-bit indices.
template <typename T>
std::optional<T> arrayMax(const std::vector<T>& list) {
  if (list.empty()) return std::nullopt;
  const T* greatest = &list.front();
  for (const T& element : list) {
    if (element > *greatest) greatest = &element;
  }
  return *greatest;
}

}  // namespace terravox::engine
