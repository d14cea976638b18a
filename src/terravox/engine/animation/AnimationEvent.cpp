#include "terravox/engine/animation/AnimationEvent.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "terravox/engine/animation/AnimationAction.h"

namespace terravox::engine {

namespace {

// The animation records alive on this thread. Events are plain records without a type tag, so `from` asks here
// whether the record it is given is one of ours before treating it as such; there are only ever a few.
std::vector<const AnimationEvent*>& liveEvents() {
  thread_local std::vector<const AnimationEvent*> events;
  return events;
}

}  // namespace

AnimationEvent::AnimationEvent(std::string type, const std::shared_ptr<AnimationAction>& action)
    : Event(std::move(type), platform::Value(action)) {
  liveEvents().push_back(this);
}

AnimationEvent::AnimationEvent(const AnimationEvent& other)
    : Event(other), direction(other.direction), loopDelta(other.loopDelta) {
  liveEvents().push_back(this);
}

AnimationEvent::~AnimationEvent() {
  auto& events = liveEvents();
  events.erase(std::find(events.begin(), events.end(), this));
}

AnimationEvent AnimationEvent::finished(const std::shared_ptr<AnimationAction>& action, int direction) {
  AnimationEvent event("finished", action);
  event.direction = direction;
  return event;
}

AnimationEvent AnimationEvent::loop(const std::shared_ptr<AnimationAction>& action, int64_t loopDelta) {
  AnimationEvent event("loop", action);
  event.loopDelta = loopDelta;
  return event;
}

const AnimationEvent* AnimationEvent::from(const Event& event) {
  const auto& events = liveEvents();
  for (const AnimationEvent* live : events) {
    if (static_cast<const Event*>(live) == &event) return live;
  }
  return nullptr;
}

}  // namespace terravox::engine
