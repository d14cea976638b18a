// The five handlers of the 3D view: keys to the joystick's keyboard, the look-around drag, and the tap test that
// opens the characters' and objects' pop-up menus.
#include <cstdint>
#include <exception>
#include <optional>
#include <variant>

#include "kelvara3d/StateKelvara3D.h"
#include "platform/Console.h"
#include "terravox/BaseObject.h"
#include "terravox/System.h"

namespace kelvara3d {

using platform::Console;
using terravox::addons::DomLikePayload;
using terravox::addons::WebPointerEvent;

namespace {

const std::shared_ptr<WebPointerEvent>* pointerOf(const DomLikePayload& payload) {
  return std::get_if<std::shared_ptr<WebPointerEvent>>(&payload);
}

}  // namespace

void StateKelvara3D::addViewHandlers(terravox::addons::DomLikeListenableState& adapter) {
  // Once per page: a new start on the same page keeps the five it registered.
  if (viewAdapter_ == &adapter && !viewHandlers_.empty()) return;
  removeViewHandlers();
  viewAdapter_ = &adapter;
  std::weak_ptr<StateKelvara3D> weak = weak_from_this();
  using Handler = void (StateKelvara3D::*)(const DomLikePayload&);
  const std::pair<const char*, Handler> handlers[] = {
      {"keyup", &StateKelvara3D::onKeyUp},
      {"keydown", &StateKelvara3D::onKeyDown},
      {"pointerdown", &StateKelvara3D::onPointerDown},
      {"pointerup", &StateKelvara3D::onPointerUp},
      {"pointermove", &StateKelvara3D::onPointerMove},
  };
  for (const auto& [name, handler] : handlers) {
    const std::string eventName = name;
    const auto id = adapter.addEventListener(
        eventName,
        [weak, handler, eventName](const DomLikePayload& payload) {
          if (auto self = weak.lock()) guarded(eventName + " handler", [&] { ((*self).*handler)(payload); });
        },
        false);
    viewHandlers_.emplace_back(eventName, id);
  }
}

void StateKelvara3D::removeViewHandlers() {
  // The adapter lives on the shared key; it may be gone with the page that built it.
  terravox::addons::DomLikeListenableState* adapter = _globalKey().currentState();
  if (viewAdapter_ != nullptr && adapter == viewAdapter_) {
    for (const auto& [name, id] : viewHandlers_) adapter->removeEventListener(name, id, false);
  }
  viewHandlers_.clear();
  viewAdapter_ = nullptr;
}

void StateKelvara3D::onKeyUp(const DomLikePayload& payload) {
  if (!joystick) return;
  if (const auto* key = std::get_if<platform::LogicalKey>(&payload)) joystick->keyboard.onKeyChange(*key, "keyup");
}

void StateKelvara3D::onKeyDown(const DomLikePayload& payload) {
  if (!joystick) return;
  if (const auto* key = std::get_if<platform::LogicalKey>(&payload)) joystick->keyboard.onKeyChange(*key, "keydown");
}

void StateKelvara3D::onPointerDown(const DomLikePayload& payload) {
  touchDownTime = terravox::System::currentMilliseconds();
  const auto* event = pointerOf(payload);
  touchDownStamp_ = event != nullptr ? (*event)->timeStamp() : std::nullopt;
  if (joystick && event != nullptr) joystick->onTouchDown((*event)->clientX(), (*event)->clientY());
}

void StateKelvara3D::onPointerMove(const DomLikePayload& payload) {
  const auto* event = pointerOf(payload);
  if (!joystick || joystick->stickheld || event == nullptr || !clock) return;
  joystick->onTouch((*event)->clientX(), (*event)->clientY(), clock->getDelta(), width, height);
}

void StateKelvara3D::onPointerUp(const DomLikePayload& payload) {
  const auto* event = pointerOf(payload);
  if (event == nullptr) return;
  const double x = (*event)->clientX();
  const double y = (*event)->clientY();
  int64_t rays = 1;
  if (fps < 10) {
    const bool insideJoystick = joystick && x < joystick->joysticksize && y < joystick->joysticksize;
    rays = insideJoystick ? 1 : 40;
  }
  Console::print("numpoints" + std::to_string(rays) + " fps" + std::to_string(fps));
  // At a low frame rate a press and its release are handled in one frame, so the time between the handlers says
  // nothing: when both events carry the window system's times, the press lasted as long as they say, and the down
  // is dated that much before now.
  int64_t downTime = touchDownTime;
  const std::optional<uint32_t> upStamp = (*event)->timeStamp();
  if (touchDownTime >= 0 && touchDownStamp_ && upStamp) {
    const uint32_t pressed = *upStamp - *touchDownStamp_;  // the times wrap at 2^32
    downTime = terravox::System::currentMilliseconds() - static_cast<int64_t>(pressed);
  }
  bool fired = false;
  if (scene) {
    try {
      fired = terravox::BaseObject::touchup(downTime, *event, *scene, rays, width, height);
    } catch (const std::exception& error) {
      Console::print(std::string("tap test failed: ") + error.what());
    }
  }
  if (!fired) {
    terravox::BaseObject::deselectHighLights();
    setState([this] { popupX = -1; });
  }
  if (joystick) joystick->onTouchUp();
  touchDownTime = -1;
  touchDownStamp_.reset();
}

}  // namespace kelvara3d
