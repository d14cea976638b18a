#pragma once

namespace platform::ui {

class UiShell;

// Draws a shell's last UI frame with Dear ImGui's OpenGL3 back end into whatever framebuffer is bound, in the GL
// context that is current (the plug-in's, inside its overlay hook). The back end starts on the first draw and
// restores the GL state it changes, so the game's renderer finds its cached state intact. The UI's pictures
// (`Pictures`) are uploaded in the same context. One per GL context, one at a time; `shutdown` needs that context
// current. UI thread only; `draw` throws std::runtime_error when the back end cannot start.
class UiOverlay {
 public:
  UiOverlay() = default;
  ~UiOverlay();
  UiOverlay(const UiOverlay&) = delete;
  UiOverlay& operator=(const UiOverlay&) = delete;

  void draw(UiShell& shell);
  // Releases the back end's GL objects and the pictures' textures, so the next context uploads them again.
  void shutdown(UiShell& shell);

 private:
  bool started_ = false;
};

}  // namespace platform::ui
