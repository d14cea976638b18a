/*
 * Keeps the adapter's listener lists and turns window input into named emissions. `build`
 * registers two things with the view host. One is a post-frame focus claim for `focusNode()`. The
 * other is a pointer listener over the context's box, and `onPointer` maps its events to one name
 * or a pair of names. Key events reach `onKeyDownEvent` and `onKeyUpEvent` through the focus
 * node's handler. Both queued callbacks check a weak copy of `lifetime_` first, so they do nothing
 * once the state is gone.
 */
#include "terravox/addons/extra/DomLikeListenableState.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "platform/ViewHost.h"

namespace terravox::addons {

namespace {

// Ids count across every adapter, so an id kept from one adapter never removes a listener of another.
DomLikeListenableState::ListenerId nextListenerId = 1;

}  // namespace

DomLikeListenableState::ListenerId DomLikeListenableState::addEventListener(const std::string& name, Listener listener,
                                                                            bool) {
  if (!listener) throw std::invalid_argument("DomLikeListenableState.addEventListener: listener is empty");
  const ListenerId id = nextListenerId++;
  listeners_[name].push_back(Entry{id, std::make_shared<const Listener>(std::move(listener))});
  return id;
}

void DomLikeListenableState::removeEventListener(const std::string& name, ListenerId id, bool) {
  std::vector<Entry>& list = listeners_[name];
  const auto found = std::find_if(list.begin(), list.end(), [id](const Entry& entry) { return entry.id == id; });
  if (found != list.end()) list.erase(found);
}

void DomLikeListenableState::emit(const std::string& name, const DomLikePayload& payload) {
  const auto found = listeners_.find(name);
  // A name with no list, or with an empty list, returns here without copying anything.
  if (found == listeners_.end() || found->second.empty()) return;
  // A copy of the list as it is now: listeners may add or remove entries while it runs.
  std::vector<std::shared_ptr<const Listener>> running;
  running.reserve(found->second.size());
  // Copying the shared pointers keeps each function alive for its call, even when a listener
  // removes its own entry or another one during the emission.
  for (const Entry& entry : found->second) running.push_back(entry.listener);
  for (const auto& listener : running) (*listener)(payload);
}

bool DomLikeListenableState::hasListenerList(const std::string& name) const {
  return listeners_.contains(name);
}

size_t DomLikeListenableState::listenerCount(const std::string& name) const {
  const auto found = listeners_.find(name);
  return found == listeners_.end() ? 0 : found->second.size();
}

bool DomLikeListenableState::hasListener(const std::string& name, ListenerId id) const {
  const auto found = listeners_.find(name);
  if (found == listeners_.end()) return false;
  return std::any_of(found->second.begin(), found->second.end(), [id](const Entry& entry) { return entry.id == id; });
}

platform::FocusNode& DomLikeListenableState::focusNode() {
  if (!focusNode_) {
    // The handler captures `this`. The node is owned by the state and destroyed with it, so the
    // handler never outlives the object it calls.
    focusNode_ = std::make_unique<platform::FocusNode>([this](const platform::KeyEvent& event) {
      switch (event.kind) {
        case platform::KeyEventKind::Down:
          onKeyDownEvent(event.logicalKey);
          break;
        case platform::KeyEventKind::Up:
          onKeyUpEvent(event.logicalKey);
          break;
        case platform::KeyEventKind::Repeat:
          // Auto-repeat events are dropped, so a held key gives one "keydown" and one "keyup".
          break;
      }
    });
  }
  return *focusNode_;
}

void DomLikeListenableState::build(const platform::BuildContext& context,
                                   const std::function<void(const platform::BuildContext&)>& builder) {
  platform::ViewHost& host = context.host();
  // The weak copy is what the queued callbacks test; they must not hold `lifetime_` strongly, or
  // it would never expire.
  const std::weak_ptr<int> alive = lifetime_;
  host.addPostFrameCallback([this, alive, &host] {
    // `suspendFocus` is read when the callback runs after the frame, not when the build happens,
    // so setting it during the frame still blocks the claim.
    if (alive.expired() || suspendFocus) return;
    host.focusScope().requestFocus(focusNode());
  });
  if (builder) builder(context);
  host.addPointerListener(
      platform::PointerListener{this, context.box(), [this, alive, context](const platform::PointerEvent& event) {
                                  if (!alive.expired()) onPointer(context, event);
                                }});
}

void DomLikeListenableState::onKeyDownEvent(platform::LogicalKey key) {
  emit("keydown", key);
}

void DomLikeListenableState::onKeyUpEvent(platform::LogicalKey key) {
  emit("keyup", key);
}

void DomLikeListenableState::emitPair(const char* first, const char* second, const platform::BuildContext& context,
                                      const platform::PointerEvent& event) {
  // One conversion serves both names: the two emissions share the same shared pointer, so a change
  // a first-name listener makes to the record is seen by second-name listeners.
  const DomLikePayload record = WebPointerEvent::convertEvent(context, event);
  emit(first, record);
  emit(second, record);
}

void DomLikeListenableState::onPointer(const platform::BuildContext& context, const platform::PointerEvent& event) {
  switch (event.kind) {
    case platform::PointerEventKind::Down:
      emitPair("touchstart", "pointerdown", context, event);
      break;
    case platform::PointerEventKind::Move:
      emitPair("touchmove", "pointermove", context, event);
      break;
    case platform::PointerEventKind::Up:
      emitPair("touchend", "pointerup", context, event);
      break;
    case platform::PointerEventKind::Hover:
      // Hover events get their movement filled in by `convertEvent`, which is what "mousemove"
      // listeners rely on.
      emit("mousemove", WebPointerEvent::convertEvent(context, event));
      break;
    case platform::PointerEventKind::Scroll:
      emit("wheel", WebPointerEvent::convertEvent(context, event));
      break;
    case platform::PointerEventKind::Cancel:
      // Cancel skips conversion, so its listeners get the window's `platform::PointerEvent`
      // variant alternative rather than a `WebPointerEvent`.
      emit("pointercancel", event);
      break;
  }
}

}  // namespace terravox::addons
