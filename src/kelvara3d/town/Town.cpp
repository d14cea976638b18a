#include "kelvara3d/town/Town.h"

#include <exception>

#include "kelvara3d/town/BanditHideout.h"
#include "kelvara3d/town/Bank.h"
#include "kelvara3d/town/BeachStable.h"
#include "kelvara3d/town/Coast.h"
#include "kelvara3d/town/MarketQuarter.h"
#include "kelvara3d/town/MarketTownsfolk.h"
#include "kelvara3d/town/NewsroomQuarter.h"
#include "kelvara3d/town/TavernsQuarter.h"
#include "kelvara3d/town/UpperTown.h"
#include "kelvara3d/world/World.h"

namespace kelvara3d {

namespace {

// The market quarter, then the bank's and the townsfolk's scripts on its triggers. They are attached to whatever
// the quarter placed even when its placement stopped early; the failure is still reported as the step's.
platform::Future<void> marketQuarter(StateKelvara3D& state, World& world) {
  std::exception_ptr failure;
  try {
    auto placing = placeMarketQuarter(state, world);
    co_await placing;
  } catch (...) {
    failure = std::current_exception();
  }
  if (world.marketQuarter && !world.closed) {
    Bank::attach(state, world, *world.marketQuarter);
    MarketTownsfolk::attach(state, world, world.marketQuarter);
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace

const std::vector<Town::District>& Town::districts() {
  static const std::vector<District> list{
      {"beach stable", BeachStable::place},
      {"market quarter", marketQuarter},
      {"newsroom quarter", NewsroomQuarter::place},
      {"taverns and shops", TavernsQuarter::place},
      {"upper town", UpperTown::place},
      {"bandit's hideout", BanditHideout::place},
      {"coast", Coast::place},
  };
  return list;
}

}  // namespace kelvara3d
