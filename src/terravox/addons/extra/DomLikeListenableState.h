#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/BuildContext.h"
#include "platform/FocusNode.h"
#include "platform/KeyEvent.h"
#include "platform/LogicalKey.h"
#include "platform/PointerEvent.h"
#include "terravox/addons/extra/WebPointerEvent.h"

namespace terravox::addons {

// What a listener of the input adapter receives: the logical key of "keydown" and "keyup", the pointer record of
// the pointer names, "mousemove" and "wheel", or the window's own pointer event for "pointercancel".
using DomLikePayload = std::variant<platform::LogicalKey, std::shared_ptr<WebPointerEvent>, platform::PointerEvent>;

// The state of the game view's input adapter (`DomLikeListenable`): listeners registered by event name, and the
// focus node through which the view receives keys. The game page mounts it by building the adapter; the world
// assembly, the pointer-lock controls and the game's keyboard find it through the adapter's global key and register
// their listeners here. Owned by the adapter; it lives as long as the adapter and keeps its listeners, focus node and
// `suspendFocus` across builds.
//
// Each build registers a pointer listener for the adapter's box and, after the frame, claims keyboard focus for
// `focusNode()` unless `suspendFocus` is set (the game page sets it while a dialog's text field needs the keys).
// Window events then become named events:
//   key down / up                      "keydown" / "keyup" with the logical key (repeats give nothing)
//   pointer down / move / up           "touchstart" then "pointerdown" / "touchmove" then "pointermove" /
//                                      "touchend" then "pointerup", both with the same record
//   hover, scroll                      "mousemove" (with movement), "wheel" (position only)
//   cancel                             "pointercancel" with the window's pointer event
//
// UI thread only. A listener that throws ends the emission (the listeners after it and the second name of a pair
// are not called) and its exception reaches the window's event delivery.
class DomLikeListenableState {
 public:
  using Listener = std::function<void(const DomLikePayload&)>;
  using ListenerId = uint64_t;

  DomLikeListenableState() = default;
  DomLikeListenableState(const DomLikeListenableState&) = delete;
  DomLikeListenableState& operator=(const DomLikeListenableState&) = delete;

  // Appends `listener` to the list of `name` and returns the id that removes it; adding one function twice makes
  // two entries, each called per emission. `useCapture` is accepted and ignored, as browsers' callers pass it.
  // Throws std::invalid_argument for an empty function.
  ListenerId addEventListener(const std::string& name, Listener listener, bool useCapture = false);
  // Removes the entry with this id from the list of `name`; an unknown id (also one from another adapter) changes
  // nothing. A name without a list gets an empty one.
  void removeEventListener(const std::string& name, ListenerId id, bool useCapture = false);
  // Calls the listeners of `name` in order with `payload`. The list is taken as it stands when the emission
  // starts: a listener added or removed meanwhile takes effect from the next emission.
  void emit(const std::string& name, const DomLikePayload& payload);

  // Whether `name` has a list (possibly empty), how many entries it holds, and whether one of them has this id.
  bool hasListenerList(const std::string& name) const;
  size_t listenerCount(const std::string& name) const;
  bool hasListener(const std::string& name, ListenerId id) const;

  // The node that receives the view's keys, made on first use.
  platform::FocusNode& focusNode();
  // While true, builds do not claim keyboard focus. Written by the game page only.
  bool suspendFocus = false;

  // One build of the adapter: schedules the focus claim, builds the child with `builder` and registers the pointer
  // listener of the context's box. Called by `DomLikeListenable::build`.
  void build(const platform::BuildContext& context, const std::function<void(const platform::BuildContext&)>& builder);

 private:
  struct Entry {
    ListenerId id;
    std::shared_ptr<const Listener> listener;
  };

  void onKeyDownEvent(platform::LogicalKey key);
  void onKeyUpEvent(platform::LogicalKey key);
  void onPointer(const platform::BuildContext& context, const platform::PointerEvent& event);
  void emitPair(const char* first, const char* second, const platform::BuildContext& context,
                const platform::PointerEvent& event);

  std::unordered_map<std::string, std::vector<Entry>> listeners_;
  std::unique_ptr<platform::FocusNode> focusNode_;
  // Expires with the state, so that a focus claim or pointer handler still queued in the window does nothing.
  std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

}  // namespace terravox::addons
