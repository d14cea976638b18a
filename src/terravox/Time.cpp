#include "terravox/Time.h"

#include <utility>

#include "terravox/engine/lights/Light.h"

namespace terravox {

void Time::init(const std::shared_ptr<engine::Object3D>&, const std::shared_ptr<engine::Material>&,
                std::shared_ptr<engine::Light> ambientLight) {
  ambient = std::move(ambientLight);
}

double Time::getSunBrightness(double value) {
  if (value < 5 || value >= 21.5) return 0;
  if (value < 10.5) return (value - 5) / 5.5;
  if (value < 18.5) return 1;
  return (21.5 - value) / 3;
}

void Time::reset() {
  hour = 12;
  ambient.reset();
}

}  // namespace terravox
