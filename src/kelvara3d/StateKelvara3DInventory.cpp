// What the player carries: four parallel lists, one index per held item, and the row that shows them.
#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string>

#include "kelvara3d/InventoryButton.h"
#include "kelvara3d/StateKelvara3D.h"
#include "platform/Value.h"
#include "terravox/ObjectExtra.h"
#include "terravox/Persistence.h"

namespace kelvara3d {

void StateKelvara3D::addInventory(const std::string& name, std::shared_ptr<InventoryButton> button, double value,
                                  const std::string& objectid) {
  inventoryButtons.push_back(std::move(button));
  inventoryNames.push_back(name);
  inventoryValues.push_back(value);
  inventoryObjectIds.push_back(objectid);
  displayInventory();
  if (!objectid.empty()) terravox::Persistence::set(objectid, true);
}

bool StateKelvara3D::removeInventory(const std::string& name) {
  const auto last = std::find(inventoryNames.rbegin(), inventoryNames.rend(), name);
  if (last == inventoryNames.rend()) return false;
  removeInventoryAt(static_cast<size_t>(std::distance(last, inventoryNames.rend()) - 1));
  return true;
}

void StateKelvara3D::removeInventoryAt(size_t index) {
  if (index >= inventoryNames.size()) return;
  const auto at = static_cast<ptrdiff_t>(index);
  const std::string name = inventoryNames[index];
  const std::string objectid = inventoryObjectIds[index];
  inventoryButtons.erase(inventoryButtons.begin() + at);
  inventoryNames.erase(inventoryNames.begin() + at);
  inventoryValues.erase(inventoryValues.begin() + at);
  inventoryObjectIds.erase(inventoryObjectIds.begin() + at);
  // Several pick-ups may share one id (two buckets): the key goes with the last of them.
  if (!objectid.empty() &&
      std::find(inventoryObjectIds.begin(), inventoryObjectIds.end(), objectid) == inventoryObjectIds.end()) {
    terravox::Persistence::remove(objectid);
  }
  // The wielded item is held like any other: once the last of its name has gone (sold, dropped), the hand is empty.
  if (!weapon.empty() && name == weapon &&
      std::find(inventoryNames.begin(), inventoryNames.end(), name) == inventoryNames.end()) {
    returnToFists();
  }
  displayInventory();
}

void StateKelvara3D::displayInventory() {
  setState([this] {
    inventoryDisplay.clear();
    for (size_t i = 0; i < inventoryNames.size(); ++i) {
      const auto first = inventoryNames.begin() + static_cast<ptrdiff_t>(i);
      if (std::find(inventoryNames.begin(), first, *first) != first) continue;
      const auto count = std::count(first, inventoryNames.end(), *first);
      inventoryDisplay.push_back(inventoryButtons[i]);
      if (count > 1) inventoryDisplay.push_back(InventoryButton::countText(std::to_string(count)));
    }
  });
}

double StateKelvara3D::getValue(const terravox::engine::Object3D& object) {
  const platform::Value* value = object.extra.find("value");
  return value != nullptr && value->isNumber() ? value->asDouble() : 0.0;
}

}  // namespace kelvara3d
