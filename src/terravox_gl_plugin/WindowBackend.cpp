#include "terravox_gl_plugin/WindowBackend.h"

#include <optional>
#include <stdexcept>
#include <string>

#include "platform/ui/WindowPlacement.h"

namespace terravox_gl_plugin {

namespace {

[[noreturn]] void fail(const char* step) {
  throw std::runtime_error(std::string("window back end: ") + step + " failed: " + SDL_GetError());
}

}  // namespace

std::unique_ptr<WindowBackend> WindowBackend::create(int width, int height) {
  // A click that brings the window the focus counts as a click: a player clicking into the game expects it to act.
  // By default SDL's X11 back end drops a press that comes within a few milliseconds of the focus. A setting of the
  // player's own (the SDL_MOUSE_FOCUS_CLICKTHROUGH environment variable) still wins.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) fail("starting SDL video");
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  // Hidden until it has its place: the display it opens on decides its size.
  SDL_Window* window = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
  if (window == nullptr) {
    const std::string reason = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw std::runtime_error("window back end: creating the window failed: " + reason);
  }
  const auto place = [window, width, height] {
    const std::optional<platform::ui::DisplayPlacement> placed = platform::ui::placementFor(window, width, height, -1);
    if (!placed) return;
    const platform::ui::WindowPlacement& placement = placed->placement;
    SDL_SetWindowSize(window, placement.width, placement.height);
    SDL_SetWindowPosition(window, placement.x, placement.y);
  };
  place();
  SDL_ShowWindow(window);
  // A window manager frames the window as it maps it; SDL learns the frame from the X events that come with the
  // map (they stay queued for the UI shell), and the window is placed again so that its frame fits as well.
  SDL_PumpEvents();
  int top = 0;
  int left = 0;
  int bottom = 0;
  int right = 0;
  if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) == 0 && top + left + bottom + right > 0) place();
  // Creating the context makes it current; the plug-in's callers restore what they had.
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (context == nullptr) {
    const std::string reason = SDL_GetError();
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw std::runtime_error("window back end: creating the OpenGL 4.1 core context failed: " + reason);
  }
  return std::unique_ptr<WindowBackend>(new WindowBackend(window, context));
}

WindowBackend::~WindowBackend() {
  if (SDL_GL_GetCurrentContext() == context_) SDL_GL_MakeCurrent(window_, nullptr);
  SDL_GL_DeleteContext(context_);
  SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool WindowBackend::makeCurrent() {
  return SDL_GL_MakeCurrent(window_, context_) == 0;
}

std::function<void()> WindowBackend::borrowContext() {
  SDL_GLContext previous = SDL_GL_GetCurrentContext();
  if (previous == context_) return [] {};
  SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
  if (!makeCurrent()) fail("making the window's context current");
  SDL_Window* window = window_;
  return [=] { SDL_GL_MakeCurrent(previous != nullptr ? previousWindow : window, previous); };
}

GlFunctions::ProcLookup WindowBackend::procLookup() const {
  return &SDL_GL_GetProcAddress;
}

void WindowBackend::present(const GlFunctions& gl, GLuint framebuffer, int width, int height, TerravoxGlOverlay overlay,
                            void* overlayUserData) {
  int drawableWidth = 0;
  int drawableHeight = 0;
  SDL_GL_GetDrawableSize(window_, &drawableWidth, &drawableHeight);
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
  gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  const bool sameSize = width == drawableWidth && height == drawableHeight;
  gl.BlitFramebuffer(0, 0, width, height, 0, 0, drawableWidth, drawableHeight, GL_COLOR_BUFFER_BIT,
                     sameSize ? GL_NEAREST : GL_LINEAR);
  if (overlay != nullptr) overlay(overlayUserData);
  SDL_GL_SwapWindow(window_);
}

}  // namespace terravox_gl_plugin
