/*
 * Builds browser-style pointer records from window pointer events and guards their optional
 * fields. `convertEvent` fills every field of a fresh record from one event and the adapter's
 * context. Each getter goes through `read`, so a field that was never set throws instead of
 * returning a default. `toString` reads through those getters, so it works only on a converted
 * record.
 */
#include "terravox/addons/extra/WebPointerEvent.h"

#include <stdexcept>

namespace terravox::addons {

namespace {

template <typename T>
T read(const std::optional<T>& value, const char* name) {
  // The field name in the message tells which value was read too early, for example
  // "WebPointerEvent: movementX is not set".
  if (!value) throw std::logic_error(std::string("WebPointerEvent: ") + name + " is not set");
  return *value;
}

}  // namespace

std::shared_ptr<WebPointerEvent> WebPointerEvent::convertEvent(const platform::BuildContext& context,
                                                               const platform::PointerEvent& event) {
  auto record = std::make_shared<WebPointerEvent>();
  record->pointerId_ = event.pointerId;
  record->pointerType_ = getPointerType(event);
  record->button_ = getButton(event);
  // Client coordinates come from the context's box, while page coordinates keep the raw window
  // position. A window point (50, 60) over a box whose local origin maps it to (40, 40) gives
  // clientX 40 and pageX 50.
  record->clientX_ = context.localX(event.positionX);
  record->clientY_ = context.localY(event.positionY);
  record->pageX_ = event.positionX;
  record->pageY_ = event.positionY;
  // Down, Up, Scroll and Cancel leave movement unset, so `hasMovement()` is false for them and
  // `movementX()` would throw.
  if (event.kind == platform::PointerEventKind::Move || event.kind == platform::PointerEventKind::Hover) {
    record->movementX_ = event.movementX;
    record->movementY_ = event.movementY;
  }
  // The single touch uses the client coordinates just stored. Dereferencing is valid because both
  // were set a few lines above.
  record->touches_.push_back(EventTouch{*record->clientX_, *record->clientY_});
  record->timeStamp_ = event.timeStamp;
  return record;
}

int WebPointerEvent::getButton(const platform::PointerEvent& event) {
  // A touch down is reported as primary before the button bits are checked.
  if (event.device == platform::PointerDeviceKind::Touch && event.kind == platform::PointerEventKind::Down) return 0;
  if ((event.buttons & platform::kPrimaryButton) != 0) return 0;
  if ((event.buttons & platform::kSecondaryButton) != 0) return 2;
  if ((event.buttons & platform::kMiddleButton) != 0) return 1;
  return 0;
}

std::string WebPointerEvent::getPointerType(const platform::PointerEvent& event) {
  return event.device == platform::PointerDeviceKind::Touch ? "touch" : "mouse";
}

int64_t WebPointerEvent::pointerId() const {
  return read(pointerId_, "pointerId");
}
int WebPointerEvent::button() const {
  return read(button_, "button");
}
double WebPointerEvent::clientX() const {
  return read(clientX_, "clientX");
}
double WebPointerEvent::clientY() const {
  return read(clientY_, "clientY");
}
double WebPointerEvent::pageX() const {
  return read(pageX_, "pageX");
}
double WebPointerEvent::pageY() const {
  return read(pageY_, "pageY");
}
double WebPointerEvent::movementX() const {
  return read(movementX_, "movementX");
}
double WebPointerEvent::movementY() const {
  return read(movementY_, "movementY");
}

std::string WebPointerEvent::toString() const {
  using platform::formatDouble;
  return "pointerId: " + std::to_string(pointerId()) + " button: " + std::to_string(button()) +
         " pointerType: " + pointerType_ + " clientX: " + formatDouble(clientX()) +
         " clientY: " + formatDouble(clientY()) + " pageX: " + formatDouble(pageX()) +
         " pageY: " + formatDouble(pageY()) + " ";
}

}  // namespace terravox::addons
