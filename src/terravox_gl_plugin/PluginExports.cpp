/*
 * Each C export forwards to the single plug-in from NativeGlPlugin::shared() and turns anything
 * that goes wrong into a plain C answer: 0, null, a fixed error envelope, or nothing done.
 */
#include "terravox_gl_plugin/PluginExports.h"

#include <algorithm>
#include <cstring>
#include <exception>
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
    // A null method becomes "" and is answered as unknown; null arguments become the text "null",
    // which parses to JSON null, so the methods report their keys as missing.
    envelope = NativeGlPlugin::shared().handleMethodCall(method != nullptr ? method : "",
                                                         argumentsJson != nullptr ? argumentsJson : "null");
  } catch (...) {
    envelope = R"({"error": "the GL plug-in failed unexpectedly"})";
  }
  // The reply runs before this function returns, and the text it gets lives only in this local
  // string, so a reply that keeps it must copy it.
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

int32_t terravox_gl_plugin_start(const char* kind, int32_t width, int32_t height, char* error, int64_t errorCapacity) {
  std::string reason;
  try {
    // A null kind becomes "" and is refused as an unknown back end, with the reason written to
    // error.
    NativeGlPlugin::shared().start(kind != nullptr ? kind : "", width, height);
    return 1;
  } catch (const std::exception& failure) {
    reason = failure.what();
  } catch (...) {
    reason = "the GL plug-in failed unexpectedly";
  }
  if (error != nullptr && errorCapacity > 0) {
    // Keeps at most errorCapacity - 1 bytes and adds the NUL: with capacity 8, a 20-byte reason
    // keeps 7 bytes.
    const size_t length = std::min(reason.size(), static_cast<size_t>(errorCapacity - 1));
    std::memcpy(error, reason.data(), length);
    error[length] = '\0';
  }
  return 0;
}

void terravox_gl_plugin_present_again(void) {
  try {
    NativeGlPlugin::shared().presentAgain();
  } catch (...) {
    // A frame that cannot be shown is simply not shown; the next one tries again.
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
