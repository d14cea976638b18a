#pragma once

#include <SDL_events.h>

#include <array>
#include <cfloat>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/AppLifecycleState.h"
#include "platform/EventLoop.h"
#include "platform/ViewHost.h"
#include "platform/ui/LifecycleObserver.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Toasts.h"
#include "platform/ui/Widgets.h"

struct ImGuiContext;
struct ImDrawData;

namespace platform::ui {

// The UI of one window, without the window itself: a Dear ImGui context with the theme and fonts, the window's
// `ViewHost` (pointer listeners and keyboard focus of the pages), the page stack, the toasts, the widget records
// and the application's lifecycle state with its observers.
//
// Every SDL event of the window goes through `handleEvent`, which hands it to ImGui and to the view host; a click
// on a control recorded through `Widgets` is the control's alone and reaches no listener round the view under it.
// `frame` builds one UI frame: the top page, then the toasts; ImGui's draw data stays valid until the next frame, for
// the window's overlay to draw. Without a window (tests, `tests/support/UiDriver`) ImGui is fed from the same SDL
// events by the shell itself; with one, `attachSdlWindow` hands events and frames to ImGui's SDL2 back end. Either
// way ImGui learns where the pointer is from the window's own motion and button events: the back end would read
// SDL's global pointer position, which some video drivers (X11 without raw input) update only at a button press.
// A frame whose events hold a press puts the pointer where it was pressed, so the press acts there even when the
// pointer moved on before the frame was built.
//
// UI thread only; one shell at a time. What a page's build or an input handler throws leaves `frame` or
// `handleEvent` after the shell has closed the frame, so the next frame can be built.
class UiShell {
 public:
  // A shell for a window area of width x height logical pixels at the given device pixel ratio; `windowId` as for
  // `ViewHost` (0: events of every window).
  UiShell(double width, double height, double devicePixelRatio = 1.0, uint32_t windowId = 0);
  ~UiShell();
  UiShell(const UiShell&) = delete;
  UiShell& operator=(const UiShell&) = delete;

  // The shell whose frame is being built, or null outside `frame`.
  static UiShell* building();

  ViewHost& viewHost() { return viewHost_; }
  Navigator& navigator() { return navigator_; }
  Toasts& toasts() { return toasts_; }
  ImGuiContext* imguiContext() const { return context_; }

  double width() const { return width_; }
  double height() const { return height_; }
  double devicePixelRatio() const { return devicePixelRatio_; }
  // The window's area changed size (the pages keep what they measured at their first build).
  void resize(double width, double height);

  // From now on ImGui's SDL2 back end reads this window's events and state.
  void attachSdlWindow(void* sdlWindow);

  void handleEvent(const SDL_Event& event);
  void frame();
  // ImGui's draw data of the last frame, or null before the first.
  ImDrawData* drawData() const;
  // Number of frames built so far.
  uint64_t frameCount() const { return frameCount_; }

  // The widgets the last frame drew, in drawing order.
  const std::vector<WidgetRecord>& widgets() const { return widgets_; }
  // Called by `Widgets` for each widget of the frame being built.
  void recordWidget(WidgetRecord record);

  void addLifecycleObserver(LifecycleObserver& observer);
  AppLifecycleState lifecycleState() const { return lifecycleState_; }
  // Reports a new state to every observer, in order of registration; the same state again reports nothing.
  void setLifecycleState(AppLifecycleState state);

 private:
  void feedImGui(const SDL_Event& event);
  void followPointer(const SDL_Event& event);
  void followWindow(const SDL_Event& event);
  void closeFrame();

  ImGuiContext* context_ = nullptr;
  ViewHost viewHost_;
  Navigator navigator_;
  Toasts toasts_;
  double width_;
  double height_;
  double devicePixelRatio_;
  void* sdlWindow_ = nullptr;
  uint64_t frameCount_ = 0;
  bool frameOpen_ = false;
  std::vector<WidgetRecord> building_;
  std::vector<WidgetRecord> widgets_;
  std::vector<LifecycleObserver*> observers_;
  AppLifecycleState lifecycleState_ = AppLifecycleState::resumed;
  // From the window's events: buttons held, and buttons pressed since the last frame (so a press and release
  // between two frames still counts as a click); ImGui takes them from here only without a window.
  std::array<bool, 5> mouseHeld_{};
  std::array<bool, 5> mousePressed_{};
  // Where the pointer is (unknown: outside the window), and where the first press since the last frame was.
  float pointerX_ = -FLT_MAX;
  float pointerY_ = -FLT_MAX;
  bool pressedSinceFrame_ = false;
  float pressedX_ = 0;
  float pressedY_ = 0;
  float wheel_ = 0;
  bool focused_ = true;
  bool minimised_ = false;
  EventLoop::TimePoint lastFrame_{};
  bool hadFrame_ = false;
};

}  // namespace platform::ui
