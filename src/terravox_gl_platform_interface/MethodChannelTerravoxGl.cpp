/*
 * Turns each platform call into one message on the "terravox_gl" method channel. initialize and
 * getEgl await the reply and check its shape in plain helpers, so a malformed reply fails the
 * returned future. updateTexture passes the channel's future through unchanged.
 * registerNativePlugin wires the channel to the plug-in library's native handler.
 */
#include "terravox_gl_platform_interface/MethodChannelTerravoxGl.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "platform/NativeLibrary.h"
#include "platform/NativeMethodHandler.h"
#include "terravox_gl_plugin/PluginExports.h"

namespace terravox_gl {

using platform::Future;
using platform::Value;
using platform::ValueMap;

namespace {

// Shape checks of the replies, kept out of the coroutines that receive them.
ValueMap replyMap(const Value& reply) {
  // A reply that is not a map fails the initialize future with std::runtime_error naming the
  // reply's actual type.
  if (!reply.isMap()) {
    throw std::runtime_error("terravox_gl initialize: the reply is " + reply.typeName() + ", not a map");
  }
  return reply.asMap();
}

// Every item must be an integer. One non-integer fails the whole reply, and no partial list is
// returned.
std::vector<int64_t> replyIntegers(const Value& reply) {
  if (!reply.isList()) {
    throw std::runtime_error("terravox_gl getEgl: the reply is " + reply.typeName() + ", not a list");
  }
  std::vector<int64_t> integers;
  integers.reserve(reply.size());
  for (const Value& item : reply.asList()) {
    if (!item.isInt()) {
      throw std::runtime_error("terravox_gl getEgl: the reply holds " + item.typeName() + ", not only integers");
    }
    integers.push_back(item.asInt());
  }
  return integers;
}

}  // namespace

MethodChannelTerravoxGl::MethodChannelTerravoxGl() : methodChannel_(terravox_gl_plugin::kChannelName) {}

Future<ValueMap> MethodChannelTerravoxGl::initialize_interface(ValueMap options) {
  const Value arguments(ValueMap{{"options", Value(std::move(options))}, {"renderToVideo", false}});
  // The reply is checked only after the await, so a channel failure propagates as is and only a
  // wrong shape raises the runtime_error.
  co_return replyMap(co_await methodChannel_.invokeMethod("initialize", arguments));
}

Future<std::vector<int64_t>> MethodChannelTerravoxGl::getEgl_interface2(int64_t textureId) {
  const Value arguments(ValueMap{{"textureId", textureId}});
  co_return replyIntegers(co_await methodChannel_.invokeMethod("getEgl", arguments));
}

Future<Value> MethodChannelTerravoxGl::updateTexture_interface(int64_t textureId, Value sourceTexture) {
  // Not a coroutine: the channel's own future is returned, so its reply or failure reaches the
  // caller unchanged.
  return methodChannel_.invokeMethod(
      "updateTexture", Value(ValueMap{{"textureId", textureId}, {"sourceTexture", std::move(sourceTexture)}}));
}

Future<void> MethodChannelTerravoxGl::dispose_interface(int64_t textureId) {
  const Value arguments(ValueMap{{"textureId", textureId}});
  // Only completion or failure of the call matters. Whatever value the reply holds is dropped.
  co_await methodChannel_.invokeMethod("dispose", arguments);
}

void MethodChannelTerravoxGl::registerNativePlugin() {
  // The library is opened on every call, and the new handler replaces whatever handler the channel
  // had.
  const auto library = platform::NativeLibrary::openBesideExecutable(terravox_gl_plugin::kLibraryName);
  platform::MethodChannel::setHandler(terravox_gl_plugin::kChannelName,
                                      platform::NativeMethodHandler(library, terravox_gl_plugin::kMethodHandlerSymbol));
}

}  // namespace terravox_gl
