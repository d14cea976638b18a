/*
 * Runs one Dear ImGui context per shell over a font atlas that every shell shares, and feeds it
 * SDL events. Once a window is attached, events go to ImGui's SDL2 back end; until then
 * `feedImGui` keeps wheel and key state for `frame` to hand over. The shell tracks pointer
 * position and presses itself in both cases. `frame` applies pending pops and builds the top page
 * and the toasts, with `building()` answering this shell. It then renders and publishes the
 * widgets recorded during the build. Observers hear a lifecycle state only when it differs from
 * the last one.
 */
#include "platform/ui/UiShell.h"

#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <chrono>
#include <stdexcept>
#include <utility>

#include "platform/ui/Fonts.h"
#include "platform/ui/Theme.h"

namespace platform::ui {

namespace {

// One atlas for every shell of the process: building NanumMyeongjo at every size is the slowest part of making a
// shell, and the atlas does not change.
ImFontAtlas* sharedAtlas() {
  // Built when the first shell is made and never freed, so every context made over it keeps valid
  // font pointers.
  static ImFontAtlas* atlas = [] {
    auto* fonts = new ImFontAtlas();
    Fonts::load(*fonts);
    fonts->Build();
    return fonts;
  }();
  return atlas;
}

// Set only while a frame is open, so `building()` answers null outside a page's build.
UiShell*& current() {
  static UiShell* shell = nullptr;
  return shell;
}

// Maps SDL's buttons to ImGui's mouse indices 0 to 4; any other button gives -1 and is ignored.
int imguiButton(uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    case SDL_BUTTON_X1:
      return 3;
    case SDL_BUTTON_X2:
      return 4;
    default:
      return -1;
  }
}

}  // namespace

UiShell::UiShell(double width, double height, double devicePixelRatio, uint32_t windowId)
    : viewHost_(windowId, static_cast<int>(width), static_cast<int>(height)),
      width_(width),
      height_(height),
      devicePixelRatio_(devicePixelRatio) {
  context_ = ImGui::CreateContext(sharedAtlas());
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  // Keys as SDL scancodes, as ImGui's SDL2 back end maps them, so both ways of feeding agree.
  io.KeyMap[ImGuiKey_Tab] = SDL_SCANCODE_TAB;
  io.KeyMap[ImGuiKey_LeftArrow] = SDL_SCANCODE_LEFT;
  io.KeyMap[ImGuiKey_RightArrow] = SDL_SCANCODE_RIGHT;
  io.KeyMap[ImGuiKey_UpArrow] = SDL_SCANCODE_UP;
  io.KeyMap[ImGuiKey_DownArrow] = SDL_SCANCODE_DOWN;
  io.KeyMap[ImGuiKey_Home] = SDL_SCANCODE_HOME;
  io.KeyMap[ImGuiKey_End] = SDL_SCANCODE_END;
  io.KeyMap[ImGuiKey_Delete] = SDL_SCANCODE_DELETE;
  io.KeyMap[ImGuiKey_Backspace] = SDL_SCANCODE_BACKSPACE;
  io.KeyMap[ImGuiKey_Enter] = SDL_SCANCODE_RETURN;
  io.KeyMap[ImGuiKey_Escape] = SDL_SCANCODE_ESCAPE;
  io.KeyMap[ImGuiKey_KeyPadEnter] = SDL_SCANCODE_KP_ENTER;
  io.KeyMap[ImGuiKey_A] = SDL_SCANCODE_A;
  io.KeyMap[ImGuiKey_C] = SDL_SCANCODE_C;
  io.KeyMap[ImGuiKey_V] = SDL_SCANCODE_V;
  io.KeyMap[ImGuiKey_X] = SDL_SCANCODE_X;
  Theme::apply();
  io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
  // With a ratio of 2, an 800 × 600 logical display renders into a 1600 × 1200 framebuffer.
  io.DisplayFramebufferScale = ImVec2(static_cast<float>(devicePixelRatio), static_cast<float>(devicePixelRatio));
}

UiShell::~UiShell() {
  if (current() == this) current() = nullptr;
  // The pages may still hold listeners on the view host; they go first.
  while (navigator_.depth() > 0) {
    try {
      // Pops the pages above the root one at a time, so each gets `popped` while the view host
      // still exists. The root stays and is destroyed with the navigator. If `popped` throws, the
      // unwinding stops there.
      if (navigator_.depth() > 1) {
        navigator_.pop();
        navigator_.applyPending();
      } else {
        break;
      }
    } catch (...) {
      break;
    }
  }
  ImGui::SetCurrentContext(context_);
  if (sdlWindow_ != nullptr) ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext(context_);
}

UiShell* UiShell::building() {
  return current();
}

// Only stores the size; without a window, it reaches ImGui through `DisplaySize` at the next
// `frame`.
void UiShell::resize(double width, double height) {
  width_ = width;
  height_ = height;
}

void UiShell::attachSdlWindow(void* sdlWindow) {
  ImGui::SetCurrentContext(context_);
  // Re-attaching shuts down the previous window's back end first; passing null detaches, and
  // events then go to `feedImGui`.
  if (sdlWindow_ != nullptr) ImGui_ImplSDL2_Shutdown();
  sdlWindow_ = sdlWindow;
  if (sdlWindow_ == nullptr) return;
  ImGui_ImplSDL2_InitForOpenGL(static_cast<SDL_Window*>(sdlWindow_), nullptr);
  // The window system's own events carry the times of button presses and releases, which the view host reads
  // (SDL stamps its events only when it reads them, once a frame).
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void UiShell::handleEvent(const SDL_Event& event) {
  ImGui::SetCurrentContext(context_);
  followPointer(event);
  if (sdlWindow_ != nullptr) {
    ImGui_ImplSDL2_ProcessEvent(&event);
  } else {
    feedImGui(event);
  }
  followWindow(event);
  viewHost_.handleEvent(event);
}

void UiShell::followPointer(const SDL_Event& event) {
  switch (event.type) {
    case SDL_MOUSEMOTION:
      pointerX_ = static_cast<float>(event.motion.x);
      pointerY_ = static_cast<float>(event.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      pointerX_ = static_cast<float>(event.button.x);
      pointerY_ = static_cast<float>(event.button.y);
      const int button = imguiButton(event.button.button);
      if (button < 0) break;
      const bool down = event.type == SDL_MOUSEBUTTONDOWN;
      mouseHeld_[button] = down;
      if (!down) break;
      mousePressed_[button] = true;
      // Only the first press since the last frame records its position, so a quick press followed
      // by a move still lands on what was under the press.
      if (!pressedSinceFrame_) {
        pressedSinceFrame_ = true;
        pressedX_ = pointerX_;
        pressedY_ = pointerY_;
      }
      break;
    }
    case SDL_WINDOWEVENT:
      // A pointer that left the window is nowhere over the UI; a held one keeps reporting its moves (SDL captures
      // it) until its release.
      if (event.window.event == SDL_WINDOWEVENT_LEAVE) {
        bool held = false;
        for (bool button : mouseHeld_) held = held || button;
        if (!held) pointerX_ = pointerY_ = -FLT_MAX;
      }
      break;
    default:
      break;
  }
}

void UiShell::feedImGui(const SDL_Event& event) {
  ImGuiIO& io = ImGui::GetIO();
  switch (event.type) {
    case SDL_MOUSEWHEEL:
      // Wheel steps add up across events until `frame` passes the sum on and resets it.
      wheel_ += event.wheel.preciseY;
      break;
    case SDL_TEXTINPUT:
      io.AddInputCharactersUTF8(event.text.text);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const int scancode = event.key.keysym.scancode;
      // Scancodes outside ImGui's key array are dropped; the modifiers are taken from each key
      // event's state rather than being tracked.
      if (scancode >= 0 && scancode < IM_ARRAYSIZE(io.KeysDown)) io.KeysDown[scancode] = event.type == SDL_KEYDOWN;
      const SDL_Keymod mod = static_cast<SDL_Keymod>(event.key.keysym.mod);
      io.KeyShift = (mod & KMOD_SHIFT) != 0;
      io.KeyCtrl = (mod & KMOD_CTRL) != 0;
      io.KeyAlt = (mod & KMOD_ALT) != 0;
      break;
    }
    default:
      break;
  }
}

void UiShell::followWindow(const SDL_Event& event) {
  if (event.type == SDL_QUIT) {
    setLifecycleState(AppLifecycleState::detached);
    return;
  }
  if (event.type != SDL_WINDOWEVENT) return;
  switch (event.window.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
      focused_ = false;
      // While minimised, focus changes only update `focused_`; restoring then picks resumed or
      // inactive from it.
      if (!minimised_) setLifecycleState(AppLifecycleState::inactive);
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      focused_ = true;
      if (!minimised_) setLifecycleState(AppLifecycleState::resumed);
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
      minimised_ = true;
      setLifecycleState(AppLifecycleState::hidden);
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
      minimised_ = false;
      setLifecycleState(focused_ ? AppLifecycleState::resumed : AppLifecycleState::inactive);
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      resize(event.window.data1, event.window.data2);
      break;
    default:
      break;
  }
}

void UiShell::frame() {
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  EventLoop* loop = EventLoop::currentOrNull();
  const auto now = loop != nullptr ? loop->now() : EventLoop::TimePoint{};
  if (sdlWindow_ != nullptr) {
    ImGui_ImplSDL2_NewFrame();
  } else {
    io.DisplaySize = ImVec2(static_cast<float>(width_), static_cast<float>(height_));
    // The first frame assumes 1/60 s. Without a loop, `now` and `lastFrame_` are both the epoch,
    // so the difference is 0 and the floor below applies.
    const double seconds = hadFrame_ ? std::chrono::duration<double>(now - lastFrame_).count() : 1.0 / 60.0;
    // ImGui needs time to pass between frames; a virtual clock may stand still.
    io.DeltaTime = static_cast<float>(seconds > 1e-4 ? seconds : 1e-4);
    for (size_t button = 0; button < mouseHeld_.size(); ++button) {
      // A press and release within one frame still reach ImGui as down for that frame, because
      // `mousePressed_` holds the press until it is cleared below.
      io.MouseDown[button] = mouseHeld_[button] || mousePressed_[button];
    }
    io.MouseWheel = wheel_;
    wheel_ = 0;
  }
  mousePressed_.fill(false);
  // A press at (10, 10) followed by a move to (50, 50) within one frame gives ImGui (10, 10).
  io.MousePos = pressedSinceFrame_ ? ImVec2(pressedX_, pressedY_) : ImVec2(pointerX_, pointerY_);
  pressedSinceFrame_ = false;
  lastFrame_ = now;
  hadFrame_ = true;

  // Pops asked for outside a frame (a timer, a handler) take effect before the next page is built.
  navigator_.applyPending();
  ImGui::NewFrame();
  frameOpen_ = true;
  current() = this;
  // Widgets go to `building_` and replace `widgets_` only when the frame closes, so readers always
  // see the last complete frame.
  building_.clear();
  viewHost_.beginBuild();
  try {
    if (Page* top = navigator_.top()) top->build(*this);
    toasts_.draw(width_, height_);
  } catch (...) {
    // Closes whatever the throwing build left open in ImGui, so that `Render` in `closeFrame` can
    // run before the exception goes on.
    ImGui::ErrorCheckEndFrameRecover(nullptr, nullptr);
    closeFrame();
    throw;
  }
  closeFrame();
  // Post-frame callbacks run only after a build that did not throw.
  viewHost_.runPostFrameCallbacks();
}

void UiShell::closeFrame() {
  ImGui::Render();
  frameOpen_ = false;
  current() = nullptr;
  widgets_ = std::move(building_);
  building_.clear();
  ++frameCount_;
  // Pops asked for by the page during its own build take effect here, after the build, so the page
  // is not destroyed while it runs.
  navigator_.applyPending();
}

ImDrawData* UiShell::drawData() const {
  // Null until a frame has closed, so an overlay drawn before the first frame draws nothing.
  if (frameCount_ == 0) return nullptr;
  ImGui::SetCurrentContext(context_);
  return ImGui::GetDrawData();
}

void UiShell::recordWidget(WidgetRecord record) {
  building_.push_back(std::move(record));
}

void UiShell::addLifecycleObserver(LifecycleObserver& observer) {
  observers_.push_back(&observer);
}

void UiShell::setLifecycleState(AppLifecycleState state) {
  if (state == lifecycleState_) return;
  lifecycleState_ = state;
  // The loop runs over a copy, so an observer registered during a callback does not disturb it;
  // the new observer hears from the next change on.
  const std::vector<LifecycleObserver*> observers = observers_;
  for (LifecycleObserver* observer : observers) observer->didChangeAppLifecycleState(state);
}

}  // namespace platform::ui
