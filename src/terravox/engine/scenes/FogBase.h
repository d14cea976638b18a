#pragma once

#include <memory>
#include <string>

#include "terravox/engine/math/Color.h"

namespace terravox::engine {

// What every kind of scene fog has: a free name and the colour the view fades to. The colour is held by shared
// pointer because a fog keeps the very colour object it was given, and a fog's clone shares it: the weather and
// time-of-day code change that one colour and every fog built from it follows.
class FogBase {
 public:
  virtual ~FogBase() = default;

  std::string name;
  std::shared_ptr<Color> color;

 protected:
  explicit FogBase(std::shared_ptr<Color> color) : color(std::move(color)) {}
};

}  // namespace terravox::engine
