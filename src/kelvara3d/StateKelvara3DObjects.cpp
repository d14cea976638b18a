// The town's loose objects: taking, eating, reading, wielding and dropping them, and the inventory buttons that
// read, wield and drop them.
#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "kelvara3d/InventoryButton.h"
#include "kelvara3d/StateKelvara3D.h"
#include "platform/Console.h"
#include "terravox/Actor.h"
#include "terravox/BaseObject.h"
#include "terravox/Mob.h"
#include "terravox/ObjectExtra.h"
#include "terravox/Persistence.h"
#include "terravox/PlainDelays.h"
#include "terravox/Sound.h"
#include "terravox/Space.h"
#include "terravox/addons/extra/WebPointerEvent.h"

namespace kelvara3d {

namespace {

using terravox::BaseObject;
using terravox::ObjectExtra;
using terravox::Space;
using Pointer = std::shared_ptr<terravox::engine::Object3D>;

// Keys in the object's extra map under which setWeaponWield stores the pose an item had before it
// was first posed for the hand; the presence of defaultQuaternion also marks that pose as already
// saved.
constexpr const char* defaultQuaternion = "defaultquaternion";
constexpr const char* defaultChildQuaternion = "defaultchildquaternion";
constexpr const char* defaultChildScale = "defaultchildscale";
constexpr const char* defaultScale = "defaultscale";
// The four pose keys in one list, so copyQuaternion can carry a saved pose from one object to
// another.
constexpr const char* poseKeys[] = {defaultQuaternion, defaultChildQuaternion, defaultChildScale, defaultScale};

// Icons of the menus, by name in the display's icon set.
constexpr const char* takeIcon = "move_to_inbox";
constexpr const char* handIcon = "pan_tool";
constexpr const char* dropIcon = "download";

// Packs a quaternion as a four-number list in x, y, z, w order, the same order setQuaternion reads
// it back in.
platform::Value quaternionValue(const terravox::engine::Quaternion& q) {
  return platform::ValueList{q.x(), q.y(), q.z(), q.w()};
}

// Restores a rotation saved by quaternionValue; a value that is not a list of exactly four numbers
// is ignored, and the node keeps its current rotation.
void setQuaternion(terravox::engine::Object3D& node, const platform::Value& value) {
  if (!value.isList() || value.size() != 4) return;
  node.quaternion.copy(
      terravox::engine::Quaternion(value[0].asDouble(), value[1].asDouble(), value[2].asDouble(), value[3].asDouble()));
}

platform::Value vectorValue(const terravox::engine::Vector3& v) {
  return platform::Value(std::make_shared<terravox::ExtraVector>(v));
}

// Copies a vector saved by vectorValue into target; if the value holds no ExtraVector, target is
// left as it is.
void setVector(terravox::engine::Vector3& target, const platform::Value& value) {
  if (const auto box = value.asObject<terravox::ExtraVector>()) target.copy(box->value);
}

// Returns a copy of the entry, or a default Value when the key is absent, so callers need not
// check for absence.
platform::Value extraOf(const terravox::engine::Object3D& object, const char* key) {
  const platform::Value* value = object.extra.find(key);
  return value != nullptr ? *value : platform::Value();
}

// The first child is posed as the item's model part; the result is null when the object has no
// children.
Pointer firstChild(const terravox::engine::Object3D& object) {
  return object.children().empty() ? nullptr : object.children().front();
}

}  // namespace

// Makes an object selectable. It is highlighted and given a touch trigger, and a tap opens a
// one-entry Take menu at the tap point and records the object in menuobj. A null object throws.
void StateKelvara3D::setGetObject(const Pointer& object, const GetObjectOptions& options) {
  if (!object) throw std::invalid_argument("setGetObject: no object");
  BaseObject::setHighlight(object, scene, std::make_shared<terravox::engine::Color>(options.color), 1.0,
                           {.deselectopacity = 0.5});
  BaseObject::highlight(object, options.on, {.opacity = 0.5, .scale = options.scalenotselected});
  BaseObject::setTouchTrigger(*object);
  BaseObject::getTouchTrigger(*object)->addEventListener(
      "trigger", [weak = weak_from_this(), item = std::weak_ptr(object), scaleselected = options.scaleselected,
                  takelabel = options.takelabel](terravox::engine::Event& event) {
        const auto state = weak.lock();
        const Pointer object = item.lock();
        if (!state || !object) return;
        // No menu opens for the item the player is currently wielding.
        if (state->me && terravox::Actor::getWielding(*state->me) == object) return;
        const auto tap = event.action.asObject<terravox::addons::WebPointerEvent>();
        // Only pointer events carry the screen position the popup needs, so other trigger actions
        // are ignored.
        if (!tap) return;
        BaseObject::highlight(object, true, {.opacity = 1.0, .scale = scaleselected});
        state->setState([&] {
          state->popupX = tap->clientX();
          // The popup opens 40 pixels above the tap: a tap at y 300 puts it at y 260.
          state->popupY = tap->clientY() - 40;
          state->popupItems = {MenuEntry{{"icon", takeIcon}, {"tooltip", takelabel}}};
          state->menuobj = object;
        });
      });
}

// Registers the take action that moves the object into the inventory. When objectid is given and
// the store holds a value for it, the action is fired at once, unless the inventory already lists
// that id. A null object or one without a touch trigger throws.
platform::Future<void> StateKelvara3D::setPickupObject(Pointer object, std::string name,
                                                       std::shared_ptr<InventoryButton> button,
                                                       std::optional<std::string> objectid) {
  const std::shared_ptr<terravox::TouchTrigger> trigger = object ? BaseObject::getTouchTrigger(*object) : nullptr;
  if (!trigger) throw std::invalid_argument("setPickupObject: \"" + name + "\" has no touch trigger");
  // The page keeps the button: the object's own listener holds it only weakly, as the button holds the object.
  pickupButtons_.push_back(button);
  // Keeps one take listener per trigger: a second call for the same trigger removes the earlier
  // one, so a single menu choice cannot add the item twice. A zero entry means no listener yet.
  auto& listener = pickupListeners_[trigger];
  if (listener != 0) trigger->removeEventListener("triggermenu", listener);
  listener =
      trigger->addEventListener("triggermenu", [weak = weak_from_this(), item = std::weak_ptr(object), name,
                                                held = std::weak_ptr(button), objectid](terravox::engine::Event&) {
        const auto state = weak.lock();
        const Pointer object = item.lock();
        if (!state || !object) return;
        terravox::Sound::play("sounds/bag.mp3", 0.2);
        BaseObject::highlight(object, false);
        state->removeObject(object);
        // The button is reached through the weak pointer and stays alive only while pickupButtons_
        // holds it.
        state->addInventory(name, held.lock(), getValue(*object), objectid.value_or(""));
      });
  // Without an id there is no saved state to restore, so the coroutine ends with the listener in
  // place.
  if (!objectid) co_return;

  // Only a weak pointer crosses the await, so the page may close while the store is read; it is
  // checked again after the read.
  const std::weak_ptr<StateKelvara3D> weak = weak_from_this();
  const platform::Value saved = co_await terravox::Persistence::get(*objectid);
  const auto state = weak.lock();
  if (!state || saved.isNull()) co_return;
  const auto& ids = state->inventoryObjectIds;
  // An id that is already carried would appear twice in the inventory if it were taken again.
  if (std::find(ids.begin(), ids.end(), *objectid) != ids.end()) co_return;
  // Fires the same take action a menu choice would, with an empty value.
  trigger->triggermenu(platform::Value());
}

// Unlike setPickupObject, this adds a listener without removing an earlier one, so calling it
// twice on the same object runs the eating effect twice. A missing trigger throws.
void StateKelvara3D::setEatObject(const Pointer& object) {
  const std::shared_ptr<terravox::TouchTrigger> trigger = object ? BaseObject::getTouchTrigger(*object) : nullptr;
  if (!trigger) throw std::invalid_argument("setEatObject: the object has no touch trigger");
  trigger->addEventListener("triggermenu",
                            [weak = weak_from_this(), item = std::weak_ptr(object)](terravox::engine::Event&) {
                              const auto state = weak.lock();
                              const Pointer object = item.lock();
                              if (!state || !object) return;
                              // Health becomes three times itself plus 0.2: 0.1 becomes 0.5, and
                              // 1.0 becomes 3.2. Any limit on the result is left to setHealth.
                              state->setHealth(state->health * 3 + 0.2);
                              BaseObject::highlight(object, false);
                              state->removeObject(object);
                              state->toast("Yummy");
                              terravox::Sound::play("sounds/eat.mp3", 0.2);
                              // The burp is queued five seconds after the eating sound.
                              terravox::Sound::play("sounds/burp2.wav", 0.2, {.delay = 5.0});
                            });
}

// Takes the object out of the scene only if the scene is its direct parent, so an item attached
// elsewhere, such as to a hand bone, stays where it is. Its selection copy is removed from the
// scene either way.
void StateKelvara3D::removeObject(const Pointer& object) {
  if (!object || !scene) return;
  if (object->parent() == scene.get()) scene->remove(object);
  if (const Pointer copy = ObjectExtra::getNode(*object, ObjectExtra::select)) scene->remove(copy);
}

// Inventory button with a single Drop entry; the callback holds the page weakly and the object
// strongly.
std::shared_ptr<InventoryButton> StateKelvara3D::dropButton(std::string name, Pointer object, std::string iconpath) {
  return std::make_shared<InventoryButton>(
      std::move(iconpath), std::vector<InventoryButton::Entry>{{"Drop", "drop", dropIcon}},
      [weak = weak_from_this(), name, object](const std::string& choice) {
        const auto state = weak.lock();
        if (state && choice == "drop") state->dropItem(name, object);
      },
      object);
}

// Inventory button with Read and Drop entries, plus a third entry when extracustomlabel is set;
// that label also serves as the entry's choice string.
std::shared_ptr<InventoryButton> StateKelvara3D::dropReadButton(std::string name, Pointer object,
                                                                std::vector<std::string> lines, std::string iconpath,
                                                                ReadButtonOptions options) {
  std::vector<InventoryButton::Entry> entries = {{options.label, "read", handIcon}, {"Drop", "drop", dropIcon}};
  if (options.extracustomlabel) entries.push_back({*options.extracustomlabel, *options.extracustomlabel, dropIcon});
  return std::make_shared<InventoryButton>(
      std::move(iconpath), std::move(entries),
      [weak = weak_from_this(), name, object, lines = std::move(lines), custom = options.extracustomlabel,
       customFunc = options.extracustomfunc](const std::string& choice) {
        const auto state = weak.lock();
        if (!state) return;
        if (choice == "read") {
          state->setState([&] {
            // The text popup sits at a third of the page's width and height, for example (400,
            // 300) on a 1200 by 900 page, with one text entry per line.
            state->popupX = state->width / 3;
            state->popupY = state->height / 3;
            state->popupItems.clear();
            for (const std::string& line : lines) state->popupItems.push_back(MenuEntry{{"text", line}});
          });
        } else if (choice == "drop") {
          // The saved pose is restored before the drop, so the item lies in the world as it did
          // before it was wielded.
          state->setWeaponWield(object, false, name);
          state->dropItem(name, object);
        } else if (custom && choice == *custom && customFunc) {
          customFunc();
        }
      },
      object);
}

// Inventory button with Wield and Drop entries; while the item is wielded, the weapon icon is
// iconwield, or the item's own icon when none is given.
std::shared_ptr<InventoryButton> StateKelvara3D::dropWieldButton(std::string name, Pointer object, std::string iconpath,
                                                                 std::optional<std::string> iconwield) {
  const std::string wieldIcon = iconwield.value_or(iconpath);
  return std::make_shared<InventoryButton>(
      std::move(iconpath),
      std::vector<InventoryButton::Entry>{{"Wield", "wield", handIcon}, {"Drop", "drop", dropIcon}},
      [weak = weak_from_this(), name, object, wieldIcon](const std::string& choice) {
        const auto state = weak.lock();
        if (!state) return;
        if (choice == "wield") {
          // The item is shown and taken off the hide list before it is posed and attached to the
          // player's wield bone.
          object->visible = true;
          Space::removeObjFromHide(*object);
          state->setWeaponWield(object, true, name);
          if (state->me) terravox::Actor::wield(state->me, object, wieldBone);
          state->setState([&] { state->weaponIcon = wieldIcon; });
        } else if (choice == "drop") {
          // Dropping restores the pose, puts the item back in the world and shows the fist icon
          // again.
          state->setWeaponWield(object, false, name);
          state->dropItem(name, object);
          state->setState([&] { state->weaponIcon = fistIcon; });
        }
      },
      object);
}

// Releases the item from the hand if it is wielded, then adds it to the scene 0.65 in front of the
// camera, highlighted but deselected. It is then removed from the inventory under name and put
// back under the hide tracking.
void StateKelvara3D::dropItem(const std::string& name, const Pointer& object) {
  if (!object) return;
  if (me && terravox::Actor::getWielding(*me) == object) terravox::Actor::clearWielding(*me);
  if (scene) scene->add(object);
  Space::placeBeforeCamera(object, 0.65);
  BaseObject::highlight(object, true);
  BaseObject::deselectHighLight(*object);
  // The selection copy is added only when it is not already in the scene, so it is never added
  // twice.
  if (const Pointer copy = ObjectExtra::getNode(*object, ObjectExtra::select); copy && scene) {
    if (copy->parent() != scene.get()) scene->add(copy);
  }
  removeInventory(name);
  Space::readdObjFromHide(object);
}

void StateKelvara3D::returnToFists() {
  // A dropped item has already left the hand for the ground; anything else the hand still holds is let go of and
  // takes back the pose it had before it was posed for the hand.
  if (me) {
    // When nothing is held, only the weapon name and the icon are reset.
    if (const Pointer held = terravox::Actor::getWielding(*me)) {
      terravox::Actor::unwield(me, wieldBone);
      // With wield false, setWeaponWield restores the pose saved before the first wield; the name
      // is not used.
      setWeaponWield(held, false, weapon);
    }
  }
  weapon = "";
  setState([this] { weaponIcon = fistIcon; });
}

// With wield true, poses an item for the hand according to its name; with wield false, restores
// its earlier pose. The first call on an object saves that pose in extra, and later calls never
// overwrite it.
void StateKelvara3D::setWeaponWield(const Pointer& object, bool wield, const std::string& name) {
  if (!object) return;
  const Pointer child = firstChild(*object);
  // Once the key exists, the saved pose stays the one from before the first wield, however the
  // object is posed afterwards.
  if (!object->extra.contains(defaultQuaternion)) {
    object->extra.set(defaultQuaternion, quaternionValue(object->quaternion));
    object->extra.set(defaultScale, vectorValue(object->scale));
    // The child's pose is saved only if the child exists at that first call; a child added later
    // has no saved entry to restore.
    if (child) {
      object->extra.set(defaultChildQuaternion, quaternionValue(child->quaternion));
      object->extra.set(defaultChildScale, vectorValue(child->scale));
    }
  }
  if (!wield) {
    // Unwielding clears the weapon name whatever name is passed.
    weapon = "";
    setQuaternion(*object, extraOf(*object, defaultQuaternion));
    setVector(object->scale, extraOf(*object, defaultScale));
    if (child) {
      setQuaternion(*child, extraOf(*object, defaultChildQuaternion));
      setVector(child->scale, extraOf(*object, defaultChildScale));
    }
    return;
  }
  weapon = name;
  // Sets turn, pitch and roll all to zero.
  const auto upright = [&object] {
    Space::objTurn(*object, 0);
    Space::objPitch(*object, 0);
    Space::objRoll(*object, 0);
  };
  // The sword sits at the bone's origin, with its model shrunk to 0.15, rolled 90 and turned 200.
  // The torch moves 20 along x and keeps its rotation, and the other three are set upright at 15
  // along x. Any other name sets weapon but leaves the pose as it is.
  if (name == "sword") {
    object->scale.set(1, 1, 1);
    upright();
    object->position.set(0, 0, 0);
    if (child) {
      child->scale.set(0.15, 0.15, 0.15);
      Space::objRoll(*child, 90);
      Space::objTurn(*child, 200);
    }
  } else if (name == "torch") {
    object->scale.set(1, 1, 1);
    object->position.set(20, 0, 0);
  } else if (name == "battleaxe" || name == "flute" || name == "dagger") {
    object->scale.set(1, 1, 1);
    upright();
    object->position.set(15, 0, 0);
  }
}

// Copies whichever pose entries the source has; entries the source lacks stay as they are on
// target.
void StateKelvara3D::copyQuaternion(terravox::engine::Object3D& target, const terravox::engine::Object3D& source) {
  for (const char* key : poseKeys) {
    if (const platform::Value* value = source.extra.find(key)) target.extra.set(key, *value);
  }
}

// Turns the character toward the camera and plays the hand clip forward and then back. The delay
// is in seconds, since PlainDelays counts milliseconds.
void StateKelvara3D::giveAnimation(const Pointer& character, std::optional<int64_t> delay) {
  if (!character) return;
  const auto give = [weak = weak_from_this(), item = std::weak_ptr(character)] {
    const auto state = weak.lock();
    const Pointer character = item.lock();
    if (!state || !character) return;
    if (state->camera) Space::faceObjectLerp(character, state->camera, 0.5);
    // The clip plays forward for one second; at 1.3 seconds it plays backwards for 0.2, each time
    // returning to idle2.
    terravox::Actor::playActionThen(character, "hand", "idle2", {.duration = 1.0});
    terravox::Actor::playActionThen(character, "hand", "idle2", {.backwards = true, .delay = 1.3, .duration = 0.2});
  };
  if (delay) {
    terravox::PlainDelays::start(*delay * 1000, give);
  } else {
    give();
  }
}

// Shows the text on the object at height z, with no background and the given scale.
platform::Future<void> StateKelvara3D::addMsgToObj(const Pointer& object, std::string text, double scale, double z) {
  return terravox::Mob::setText(object, std::move(text), z,
                                {.backgroundopacity = 0, .scale = scale, .textcolor = 0xFF0000FF});
}

}  // namespace kelvara3d
