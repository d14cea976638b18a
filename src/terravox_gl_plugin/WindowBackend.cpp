#include "terravox_gl_plugin/WindowBackend.h"

#include <SDL2/SDL_syswm.h>

#include <stdexcept>
#include <string>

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
  SDL_Window* window = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window == nullptr) {
    const std::string reason = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw std::runtime_error("window back end: creating the window failed: " + reason);
  }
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

std::unique_ptr<GlHelperContext> WindowBackend::createHelperContext() {
  // SDL makes the helper's context, sharing the main one's objects; it is made current and released through GLX
  // itself, without a drawable (a GL 3 or later context needs none), since SDL keeps one current window for all
  // threads and the helper has no window of its own. Release puts back, through GLX too, what was current before,
  // so that SDL's record of the current context stays true.
  using MakeContextCurrent = int (*)(Display*, unsigned long, unsigned long, void*);
  struct Glx {
    MakeContextCurrent makeContextCurrent;
    void* (*getCurrentContext)();
    unsigned long (*getCurrentDrawable)();
    unsigned long (*getCurrentReadDrawable)();
    Display* (*getCurrentDisplay)();
  };
  class Helper : public GlHelperContext {
   public:
    Helper(SDL_GLContext context, Display* display, const Glx& glx) : context_(context), display_(display), glx_(glx) {}
    ~Helper() override { SDL_GL_DeleteContext(context_); }
    bool makeCurrent() override {
      previousContext_ = glx_.getCurrentContext();
      previousDisplay_ = previousContext_ != nullptr ? glx_.getCurrentDisplay() : nullptr;
      previousDraw_ = glx_.getCurrentDrawable();
      previousRead_ = glx_.getCurrentReadDrawable();
      return glx_.makeContextCurrent(display_, 0, 0, context_) != 0;
    }
    void release() override {
      if (previousContext_ != nullptr) {
        glx_.makeContextCurrent(previousDisplay_, previousDraw_, previousRead_, previousContext_);
      } else {
        glx_.makeContextCurrent(display_, 0, 0, nullptr);
      }
      previousContext_ = nullptr;
    }

   private:
    SDL_GLContext context_;
    Display* display_;
    Glx glx_;
    void* previousContext_ = nullptr;
    Display* previousDisplay_ = nullptr;
    unsigned long previousDraw_ = 0;
    unsigned long previousRead_ = 0;
  };
  const Glx glx{reinterpret_cast<MakeContextCurrent>(SDL_GL_GetProcAddress("glXMakeContextCurrent")),
                reinterpret_cast<void* (*)()>(SDL_GL_GetProcAddress("glXGetCurrentContext")),
                reinterpret_cast<unsigned long (*)()>(SDL_GL_GetProcAddress("glXGetCurrentDrawable")),
                reinterpret_cast<unsigned long (*)()>(SDL_GL_GetProcAddress("glXGetCurrentReadDrawable")),
                reinterpret_cast<Display* (*)()>(SDL_GL_GetProcAddress("glXGetCurrentDisplay"))};
  SDL_SysWMinfo system;
  SDL_VERSION(&system.version);
  if (glx.makeContextCurrent == nullptr || glx.getCurrentContext == nullptr || glx.getCurrentDrawable == nullptr ||
      glx.getCurrentReadDrawable == nullptr || glx.getCurrentDisplay == nullptr ||
      SDL_GetWindowWMInfo(window_, &system) != SDL_TRUE || system.subsystem != SDL_SYSWM_X11) {
    return nullptr;
  }
  SDL_GLContext previous = SDL_GL_GetCurrentContext();
  SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
  if (!makeCurrent()) return nullptr;
  // Making a context makes it current; the one current before is put back on every way out.
  struct Restore {
    SDL_Window* window;
    SDL_GLContext context;
    ~Restore() {
      SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
      SDL_GL_MakeCurrent(window, context);
    }
  } restore{previous != nullptr ? previousWindow : window_, previous};
  SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
  SDL_GLContext context = SDL_GL_CreateContext(window_);
  if (context == nullptr) return nullptr;
  return std::make_unique<Helper>(context, system.info.x11.display, glx);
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
