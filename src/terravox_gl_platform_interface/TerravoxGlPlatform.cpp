/*
 * Holds the process-wide TerravoxGlPlatform in a function-local shared pointer. It creates a
 * MethodChannelTerravoxGl on first read and lets setInstance swap in another implementation after
 * checking it is non-null and carries the class token. The base virtuals return failed futures, so
 * a subclass that overrides nothing fails each call rather than blocking.
 */
#include "terravox_gl_platform_interface/TerravoxGlPlatform.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "platform/Promise.h"
#include "terravox_gl_platform_interface/MethodChannelTerravoxGl.h"

namespace terravox_gl {

namespace {

// A function-local static, so the holder exists before its first use.
std::shared_ptr<TerravoxGlPlatform>& installed() {
  static std::shared_ptr<TerravoxGlPlatform> instance;
  return instance;
}

template <typename T>
platform::Future<T> notImplemented(const std::string& operation) {
  return platform::makeFailedFuture<T>(
      std::make_exception_ptr(std::logic_error(operation + "() has not been implemented.")));
}

}  // namespace

TerravoxGlPlatform::TerravoxGlPlatform() : token_(token()) {}

// The address of one static char is unique to the program, which gives each instance a token to
// compare.
const void* TerravoxGlPlatform::token() {
  static const char privateToken = 0;
  return &privateToken;
}

TerravoxGlPlatform& TerravoxGlPlatform::instance() {
  auto& current = installed();
  // A replacement installed earlier by setInstance is kept; the default is made only when nothing
  // is installed.
  if (!current) current = std::make_shared<MethodChannelTerravoxGl>();
  return *current;
}

void TerravoxGlPlatform::setInstance(std::shared_ptr<TerravoxGlPlatform> instance) {
  if (!instance) throw std::invalid_argument("TerravoxGlPlatform.instance cannot be null");
  // The protected constructor stores token() in token_, so an instance built through it carries
  // the same address.
  if (instance->token_ != token()) throw std::invalid_argument("TerravoxGlPlatform.instance has the wrong token");
  installed() = std::move(instance);
}

platform::Future<platform::ValueMap> TerravoxGlPlatform::initialize_interface(platform::ValueMap) {
  return notImplemented<platform::ValueMap>("initialize_interface");
}

platform::Future<std::vector<int64_t>> TerravoxGlPlatform::getEgl_interface2(int64_t) {
  return notImplemented<std::vector<int64_t>>("getEgl_interface2");
}

platform::Future<platform::Value> TerravoxGlPlatform::updateTexture_interface(int64_t, platform::Value) {
  return notImplemented<platform::Value>("updateTexture_interface");
}

platform::Future<void> TerravoxGlPlatform::dispose_interface(int64_t) {
  return notImplemented<void>("dispose_interface");
}

}  // namespace terravox_gl
