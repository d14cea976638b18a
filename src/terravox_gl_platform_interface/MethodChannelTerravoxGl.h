#pragma once

#include "platform/MethodChannel.h"
#include "terravox_gl_platform_interface/TerravoxGlPlatform.h"

namespace terravox_gl {

// The plug-in calls as messages on the in-process method channel "terravox_gl": each operation sends one
// message and checks the shape of the reply. The handler on the other end is our native plug-in library once
// `registerNativePlugin` has run (the application shell does that at start-up), or a test's fake.
class MethodChannelTerravoxGl : public TerravoxGlPlatform {
 public:
  MethodChannelTerravoxGl();

  const platform::MethodChannel& methodChannel() const { return methodChannel_; }

  // Sends "initialize" with {"options": options, "renderToVideo": false}; the reply must be a map.
  platform::Future<platform::ValueMap> initialize_interface(platform::ValueMap options) override;
  // Sends "getEgl" with {"textureId": id}; the reply must be a list of integers.
  platform::Future<std::vector<int64_t>> getEgl_interface2(int64_t textureId) override;
  // Sends "updateTexture" with {"textureId": id, "sourceTexture": source}; answers the reply as it came.
  platform::Future<platform::Value> updateTexture_interface(int64_t textureId, platform::Value sourceTexture) override;
  // Sends "dispose" with {"textureId": id}; the reply is ignored.
  platform::Future<void> dispose_interface(int64_t textureId) override;

  // Opens our native plug-in library (beside the executable, else through the loader's search path) and makes
  // its method handler the handler of the channel "terravox_gl". Throws std::invalid_argument when the library
  // or its handler cannot be found.
  static void registerNativePlugin();

 private:
  platform::MethodChannel methodChannel_;
};

}  // namespace terravox_gl
