#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/Future.h"

namespace kelvara3d {

class StateKelvara3D;
class World;

// The town's districts in the order the world start places them. Later districts copy templates that earlier ones
// make (through `World::templates`), and each district draws its randoms and registers its handlers in a fixed
// order, so the list is fixed here. The world start runs the slots in order, each as a step of its own whose failure is
// reported while the next district is still placed. UI thread only.
class Town {
 public:
  // One district: its name (for the start's console lines) and its placement.
  struct District {
    std::string name;
    std::function<platform::Future<void>(StateKelvara3D& state, World& world)> place;
  };

  // Every district, in placement order.
  static const std::vector<District>& districts();

  // Places no more districts than this (tests build the world up to one district).
  static constexpr size_t all = std::numeric_limits<size_t>::max();
};

}  // namespace kelvara3d
