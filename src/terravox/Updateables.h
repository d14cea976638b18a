#pragma once

#include <memory>
#include <vector>

#include "terravox/Updateable.h"

namespace terravox {

// The per-frame update list: the world assembly and the scene configuration register each fire they build, and the
// frame loop calls `update` once per frame. The list holds its items (shared) until `reset` (the page's close).
//
// An item may register further items from inside its own `update`: the pass walks the list as it stood when the
// pass began, so a new item first runs in the next frame. What an item's update throws leaves `update`. UI thread
// only.
class Updateables {
 public:
  // Appends; an item registered twice updates twice per frame.
  static void add(std::shared_ptr<Updateable> updateable);
  static void update(double delta, double elapsed);
  static const std::vector<std::shared_ptr<Updateable>>& updateables();
  static void reset();
};

}  // namespace terravox
