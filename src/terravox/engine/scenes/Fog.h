#pragma once

#include <cstdint>
#include <memory>

#include "platform/Value.h"
#include "terravox/engine/math/Color.h"
#include "terravox/engine/math/Number.h"
#include "terravox/engine/scenes/FogBase.h"

namespace terravox::engine {

// Linear distance fog of a scene: fragments blend towards `color` from nothing at view depth `near` to complete
// at `far`. The game layer creates it when the weather starts and changes colour and distances with the fog
// level, the time of day and the camera going under water; the renderer copies the values into the fogged
// materials' uniforms every frame.
class Fog : public FogBase {
 public:
  // Keeps `color` itself, not a copy. Throws std::invalid_argument for a null colour.
  Fog(std::shared_ptr<Color> color, double near, Number far);
  // A new colour from 0xRRGGBB.
  Fog(int64_t hex, double near, Number far);
  // A colour given as a dynamic value: an integer is taken as 0xRRGGBB; anything else throws
  // std::invalid_argument.
  Fog(const platform::Value& color, double near, Number far);

  // A new fog with the same near and far that shares this fog's colour object.
  std::shared_ptr<Fog> clone() const;
  // {"type": "Fog", "color": the colour as 0xRRGGBB, "near", "far"}.
  platform::ValueMap toJSON() const;

  double near;
  Number far;
};

}  // namespace terravox::engine
