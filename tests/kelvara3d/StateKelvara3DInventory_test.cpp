// The inventory's four lists, the row that shows them and the saved ids of held items.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PageObjects.h"
#include "kelvara3d/InventoryButton.h"

namespace kelvara3d {
namespace {

// The fixture's state holds the inventory under test; the helpers build bare buttons and read the
// shown row back as texts.
class Inventory : public kelvara3d_test::PageObjects {
 protected:
  std::shared_ptr<InventoryButton> button(const std::string& picture) {
    // The button has no menu entries, because row() reads only its picture.
    return std::make_shared<InventoryButton>(picture, std::vector<InventoryButton::Entry>{}, nullptr);
  }
  // The row as texts: a button by its picture, a count by its text.
  std::vector<std::string> row() const {
    std::vector<std::string> shown;
    for (const auto& element : state->inventoryDisplay) {
      // A count element adds its text and a button adds its icon path, so a count of two shows as
      // the string 2.
      shown.push_back(element->isCount() ? element->text : element->iconpath);
    }
    return shown;
  }
};

TEST_F(Inventory, TheRowShowsEachKindOnceWithItsFirstButtonAndACountAndRemovalTakesTheLatest) {
  state->addInventory("torch", button("torch1"), 5);
  state->addInventory("sword", button("sword"), 40);
  state->addInventory("torch", button("torch2"), 6);
  // The second torch adds no button of its own: the row keeps torch1, the first torch button,
  // followed by the count 2.
  EXPECT_EQ(row(), (std::vector<std::string>{"torch1", "2", "sword"}));

  // Removing torch drops the newest torch, worth 6, so the first torch's 5 remains, and the count
  // goes once only one torch is left.
  EXPECT_TRUE(state->removeInventory("torch"));
  EXPECT_EQ(row(), (std::vector<std::string>{"torch1", "sword"}));
  EXPECT_EQ(state->inventoryValues, (std::vector<double>{5, 40}));
  EXPECT_EQ(state->inventoryNames, (std::vector<std::string>{"torch", "sword"}));

  // An unknown name returns false and leaves every parallel list at two entries.
  EXPECT_FALSE(state->removeInventory("helmet"));
  EXPECT_EQ(state->inventoryNames.size(), 2u);
  EXPECT_EQ(state->inventoryButtons.size(), 2u);
  EXPECT_EQ(state->inventoryObjectIds.size(), 2u);
}

TEST_F(Inventory, AHeldIdIsSavedAndItsKeyGoesWithTheLastItemThatCarriesIt) {
  state->addInventory("sword", button("sword"), 40, "sword");
  // An empty id saves nothing, so bread has no key in the store's keys.
  state->addInventory("bread", button("bread"), 1, "");
  state->addInventory("bucket", button("bucket"), 2, "bucket");
  state->addInventory("bucket", button("bucket"), 2, "bucket");
  EXPECT_EQ(saved("sword"), platform::KeyValueStore::StoredValue(true));
  EXPECT_EQ(store->keys(), (std::vector<std::string>{"bucket", "sword"}));

  state->removeInventory("sword");
  EXPECT_FALSE(saved("sword").has_value());
  // Two buckets carry the same id, so the key is deleted only when the last of them is removed.
  state->removeInventory("bucket");
  EXPECT_TRUE(saved("bucket").has_value()) << "the other bucket still carries the id";
  state->removeInventory("bucket");
  EXPECT_FALSE(saved("bucket").has_value());
}

TEST_F(Inventory, AnObjectsValueIsItsExtraValueOrZero) {
  terravox::engine::Object3D plain;
  terravox::engine::Object3D priced;
  state->setValue(priced, "helmet", 12.5);
  // An object with no value set reads as 0.
  EXPECT_EQ(StateKelvara3D::getValue(plain), 0.0);
  EXPECT_EQ(StateKelvara3D::getValue(priced), 12.5);
}

}  // namespace
}  // namespace kelvara3d
