#pragma once

#include <GL/glcorearb.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "terravox_gl_plugin/GlBackend.h"
#include "terravox_gl_plugin/PluginExports.h"
#include "terravox_gl_plugin/detail/GlFunctions.h"

namespace terravox_gl_plugin {

// The native side of the channel "terravox_gl": owns the GL back end (its context, and the window when there
// is one) and the shared textures, one per "initialize". "updateTexture" copies the named texture of the
// context into the shared texture and shows it; "dispose" releases a shared texture. The back end stays up
// after its last texture is released (the window must not vanish under the UI shell); "initialize" may switch
// to the other back end only while no texture is held.
//
// Context handles given out by "getEgl" are keys into the plug-in's own table, never addresses, so a stale or
// forged handle only makes `makeCurrent` answer failure.
class NativeGlPlugin {
 public:
  // The process's one plug-in. It is never destroyed: GL drivers and SDL may already be gone at exit.
  static NativeGlPlugin& shared();

  // Answers one channel call with the reply envelope (see NativeMethodAbi.h).
  std::string handleMethodCall(const std::string& method, const std::string& argumentsJson);
  int64_t makeCurrent(int64_t contextHandle);
  void* window();
  void setOverlay(TerravoxGlOverlay overlay, void* userData);
  void shutdown();
  // Starts the back end of `kind` ("window" or "headless") unless one of that kind runs; throws
  // std::runtime_error when it cannot start or another kind runs with textures held.
  void start(const std::string& kind, int width, int height);
  void presentAgain();
  int32_t readTexture(int64_t textureId, uint8_t* rgba, int64_t capacity, int32_t* width, int32_t* height);

 private:
  struct SharedTexture {
    GLuint texture;
    GLuint framebuffer;
    int width;
    int height;
  };

  NativeGlPlugin() = default;

  nlohmann::json initialize(const nlohmann::json& arguments);
  nlohmann::json getEgl(const nlohmann::json& arguments);
  nlohmann::json updateTexture(const nlohmann::json& arguments);
  nlohmann::json dispose(const nlohmann::json& arguments);

  std::map<int64_t, SharedTexture>::iterator textureOf(const nlohmann::json& arguments, const char* method);
  void startBackend(const std::string& kind, int width, int height);
  void stopBackend();

  // Channel calls come from the UI thread, but `makeCurrent` and the shell's hooks may come from elsewhere;
  // recursive because the overlay runs inside "updateTexture" and may call the hooks.
  std::recursive_mutex mutex_;
  std::unique_ptr<GlBackend> backend_;
  GlFunctions gl_;
  // Framebuffer through which "updateTexture" reads the application's texture.
  GLuint sourceFramebuffer_ = 0;
  int64_t contextHandle_ = 0;
  std::map<int64_t, GlBackend*> contexts_;
  std::map<int64_t, SharedTexture> textures_;
  int64_t nextTextureId_ = 1;
  // The texture "updateTexture" showed last (0: none), and a 1 x 1 black picture shown while there is none.
  int64_t lastShown_ = 0;
  GLuint blankTexture_ = 0;
  GLuint blankFramebuffer_ = 0;
  int64_t nextContextHandle_ = 1;
  TerravoxGlOverlay overlay_ = nullptr;
  void* overlayUserData_ = nullptr;
};

}  // namespace terravox_gl_plugin
