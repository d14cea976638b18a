/*
 * Drives the GL plug-in from the game's side. initialize stores the reply's textureId and creates
 * the OpenGLES holder. prepareContext fetches the context handles and makes the context current
 * after a one-second wait. updateTexture and dispose reuse the textureId. Each later call needs
 * initialize first: openGL, egls and requireTextureId throw runtime_error while their field is
 * still unset.
 */
#include "terravox_gl_platform_interface/TerravoxGlPlugin.h"

#include <chrono>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/Delay.h"
#include "platform/Promise.h"
#include "terravox_gl_platform_interface/OpenGL.h"

namespace terravox_gl {

using platform::Future;
using platform::Value;
using platform::ValueMap;

namespace {

// The plug-in's own wait between receiving the context handles and making the context current.
constexpr std::chrono::seconds kMakeCurrentDelay{1};

// A missing or null textureId is not an error; it leaves the plug-in without a texture, and later
// texture calls then fail.
std::optional<int64_t> replyTextureId(const ValueMap& reply) {
  const Value* id = reply.find("textureId");
  if (id == nullptr || id->isNull()) return std::nullopt;
  if (!id->isInt()) {
    throw std::runtime_error("terravox_gl initialize: textureId is " + id->typeName() + ", not an integer");
  }
  return id->asInt();
}

}  // namespace

Future<ValueMap> TerravoxGlPlugin::initialize(ValueMap options) {
  ValueMap reply = co_await TerravoxGlPlatform::instance().initialize_interface(std::move(options));
  textureId = replyTextureId(reply);
  // textureId is stored before this runs, so a failure to open the libraries still leaves the id
  // set.
  openGL_ = OpenGL().init();
  co_return reply;
}

Future<void> TerravoxGlPlugin::prepareContext() {
  const int64_t id = requireTextureId("prepareContext");
  // egls_ is kept before the delay, so it stays set even if makeCurrent then fails.
  egls_ = co_await TerravoxGlPlatform::instance().getEgl_interface2(id);
  co_await platform::delay(kMakeCurrentDelay);
  openGL()->makeCurrent(*egls_);
}

std::shared_ptr<OpenGLContextDesktop> TerravoxGlPlugin::gl() {
  return openGL()->gl();
}

Value TerravoxGlPlugin::element() const {
  // Called only to throw when initialize has not run; the returned Value is always empty.
  openGL();
  return Value();
}

Future<Value> TerravoxGlPlugin::updateTexture(Value sourceTexture) {
  // Catches synchronous throws, such as a missing textureId, so callers see every failure through
  // the returned future.
  try {
    return TerravoxGlPlatform::instance().updateTexture_interface(requireTextureId("updateTexture"),
                                                                  std::move(sourceTexture));
  } catch (...) {
    return platform::makeFailedFuture<Value>(std::current_exception());
  }
}

Future<void> TerravoxGlPlugin::dispose() {
  try {
    return TerravoxGlPlatform::instance().dispose_interface(requireTextureId("dispose"));
  } catch (...) {
    return platform::makeFailedFuture<void>(std::current_exception());
  }
}

const std::shared_ptr<OpenGLES>& TerravoxGlPlugin::openGL() const {
  if (!openGL_) throw std::runtime_error("Field 'openGL' has not been initialized.");
  return openGL_;
}

const std::vector<int64_t>& TerravoxGlPlugin::egls() const {
  if (!egls_) throw std::runtime_error("Field 'egls' has not been initialized.");
  return *egls_;
}

int64_t TerravoxGlPlugin::requireTextureId(const char* operation) const {
  if (!textureId) {
    throw std::runtime_error(std::string("TerravoxGlPlugin.") + operation +
                             ": the plug-in gave no textureId, so there is no texture to use");
  }
  return *textureId;
}

}  // namespace terravox_gl
