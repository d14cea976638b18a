#pragma once

#include <GL/glcorearb.h>

#include <functional>

#include "terravox_gl_plugin/PluginExports.h"
#include "terravox_gl_plugin/detail/GlFunctions.h"

namespace terravox_gl_plugin {

// One GL context of the plug-in and the place its frames go: headless (nowhere; tests read the shared texture)
// or a window. NativeGlPlugin owns one back end at a time.
class GlBackend {
 public:
  // Also the number "getEgl" reports for the back end.
  enum class Kind { Headless = 0, Window = 1 };

  virtual ~GlBackend() = default;

  virtual Kind kind() const = 0;
  // Makes the context current on the calling thread; false when the system refused.
  virtual bool makeCurrent() = 0;
  // Makes the context current for a piece of the plug-in's own work and answers how to put back the context
  // that was current before (nothing to do when it already was ours).
  virtual std::function<void()> borrowContext() = 0;
  // Looks GL entry points up for this context.
  virtual GlFunctions::ProcLookup procLookup() const = 0;
  // Shows a frame: the colour of `framebuffer` (width x height). The window draws it into its own
  // framebuffer, calls the overlay and presents; headless has nowhere to show it.
  virtual void present(const GlFunctions& gl, GLuint framebuffer, int width, int height, TerravoxGlOverlay overlay,
                       void* overlayUserData) = 0;
  // The SDL_Window, or null.
  virtual void* window() const { return nullptr; }
};

}  // namespace terravox_gl_plugin
