#include "terravox_gl_plugin/PluginExports.h"

#include <string>

#include "terravox_gl_plugin/NativeGlPlugin.h"

using terravox_gl_plugin::NativeGlPlugin;

// No exception may cross these C functions: each failure becomes a failure answer.
extern "C" {

int64_t makeCurrent(int64_t contextHandle) {
  try {
    return NativeGlPlugin::shared().makeCurrent(contextHandle);
  } catch (...) {
    return 0;
  }
}

void terravox_gl_plugin_handle_method_call(const char* method, const char* argumentsJson, NativeMethodReply reply,
                                           void* replyContext) {
  std::string envelope;
  try {
    envelope = NativeGlPlugin::shared().handleMethodCall(method != nullptr ? method : "",
                                                         argumentsJson != nullptr ? argumentsJson : "null");
  } catch (...) {
    envelope = R"({"error": "the GL plug-in failed unexpectedly"})";
  }
  if (reply != nullptr) reply(replyContext, envelope.c_str());
}

void* terravox_gl_plugin_window(void) {
  try {
    return NativeGlPlugin::shared().window();
  } catch (...) {
    return nullptr;
  }
}

void terravox_gl_plugin_set_overlay(TerravoxGlOverlay overlay, void* userData) {
  try {
    NativeGlPlugin::shared().setOverlay(overlay, userData);
  } catch (...) {
    // A lock that cannot be taken leaves the previous overlay in place.
  }
}

void terravox_gl_plugin_shutdown(void) {
  try {
    NativeGlPlugin::shared().shutdown();
  } catch (...) {
    // Nothing more can be released.
  }
}

int32_t terravox_gl_plugin_read_texture(int64_t textureId, uint8_t* rgba, int64_t capacity, int32_t* width,
                                        int32_t* height) {
  try {
    return NativeGlPlugin::shared().readTexture(textureId, rgba, capacity, width, height);
  } catch (...) {
    return 0;
  }
}
}
