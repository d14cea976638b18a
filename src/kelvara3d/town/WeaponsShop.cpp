/*
 * Runs the weapons shop's trigger handlers. `trade` passes the sign's menu commands on to the
 * shop. `room` and `takeSword` move the display sword between its stand and the player's hand.
 * `swordTaken` is set on taking and cleared on leaving, which is the only way the sword goes back.
 */
#include "kelvara3d/town/WeaponsShop.h"

#include <algorithm>
#include <string>
#include <utility>

#include "kelvara3d/StateKelvara3D.h"
#include "kelvara3d/town/Shop.h"
#include "kelvara3d/town/detail/TavernsQuarterParts.h"
#include "platform/Console.h"
#include "terravox/Actor.h"
#include "terravox/BaseObject.h"
#include "terravox/Sound.h"
#include "terravox/Space.h"

namespace kelvara3d {

WeaponsShop::WeaponsShop(std::weak_ptr<StateKelvara3D> state) : state_(std::move(state)) {}

void WeaponsShop::trade(const platform::Value& action) {
  // The command is printed even when no shop is set; it is forwarded only when `shop` exists.
  const std::string command = town::commandOf(action);
  platform::Console::print("triggermenu weaponshop " + command);
  if (shop) shop->command(command);
}

void WeaponsShop::room(bool entering) {
  const auto state = state_.lock();
  if (!state || !displaySword) return;
  if (entering) {
    const auto& names = state->inventoryNames;
    // The sword is offered only when the inventory holds no "sword" entry, so a player who already
    // carries one sees the stand empty.
    const bool shown = std::find(names.begin(), names.end(), "sword") == names.end();
    displaySword->visible = shown;
    // Hiding by distance would show it again at the next pass: while hidden it leaves that list. The outline
    // marks the sword only while it lies there to be tried.
    if (shown) {
      terravox::Space::readdObjFromHide(displaySword);
    } else {
      terravox::Space::removeObjFromHide(*displaySword);
    }
    terravox::BaseObject::highlight(displaySword, shown);
    town::say(
        weaponer,
        {"Want to try this sword?", "Tempered steel handle with double grip", "Can cut off two heads with one blow",
         "I've seen it", "Only 100 gold coins!", "Try to lift it", "Its huge"},
        {.randwait = 0, .delay = 5.0});
    return;
  }
  // Leaving without the display sword changes nothing. Leaving with it undoes `takeSword` in
  // reverse: it puts the sword back at (standX, standY), unwields it, returns it to the scene and
  // removes the inventory entry.
  if (!swordTaken) return;
  terravox::Space::worldToLocalSurfaceObjHide(displaySword, standX, standY, 0, 4);
  if (state->me) terravox::Actor::unwield(state->me, StateKelvara3D::wieldBone);
  if (state->scene) state->scene->add(displaySword);
  state->setWeaponWield(displaySword, false, "sword");
  swordTaken = false;
  town::say(weaponer, {"Hey you cant take it with you.", "Ill take that back"}, {.randwait = 0});
  state->removeInventory("sword");
  // The weapon icon goes back to the fist because the only sword held was the shop's.
  state->setState([&] { state->weaponIcon = StateKelvara3D::fistIcon; });
}

void WeaponsShop::takeSword() {
  platform::Console::print("trigger remove sword3");
  const auto state = state_.lock();
  // Hidden while the player holds a sword of his own: taps still reach it, but there is nothing to take.
  if (!state || !displaySword || !displaySword->visible || swordTaken) return;
  terravox::Sound::play("sounds/bag.mp3", 0.2);
  terravox::BaseObject::highlight(displaySword, false);
  if (state->scene) state->scene->remove(displaySword);
  displaySword->visible = true;
  terravox::Space::removeObjFromHide(*displaySword);
  state->setWeaponWield(displaySword, true, "sword");
  if (state->me) terravox::Actor::wield(state->me, displaySword, StateKelvara3D::wieldBone);
  // The flag is set before the inventory entry is added. A second tap then returns early at the
  // guard above, so the sword is never added twice.
  swordTaken = true;
  state->addInventory("sword", swordButton, swordValue, "sword");
}

}  // namespace kelvara3d
