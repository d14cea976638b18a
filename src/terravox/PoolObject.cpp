/*
 * Keeps an object pool's copies on the places nearest the player. `update` orders `positions` by
 * the sum of the x and y distances, either by a full partial sort through the `keys_` and
 * `reordered_` scratch vectors or by an insertion sort of the front alone. It then takes copies
 * off places behind the front `poolsize` and hands free copies to front places that lack one. A
 * copy counts as taken by its "hasPosition" flag, which is set on assigning and removed on
 * freeing.
 */
#include "terravox/PoolObject.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "terravox/Config.h"
#include "terravox/ObjectExtra.h"
#include "terravox/Space.h"

namespace terravox {

namespace {

double metric(const Position& place, double x, double y) {
  return std::fabs(place.position.x - x) + std::fabs(place.position.y - y);
}

}  // namespace

void PoolObject::update(double x, double y) {
  if (positions.empty()) return;
  const size_t count = positions.size();
  // A negative poolsize counts as 0, so no place is in front and every copy is freed.
  const size_t front = static_cast<size_t>(std::max<int64_t>(poolsize, 0));

  // Example: poolsize 4 with 10 places gives 10 < 12, so every update makes a full selection
  // however little the player moved.
  if (std::fabs(x - lastsortx) > 5 || std::fabs(y - lastsorty) > 5 ||
      static_cast<double>(count) < 3.0 * static_cast<double>(poolsize)) {
    // Only the nearest `front` places need an order; the rest wait behind them for the next full selection.
    keys_.resize(count);
    // Ties in distance fall back to the index, since the pairs compare by index after the
    // distance.
    for (size_t i = 0; i < count; ++i) keys_[i] = {metric(*positions[i], x, y), static_cast<uint32_t>(i)};
    const size_t ordered = std::min(front, count);
    std::partial_sort(keys_.begin(), keys_.begin() + static_cast<ptrdiff_t>(ordered), keys_.end());
    reordered_.resize(count);
    // Places behind the front keep whatever order the partial sort left them in.
    for (size_t i = 0; i < count; ++i) reordered_[i] = std::move(positions[keys_[i].second]);
    positions.swap(reordered_);
    lastsortx = x;
    lastsorty = y;
  } else {
    // The front is nearly in order from the last update: an insertion sort is cheap.
    const size_t ordered = std::min(front, count);
    for (size_t i = 1; i < ordered; ++i) {
      std::shared_ptr<Position> moving = std::move(positions[i]);
      const double key = metric(*moving, x, y);
      size_t j = i;
      while (j > 0 && metric(*positions[j - 1], x, y) > key) {
        positions[j] = std::move(positions[j - 1]);
        --j;
      }
      positions[j] = std::move(moving);
    }
  }

  if (maxdistance != 0) {
    const Position& nearest = *positions.front();
    // Uses the straight-line distance of the front place, not the sort metric; returning here
    // leaves every copy where it stands.
    if (std::hypot(nearest.position.x - x, nearest.position.y - y) >= maxdistance) return;
  }

  // Freeing comes first so that copies leaving the back can be handed to the front in the same
  // update.
  for (size_t j = front; j < count; ++j) {
    Position& place = *positions[j];
    if (!place.object) continue;
    ObjectExtra::remove(*place.object, ObjectExtra::hasPosition);
    place.object = nullptr;
  }

  size_t searchStart = 0;
  for (size_t j = 0; j < front && j < count; ++j) {
    Position& place = *positions[j];
    if (place.object) continue;
    // Copies before searchStart were all taken when it last advanced, so the scan resumes there;
    // once none is free, the later front places stay empty too.
    size_t k = searchStart;
    while (k < objects.size() && ObjectExtra::has(*objects[k], ObjectExtra::hasPosition)) ++k;
    if (k == objects.size()) continue;
    const auto& copy = objects[k];
    ObjectExtra::setBool(*copy, ObjectExtra::hasPosition, true);
    place.object = copy;
    if (const auto templateNode = ObjectExtra::getNode(*copy, ObjectExtra::object3d)) {
      Config::setScaleTurn(*templateNode, place.positionjson, *copy);
    }
    Space::worldToLocalSurfaceObj(copy, place.position.x, place.position.y, place.position.z);
    copy->visible = true;
    searchStart = k + 1;
  }
}

}  // namespace terravox
