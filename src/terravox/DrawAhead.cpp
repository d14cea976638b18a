#include "terravox/DrawAhead.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

#include "terravox/BaseObject.h"
#include "terravox/Light.h"
#include "terravox/ObjectExtra.h"
#include "terravox/Space.h"
#include "terravox/Time.h"
#include "terravox/engine/cameras/Camera.h"
#include "terravox/engine/lights/Light.h"
#include "terravox/engine/math/Quaternion.h"
#include "terravox/engine/math/Vector3.h"
#include "terravox/engine/renderers/WebGLRenderer.h"

namespace terravox {

namespace {

using Pointer = std::shared_ptr<engine::Object3D>;

// One view ahead: the objects whose visibility it sets, and whether its warm-up pass left nothing pending.
struct View {
  std::vector<std::pair<Pointer, bool>> visibility;
  // How far the view is turned from the camera's heading, in radians.
  double turn = 0;
  bool done = false;
};

struct AheadState {
  std::vector<View> views;
  engine::Vector3 madeAt;
  bool night = false;
  // The frame's own time (without the warm-up), smoothed, and when the last update ended.
  double frameMilliseconds = 0;
  std::optional<std::chrono::steady_clock::time_point> lastEnd;
};

AheadState& state() {
  static AheadState ahead;
  return ahead;
}

bool isNight() {
  return Time::getSunBrightness(Time::hour) < 1;
}

// An object listed for hiding by distance, and how far the player is inside (positive) or outside (negative) the
// square within which it shows.
struct Listed {
  Pointer object;
  double inside;
};

std::vector<View> makeViews(const engine::Vector3& player) {
  const auto& nightOnly = Light::nightOnlys();
  const bool night = isNight();
  std::vector<Pointer> entering;
  std::vector<Listed> lightsEntering;
  std::vector<Listed> lightsLeaving;
  for (const Pointer& object : Space::hideObjects()) {
    if (!object) continue;
    const engine::Vector3 place = Space::localToWorldObj(*object);
    const double distance = ObjectExtra::getNumber(*object, ObjectExtra::cameraDist).value_or(0);
    const double inside = distance - std::max(std::abs(player.x - place.x), std::abs(player.y - place.y));
    const bool light = dynamic_cast<const engine::Light*>(object.get()) != nullptr;
    if (!object->visible) {
      if (inside < -DrawAhead::margin || !BaseObject::highlightOn(*object).value_or(true)) continue;
      if (!light) {
        entering.push_back(object);
        continue;
      }
      const bool nightOnlyLight = std::any_of(nightOnly.begin(), nightOnly.end(),
                                              [&](const auto& entry) { return entry.get() == object.get(); });
      if (!nightOnlyLight || night) lightsEntering.push_back({object, inside});
    } else if (light && inside < DrawAhead::margin) {
      lightsLeaving.push_back({object, inside});
    }
  }
  // Nearest change first: the lights the player reaches first, and those it leaves first.
  std::sort(lightsEntering.begin(), lightsEntering.end(),
            [](const Listed& a, const Listed& b) { return a.inside > b.inside; });
  std::sort(lightsLeaving.begin(), lightsLeaving.end(),
            [](const Listed& a, const Listed& b) { return a.inside < b.inside; });

  View shown;
  for (const Pointer& object : entering) shown.visibility.emplace_back(object, true);
  std::vector<View> views{shown};
  // Turning on the spot shows the rest of the surroundings.
  for (const double quarter : {1.0, 2.0, 3.0}) {
    View turned = shown;
    turned.turn = quarter * std::numbers::pi / 2;
    views.push_back(std::move(turned));
  }
  View entered = shown;
  for (const Listed& light : lightsEntering) {
    entered.visibility.emplace_back(light.object, true);
    views.push_back(entered);
  }
  View leaving = shown;
  for (const Listed& light : lightsLeaving) {
    leaving.visibility.emplace_back(light.object, false);
    views.push_back(leaving);
  }
  return views;
}

// Runs the renderer's warm-up pass for `view` within the budget, putting every toggled object and the camera's turn
// back on every way out, and marks the view done when the pass left nothing pending.
void runView(View& view, engine::WebGLRenderer& renderer, const Pointer& scene,
             const std::shared_ptr<engine::Camera>& camera, double budgetMilliseconds) {
  struct Restore {
    std::vector<std::pair<Pointer, bool>> saved;
    engine::Camera& camera;
    engine::Quaternion orientation;
    ~Restore() {
      for (auto it = saved.rbegin(); it != saved.rend(); ++it) it->first->visible = it->second;
      camera.quaternion.copy(orientation);
      if (camera.parent() == nullptr) camera.updateMatrixWorld();
    }
  } restore{{}, *camera, camera->quaternion};
  for (const auto& [object, visible] : view.visibility) {
    restore.saved.emplace_back(object, object->visible);
    object->visible = visible;
  }
  if (view.turn != 0) {
    engine::Quaternion turn;
    turn.setFromAxisAngle(engine::Vector3(0, 1, 0), view.turn);
    camera->quaternion.premultiply(turn);
  }
  const engine::WebGLRenderer::WarmUp found = renderer.warmUp(scene, camera, budgetMilliseconds);
  view.done = found.pending == 0;
}

// Makes the views of the player's place again when none are made, the player has moved a quarter of the margin or
// night fell or ended.
void refreshViews(AheadState& ahead, const engine::Vector3& player) {
  const double moved = std::max(std::abs(player.x - ahead.madeAt.x), std::abs(player.y - ahead.madeAt.y));
  if (ahead.views.empty() || moved > DrawAhead::margin / 4 || ahead.night != isNight()) {
    ahead.views = makeViews(player);
    ahead.madeAt = player;
    ahead.night = isNight();
  }
}

}  // namespace

void DrawAhead::update(engine::WebGLRenderer& renderer, const Pointer& scene,
                       const std::shared_ptr<engine::Camera>& camera) {
  if (!scene || !camera) return;
  using Clock = std::chrono::steady_clock;
  AheadState& ahead = state();
  const Clock::time_point start = Clock::now();
  struct MarkEnd {
    AheadState& ahead;
    ~MarkEnd() { ahead.lastEnd = Clock::now(); }
  } markEnd{ahead};
  // Nothing is readied before a frame's own time is known: the first frame shown builds nothing more than it draws.
  if (!ahead.lastEnd) return;
  const double frame = std::chrono::duration<double, std::milli>(start - *ahead.lastEnd).count();
  ahead.frameMilliseconds = ahead.frameMilliseconds > 0 ? 0.8 * ahead.frameMilliseconds + 0.2 * frame : frame;

  refreshViews(ahead, Space::localToWorldObj(*camera));
  for (View& view : ahead.views) {
    if (view.done) continue;
    runView(view, renderer, scene, camera, std::max(minimumShare, share * ahead.frameMilliseconds));
    return;
  }
}

bool DrawAhead::pending() {
  const auto& views = state().views;
  return views.empty() || std::any_of(views.begin(), views.end(), [](const View& view) { return !view.done; });
}

void DrawAhead::reset() {
  state() = AheadState{};
}

}  // namespace terravox
