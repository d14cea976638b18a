#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Value.h"
#include "terravox/engine/core/Event.h"

namespace terravox::engine {

// Synchronous event registry that engine objects take on as a base: scene nodes, geometries, materials,
// textures, render targets, animation mixers, the game layer's triggers and the camera controls. Listeners are
// kept per event type in the order they were added and are called one after the other on the caller's thread.
//
// A listener is identified in two ways. Adding returns an id that removes it again. A caller that wants to add
// "the same listener" more than once (and have it registered only once) makes a shared handle with
// `makeListener` and passes that handle; a handle equals only itself and its copies.
class EventDispatcher : public platform::DynamicObject {
 public:
  using Listener = std::function<void(Event&)>;
  using ListenerHandle = std::shared_ptr<const Listener>;
  using ListenerId = uint64_t;

  EventDispatcher() = default;
  // Listeners belong to the object they were added to: a copy starts with none and assignment keeps its own.
  EventDispatcher(const EventDispatcher&) {}
  EventDispatcher& operator=(const EventDispatcher&) { return *this; }
  ~EventDispatcher() override = default;

  static ListenerHandle makeListener(Listener listener);

  // Appends a new listener to the list of `type` and returns its id. Throws std::invalid_argument when empty.
  ListenerId addEventListener(const std::string& type, Listener listener);
  // Appends the handle unless the list of `type` already holds it; returns the id of its entry either way.
  // Throws std::invalid_argument for a null handle.
  ListenerId addEventListener(const std::string& type, const ListenerHandle& listener);

  // True once a listener has ever been added for `type`, even when removals have emptied its list since.
  bool hasEventListener(const std::string& type) const;

  // Removes the entry with this id from the list of `type`; an unknown id or type changes nothing.
  void removeEventListener(const std::string& type, ListenerId id);
  // Removes the first entry holding this handle from the list of `type`; an unknown handle changes nothing.
  void removeEventListener(const std::string& type, const ListenerHandle& listener);
  // Empties the registry as a whole: every listener of every type goes, and hasEventListener answers false for
  // all types again. A dispatch under way still calls the listeners it started with.
  void removeAllEventListeners();

  // Calls every listener of `event.type`, in the order they were added, with `event.target` set to this
  // dispatcher. Listeners added or removed meanwhile take effect from the next dispatch. Afterwards `target` is
  // null again, or the outer dispatcher's when this dispatch ran inside another dispatch of the same record.
  // Without a list for the type nothing is called and `target` is left as it was. A listener's exception ends
  // the dispatch there and leaves `target` set to this dispatcher.
  void dispatchEvent(Event& event);
  void dispatchEvent(Event&& event) { dispatchEvent(event); }

 private:
  struct Entry {
    ListenerId id;
    ListenerHandle listener;
  };

  template <typename Match>
  void removeFirst(const std::string& type, Match match);

  using Registry = std::unordered_map<std::string, std::vector<Entry>>;

  // Made on the first addEventListener: most engine objects never get a listener, and a pointer keeps every
  // dispatcher (every scene node) small, which the world-matrix update of large trees feels.
  std::unique_ptr<Registry> listeners_;
};

}  // namespace terravox::engine
