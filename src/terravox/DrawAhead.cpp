#include "terravox/DrawAhead.h"

#include <algorithm>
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
#include "terravox/engine/math/Euler.h"
#include "terravox/engine/math/Matrix4.h"
#include "terravox/engine/math/Quaternion.h"
#include "terravox/engine/math/Vector3.h"
#include "terravox/engine/renderers/WebGLRenderer.h"

namespace terravox {

namespace {

using Pointer = std::shared_ptr<engine::Object3D>;
using View = DrawAhead::View;

// How many of the last frames the budget follows: the median of five is untouched by two slow frames among them.
constexpr size_t kFramesKept = 5;

struct AheadState {
  std::vector<View> views;
  engine::Vector3 madeAt;
  bool night = false;
  // When the frame under way started, if the frame loop has marked it since the last update.
  std::optional<double> frameStart;
  // Whether an update ran since the reset.
  bool firstFrameSeen = false;
  // The last frames' own times (without the warm-up), each bounded by `longestFrame`, oldest first.
  std::vector<double> frames;
  std::optional<DrawAhead::Pass> lastPass;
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

// The camera's turn and the matrices of the camera and everything it carries, as a warm-up pass finds them; put
// back when it ends. The pass updates the world matrices from the turned camera, and until the next frame's drawing
// refreshes them, a tap's ray (cast from the camera's world matrix) and whatever reads the avatar's place would see
// the turned view.
class CameraRestore {
 public:
  explicit CameraRestore(const std::shared_ptr<engine::Camera>& camera)
      : camera_(*camera), quaternion_(camera->quaternion), rotation_(camera->rotation) {
    save(camera);
  }
  CameraRestore(const CameraRestore&) = delete;
  CameraRestore& operator=(const CameraRestore&) = delete;
  ~CameraRestore() {
    // Either side of the turn may be the one the game set last, the other derived from it. Setting the angles
    // gives back the very quaternion only if it was derived from them; otherwise the quaternion is the one set,
    // and setting it derives the same angles again.
    engine::Quaternion fromAngles;
    fromAngles.setFromEuler(rotation_, false);
    if (fromAngles.x() == quaternion_.x() && fromAngles.y() == quaternion_.y() && fromAngles.z() == quaternion_.z() &&
        fromAngles.w() == quaternion_.w()) {
      camera_.rotation = rotation_;
    } else {
      camera_.quaternion = quaternion_;
    }
    for (Node& node : nodes_) {
      node.object->matrix = node.matrix;
      node.object->matrixWorld = node.matrixWorld;
      node.object->matrixWorldNeedsUpdate = node.matrixWorldNeedsUpdate;
      if (auto* camera = dynamic_cast<engine::Camera*>(node.object.get())) camera->matrixWorldInverse = node.view;
    }
  }

 private:
  struct Node {
    Pointer object;
    engine::Matrix4 matrix;
    engine::Matrix4 matrixWorld;
    engine::Matrix4 view;
    bool matrixWorldNeedsUpdate;
  };

  void save(const Pointer& object) {
    const auto* camera = dynamic_cast<const engine::Camera*>(object.get());
    nodes_.push_back({object, object->matrix, object->matrixWorld,
                      camera ? camera->matrixWorldInverse : engine::Matrix4(), object->matrixWorldNeedsUpdate});
    for (const Pointer& child : object->children()) {
      if (child) save(child);
    }
  }

  engine::Camera& camera_;
  engine::Quaternion quaternion_;
  engine::Euler rotation_;
  std::vector<Node> nodes_;
};

// Runs the renderer's warm-up pass for `view` within the budget, putting every toggled object and the camera back
// on every way out, and marks the view done when the pass left nothing pending.
void runView(View& view, engine::WebGLRenderer& renderer, const Pointer& scene,
             const std::shared_ptr<engine::Camera>& camera, double budgetMilliseconds) {
  struct RestoreVisibility {
    std::vector<std::pair<Pointer, bool>> saved;
    ~RestoreVisibility() {
      for (auto it = saved.rbegin(); it != saved.rend(); ++it) it->first->visible = it->second;
    }
  } restoreVisibility;
  const CameraRestore restoreCamera(camera);
  for (const auto& [object, visible] : view.visibility) {
    restoreVisibility.saved.emplace_back(object, object->visible);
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

void DrawAhead::frameStarted() {
  state().frameStart = clock();
}

void DrawAhead::update(engine::WebGLRenderer& renderer, const Pointer& scene,
                       const std::shared_ptr<engine::Camera>& camera) {
  AheadState& ahead = state();
  ahead.lastPass.reset();
  // Taken once: an update without a frame start of its own (no frame ran) adds no time.
  const std::optional<double> start = std::exchange(ahead.frameStart, std::nullopt);
  if (!scene || !camera) return;
  // The first frame shown builds nothing more than it draws; its own time, mostly that building, is no pace either.
  if (!std::exchange(ahead.firstFrameSeen, true)) return;
  if (start) {
    if (ahead.frames.size() == kFramesKept) ahead.frames.erase(ahead.frames.begin());
    ahead.frames.push_back(std::clamp(clock() - *start, 0.0, longestFrame));
  }
  // Nothing is readied before a frame's own time is known.
  if (ahead.frames.empty()) return;
  // The lower median: one slow frame among them never raises it.
  std::vector<double> sorted = ahead.frames;
  std::sort(sorted.begin(), sorted.end());
  const double frame = sorted[(sorted.size() - 1) / 2];

  refreshViews(ahead, Space::localToWorldObj(*camera));
  for (size_t i = 0; i < ahead.views.size(); ++i) {
    if (ahead.views[i].done) continue;
    const double budget = std::max(minimumShare, share * frame);
    ahead.lastPass = Pass{i, budget};
    runView(ahead.views[i], renderer, scene, camera, budget);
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

const std::vector<DrawAhead::View>& DrawAhead::views() {
  return state().views;
}

std::optional<DrawAhead::Pass> DrawAhead::lastPass() {
  return state().lastPass;
}

}  // namespace terravox
