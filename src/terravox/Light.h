#pragma once

#include <memory>
#include <vector>

#include "terravox/engine/core/Clock.h"
#include "terravox/engine/lights/Light.h"

namespace terravox {

// Candles, lanterns and fires, distinct from the engine's lights: night-only lights dim with daylight and go out in
// full day; flickering lights wander within 25 % of their undimmed intensity, stepping by the frame clock's delta
// read afresh for each light. The world assembly and the scene configuration register lights and set `clock` to
// the page's frame clock; the frame loop calls `update` once per frame. All static; the lists hold the lights
// (shared) until `reset` (the page's close). UI thread only; throws nothing.
class Light {
 public:
  using Pointer = std::shared_ptr<engine::Light>;

  static void addNightOnly(const Pointer& light);
  static void addFlicker(const Pointer& light);
  // Nothing while `clock` is unset.
  static void update();
  // The night-only part of `update`: those lights show only while the sun is not fully up, dimmed by its
  // brightness (lights hidden by distance stay hidden). Draws no random numbers. The start-up runs it before its
  // first drawing.
  static void updateNightOnly();
  static const std::vector<Pointer>& nightOnlys();
  static const std::vector<Pointer>& lightFlickers();
  // Empties both lists and forgets the clock.
  static void reset();

  static inline std::shared_ptr<engine::Clock> clock;
};

}  // namespace terravox
