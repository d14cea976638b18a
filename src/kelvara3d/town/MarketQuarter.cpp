#include "kelvara3d/town/MarketQuarter.h"

#include "kelvara3d/StateKelvara3D.h"
#include "kelvara3d/town/Shop.h"
#include "kelvara3d/world/World.h"

namespace kelvara3d {

platform::Future<void> placeMarketQuarter(StateKelvara3D&, World& world) {
  world.marketQuarter = std::make_shared<MarketQuarter>();
  co_return;
}

}  // namespace kelvara3d
