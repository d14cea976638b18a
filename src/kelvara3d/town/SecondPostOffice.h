#pragma once

#include <memory>
#include <string>
#include <vector>

#include "terravox/engine/core/Object3D.h"

namespace kelvara3d {

class StateKelvara3D;

// The second post office's scripts: the postie's talk when the player comes in, and the mail in her post bag,
// which she hands over each time the player taps the bag and which reads in the pop-up panel.
//
// `TavernsQuarter` places the postie and the bag, fills the fields below and registers the handlers; they hold
// this object and the page state weakly. Owns shared handles to the nodes only. UI thread only; throws nothing.
class SecondPostOffice {
 public:
  using Pointer = std::shared_ptr<terravox::engine::Object3D>;

  explicit SecondPostOffice(std::weak_ptr<StateKelvara3D> state);

  Pointer postie;
  Pointer bag;

  // The mail's lines, one panel entry each.
  static const std::vector<std::string>& mail();

  // The room's trigger.
  void room(bool entering);
  // A tap on the bag: the postie hands the mail over and the panel shows it.
  void read();

 private:
  std::weak_ptr<StateKelvara3D> state_;
};

}  // namespace kelvara3d
