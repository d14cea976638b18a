#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "terravox/Position.h"
#include "terravox/engine/core/Object3D.h"

namespace terravox {

// An object pool: a fixed number of copies of one configured object that follow the player, always standing at the
// pool's places nearest to him (by the sum of the x and y distances). `Config` builds the pools from the
// configuration's "poolpositions" and calls `update` on frames in which the player moved more than 1 unit.
//
// Keeping the nearest places in front is cheap between full sorts: a full selection runs when the player is more
// than 5 units along x or y from the last one (or the pool has fewer than 3 x poolsize places); otherwise only
// the front `poolsize` places are re-ordered, so a place farther back moves in at the next full selection. The
// copies are made once; an update only moves them. A copy is assigned (its "hasposition" is true and one front
// place holds it) or free. UI thread only; throws nothing of its own.
class PoolObject {
 public:
  PoolObject(int64_t poolsize, double maxdistance, std::string name)
      : poolsize(poolsize), maxdistance(maxdistance), name(std::move(name)) {}

  // Re-orders the places for the player at world (x, y), frees the copies of places that fell out of the front
  // `poolsize` and moves free copies to the front places without one. Does nothing to the copies while the nearest
  // place is `maxdistance` or farther away (0: no limit).
  void update(double x, double y);

  int64_t poolsize;
  double maxdistance;
  std::string name;
  // Nearest first (the front `poolsize` in order) after each update.
  std::vector<std::shared_ptr<Position>> positions;
  std::vector<std::shared_ptr<engine::Object3D>> objects;
  double lastsortx = -999;
  double lastsorty = -999;

 private:
  // Scratch of the full selection, kept between updates so that a moving frame allocates nothing.
  std::vector<std::pair<double, uint32_t>> keys_;
  std::vector<std::shared_ptr<Position>> reordered_;
};

}  // namespace terravox
