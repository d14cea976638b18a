/*
 * Builds the elements of the inventory row and dispatches menu choices: the public constructor
 * makes an item button, the private one a count that only countText can reach, and choose runs the
 * stored action only for a value that some entry carries.
 */
#include "kelvara3d/InventoryButton.h"

#include <algorithm>
#include <utility>

namespace kelvara3d {

InventoryButton::InventoryButton(std::string iconpath, std::vector<Entry> entries,
                                 std::function<void(const std::string&)> action,
                                 std::weak_ptr<terravox::engine::Object3D> item)
    : iconpath(std::move(iconpath)), entries(std::move(entries)), item(std::move(item)), action_(std::move(action)) {}

InventoryButton::InventoryButton(std::string countText) : text(std::move(countText)) {}

std::shared_ptr<InventoryButton> InventoryButton::countText(std::string text) {
  return std::shared_ptr<InventoryButton>(new InventoryButton(std::move(text)));
}

void InventoryButton::choose(const std::string& value) const {
  const bool known =
      std::any_of(entries.begin(), entries.end(), [&value](const Entry& entry) { return entry.value == value; });
  // A count element has no entries and no action, so choose on it never runs anything.
  if (known && action_) action_(value);
}

}  // namespace kelvara3d
