#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/Future.h"
#include "platform/Value.h"
#include "terravox_gl/openGL/OpenGLContextDesktop.h"
#include "terravox_gl_platform_interface/OpenGLES.h"
#include "terravox_gl_platform_interface/TerravoxGlPlatform.h"

namespace terravox_gl {

// The game page's handle on the GL plug-in, kept for the life of the page: it initialises the plug-in and
// learns the id of the texture the window shows, makes the plug-in's GL context current on the UI thread,
// hands out the gl object for the renderer, asks the plug-in to show each finished frame and finally releases
// the texture. Every channel call goes through TerravoxGlPlatform::instance().
class TerravoxGlPlugin : public TerravoxGlPlatform {
 public:
  TerravoxGlPlugin() = default;

  // Sends the options (copied) with "initialize", keeps the reply's "textureId" (an integer, or none when the
  // reply has none), opens the native libraries and answers the reply. A "textureId" of another kind fails.
  platform::Future<platform::ValueMap> initialize(platform::ValueMap options);
  // Asks "getEgl" for the context handles, waits one second on the event loop, then makes the context current.
  // Completes only once the context is current; fails when it could not be made current.
  platform::Future<void> prepareContext();
  // The gl object for the renderer (the same object on every read); throws before `initialize`.
  std::shared_ptr<OpenGLContextDesktop> gl();
  // The drawing element handed to the renderer as "canvas": there is none on the desktop (always null).
  platform::Value element() const;
  // Asks the plug-in to show the GL texture `sourceTexture`; answers the plug-in's reply.
  platform::Future<platform::Value> updateTexture(platform::Value sourceTexture);
  // Asks the plug-in to release its texture.
  platform::Future<void> dispose();

  // The GL holder set by `initialize`; throws std::runtime_error while unset.
  const std::shared_ptr<OpenGLES>& openGL() const;
  // The "getEgl" list set by `prepareContext`; throws std::runtime_error while unset.
  const std::vector<int64_t>& egls() const;

 private:
  // prepareContext, updateTexture and dispose need the texture id and fail before sending anything without it.
  int64_t requireTextureId(const char* operation) const;

  std::shared_ptr<OpenGLES> openGL_;
  std::optional<std::vector<int64_t>> egls_;
};

}  // namespace terravox_gl
