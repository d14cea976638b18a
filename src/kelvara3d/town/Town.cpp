#include "kelvara3d/town/Town.h"

#include "kelvara3d/town/BanditHideout.h"
#include "kelvara3d/town/BeachStable.h"
#include "kelvara3d/town/Coast.h"
#include "kelvara3d/town/MarketQuarter.h"
#include "kelvara3d/town/NewsroomQuarter.h"

namespace kelvara3d {

namespace {

// A district that places nothing yet.
platform::Future<void> nothingYet(StateKelvara3D&, World&) {
  co_return;
}

}  // namespace

const std::vector<Town::District>& Town::districts() {
  static const std::vector<District> list{
      {"beach stable", BeachStable::place},
      {"market quarter", placeMarketQuarter},
      {"newsroom quarter", NewsroomQuarter::place},
      {"taverns and shops", nothingYet},
      {"upper town", nothingYet},
      {"bandit's hideout", BanditHideout::place},
      {"coast", Coast::place},
  };
  return list;
}

}  // namespace kelvara3d
