#include "terravox/engine/core/EventDispatcher.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <utility>

namespace terravox::engine {

namespace {

// Ids come from one counter for all dispatchers, so a stale id can never remove another object's listener.
EventDispatcher::ListenerId nextListenerId() {
  static std::atomic<EventDispatcher::ListenerId> counter{0};
  return ++counter;
}

}  // namespace

EventDispatcher::ListenerHandle EventDispatcher::makeListener(Listener listener) {
  if (!listener) throw std::invalid_argument("ENGINE.EventDispatcher: listener is empty");
  return std::make_shared<const Listener>(std::move(listener));
}

EventDispatcher::ListenerId EventDispatcher::addEventListener(const std::string& type, Listener listener) {
  return addEventListener(type, makeListener(std::move(listener)));
}

EventDispatcher::ListenerId EventDispatcher::addEventListener(const std::string& type, const ListenerHandle& listener) {
  if (!listener || !*listener) throw std::invalid_argument("ENGINE.EventDispatcher: listener is empty");
  if (!listeners_) listeners_ = std::make_unique<Registry>();
  std::vector<Entry>& list = (*listeners_)[type];
  for (const Entry& entry : list) {
    if (entry.listener == listener) return entry.id;
  }
  const ListenerId id = nextListenerId();
  list.push_back(Entry{id, listener});
  return id;
}

bool EventDispatcher::hasEventListener(const std::string& type) const {
  return listeners_ && listeners_->contains(type);
}

template <typename Match>
void EventDispatcher::removeFirst(const std::string& type, Match match) {
  if (!listeners_) return;
  auto found = listeners_->find(type);
  if (found == listeners_->end()) return;
  std::vector<Entry>& list = found->second;
  auto entry = std::find_if(list.begin(), list.end(), match);
  if (entry == list.end()) return;
  // Released only after the erase: the listener's captures may own things whose destruction calls back into
  // this dispatcher.
  ListenerHandle removed = std::move(entry->listener);
  list.erase(entry);
}

void EventDispatcher::removeEventListener(const std::string& type, ListenerId id) {
  removeFirst(type, [id](const Entry& entry) { return entry.id == id; });
}

void EventDispatcher::removeEventListener(const std::string& type, const ListenerHandle& listener) {
  removeFirst(type, [&listener](const Entry& entry) { return entry.listener == listener; });
}

void EventDispatcher::removeAllEventListeners() {
  // Released only after the member is reset, for the same reason as in removeFirst.
  std::unique_ptr<Registry> removed = std::move(listeners_);
}

void EventDispatcher::dispatchEvent(Event& event) {
  if (!listeners_) return;
  auto found = listeners_->find(event.type);
  if (found == listeners_->end()) return;

  // The copy keeps every listener present now alive and called exactly once, whatever the listeners do to the
  // registry (or to this dispatcher) meanwhile.
  std::vector<ListenerHandle> snapshot;
  snapshot.reserve(found->second.size());
  for (const Entry& entry : found->second) snapshot.push_back(entry.listener);

  // Shared records (a node's "added" and "removed") can be dispatched again from inside one of their own
  // listeners; the nested dispatch then gives the record back with the outer dispatcher as its target.
  EventDispatcher* const targetAfter = event.dispatchDepth_ > 0 ? event.target : nullptr;
  struct DepthGuard {
    Event& event;
    explicit DepthGuard(Event& e) : event(e) { ++event.dispatchDepth_; }
    ~DepthGuard() { --event.dispatchDepth_; }
  } guard(event);

  for (const ListenerHandle& listener : snapshot) {
    // Set before every call, so each listener sees this dispatcher even when an earlier listener ran a nested
    // dispatch of this record that ended in an exception (which leaves the nested dispatcher as target).
    event.target = this;
    (*listener)(event);
  }
  event.target = targetAfter;
}

}  // namespace terravox::engine
