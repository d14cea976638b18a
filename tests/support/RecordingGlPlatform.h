#pragma once

// A stand-in for the GL plug-in's channel that records each call with the event loop's time and answers as the
// test sets it up: "initialize" with the chosen texture id (or none), "getEgl" with handles no context has, so a
// page that goes on to make the context current fails there. Installed for the life of the object.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/EventLoop.h"
#include "platform/Promise.h"
#include "platform/Value.h"
#include "terravox_gl_platform_interface/TerravoxGlPlatform.h"

namespace terravox_test {

class RecordingGlPlatform : public terravox_gl::TerravoxGlPlatform {
 public:
  struct Call {
    std::string method;
    platform::Value arguments;
    platform::EventLoop::TimePoint time;
  };

  static std::shared_ptr<RecordingGlPlatform> install(std::optional<int64_t> textureId) {
    auto platform = std::shared_ptr<RecordingGlPlatform>(new RecordingGlPlatform(textureId));
    terravox_gl::TerravoxGlPlatform::setInstance(platform);
    return platform;
  }

  platform::Future<platform::ValueMap> initialize_interface(platform::ValueMap options) override {
    record("initialize", platform::Value(options));
    platform::ValueMap reply;
    if (textureId_) reply["textureId"] = *textureId_;
    platform::Promise<platform::ValueMap> promise;
    promise.setValue(reply);
    return promise.future();
  }
  platform::Future<std::vector<int64_t>> getEgl_interface2(int64_t textureId) override {
    record("getEgl", platform::Value(textureId));
    platform::Promise<std::vector<int64_t>> promise;
    promise.setValue(std::vector<int64_t>{textureId, 0, 0, 0, 0, -1});
    return promise.future();
  }
  platform::Future<platform::Value> updateTexture_interface(int64_t, platform::Value sourceTexture) override {
    record("updateTexture", sourceTexture);
    platform::Promise<platform::Value> promise;
    promise.setValue(platform::Value());
    return promise.future();
  }
  platform::Future<void> dispose_interface(int64_t textureId) override {
    record("dispose", platform::Value(textureId));
    platform::Promise<void> promise;
    promise.setValue();
    return promise.future();
  }

  std::vector<Call> calls;

 private:
  explicit RecordingGlPlatform(std::optional<int64_t> textureId) : textureId_(textureId) {}

  void record(std::string method, platform::Value arguments) {
    calls.push_back({std::move(method), std::move(arguments), platform::EventLoop::current().now()});
  }

  std::optional<int64_t> textureId_;
};

}  // namespace terravox_test
