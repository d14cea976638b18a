/*
 * Keeps two static lists of lights, night-only ones and flickering ones, and drives both from
 * `update`. Registering a light stores its intensity in the light's extra data twice: once as the
 * undimmed base and once as the current intensity. `updateNightOnly` scales the base by darkness
 * and stores the result as the current intensity. The flicker step then wanders around that value.
 * `update` runs the night-only step first, so each frame's flicker band follows that frame's
 * dimming.
 */
#include "terravox/Light.h"

#include <algorithm>

#include "terravox/Math.h"
#include "terravox/ObjectExtra.h"
#include "terravox/Space.h"
#include "terravox/Time.h"

namespace terravox {

namespace {

std::vector<Light::Pointer>& nightOnlyList() {
  static std::vector<Light::Pointer> list;
  return list;
}

std::vector<Light::Pointer>& flickerList() {
  static std::vector<Light::Pointer> list;
  return list;
}

bool contains(const std::vector<Light::Pointer>& list, const Light::Pointer& light) {
  return std::find(list.begin(), list.end(), light) != list.end();
}

// The first value is the undimmed base that night-only dimming scales; the second is the centre of
// the flicker band.
void record(engine::Light& light) {
  ObjectExtra::setNumber(light, ObjectExtra::initIntensity, light.intensity);
  ObjectExtra::setNumber(light, ObjectExtra::currentIntensity, light.intensity);
}

}  // namespace

void Light::addNightOnly(const Pointer& light) {
  if (!light) return;
  // A repeated call does not list the light twice, but it records the light's present intensity
  // again.
  record(*light);
  if (!contains(nightOnlyList(), light)) nightOnlyList().push_back(light);
}

void Light::addFlicker(const Pointer& light) {
  if (!light) return;
  if (!contains(flickerList(), light)) flickerList().push_back(light);
  record(*light);
}

void Light::updateNightOnly() {
  if (nightOnlyList().empty()) return;
  const auto& flickers = flickerList();
  // Darkness: 0 in full day, and up to 1 when the sun gives no light at all.
  const double n = 1 - Time::getSunBrightness(Time::hour);
  const auto& hidden = Space::hideObjects();
  for (const Pointer& light : nightOnlyList()) {
    const bool listedForHiding =
        std::any_of(hidden.begin(), hidden.end(), [&](const auto& entry) { return entry.get() == light.get(); });
    // A light hidden by distance is skipped entirely, so it stays hidden and keeps its stored
    // intensities; a visible listed light is still dimmed.
    if (listedForHiding && !light->visible) continue;
    const double initial = ObjectExtra::getNumber(*light, ObjectExtra::initIntensity).value_or(light->intensity);
    light->visible = n > 0;
    // A flickering light keeps its own intensity here; its flicker step pulls it into the band
    // around the stored value, so a base of 2 at darkness 0.5 wanders within 0.75 .. 1.25.
    if (light->visible && !contains(flickers, light)) light->intensity = initial * n;
    ObjectExtra::setNumber(*light, ObjectExtra::currentIntensity, initial * n);
  }
}

void Light::update() {
  if (!clock) return;
  updateNightOnly();
  const auto& flickers = flickerList();
  for (const Pointer& light : flickers) {
    if (!light->visible) continue;
    const double c = ObjectExtra::getNumber(*light, ObjectExtra::currentIntensity).value_or(light->intensity);
    if (c == 0) continue;
    const double upper = c + c * 0.25;
    const double lower = c - c * 0.25;
    const double d = clock->getDelta();
    // The step is delta x 20 x a uniform value in [-2.5, 2.5); at a delta of 0.016 it moves at
    // most 0.8, then the bounds below clamp it.
    light->intensity = light->intensity + d * 20 * (5 * Math::random() - 2.5);
    if (light->intensity > upper) {
      light->intensity = upper;
    } else if (light->intensity < lower) {
      light->intensity = lower;
    }
  }
}

const std::vector<Light::Pointer>& Light::nightOnlys() { return nightOnlyList(); }
const std::vector<Light::Pointer>& Light::lightFlickers() { return flickerList(); }

void Light::reset() {
  nightOnlyList().clear();
  flickerList().clear();
  clock.reset();
}

}  // namespace terravox
