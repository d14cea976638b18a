#pragma once

#include <SDL_events.h>

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "platform/FocusScope.h"
#include "platform/PointerListener.h"
#include "platform/Rect.h"
#include "platform/SdlInput.h"

namespace platform {

// The frame loop's side of one window's input. The frame loop owns one per window and, every frame: hands it each
// SDL event it polls (`handleEvent`), calls `beginBuild` and builds its components (which register their pointer
// listeners here and ask the focus scope for focus), draws, and then calls `runPostFrameCallbacks`.
//
// Pointer events go to the listeners of the last build: a press, a hover and a scroll to every listener whose box
// holds the position, in the order they were registered; the moves, release and cancel of a pressed pointer go to
// the listeners that heard its press. The build also marks the boxes of its controls (buttons, menu items, fields):
// a press inside one belongs to that control alone, so no listener hears it, nor its moves and release, even where
// they leave the control (a listener round the whole view hears hovers and scrolls over the controls, but never a
// click meant for one). Key events go to the focus scope's focused node.
//
// UI thread only. A handler or callback that throws lets its exception out of the call that ran it.
class ViewHost {
 public:
  using Callback = std::function<void()>;

  // `windowId`, `width` and `height` as for `SdlInput`.
  ViewHost(uint32_t windowId, int width, int height);
  ViewHost(const ViewHost&) = delete;
  ViewHost& operator=(const ViewHost&) = delete;

  FocusScope& focusScope() { return focusScope_; }

  // Converts and delivers one SDL event.
  void handleEvent(const SDL_Event& event);
  // Delivers one converted event.
  void dispatch(const InputEvent& event);

  // Forgets the pointer listeners and controls of the previous build; the build that follows registers them again.
  void beginBuild();
  void addPointerListener(PointerListener listener);
  // Marks a control's box in the build: presses inside it reach no pointer listener.
  void addControl(Rect box);
  // Whether a control of the last build holds the window position.
  bool controlAt(double x, double y) const;

  // Runs `callback` once, after the frame being built has been drawn.
  void addPostFrameCallback(Callback callback);
  // Runs the callbacks added before this call, in order; those they add wait for the next frame. When one
  // throws, the ones after it stay queued for the next call.
  void runPostFrameCallbacks();

 private:
  void dispatchPointer(const PointerEvent& event);

  SdlInput input_;
  FocusScope focusScope_;
  std::vector<PointerListener> pointerListeners_;
  std::vector<Rect> controls_;
  // The owners that heard each held pointer's press.
  std::unordered_map<int64_t, std::vector<const void*>> captured_;
  std::vector<Callback> postFrameCallbacks_;
};

}  // namespace platform
