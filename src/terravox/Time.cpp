#include "terravox/Time.h"

#include <array>
#include <cmath>
#include <numbers>
#include <utility>

#include "platform/Console.h"
#include "platform/Value.h"
#include "terravox/engine/core/Object3D.h"
#include "terravox/engine/lights/Light.h"
#include "terravox/engine/materials/Material.h"
#include "terravox/engine/math/Color.h"
#include "terravox/engine/math/Vector3.h"
#include "terravox/engine/renderers/shaders/UniformValue.h"
#include "terravox/engine/renderers/shaders/UniformsMap.h"

namespace terravox {

namespace {

// How far the sun body stands from the world's centre, in scene units.
constexpr double kSunDistance = 400000;
// The sun's fixed azimuth: -0.8 pi.
constexpr double kSunAzimuth = -2.5132741228718345;

struct Knot {
  double hour;
  double v;
};
// The sun's height parameter through the day: on the horizon at 7 and 20, highest at 12, lowest at 0 and 24.
constexpr std::array<Knot, 5> kElevation{{{0, -1}, {7, -0.5}, {12, 0}, {20, 0.5}, {24, 1}}};

double elevationAt(double hour) {
  for (size_t i = 1; i < kElevation.size(); ++i) {
    const Knot& low = kElevation[i - 1];
    const Knot& high = kElevation[i];
    if (high.hour > hour) return low.v + (high.v - low.v) * (hour - low.hour) / (high.hour - low.hour);
  }
  return kElevation.back().v;
}

}  // namespace

void Time::init(std::shared_ptr<engine::Object3D> sunMesh, std::shared_ptr<engine::Material> skyMaterial,
                std::shared_ptr<engine::Light> ambientLight) {
  sun = std::move(sunMesh);
  sky = std::move(skyMaterial);
  ambient = std::move(ambientLight);
}

void Time::setTime(double value) {
  if (!std::isfinite(value)) {
    platform::Console::print("Time.setTime: the hour is not a finite number: " + platform::formatDouble(value));
    return;
  }
  double wrapped = std::fmod(value, 24.0);
  if (wrapped < 0) wrapped += 24;
  // A tiny negative hour wraps to 24 itself once rounded; that is midnight.
  if (wrapped >= 24) wrapped = 0;
  hour = wrapped;
  if (!sun) return;

  if (ambient) {
    const double grey = 0.4 + 0.6 * getSunBrightness(hour);
    ambient->color = std::make_shared<engine::Color>(grey, grey, grey);
  }

  const double c = std::numbers::pi * (elevationAt(hour) - 0.5);
  sun->position.set(kSunDistance * std::cos(kSunAzimuth), kSunDistance * std::sin(kSunAzimuth) * std::sin(c),
                    kSunDistance * std::sin(kSunAzimuth) * std::cos(c));
  sun->visible = true;

  // The sky reads the sun body's own position vector, so it follows every later move of the sun.
  // The entry object is kept when there is one, since the programs built for the material share it.
  if (sky) {
    engine::UniformValue position(std::shared_ptr<engine::Vector3>(sun, &sun->position));
    if (const auto entry = sky->uniforms->get("sunPosition")) {
      entry->setValue(std::move(position));
    } else {
      sky->uniforms->setNewEntry("sunPosition", std::move(position));
    }
  }
}

void Time::update(double delta) {
  if (realhoursperday > 0) setTime(hour + delta * (24 / realhoursperday) / 3600);
}

double Time::getSunBrightness(double value) {
  if (value < 5 || value >= 21.5) return 0;
  if (value < 10.5) return (value - 5) / 5.5;
  if (value < 18.5) return 1;
  return (21.5 - value) / 3;
}

double Time::realSecondsToGameSeconds(double seconds) {
  // A stopped clock lets no game time pass (rather than dividing by zero into an endless day).
  if (realhoursperday <= 0) return 0;
  return seconds * 24 / realhoursperday;
}

void Time::reset() {
  hour = 12;
  realhoursperday = 1.0;
  sun.reset();
  sky.reset();
  ambient.reset();
}

}  // namespace terravox
