// Config's object pools: building them from "poolpositions" and moving their copies as the player walks.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/Console.h"
#include "terravox/Config.h"
#include "terravox/Math.h"
#include "terravox/ObjectExtra.h"
#include "terravox/detail/ConfigFormat.h"

namespace terravox {

using detail::flagOr;
using detail::numberAt;
using detail::numberOr;
using detail::textOr;

namespace {

// Pools are keyed by name and size: groups giving the same name and poolsize share one pool, and
// maxdistance is used only when the pool is first made, so the first group's value wins.
std::shared_ptr<PoolObject> poolFor(const std::string& name, int64_t poolsize, double maxdistance) {
  for (const auto& pool : Config::poolObjects) {
    if (pool->name == name && pool->poolsize == poolsize) return pool;
  }
  auto pool = std::make_shared<PoolObject>(poolsize, maxdistance, name);
  Config::poolObjects.push_back(pool);
  return pool;
}

// Adds one place per copy asked for by "n" (default 1); the count is compared as a double, so n =
// 2.5 gives three places and n of 0 or below gives none.
void addPlaces(PoolObject& pool, const platform::ValueMap& place) {
  const platform::ValueList& p = place.at("p").asList();
  const double copies = numberOr(place, "n", 1);
  for (int64_t count = 0; static_cast<double>(count) < copies; ++count) {
    // Rebuilt on each pass so every place is jittered from the bare point; a two-element "p" lies
    // at z = 0.
    engine::Vector3 point(p[0].asDouble(), p[1].asDouble(), p.size() == 2 ? 0.0 : p[2].asDouble());
    // An axis with range r moves by random()*r - r/2; with r = 4 and a draw of 0.25 that is 1 - 2
    // = -1.
    if (const auto r = numberAt(place, "rx")) point.x += Math::random() * *r - *r / 2;
    if (const auto r = numberAt(place, "ry")) point.y += Math::random() * *r - *r / 2;
    if (const auto r = numberAt(place, "rz")) point.z += Math::random() * *r - *r / 2;
    pool.positions.push_back(std::make_shared<Position>(point, place));
  }
}

}  // namespace

platform::Future<void> Config::createPoolObjects(Pointer scene) {
  const platform::Value* positions = config.find("positions");
  if (positions == nullptr || !positions->isMap() || !positions->asMap().contains("poolpositions")) co_return;
  const platform::ValueList groups = positions->asMap().at("poolpositions").asList();
  const platform::Value* objects = config.find("objects");
  const platform::ValueList definitions = objects != nullptr && objects->isList() ? objects->asList()
                                                                                 : platform::ValueList{};

  for (const platform::Value& definition : definitions) {
    const platform::ValueMap& map = definition.asMap();
    // Ignored definitions make no pool; pools are created in definition order, then group order,
    // then place order.
    if (flagOr(map, "ignore", false)) continue;
    const std::string name = textOr(map, "name", "");
    platform::Console::print("pool position" + name);
    for (const platform::Value& group : groups) {
      const platform::ValueMap& groupMap = group.asMap();
      const int64_t poolsize = groupMap.at("poolsize").asInt();
      const double maxdistance = numberOr(groupMap, "maxdistance", 0);
      for (const platform::Value& place : groupMap.at("positions").asList()) {
        const platform::ValueMap& placeMap = place.asMap();
        if (textOr(placeMap, "name", "") != name || flagOr(placeMap, "ignore", false)) continue;
        addPlaces(*poolFor(name, poolsize, maxdistance), placeMap);
      }
    }
  }

  // Distinct names in first-seen order, so each definition's templates are built once even when
  // pools of several sizes share the name.
  std::vector<std::string> names;
  for (const auto& pool : poolObjects) {
    if (std::find(names.begin(), names.end(), pool->name) == names.end()) names.push_back(pool->name);
  }
  for (const std::string& name : names) {
    const std::vector<Pointer> templates = co_await getObjects3d(name);
    std::string problem;
    if (templates.empty()) {
      problem = " has no part to copy";
    } else if (textOr(templates.front()->extra.at(ObjectExtra::object).asMap(), "type", "") == "fire") {
      // A fire copy carries no template, so the pool could not scale and turn it.
      problem = " starts with a fire";
    }
    if (!problem.empty()) {
      platform::Console::print("pool " + name + problem + ", skipped");
      // Drops every pool of that name, whatever its size.
      std::erase_if(poolObjects, [&name](const auto& pool) { return pool->name == name; });
      continue;
    }
    // A copy of the list: the loads in between must not iterate a list that may change meanwhile.
    const auto pools = poolObjects;
    for (const auto& pool : pools) {
      if (pool->name != name) continue;
      // Tops each pool up to poolsize hidden copies of the first part only; a poolsize of zero or
      // below adds none.
      while (static_cast<int64_t>(pool->objects.size()) < pool->poolsize) {
        Pointer copy = co_await createClone(templates.front());
        copy->visible = false;
        pool->objects.push_back(copy);
        if (scene) scene->add(copy);
      }
    }
  }
}

void Config::showPoolsObjects(double x, double y) {
  // A position that is no number cannot be sorted by; it would also poison the movement test.
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  // A NaN last position makes both differences NaN and this test false, so the first call updates.
  // After an update at (10, 10), (10.9, 9.1) is skipped but (10, 11.2) updates; the stored
  // position changes only on an update, so slow drift adds up until it passes 1.
  if (std::fabs(x - lastpoolx) <= 1 && std::fabs(y - lastpooly) <= 1) return;
  for (const auto& pool : poolObjects) pool->update(x, y);
  lastpoolx = x;
  lastpooly = y;
}

}  // namespace terravox
