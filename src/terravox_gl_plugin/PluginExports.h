#pragma once

#include <cstdint>

#include "platform/NativeMethodAbi.h"

// The C interface of our native GL plug-in, libterravox_gl_plugin.so. The game's side opens the library with
// dlopen and finds these exports by name; the plug-in's own code defines them.
//
// The plug-in owns the GL context and the texture it shows (the "shared texture"). Its channel "terravox_gl"
// answers "initialize", "getEgl", "updateTexture" and "dispose" through the method handler below; `makeCurrent`
// makes its GL context current on the calling thread. The remaining exports serve the UI shell (the window and
// an overlay drawn over each frame before it is presented) and tests (reading the shared texture back).

#define TERRAVOX_GL_PLUGIN_EXPORT __attribute__((visibility("default")))

extern "C" {

// Makes the context with this handle (entry 5 of the "getEgl" reply) current on the calling thread. Answers
// terravox_gl_plugin::kMakeCurrentSucceeded (1) on success; any other answer is a failure (unknown handle,
// refused context).
TERRAVOX_GL_PLUGIN_EXPORT int64_t makeCurrent(int64_t contextHandle);

// The channel's method handler (see NativeMethodAbi.h).
TERRAVOX_GL_PLUGIN_EXPORT void terravox_gl_plugin_handle_method_call(const char* method, const char* argumentsJson,
                                                                     NativeMethodReply reply, void* replyContext);

// The SDL_Window of the window back end, or null (headless back end, or nothing initialised).
TERRAVOX_GL_PLUGIN_EXPORT void* terravox_gl_plugin_window(void);

// Called by the window back end after it has drawn a frame's texture into the window and before it presents
// the frame, with the plug-in's context current and the window's framebuffer bound for drawing; the UI shell
// draws its heads-up display here. A null overlay removes it.
typedef void (*TerravoxGlOverlay)(void* userData);
TERRAVOX_GL_PLUGIN_EXPORT void terravox_gl_plugin_set_overlay(TerravoxGlOverlay overlay, void* userData);

// Starts the back end before any "initialize": "window" opens the window of width x height logical pixels (the UI
// shell does so at launch), "headless" makes the EGL context (tests). A running back end of that kind is kept. Answers
// 1 on success; otherwise 0, with the reason in `error` (cut to `errorCapacity` bytes, NUL included) when given.
// "initialize" without a "backend" option then uses the back end that runs.
TERRAVOX_GL_PLUGIN_EXPORT int32_t terravox_gl_plugin_start(const char* kind, int32_t width, int32_t height, char* error,
                                                           int64_t errorCapacity);

// Presents the shared texture that "updateTexture" showed last once more, with the overlay drawn over it, or a black
// frame with the overlay while none is shown. The UI shell calls it when no frame came for a while, so its controls
// keep being drawn. Nothing happens without a back end.
TERRAVOX_GL_PLUGIN_EXPORT void terravox_gl_plugin_present_again(void);

// Releases every shared texture and the back end (the window closes, the context goes); the next "initialize"
// starts afresh. The UI shell calls it when the application ends, before it shuts SDL down.
TERRAVOX_GL_PLUGIN_EXPORT void terravox_gl_plugin_shutdown(void);

// Reads the shared texture of `textureId` as tightly packed RGBA bytes, bottom row first, into `rgba` (which
// holds `capacity` bytes) and stores its size. Returns 1 on success, 0 when the id is unknown or the buffer is
// too small (the size is still stored when the id is known).
TERRAVOX_GL_PLUGIN_EXPORT int32_t terravox_gl_plugin_read_texture(int64_t textureId, uint8_t* rgba, int64_t capacity,
                                                                  int32_t* width, int32_t* height);
}

namespace terravox_gl_plugin {

inline constexpr const char* kLibraryName = "libterravox_gl_plugin.so";
inline constexpr const char* kChannelName = "terravox_gl";
inline constexpr const char* kMethodHandlerSymbol = "terravox_gl_plugin_handle_method_call";
inline constexpr const char* kMakeCurrentSymbol = "makeCurrent";
inline constexpr const char* kWindowSymbol = "terravox_gl_plugin_window";
inline constexpr const char* kSetOverlaySymbol = "terravox_gl_plugin_set_overlay";
inline constexpr const char* kReadTextureSymbol = "terravox_gl_plugin_read_texture";
inline constexpr const char* kShutdownSymbol = "terravox_gl_plugin_shutdown";
inline constexpr const char* kStartSymbol = "terravox_gl_plugin_start";
inline constexpr const char* kPresentAgainSymbol = "terravox_gl_plugin_present_again";

inline constexpr int64_t kMakeCurrentSucceeded = 1;

using MakeCurrentFunction = int64_t (*)(int64_t);
using WindowFunction = void* (*)();
using SetOverlayFunction = void (*)(TerravoxGlOverlay, void*);
using ShutdownFunction = void (*)();
using ReadTextureFunction = int32_t (*)(int64_t, uint8_t*, int64_t, int32_t*, int32_t*);
using StartFunction = int32_t (*)(const char*, int32_t, int32_t, char*, int64_t);
using PresentAgainFunction = void (*)();

}  // namespace terravox_gl_plugin
