/*
 * Runs the second post office's two handlers over the `postie` and `bag` fields that its placement
 * fills in. `room` makes the postie talk only on entering. `read` highlights the bag, plays the
 * postie's hand-over animation and replaces the pop-up's rows with the mail lines taken from
 * `TownCharacters`.
 */
#include "kelvara3d/town/SecondPostOffice.h"

#include <utility>

#include "kelvara3d/StateKelvara3D.h"
#include "kelvara3d/town/TownCharacters.h"
#include "kelvara3d/town/detail/TavernsQuarterParts.h"
#include "terravox/BaseObject.h"

namespace kelvara3d {

SecondPostOffice::SecondPostOffice(std::weak_ptr<StateKelvara3D> state) : state_(std::move(state)) {}

const std::vector<std::string>& SecondPostOffice::mail() {
  return TownCharacters::secondMailLines();
}

void SecondPostOffice::room(bool entering) {
  if (!entering || !postie) return;
  town::say(
      postie,
      {"Sorting mail can get boring", "At least its better than working at the Smelly Bottle",
       "I was always getting my bottom pinched", "My sister took over my job there", "and her bottom is always red"},
      {.randwait = 0, .delay = 5.0});
}

void SecondPostOffice::read() {
  const auto state = state_.lock();
  if (!state || !bag) return;
  terravox::BaseObject::highlight(bag, true, {.opacity = 1.0, .scale = 1.1});
  state->giveAnimation(postie);
  // The panel stands at a third of the page width, 40 from the top. The old rows are cleared
  // first, so the mail replaces them rather than adding to them.
  state->setState([&] {
    state->popupX = state->width / 3;
    state->popupY = 40;
    state->popupItems.clear();
    for (const std::string& line : mail()) state->popupItems.push_back(MenuEntry{{"text", line}});
    state->menuobj = bag;
  });
}

}  // namespace kelvara3d
