#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/EventLoop.h"
#include "platform/MethodChannel.h"
#include "platform/NativeLibrary.h"
#include "platform/Value.h"
#include "terravox_gl_platform_interface/MethodChannelTerravoxGl.h"
#include "terravox_gl_platform_interface/TerravoxGlPlugin.h"
#include "terravox_gl_plugin/PluginExports.h"

namespace terravox_test {

// The real plug-in library as the plug-in's tests reach it: its channel handler registered as the game
// registers it, calls answered on a virtual-clock loop, and its other exports looked up by name.
class PluginChannel {
 public:
  struct Reply {
    platform::Value result;
    std::string error;  // empty on success
  };

  PluginChannel()
      : library_(platform::NativeLibrary::openBesideExecutable(terravox_gl_plugin::kLibraryName)),
        makeCurrent_(reinterpret_cast<terravox_gl_plugin::MakeCurrentFunction>(
            library_.lookup(terravox_gl_plugin::kMakeCurrentSymbol))),
        readTexture_(reinterpret_cast<terravox_gl_plugin::ReadTextureFunction>(
            library_.lookup(terravox_gl_plugin::kReadTextureSymbol))),
        window_(
            reinterpret_cast<terravox_gl_plugin::WindowFunction>(library_.lookup(terravox_gl_plugin::kWindowSymbol))),
        setOverlay_(reinterpret_cast<terravox_gl_plugin::SetOverlayFunction>(
            library_.lookup(terravox_gl_plugin::kSetOverlaySymbol))),
        shutdown_(reinterpret_cast<terravox_gl_plugin::ShutdownFunction>(
            library_.lookup(terravox_gl_plugin::kShutdownSymbol))) {
    terravox_gl::MethodChannelTerravoxGl::registerNativePlugin();
  }

  platform::EventLoop& loop() { return loop_; }

  Reply call(const std::string& method, const platform::Value& arguments) {
    auto future = platform::MethodChannel(terravox_gl_plugin::kChannelName).invokeMethod(method, arguments);
    loop_.runUntilIdle();
    try {
      return {future.get(), ""};
    } catch (const std::exception& error) {
      return {platform::Value(), error.what()};
    }
  }

  // Initialises a shared texture of the given back end; answers its id, or -1 with the reason in `lastError`.
  int64_t initialize(const std::string& backend, int width, int height, double dpr = 1.0) {
    const Reply reply = call(
        "initialize",
        platform::Value(platform::ValueMap{
            {"options", platform::ValueMap{{"width", width}, {"height", height}, {"dpr", dpr}, {"backend", backend}}},
            {"renderToVideo", false}}));
    lastError = reply.error;
    if (!reply.error.empty() || !reply.result.get("textureId").isInt()) return -1;
    return reply.result.at("textureId").asInt();
  }

  std::string lastError;

  // The game page's start-up on the plug-in object: "initialize" with the options, then the context
  // preparation with its one-second wait on the virtual clock. Answers the failure, or "" once the context is
  // current.
  std::string start(terravox_gl::TerravoxGlPlugin& plugin, const platform::ValueMap& options) {
    try {
      auto initialized = plugin.initialize(options);
      loop_.runUntilIdle();
      initialized.get();
      auto prepared = plugin.prepareContext();
      loop_.advance(std::chrono::seconds(1));
      prepared.get();
      return "";
    } catch (const std::exception& error) {
      return error.what();
    }
  }

  // The game page's options for a view of width x height at the pixel ratio, on the given back end.
  static platform::ValueMap pageOptions(int width, int height, double dpr, const std::string& backend) {
    return platform::ValueMap{{"antialias", true}, {"alpha", false}, {"width", width},
                              {"height", height},  {"dpr", dpr},     {"backend", backend}};
  }

  // The page's per-frame call: shows the GL texture and answers the plug-in's reply (rethrows its failure).
  platform::Value show(terravox_gl::TerravoxGlPlugin& plugin, uint32_t texture) {
    auto shown = plugin.updateTexture(platform::Value(static_cast<int64_t>(texture)));
    loop_.runUntilIdle();
    return shown.get();
  }

  Reply dispose(int64_t textureId) {
    return call("dispose", platform::Value(platform::ValueMap{{"textureId", textureId}}));
  }

  int64_t makeCurrent(int64_t handle) const { return makeCurrent_(handle); }
  void* window() const { return window_(); }
  void setOverlay(TerravoxGlOverlay overlay, void* userData) const { setOverlay_(overlay, userData); }
  void shutdown() const { shutdown_(); }

  // The shared texture's pixels (RGBA, bottom row first); empty when the id is unknown.
  std::vector<uint8_t> readTexture(int64_t textureId, int& width, int& height) const {
    int32_t w = 0;
    int32_t h = 0;
    readTexture_(textureId, nullptr, 0, &w, &h);
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
    if (pixels.empty() || readTexture_(textureId, pixels.data(), static_cast<int64_t>(pixels.size()), &w, &h) != 1) {
      pixels.clear();
    }
    width = w;
    height = h;
    return pixels;
  }

 private:
  platform::EventLoop loop_{platform::EventLoop::ClockKind::Virtual};
  platform::NativeLibrary library_;
  terravox_gl_plugin::MakeCurrentFunction makeCurrent_;
  terravox_gl_plugin::ReadTextureFunction readTexture_;
  terravox_gl_plugin::WindowFunction window_;
  terravox_gl_plugin::SetOverlayFunction setOverlay_;
  terravox_gl_plugin::ShutdownFunction shutdown_;
};

}  // namespace terravox_test
