#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kelvara3d {

// The button of a carried item in the inventory row: its picture and the menu its press opens. The item builders
// make one per item (or one shared by items of a kind, such as the bottles) and hand it to the inventory; the
// heads-up display draws it and runs the chosen entry. A plain value; UI thread only; throws nothing itself.
struct InventoryButton {
  // One entry of the button's menu: an icon glyph, its label and what choosing it does.
  struct Entry {
    std::string icon;
    std::string label;
    std::function<void()> choose;
  };

  std::string iconpath;
  std::vector<Entry> entries;
};

}  // namespace kelvara3d
