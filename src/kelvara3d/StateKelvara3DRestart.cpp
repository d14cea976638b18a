// Restart (after prison): a relaunch of the world on the same page that keeps the player's progress. The world is
// wound down first, so no beat or delayed payment writes while the store is rebuilt; the store keeps only the
// money, the story flags, the sound choices and the ids of carried items; the page state is filled from the store as
// at launch, and the world start places the carried items straight back into the inventory.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "kelvara3d/StateKelvara3D.h"
#include "platform/Console.h"
#include "terravox/Persistence.h"

namespace kelvara3d {

using platform::Console;
using platform::Value;
using terravox::Persistence;

namespace {

bool savedFlag(const Value& value, bool fallback) {
  return value.isBool() ? value.asBool() : fallback;
}

}  // namespace

platform::Future<void> StateKelvara3D::loadSavedState() {
  const auto self = shared_from_this();
  const Value savedHealth = co_await Persistence::get("health", health);
  setHealth(savedHealth.isNumber() ? savedHealth.asDouble() : health);
  setGold(co_await Persistence::get("gold", gold));
  const Value savedBank = co_await Persistence::get("bank", bank);
  setBank(savedBank.isNumber() ? savedBank.asDouble() : bank);
  journalist2newsroomseen = savedFlag(co_await Persistence::get("journalist2newsroomseen"), journalist2newsroomseen);
  journalist2beachseen = savedFlag(co_await Persistence::get("journalist2beachseen"), journalist2beachseen);
  // A wait saved as running would never be restarted and would block the spy hunt: the wait starts over.
  journalist2inwait = false;
  donequest = savedFlag(co_await Persistence::get("donequest"), donequest);
  whistle = savedFlag(co_await Persistence::get("whistle"), whistle);
  muteSetting = savedFlag(co_await Persistence::get("mute"), false);
  musicMuteSetting = savedFlag(co_await Persistence::get("musicmute"), false);
  applyMuteSettings();
}

void StateKelvara3D::resetForRelaunch() {
  health = 1.0;
  gold = 100.0;
  bank = 0.0;
  journalist2newsroomseen = false;
  journalist2beachseen = false;
  journalist2inwait = false;
  donequest = false;
  whistle = false;
  restart = false;
  showNod = false;
  showResurrection = false;
  showMap = false;
  riding = false;
  sailing = false;
  ridingHorse2 = false;
  clopStarted = false;
  weaponIcon.clear();
  weapon.clear();
  popupX = -1.0;
  popupY = -1.0;
  popupItems.clear();
  menuobj.reset();
  inventoryDisplay.clear();
  inventoryButtons.clear();
  inventoryNames.clear();
  inventoryValues.clear();
  inventoryObjectIds.clear();
  corpse.reset();
  lastX = -99999.0;
  lastY = -99999.0;
  lastHeight = -99999.0;
  beatCount = 0;
  moved = false;
}

platform::Future<void> StateKelvara3D::restartGame() {
  const auto self = shared_from_this();
  // The page is on its way out (Exit or Reset Game came first): no new world is started.
  if (leaving_ || closing()) co_return;
  Console::print("restart");
  // The tick is cancelled and promised gold saved here, before the store is read.
  co_await close(false);
  if (leaving_ || disposed) co_return;

  std::vector<std::string> keys = {
      "gold", "bank",     "journalist2newsroomseen", "journalist2beachseen", "donequest", "whistle", "donejob",
      "mute", "musicmute"};
  for (const std::string& id : inventoryObjectIds) {
    if (!id.empty() && std::find(keys.begin(), keys.end(), id) == keys.end()) keys.push_back(id);
  }
  std::vector<std::pair<std::string, Value>> kept;
  for (const std::string& key : keys) {
    Value value = co_await Persistence::get(key);
    if (!value.isNull()) kept.emplace_back(key, std::move(value));
  }
  co_await Persistence::reset();
  for (const auto& [key, value] : kept) co_await Persistence::set(key, value);

  resetForRelaunch();
  setHealth(1);
  co_await initPage();
  // Close muted the rooms, the weather and the music; the start has read the player's choice back.
  applyMuteSettings();
}

}  // namespace kelvara3d
