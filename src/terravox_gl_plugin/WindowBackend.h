#pragma once

#include <SDL2/SDL.h>

#include <memory>

#include "terravox_gl_plugin/GlBackend.h"

namespace terravox_gl_plugin {

// An SDL2 window with a desktop GL 4.1 core context: the game's screen. Each frame's texture is drawn over the
// whole window, the overlay (the UI shell's heads-up display) is drawn over it, and the frame is presented.
// The UI shell pumps the window's events; the plug-in only draws.
class WindowBackend : public GlBackend {
 public:
  // A window of width x height (logical pixels), or the largest of the same proportions that the usable area of
  // its display holds, centred there; its display is the one that holds the mouse pointer, else the one SDL opens
  // it on (see platform::ui::WindowPlacement). Throws std::runtime_error with SDL's reason.
  static std::unique_ptr<WindowBackend> create(int width, int height);
  ~WindowBackend() override;

  Kind kind() const override { return Kind::Window; }
  bool makeCurrent() override;
  std::function<void()> borrowContext() override;
  GlFunctions::ProcLookup procLookup() const override;
  void present(const GlFunctions& gl, GLuint framebuffer, int width, int height, TerravoxGlOverlay overlay,
               void* overlayUserData) override;
  void* window() const override { return window_; }

 private:
  WindowBackend(SDL_Window* window, SDL_GLContext context) : window_(window), context_(context) {}

  SDL_Window* window_;
  SDL_GLContext context_;
};

}  // namespace terravox_gl_plugin
