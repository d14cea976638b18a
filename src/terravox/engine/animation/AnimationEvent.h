#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "terravox/engine/core/Event.h"

namespace terravox::engine {

class AnimationAction;

// The record an animation mixer dispatches when one of its actions finishes ("finished") or wraps around
// ("loop"). Like every event it carries the action in `action`; listeners that want the direction of a finished
// action or the number of clip lengths a loop step wrapped get them through `from`.
class AnimationEvent : public Event {
 public:
  static AnimationEvent finished(const std::shared_ptr<AnimationAction>& action, int direction);
  static AnimationEvent loop(const std::shared_ptr<AnimationAction>& action, int64_t loopDelta);

  AnimationEvent(const AnimationEvent& other);
  AnimationEvent& operator=(const AnimationEvent& other) = default;
  ~AnimationEvent();

  // The animation record behind a listener's event, or null when the event is not one (a plain Event dispatched
  // on a mixer by someone else, or a plain Event copied from one).
  static const AnimationEvent* from(const Event& event);

  // "finished": 1 when the action was running forwards, -1 backwards.
  int direction = 0;
  // "loop": signed number of whole clip lengths wrapped in the step.
  int64_t loopDelta = 0;

 private:
  AnimationEvent(std::string type, const std::shared_ptr<AnimationAction>& action);
};

}  // namespace terravox::engine
