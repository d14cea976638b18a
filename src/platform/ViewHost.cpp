/*
 * Turns each SDL event into key and pointer events and routes them: keys go straight to the focus
 * scope, while pointer events pass through `dispatchPointer`. That function picks handlers from
 * the listeners and control boxes of the last build and from `captured_`, which maps each pressed
 * pointer to the listener owners that heard its press. Post-frame callbacks gather in a queue and
 * run as one batch swapped out of it.
 */
#include "platform/ViewHost.h"

#include <algorithm>
#include <utility>

namespace platform {

ViewHost::ViewHost(uint32_t windowId, int width, int height) : input_(windowId, width, height) {}

void ViewHost::handleEvent(const SDL_Event& event) {
  for (const InputEvent& converted : input_.convert(event)) dispatch(converted);
}

void ViewHost::dispatch(const InputEvent& event) {
  if (const auto* key = std::get_if<KeyEvent>(&event)) {
    focusScope_.dispatchKey(*key);
    return;
  }
  dispatchPointer(std::get<PointerEvent>(event));
}

void ViewHost::dispatchPointer(const PointerEvent& event) {
  // Copies of the handlers, so that a handler that registers listeners or rebuilds cannot pull them from under us.
  std::vector<std::function<void(const PointerEvent&)>> handlers;
  switch (event.kind) {
    case PointerEventKind::Down: {
      // A press on a control is the control's; the pointer stays uncaptured until its next press.
      if (controlAt(event.positionX, event.positionY)) {
        // Dropping the entry also ends any capture left by an earlier press that never saw its
        // release, so its old owners stop hearing this pointer.
        captured_.erase(event.pointerId);
        return;
      }
      std::vector<const void*>& owners = captured_[event.pointerId];
      owners.clear();
      for (const PointerListener& listener : pointerListeners_) {
        if (!listener.box.contains(event.positionX, event.positionY)) continue;
        owners.push_back(listener.owner);
        handlers.push_back(listener.handler);
      }
      // With no entry, the pointer's later moves and release return early below instead of
      // matching an empty owner list.
      if (owners.empty()) captured_.erase(event.pointerId);
      break;
    }
    case PointerEventKind::Move:
    case PointerEventKind::Up:
    case PointerEventKind::Cancel: {
      const auto found = captured_.find(event.pointerId);
      if (found == captured_.end()) return;
      for (const PointerListener& listener : pointerListeners_) {
        // Matching is by owner, not by handler or box, so listeners that a rebuild registered
        // after the press still get the moves when they use the same owner pointer.
        if (std::find(found->second.begin(), found->second.end(), listener.owner) != found->second.end()) {
          handlers.push_back(listener.handler);
        }
      }
      // Moves keep the capture, while a release or cancel ends it, so a stray move after it
      // reaches no one.
      if (event.kind != PointerEventKind::Move) captured_.erase(found);
      break;
    }
    case PointerEventKind::Hover:
    case PointerEventKind::Scroll:
      for (const PointerListener& listener : pointerListeners_) {
        if (listener.box.contains(event.positionX, event.positionY)) handlers.push_back(listener.handler);
      }
      break;
  }
  for (const auto& handler : handlers) {
    if (handler) handler(event);
  }
}

void ViewHost::beginBuild() {
  pointerListeners_.clear();
  controls_.clear();
}

void ViewHost::addPointerListener(PointerListener listener) {
  pointerListeners_.push_back(std::move(listener));
}

void ViewHost::addControl(Rect box) {
  controls_.push_back(box);
}

bool ViewHost::controlAt(double x, double y) const {
  return std::any_of(controls_.begin(), controls_.end(), [x, y](const Rect& box) { return box.contains(x, y); });
}

void ViewHost::addPostFrameCallback(Callback callback) {
  postFrameCallbacks_.push_back(std::move(callback));
}

void ViewHost::runPostFrameCallbacks() {
  std::vector<Callback> due;
  due.swap(postFrameCallbacks_);
  for (size_t i = 0; i < due.size(); ++i) {
    try {
      if (due[i]) due[i]();
    } catch (...) {
      // The unrun callbacks go back in front of any that ran ones added, keeping order: with `due`
      // [a, b, c], where a adds d and b throws, the queue becomes [c, d].
      postFrameCallbacks_.insert(postFrameCallbacks_.begin(), std::make_move_iterator(due.begin() + i + 1),
                                 std::make_move_iterator(due.end()));
      throw;
    }
  }
}

}  // namespace platform
