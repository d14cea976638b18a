// The town's loose objects on flat ground: the take panel, picking up (also from the saved ids at start),
// eating, reading, wielding and dropping, with the pack's armourer as the player's avatar and its props.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "PageObjects.h"
#include "kelvara3d/InventoryButton.h"
#include "kelvara3d/town/Shop.h"
#include "platform/BuildContext.h"
#include "platform/PointerEvent.h"
#include "platform/ViewHost.h"
#include "support/RecordingAudio.h"
#include "terravox/Actor.h"
#include "terravox/BaseObject.h"
#include "terravox/Model.h"
#include "terravox/ObjectExtra.h"
#include "terravox/addons/extra/WebPointerEvent.h"
#include "terravox/engine/materials/MeshBasicMaterial.h"
#include "terravox/engine/objects/Mesh.h"

namespace kelvara3d {
namespace {

using Pointer = std::shared_ptr<terravox::engine::Object3D>;
using Stored = platform::KeyValueStore::StoredValue;
using terravox::BaseObject;
using terravox::ObjectExtra;

// The fixture loads real model files of the pack, builds taps in a 900 by 600 view and records
// which sounds play.
class Objects : public kelvara3d_test::PageObjects {
 protected:
  Objects() {
    // The bag, eat and burp sounds that the actions play are registered with the recording audio
    // before each test.
    for (const char* sound : {"sounds/bag.mp3", "sounds/eat.mp3", "sounds/burp2.wav"}) audio.addSound(sound, 1000);
  }
  // Actor is reset statically, so wielding and animation state does not carry over into the next
  // test.
  ~Objects() override { terravox::Actor::reset(); }

  // Runs the loop until the future has completed; model files are read on worker threads.
  template <typename T>
  T loaded(platform::Future<T> future) {
    // A 60-second bound in real time stops a load that never completes from hanging the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!future.isReady() && std::chrono::steady_clock::now() < deadline) {
      // A result of 0 means no task ran, so the thread yields to let the worker that reads the
      // file make progress.
      if (page.world.loop.runUntilIdle() == 0) std::this_thread::yield();
    }
    return future.get();
  }

  // A prop of the pack on the ground of the scene.
  Pointer prop(const std::string& name) {
    // Each call loads a separate model, so two props with the same name are distinct objects with
    // their own parents.
    const Pointer model = loaded(terravox::Model::createModel("assets/models/" + name + ".glb"));
    state->scene->add(model);
    return model;
  }

  void giveAvatar() {
    // The armourer becomes state->me, the avatar that wields items and holds the mixer that the
    // giver test inspects.
    state->me = loaded(terravox::Actor::createActor("assets/actors/armourer.glb"));
    state->scene->add(state->me);
  }

  std::shared_ptr<terravox::addons::WebPointerEvent> tapAt(double x, double y) {
    // Only the release (Up) is built; its position is what the popup checks read back.
    platform::PointerEvent event;
    event.kind = platform::PointerEventKind::Up;
    event.positionX = x;
    event.positionY = y;
    return terravox::addons::WebPointerEvent::convertEvent(platform::BuildContext(host, {0, 0, 900, 600}), event);
  }

  void tap(const Pointer& object, double x, double y) {
    // take() skips the panel: triggermenu alone picks up or eats the object, while trigger is the
    // path a tap takes.
    BaseObject::getTouchTrigger(*object)->trigger(platform::Value(tapAt(x, y)));
  }
  void take(const Pointer& object) { BaseObject::getTouchTrigger(*object)->triggermenu(platform::Value()); }

  // The highlight copy stored under ObjectExtra::select, shown by setGetObject.
  static Pointer copyOf(const Pointer& object) { return ObjectExtra::getNode(*object, ObjectExtra::select); }
  static double copyOpacity(const Pointer& object) {
    // The result stays -1 if the copy has no mesh; with several meshes, the last one visited gives
    // the result.
    double opacity = -1;
    copyOf(object)->traverse([&opacity](terravox::engine::Object3D& node) {
      if (auto* mesh = dynamic_cast<terravox::engine::Mesh*>(&node)) opacity = mesh->material.single()->opacity;
    });
    return opacity;
  }

  // The sounds started so far: path and volume of each player's last play.
  std::vector<std::pair<std::string, double>> sounds() const {
    std::vector<std::pair<std::string, double>> played;
    for (const auto& player : audio.players()) {
      // A player that was never resumed has not played and is left out; the volume is read at the
      // time of the call.
      if (player->resumes > 0) played.emplace_back(player->source.value_or(""), player->volume());
    }
    return played;
  }

  // The popup positions below are worked from this 900 by 600 view.
  platform::ViewHost host{0, 900, 600};
  terravox_test::RecordingAudio audio;
};

TEST_F(Objects, ATapOpensTheTakePanelAboveThePointAndAHeldObjectIgnoresTaps) {
  const Pointer torch = prop("torch");
  // setGetObject shows the highlight copy at half opacity before any tap.
  state->setGetObject(torch);
  EXPECT_TRUE(copyOf(torch)->visible);
  EXPECT_EQ(copyOpacity(torch), 0.5);

  tap(torch, 300, 200);
  // The panel sits 40 above the tap: y 200 becomes 160, and x stays 300.
  EXPECT_EQ(state->popupX, 300);
  EXPECT_EQ(state->popupY, 160);
  ASSERT_EQ(state->popupItems.size(), 1u);
  EXPECT_EQ(state->popupItems[0].at("tooltip"), platform::Value("Take"));
  EXPECT_TRUE(state->popupItems[0].contains("icon"));
  // The take entry has a tooltip and an icon but no command key.
  EXPECT_FALSE(state->popupItems[0].contains("command"));
  EXPECT_EQ(state->menuobj, torch);
  // Opening the panel raises the highlight from 0.5 to full opacity and records the torch as
  // menuobj.
  EXPECT_EQ(copyOpacity(torch), 1.0);

  const Pointer bread = prop("bread");
  // takelabel renames the panel's single entry, here to Eat.
  state->setGetObject(bread, {.takelabel = "Eat"});
  tap(bread, 10, 50);
  EXPECT_EQ(state->popupItems[0].at("tooltip"), platform::Value("Eat"));

  giveAvatar();
  terravox::Actor::wield(state->me, torch, "Bip01_R_Hand");
  // -1 marks that no panel opened: a wielded object ignores the tap and leaves popupX as it was.
  state->popupX = -1;
  tap(torch, 300, 200);
  EXPECT_EQ(state->popupX, -1);
}

TEST_F(Objects, TakingAnObjectMovesItWithItsHighlightIntoTheInventoryAndSavesItsId) {
  const Pointer torch = prop("torch");
  state->setValue(*torch, "torch", 5);
  state->setGetObject(torch);
  // The button is kept so it can be compared with the inventory's entry after the take.
  const auto button = state->dropWieldButton("torch", torch, "icons/torch.png");
  state->setPickupObject(torch, "torch", button, "torch");
  // The store holds no torch id yet, so settling picks nothing up on its own.
  settle();
  EXPECT_TRUE(state->inventoryNames.empty()) << "nothing saved, so nothing taken at start";

  take(torch);
  // A take plays the bag sound at volume 0.2.
  EXPECT_EQ(sounds(), (std::vector<std::pair<std::string, double>>{{"sounds/bag.mp3", 0.2}}));
  // The torch and its highlight copy both leave the scene, and the copy is hidden as well.
  EXPECT_EQ(torch->parent(), nullptr);
  EXPECT_EQ(copyOf(torch)->parent(), nullptr);
  EXPECT_FALSE(copyOf(torch)->visible);
  EXPECT_EQ(state->inventoryNames, std::vector<std::string>{"torch"});
  // The value 5 is the one given by setValue above.
  EXPECT_EQ(state->inventoryValues, std::vector<double>{5});
  EXPECT_EQ(state->inventoryButtons, std::vector{button});
  EXPECT_EQ(saved("torch"), Stored(true));
}

TEST_F(Objects, ASavedIdIsTakenAtStartWithoutATapOnceAndNotWhenAlreadyHeld) {
  // The id is saved before the pick-ups are set, so they are taken during settle without a tap.
  store->set("torch", true);
  const Pointer first = prop("torch");
  const Pointer second = prop("torch");
  for (const Pointer& torch : {first, second}) {
    state->setGetObject(torch);
    state->setPickupObject(torch, "torch", state->dropButton("torch", torch, "icons/torch.png"), "torch");
  }
  settle();
  // Both torches carry the id, yet only one is taken: the first leaves the scene and the second
  // stays.
  EXPECT_EQ(state->inventoryNames, std::vector<std::string>{"torch"});
  EXPECT_EQ(sounds(), (std::vector<std::pair<std::string, double>>{{"sounds/bag.mp3", 0.2}})) << "taken as by a tap";
  EXPECT_EQ(first->parent(), nullptr);
  EXPECT_EQ(second->parent(), state->scene.get());

  // A held item with the id keeps a later pick-up of that id in the world.
  store->set("bucket", true);
  // An inventory entry that already carries the bucket id keeps the world bucket from being taken,
  // even though the id is saved.
  state->addInventory("bucket", state->dropButton("bucket", nullptr, "icons/bucket.png"), 2, "bucket");
  const Pointer bucket = prop("bucket");
  state->setGetObject(bucket);
  state->setPickupObject(bucket, "bucket", state->dropButton("bucket", bucket, "icons/bucket.png"), "bucket");
  settle();
  EXPECT_EQ(bucket->parent(), state->scene.get());
}

TEST_F(Objects, EatingTriplesHealthPlusAFifthAndTheFoodIsGone) {
  struct Case {
    double before;
    double after;
  };
  // Health after eating is three times the health before plus 0.2, clamped to 1: 0.5 gives 1.7,
  // which clamps to 1.0, and 0.1 gives 0.5.
  for (const Case c : {Case{0.5, 1.0}, Case{0.1, 0.5}}) {
    SCOPED_TRACE(c.before);
    const Pointer bread = prop("bread");
    state->setGetObject(bread);
    state->setEatObject(bread);
    state->health = c.before;
    take(bread);
    // EXPECT_NEAR is used because 0.1 * 3 + 0.2 may differ from 0.5 in its last bit.
    EXPECT_NEAR(state->health, c.after, 1e-12);
    EXPECT_EQ(bread->parent(), nullptr);
    EXPECT_EQ(copyOf(bread)->parent(), nullptr);
    EXPECT_EQ(toasts.texts().back(), "Yummy");
    EXPECT_EQ(sounds().back(), (std::pair<std::string, double>{"sounds/eat.mp3", 0.2}));
    // The burp follows the eat sound after 5000 ms: at 4999 ms the last sound is still the eat
    // sound.
    page.world.advance(4999);
    EXPECT_EQ(sounds().back().first, "sounds/eat.mp3");
    page.world.advance(1);
    EXPECT_EQ(sounds().back(), (std::pair<std::string, double>{"sounds/burp2.wav", 0.2}));
  }
}

TEST_F(Objects, ReadingShowsOneTextRowPerLineAtAThirdOfTheViewAndKeepsTheMenuObject) {
  const Pointer book = prop("book");
  const Pointer other = prop("bread");
  // menuobj is set to another object to show that reading leaves it unchanged.
  state->menuobj = other;
  const auto button = state->dropReadButton("book", book, {"Chapter one", "It was a dark night"}, "icons/book.png");
  // With default options the button has two entries, and the first is labelled Read.
  ASSERT_EQ(button->entries.size(), 2u);
  EXPECT_EQ(button->entries[0].label, "Read");
  button->choose("read");
  // The text panel opens at a third of the 900 by 600 view, at (300, 200), with one text entry per
  // line of the book.
  EXPECT_EQ(state->popupX, 300);
  EXPECT_EQ(state->popupY, 200);
  ASSERT_EQ(state->popupItems.size(), 2u);
  EXPECT_EQ(state->popupItems[0], (MenuEntry{{"text", "Chapter one"}}));
  EXPECT_EQ(state->popupItems[1], (MenuEntry{{"text", "It was a dark night"}}));
  EXPECT_EQ(state->menuobj, other);

  int custom = 0;
  // The options rename the first entry to Open and add a third entry, Post, whose choice runs
  // extracustomfunc exactly once.
  const auto letter =
      state->dropReadButton("letter", book, {"Dear Sir"}, "icons/card.png",
                            {.label = "Open", .extracustomlabel = "Post", .extracustomfunc = [&] { ++custom; }});
  ASSERT_EQ(letter->entries.size(), 3u);
  EXPECT_EQ(letter->entries[0].label, "Open");
  letter->choose("Post");
  EXPECT_EQ(custom, 1);
}

TEST_F(Objects, WieldingPosesTheItemByNameAndUnwieldingRestoresItsOwnPose) {
  struct Case {
    const char* name;
    terravox::engine::Vector3 position;
  };
  // The torch sits at x 20 in the hand and the other items at 15; dagger is loaded from the knife
  // model.
  for (const Case c : {Case{"torch", {20, 0, 0}}, Case{"battleaxe", {15, 0, 0}}, Case{"flute", {15, 0, 0}},
                       Case{"dagger", {15, 0, 0}}}) {
    SCOPED_TRACE(c.name);
    const Pointer item = prop(c.name == std::string("dagger") ? "knife" : c.name);
    // The 0.3 scale is the item's own pose: wielding replaces it with 1 and unwielding restores
    // it.
    item->scale.set(0.3, 0.3, 0.3);
    state->setWeaponWield(item, true, c.name);
    // weapon is static on StateKelvara3D; it names the wielded item and is emptied on unwield.
    EXPECT_EQ(StateKelvara3D::weapon, c.name);
    EXPECT_EQ(item->position.x, c.position.x);
    EXPECT_EQ(item->scale.x, 1);
    state->setWeaponWield(item, false, c.name);
    EXPECT_EQ(StateKelvara3D::weapon, "");
    EXPECT_EQ(item->scale.x, 0.3);
  }

  const Pointer sword = prop("sword");
  // The sword's first child is its blade, which wielding adjusts on its own.
  ASSERT_FALSE(sword->children().empty());
  const Pointer blade = sword->children().front();
  state->setWeaponWield(sword, true, "sword");
  // Wielding the sword scales the blade to 0.15 in x and z, turns it -pi/2 about z and gives it a
  // turn of 200.
  EXPECT_EQ(blade->scale.x, 0.15);
  EXPECT_EQ(blade->scale.z, 0.15);
  EXPECT_NEAR(blade->rotation.z(), -std::numbers::pi / 2, 1e-12);
  EXPECT_NEAR(terravox::Space::getObjTurn(*blade), 200, 1e-9);
}

TEST_F(Objects, WieldThenDropPutsTheSwordBackAheadOfThePlayerAsItWasAndForgetsIt) {
  giveAvatar();
  // The camera heading decides where the dropped sword lands, as worked out below.
  terravox::Camera::setTurn(90);
  const Pointer sword = prop("sword");
  // This rotation and scale form the sword's own pose, recorded before the pick-up so it can be
  // compared after the drop.
  sword->rotation.setX(0.1);
  sword->rotation.setY(0.2);
  sword->rotation.setZ(0.3);
  sword->scale.set(0.5, 0.5, 0.5);
  const terravox::engine::Quaternion pose = sword->quaternion;
  const terravox::engine::Vector3 bladeScale = sword->children().front()->scale;
  state->setGetObject(sword);
  // The fourth argument is the icon shown while the item is wielded; without it the plain icon is
  // used, as the selling test shows.
  const auto button = state->dropWieldButton("sword", sword, "icons/sword.png", "icons/sword2.png");
  state->setPickupObject(sword, "sword", button, "sword");
  take(sword);

  // Wielding parents the sword under the avatar's right-hand bone.
  button->choose("wield");
  EXPECT_EQ(StateKelvara3D::weapon, "sword");
  EXPECT_EQ(state->weaponIcon, "icons/sword2.png");
  EXPECT_EQ(terravox::Actor::getWielding(*state->me), sword);
  EXPECT_EQ(sword->parent()->name, "Bip01_R_Hand");

  // Dropping unwields first: weapon clears, the fist icon returns and the hand is empty.
  button->choose("drop");
  EXPECT_EQ(StateKelvara3D::weapon, "");
  EXPECT_EQ(state->weaponIcon, "icons/fist.png");
  EXPECT_EQ(terravox::Actor::getWielding(*state->me), nullptr);
  EXPECT_EQ(sword->parent(), state->scene.get());
  // Quaternions are compared through toJSON; the blade and sword scales must also match their
  // values from before the pick-up.
  EXPECT_EQ(sword->quaternion.toJSON(), pose.toJSON());
  const terravox::engine::Vector3& scale = sword->children().front()->scale;
  EXPECT_EQ(std::vector({scale.x, scale.y, scale.z}), std::vector({bladeScale.x, bladeScale.y, bladeScale.z}));
  EXPECT_EQ(sword->scale.x, 0.5);
  // Heading 90 looks east: 0.65 ahead of the camera at the origin is world (0.65, 0).
  EXPECT_NEAR(sword->position.x, 0.65, 1e-12);
  EXPECT_NEAR(sword->position.z, 0, 1e-12);
  EXPECT_EQ(sword->position.y, 0);
  // The highlight copy returns to the scene, visible at 0.5, and the sword's inventory entry and
  // saved id are gone.
  EXPECT_EQ(copyOf(sword)->parent(), state->scene.get());
  EXPECT_TRUE(copyOf(sword)->visible);
  EXPECT_EQ(copyOpacity(sword), 0.5);
  EXPECT_TRUE(state->inventoryNames.empty());
  EXPECT_FALSE(saved("sword").has_value());
  // The dropped sword is also listed among Space's hidden objects.
  const auto& hidden = terravox::Space::hideObjects();
  EXPECT_NE(std::find(hidden.begin(), hidden.end(), sword), hidden.end());
}

TEST_F(Objects, SellingOrDroppingTheWieldedItemLeavesTheHandEmptyAndTheFist) {
  giveAvatar();
  // The buy and sell factors are 1.2 and 0.8 for the fixed-stock shop, and 1.3 and 0.7 for the
  // trading store.
  const auto hardwareStore = Shop::fixedStock(*state, prop("newspapers"), nullptr, {}, 1.2, 0.8);
  const auto tradingStore = Shop::tradingStore(*state, prop("clothes"), nullptr, {}, 1.3, 0.7);
  enum class Away { soldAtItsShop, soldAtTheTradingStore, dropped };
  struct Case {
    const char* name;
    const char* model;
    Away away;
    double damage;
  };
  // Each case wields one item and then takes it away; damage is 0.34 with the torch, the same as
  // with the fist afterwards, and 1.0 with the sword.
  for (const Case c :
       {Case{"torch", "torch", Away::soldAtItsShop, 0.34}, Case{"sword", "sword", Away::soldAtTheTradingStore, 1.0},
        Case{"torch", "torch", Away::dropped, 0.34}}) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(static_cast<int>(c.away)));
    const Pointer item = prop(c.model);
    item->scale.set(0.5, 0.5, 0.5);
    state->setValue(*item, c.name, 5);
    state->setGetObject(item);
    const std::string icon = std::string("icons/") + c.name + ".png";
    const auto button = state->dropWieldButton(c.name, item, icon);
    state->setPickupObject(item, c.name, button, c.name);
    take(item);
    button->choose("wield");
    ASSERT_EQ(state->weaponIcon, icon);
    ASSERT_EQ(StateKelvara3D::getYouDamage(), c.damage);

    const double gold = state->gold;
    switch (c.away) {
      case Away::soldAtItsShop:
        // The fixed-stock shop is given the torch as a good worth 5, so selling it pays 5 * 0.8 =
        // 4.
        hardwareStore->addGood({c.name, "", "", 5, button});
        hardwareStore->command(std::string(c.name) + "sell");
        EXPECT_DOUBLE_EQ(state->gold, gold + 4);
        EXPECT_EQ(item->parent(), nullptr) << "a sold item leaves the world";
        break;
      case Away::soldAtTheTradingStore:
        // The trading store takes the sword with no addGood and pays 5 * 0.7 = 3.5.
        tradingStore->command(std::string(c.name) + "sell");
        EXPECT_DOUBLE_EQ(state->gold, gold + 3.5);
        EXPECT_EQ(item->parent(), nullptr) << "a sold item leaves the world";
        break;
      case Away::dropped:
        button->choose("drop");
        EXPECT_EQ(item->parent(), state->scene.get());
        break;
    }
    // However the item went, the inventory empties and the hand, weapon name, icon and damage all
    // return to those of the fist.
    EXPECT_TRUE(state->inventoryNames.empty());
    EXPECT_EQ(terravox::Actor::getWielding(*state->me), nullptr);
    EXPECT_EQ(StateKelvara3D::weapon, "");
    EXPECT_EQ(state->weaponIcon, StateKelvara3D::fistIcon);
    EXPECT_EQ(StateKelvara3D::getYouDamage(), 0.34);
    EXPECT_EQ(item->scale.x, 0.5) << "back in its own pose";
  }
}

TEST_F(Objects, SellingOneOfTwoItemsOfTheWieldedNameKeepsTheOtherInHand) {
  giveAvatar();
  const auto shop = Shop::fixedStock(*state, prop("newspapers"), nullptr, {}, 1.2, 0.8);
  const Pointer sword = prop("sword");
  const auto button = state->dropWieldButton("sword", sword, "icons/sword.png");
  shop->addGood({"sword", "", "", 10, button});
  // The same button is added twice, so two swords share one name and one button.
  state->addInventory("sword", button, 10, "sword");
  state->addInventory("sword", button, 10, "sword");
  button->choose("wield");
  // Selling one sword leaves one in the inventory, so the wielded sword stays in hand with its
  // icon.
  shop->command("swordsell");
  EXPECT_EQ(state->inventoryNames, std::vector<std::string>{"sword"});
  EXPECT_EQ(terravox::Actor::getWielding(*state->me), sword);
  EXPECT_EQ(StateKelvara3D::weapon, "sword");
  EXPECT_EQ(state->weaponIcon, "icons/sword.png");
}

TEST_F(Objects, AGiverTurnsToThePlayerHoldsOutAHandAndDrawsItBackLater) {
  giveAvatar();
  // The avatar itself acts as the giver here, so its own mixer and hand clip are inspected.
  const Pointer giver = state->me;
  const auto mixer = terravox::Actor::getActorMixer(*giver);
  const auto hand = mixer->clipAction(terravox::Actor::getAnimationByName(*giver, "hand"));
  // With a delay of 2 the hand clip starts at 2000 ms: at 1999 ms it is not active, and at 2000 ms
  // it plays forward.
  state->giveAnimation(giver, 2);
  page.world.advance(1999);
  settle();
  EXPECT_FALSE(mixer->isActiveAction(*hand));
  page.world.advance(1);
  EXPECT_TRUE(mixer->isActiveAction(*hand));
  EXPECT_FALSE(hand->backwards);
  // The giver is then in the list of objects that Space turns gradually.
  EXPECT_EQ(terravox::Space::lerpTurnObjects(), std::vector{giver});
  // 1300 ms after the hand is held out, the clip runs backwards to draw it back.
  page.world.advance(1299);
  EXPECT_FALSE(hand->backwards);
  page.world.advance(1);
  EXPECT_TRUE(mixer->isActiveAction(*hand));
  EXPECT_TRUE(hand->backwards) << "the hand is drawn back";
}

TEST_F(Objects, ACloneTakesItsTemplatesRecordedPose) {
  const Pointer sword = prop("sword");
  // The clone is made while the sword still has its loaded scale.
  const Pointer clone = sword->clone(true);
  sword->scale.set(0.5, 0.5, 0.5);
  state->setWeaponWield(sword, false, "sword");
  clone->scale.set(2, 2, 2);
  // copyQuaternion gives the clone the pose recorded from the sword at scale 0.5, so unwielding
  // the clone sets 0.5 instead of keeping its own 2.
  StateKelvara3D::copyQuaternion(*clone, *sword);
  state->setWeaponWield(clone, false, "sword");
  EXPECT_EQ(clone->scale.x, 0.5);
}

}  // namespace
}  // namespace kelvara3d
