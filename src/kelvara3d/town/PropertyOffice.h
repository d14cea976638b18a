#pragma once

#include <memory>
#include <vector>

#include "kelvara3d/StateKelvara3D.h"
#include "terravox/engine/core/Object3D.h"

namespace kelvara3d {

class World;

// The property office's scripts: the lady's chatter while the player is in, and the guide model's menu of
// properties, none of which a visitor may buy. The newsroom quarter's placement registers them once; the listeners
// hold the page and the lady weakly and go with the world's `close`. All static; UI thread only; a handler prints
// what throws inside it.
class PropertyOffice {
 public:
  using Pointer = std::shared_ptr<terravox::engine::Object3D>;

  // The property menu: its header and the two properties, each with the command "buy".
  static const std::vector<MenuEntry>& menu();

  // The lady's trigger: chatter on entering.
  static void watchLady(StateKelvara3D& state, World& world, const Pointer& lady);
  // A tap on the guide model opens the menu at the tap point, 40 pixels higher; any choice gets the refusal.
  static void watchGuideModel(StateKelvara3D& state, World& world, const Pointer& guideModel, const Pointer& lady);
};

}  // namespace kelvara3d
