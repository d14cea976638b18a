#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace terravox::engine {
class Object3D;
}

namespace kelvara3d {

// One element of the inventory row along the top of the heads-up display: either an item's button (a picture
// and the menu its press opens, with what each choice does) or the plain text beside a button that counts the
// items of that kind. The page's object rules build the buttons (`dropButton` and its kin); the heads-up display
// draws them with the sizes below and calls `choose` with the value of the entry the player picked; tests call
// `choose` directly. Shared between the inventory lists and the row. A button may name the object it carries
// (`item`, held weakly: the action holds what it needs), so that the page can give back the GL objects of carried
// things, which are out of the scene, when the world closes. UI thread only; `choose` throws whatever the chosen
// action throws.
class InventoryButton {
 public:
  struct Entry {
    std::string label;
    // What `choose` receives.
    std::string value;
    // The entry's icon: a name of the display's icon set ("pan_tool" a hand, "download" an arrow down).
    std::string icon;
  };

  // The look of a button: the picture is clipped to a circle and fitted to this height, with a gap below; the
  // menu's entries are this high, with labels of this size.
  static constexpr double pictureHeight = 60;
  static constexpr double pictureGap = 10;
  static constexpr double entryHeight = 48;
  static constexpr double labelSize = 15;

  // An item's button; `item` is the object it carries, if there is one.
  InventoryButton(std::string iconpath, std::vector<Entry> entries, std::function<void(const std::string&)> action,
                  std::weak_ptr<terravox::engine::Object3D> item = {});
  // The count beside a button ("2").
  static std::shared_ptr<InventoryButton> countText(std::string text);

  bool isCount() const { return !text.empty(); }
  // Runs the action of the entry with this value; nothing for a value no entry has.
  void choose(const std::string& value) const;

  const std::string iconpath;
  const std::vector<Entry> entries;
  // The count of a count element; empty for a button.
  const std::string text;
  // The object the button carries; empty for a count and for buttons of things that have none.
  const std::weak_ptr<terravox::engine::Object3D> item;

 private:
  InventoryButton(std::string countText);

  std::function<void(const std::string&)> action_;
};

}  // namespace kelvara3d
