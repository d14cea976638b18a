#pragma once

#include <memory>

#include "platform/Value.h"
#include "terravox/engine/core/Object3D.h"

namespace kelvara3d {

class StateKelvara3D;

// The smithy's scripts: the smith chatters about wood when the player comes in, and buys kindling through the
// menu of the hammer he holds, one piece per choice, at its full value.
//
// `TavernsQuarter` places the smith and his hammer, fills the fields below and registers the handlers; they hold
// this object and the page state weakly. Owns shared handles to the nodes only. UI thread only; throws nothing.
class Smithy {
 public:
  using Pointer = std::shared_ptr<terravox::engine::Object3D>;

  explicit Smithy(std::weak_ptr<StateKelvara3D> state);

  Pointer smith;
  Pointer hammer;
  // What a piece of kindling pays, with no sell factor.
  double kindlingValue = 20;

  // The smithy room's trigger.
  void room(bool entering);
  // A tap on the hammer: the sell menu at the tap point.
  void menu(const platform::Value& tap);
  // The hammer's "triggermenu": sells one piece of kindling.
  void sale(const platform::Value& command);

 private:
  std::weak_ptr<StateKelvara3D> state_;
};

}  // namespace kelvara3d
