/*
 * Runs the smithy's three handlers over the `smith` and `hammer` fields. `room` starts the smith's
 * chatter on entering. `menu` opens a one-row sell panel 40 above a tap on the hammer. `sale`
 * trades one held kindling for `kindlingValue` gold, or shows a toast when the player holds none.
 * The page is held weakly, and each handler returns quietly once it is gone.
 */
#include "kelvara3d/town/Smithy.h"

#include <algorithm>
#include <string>
#include <utility>

#include "kelvara3d/StateKelvara3D.h"
#include "kelvara3d/town/detail/TavernsQuarterParts.h"
#include "platform/Console.h"
#include "terravox/BaseObject.h"

namespace kelvara3d {

Smithy::Smithy(std::weak_ptr<StateKelvara3D> state) : state_(std::move(state)) {}

void Smithy::room(bool entering) {
  if (!entering || !smith) return;
  town::chatter(smith, {"Have you got wood? These furnaces use so much wood.", "I pay good money for kindling.",
                        "Theres some good kindling south west from about 5 miles away.",
                        "I sometimes get so hot in here I strip off. Was so embarrased when the mayor came in",
                        "I do a lot of orders for the knights. They're always breaking something."});
}

void Smithy::menu(const platform::Value& action) {
  const auto state = state_.lock();
  const auto tap = town::tapOf(action);
  if (!state || !tap || !hammer) return;
  terravox::BaseObject::highlight(hammer, true, {.opacity = 1.0, .scale = 5.2});
  state->setState([&] {
    state->popupX = tap->clientX();
    state->popupY = tap->clientY() - 40;
    state->popupItems = {MenuEntry{{"text", "Sell"}},
                         MenuEntry{{"text", "Kindling: " + town::priceText(kindlingValue)}, {"command", "kindling"}}};
    state->menuobj = hammer;
  });
}

void Smithy::sale(const platform::Value& action) {
  const std::string command = town::commandOf(action);
  // The command is printed before the page is checked, so every choice is logged. Only "kindling"
  // is handled.
  platform::Console::print("triggermenu board " + command);
  const auto state = state_.lock();
  if (!state || command != "kindling") return;
  const auto& names = state->inventoryNames;
  if (std::find(names.begin(), names.end(), "kindling") == names.end()) {
    state->toast("You dont have any kindling to sell");
    return;
  }
  state->giveAnimation(smith);
  // Gold is added before the kindling is removed. The `find` above has already confirmed that one
  // is held.
  state->setGold(state->gold + kindlingValue);
  state->removeInventory("kindling");
  town::say(smith, {"Thanks. We need to keep these kilns running."}, {.z = 100, .scale = std::nullopt});
}

}  // namespace kelvara3d
