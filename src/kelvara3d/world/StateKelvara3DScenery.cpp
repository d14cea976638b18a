// The scenery loader (`hotload`): tufts of grass, trees and rocks at fixed world points, each kind loaded once as a
// template and cloned for every point, every clone shown only while the player is near it.
#include <array>
#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "kelvara3d/StateKelvara3D.h"
#include "kelvara3d/world/World.h"
#include "platform/Console.h"
#include "terravox/Math.h"
#include "terravox/Model.h"
#include "terravox/Space.h"
#include "terravox/Sprite.h"
#include "terravox/Texture.h"
#include "terravox/engine/math/Color.h"

namespace kelvara3d {

using platform::Console;
using terravox::Space;

// Named rather than anonymous: a unity batch includes this file like a header, and there GCC warns when a
// coroutine frame or lambda holds a type of an anonymous namespace, or a local type (which has no linkage).
namespace state_scenery_detail {

struct Point {
  double x;
  double y;
};

constexpr std::array<Point, 14> kGrass{{{467.15, 354.6},
                                        {468.82, 354.61},
                                        {469.51, 354.27},
                                        {471.02, 353.66},
                                        {472.9, 352.59},
                                        {474.63, 351.95},
                                        {303.14, 428.2},
                                        {305.48, 427.56},
                                        {303.77, 429.11},
                                        {306.09, 428.45},
                                        {304.36, 427.9},
                                        {304.93, 433.7},
                                        {308.96, 427.71},
                                        {300.79, 427.31}}};

constexpr std::array<Point, 18> kTrees{{{470.51, 349.06},
                                        {474.98, 351.08},
                                        {356.2, 325.89},
                                        {348.76, 338.22},
                                        {342.44, 348.7},
                                        {335.82, 364.7},
                                        {337.05, 381.76},
                                        {328.23, 397.76},
                                        {329.74, 418.88},
                                        {305.82, 429.14},
                                        {303.98, 428.44},
                                        {303.41, 429.67},
                                        {201.77, 117.85},
                                        {195.34, 120.55},
                                        {194.85, 114.84},
                                        {193.79, 109.77},
                                        {199.32, 111.09},
                                        {123.096, 512.404}}};

constexpr std::array<Point, 7> kRocks{{{471.86, 353.02},
                                       {474.31, 351.48},
                                       {469.45, 349.86},
                                       {466.1, 354.48},
                                       {303.6, 428.44},
                                       {305.25, 428.55},
                                       {303.99, 429.92}}};

void reportKind(const std::string& kind, const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    Console::print("start-up step scenery (" + kind + ") failed: " + error.what());
  } catch (...) {
    Console::print("start-up step scenery (" + kind + ") failed");
  }
}

// Whether the scenery still belongs to its start: its world neither closed nor gone, its scene the one shown.
struct StillCurrent {
  std::weak_ptr<World> world;
  std::shared_ptr<terravox::engine::Scene> target;

  bool operator()() const {
    const auto owner = world.lock();
    return owner && !owner->closed && target && Space::scene() == target;
  }
};

}  // namespace state_scenery_detail
using namespace state_scenery_detail;

// Every awaited future is made before its co_await, outside the awaiting expression.
platform::Future<void> StateKelvara3D::hotload() {
  // The scenery belongs to the world and scene of this start: a close or a newer start in between stops it.
  const std::weak_ptr<World> weakWorld = world;
  const std::shared_ptr<terravox::engine::Scene> target = scene;
  const StillCurrent current{weakWorld, target};
  Console::print("hotload");

  // Each kind on its own: one that fails is reported and the next still loads.
  std::exception_ptr failure;
  try {
    auto loading = terravox::Sprite::loadSprite("assets/textures/grass2.png", 0.4, 0.25, true);
    const auto grass = co_await loading;
    if (!current()) co_return;
    for (const Point& point : kGrass) {
      std::shared_ptr<terravox::engine::Object3D> clone = terravox::Sprite::cloneSprite(*grass);
      Space::worldToLocalSurfaceObjHide(clone, point.x, point.y, 0, 8);
      target->add(clone);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) reportKind("grass", std::exchange(failure, nullptr));

  try {
    auto loading = terravox::Model::createModel("assets/models/tree2.glb");
    const auto tree = co_await loading;
    if (!current()) co_return;
    terravox::Texture::setEmissive(*tree, std::make_shared<terravox::engine::Color>(0x222222));
    tree->scale.set(0.015, 0.015, 0.015);
    for (const Point& point : kTrees) {
      auto clone = tree->clone();
      Space::worldToLocalSurfaceObjHide(clone, point.x, point.y, 0, 25);
      target->add(clone);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) reportKind("trees", std::exchange(failure, nullptr));

  try {
    auto loading = terravox::Model::createModel("assets/models/rock.glb");
    const auto rock = co_await loading;
    if (!current()) co_return;
    rock->scale.set(0.007, 0.007, 0.007);
    for (const Point& point : kRocks) {
      auto clone = rock->clone();
      Space::worldToLocalSurfaceObjHide(clone, point.x, point.y, 0, 8);
      Space::objTurn(*clone, terravox::Math::random() * 360);
      target->add(clone);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) reportKind("rocks", failure);
}

}  // namespace kelvara3d
