#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/Future.h"
#include "platform/Value.h"

namespace terravox_gl {

// The channel side of the GL plug-in: the four calls the game makes to the native plug-in that owns the GL
// context and the texture the window shows. `instance` is the one implementation in use, a
// MethodChannelTerravoxGl made at first use; TerravoxGlPlugin sends every call through it.
class TerravoxGlPlatform {
 public:
  virtual ~TerravoxGlPlatform() = default;
  TerravoxGlPlatform(const TerravoxGlPlatform&) = delete;
  TerravoxGlPlatform& operator=(const TerravoxGlPlatform&) = delete;

  // The implementation in use; made at first use.
  static TerravoxGlPlatform& instance();
  // Replaces the implementation; it must have been built on this class (checked with the class's token).
  static void setInstance(std::shared_ptr<TerravoxGlPlatform> instance);

  // The base answers each call with a failed future saying it is not implemented.
  virtual platform::Future<platform::ValueMap> initialize_interface(platform::ValueMap options);
  virtual platform::Future<std::vector<int64_t>> getEgl_interface2(int64_t textureId);
  virtual platform::Future<platform::Value> updateTexture_interface(int64_t textureId, platform::Value sourceTexture);
  virtual platform::Future<void> dispose_interface(int64_t textureId);

  // The id of the texture the plug-in shares with the window, from "initialize"; none until then.
  std::optional<int64_t> textureId;

 protected:
  TerravoxGlPlatform();

 private:
  static const void* token();

  const void* token_;
};

}  // namespace terravox_gl
