#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/BuildContext.h"
#include "platform/PointerEvent.h"
#include "platform/Value.h"
#include "terravox/addons/extra/EventTouch.h"

namespace terravox::addons {

// The browser-like pointer event record of the whole game: the input adapter (`DomLikeListenableState`) makes one
// per pointer event of its box and hands the same record to both names of a pair ("touchstart" and
// "pointerdown", ...); the game page's handlers, the tap test and the touch trigger (as its event's action, hence
// a `DynamicObject`) read it. Values are logical pixels.
//
// A new record holds only `pointerType` "touch" and no touches; `convertEvent` fills the rest. Reading a value that
// was never set throws std::logic_error naming it: the movement is set only for moves and hovers.
class WebPointerEvent : public platform::DynamicObject {
 public:
  WebPointerEvent() = default;

  // A new record for `event`, with client coordinates in the box of `context` (the adapter's own).
  static std::shared_ptr<WebPointerEvent> convertEvent(const platform::BuildContext& context,
                                                       const platform::PointerEvent& event);
  // 0 primary, 1 middle, 2 secondary: primary wins over secondary and secondary over middle; a touch's down and
  // an event with no button held (a release) give 0.
  static int getButton(const platform::PointerEvent& event);
  // "touch" for a touch device, "mouse" for everything else.
  static std::string getPointerType(const platform::PointerEvent& event);

  int64_t pointerId() const;
  int button() const;
  const std::string& pointerType() const { return pointerType_; }
  double clientX() const;
  double clientY() const;
  double pageX() const;
  double pageY() const;
  bool hasMovement() const { return movementX_.has_value(); }
  double movementX() const;
  double movementY() const;
  const std::vector<EventTouch>& touches() const { return touches_; }
  // The window system's time of the event in milliseconds, when it has one (as `platform::PointerEvent`).
  std::optional<uint32_t> timeStamp() const { return timeStamp_; }

  // "pointerId: 0 button: 0 pointerType: mouse clientX: 40.0 clientY: 40.0 pageX: 50.0 pageY: 60.0 ": whole
  // doubles keep ".0", and the text ends with a blank. Throws std::logic_error for a record not yet converted.
  std::string toString() const;

 private:
  std::optional<int64_t> pointerId_;
  std::optional<int> button_;
  std::string pointerType_ = "touch";
  std::optional<double> clientX_;
  std::optional<double> clientY_;
  std::optional<double> pageX_;
  std::optional<double> pageY_;
  std::optional<double> movementX_;
  std::optional<double> movementY_;
  std::vector<EventTouch> touches_;
  std::optional<uint32_t> timeStamp_;
};

}  // namespace terravox::addons
