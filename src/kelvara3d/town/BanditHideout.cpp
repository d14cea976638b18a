/*
 * Places the hideout by awaiting the spy hunt's own placement, found from the page and world.
 */
#include "kelvara3d/town/BanditHideout.h"

#include "kelvara3d/town/SpyHunt.h"

namespace kelvara3d {

platform::Future<void> BanditHideout::place(StateKelvara3D& state, World& world) {
  auto placing = SpyHunt::placeHideout(SpyHunt::of(state, world));
  co_await placing;
}

}  // namespace kelvara3d
