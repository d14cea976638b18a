// The services of the rest of the page that the combat, death and companion rules call: toasts, sound effects,
// the player's health, saved flags and the inventory's side of a taken body. Each is one small function here, so
// the rules above read as the game describes them and the page's shared services plug in at one place.
#include <algorithm>
#include <memory>
#include <string>

#include "kelvara3d/StateKelvara3D.h"
#include "kelvara3d/detail/ExtraValue.h"
#include "platform/Console.h"
#include "platform/ui/Toasts.h"
#include "terravox/BaseObject.h"
#include "terravox/Sound.h"
#include "terravox/Space.h"
#include "terravox/TouchTrigger.h"

namespace kelvara3d {

using terravox::engine::Object3D;

void StateKelvara3D::toast(const std::string& text) {
  platform::Console::print(text);
  if (toastQueue != nullptr) toastQueue->show(text);
}

void StateKelvara3D::playCombatSound(const std::string& path, double volume, std::optional<double> delay) {
  terravox::Sound::play(path, volume, {.delay = delay});
}

void StateKelvara3D::startHoofBeats() {
  if (!clopStarted) {
    clopStarted = true;
    horseridingclop = terravox::Sound::getAudioPlayer();
  }
  terravox::Sound::play("sounds/horseclop.mp3", 0.5,
                        {.delay = 2.0, .fadein = 2.0, .loop = true, .sound = horseridingclop});
}

void StateKelvara3D::changeHealth(double value) {
  setState([this, value] { health = std::clamp(value, 0.0, 1.0); });
}

void StateKelvara3D::saveFlag(const std::string& /*key*/, bool /*value*/) {}

void StateKelvara3D::makeBodyTakeable(const std::shared_ptr<Object3D>& body) {
  terravox::BaseObject::setTouchTrigger(*body);
  const std::string item = "corpse_" + (detail::extraValue(*body, "corpsename").isString()
                                            ? detail::extraValue(*body, "corpsename").asString()
                                            : std::string());
  std::weak_ptr<StateKelvara3D> weakState = weak_from_this();
  std::weak_ptr<Object3D> weakBody = body;
  terravox::BaseObject::getTouchTrigger(*body)->addEventListener(
      "triggermenu", [weakState, weakBody, item](terravox::engine::Event&) {
        auto state = weakState.lock();
        auto taken = weakBody.lock();
        if (state && taken) guarded("take body", [&] { state->takeBody(taken, item); });
      });
}

void StateKelvara3D::takeBody(const std::shared_ptr<Object3D>& body, const std::string& item) {
  if (scene && body->parent() == scene.get()) scene->remove(body);
  playCombatSound("sounds/bag.mp3", 0.2);
  terravox::BaseObject::highlight(body, false);
  setState([this, &item] {
    inventoryButtons.push_back(nullptr);
    inventoryNames.push_back(item);
    inventoryValues.push_back(0.0);
    inventoryObjectIds.emplace_back();
  });
}

void StateKelvara3D::dropBody(const std::string& item) {
  if (corpse && scene) {
    auto copy = corpse->clone();
    scene->add(copy);
    terravox::Space::placeBeforeCamera(copy, 1);
  }
  // The most recently taken item of that name goes.
  for (size_t i = inventoryNames.size(); i-- > 0;) {
    if (inventoryNames[i] != item) continue;
    setState([this, i] {
      inventoryButtons.erase(inventoryButtons.begin() + static_cast<std::ptrdiff_t>(i));
      inventoryNames.erase(inventoryNames.begin() + static_cast<std::ptrdiff_t>(i));
      inventoryValues.erase(inventoryValues.begin() + static_cast<std::ptrdiff_t>(i));
      inventoryObjectIds.erase(inventoryObjectIds.begin() + static_cast<std::ptrdiff_t>(i));
    });
    break;
  }
}

}  // namespace kelvara3d
