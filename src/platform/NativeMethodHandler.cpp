/*
 * Adapts a C handler exported by a plug-in to the MethodChannel handler signature: arguments go
 * out as JSON, the reply comes back through a callback into a local optional, and the envelope
 * becomes a ready future or a thrown runtime_error.
 */
#include "platform/NativeMethodHandler.h"
#include "platform/Promise.h"

#include <optional>
#include <stdexcept>

namespace platform {

namespace {

void storeReply(void* replyContext, const char* envelopeJson) {
  auto* reply = static_cast<std::optional<std::string>*>(replyContext);
  // Only the first non-null reply is kept; later calls of the callback are ignored.
  if (!reply->has_value() && envelopeJson != nullptr) reply->emplace(envelopeJson);
}

}  // namespace

NativeMethodHandler::NativeMethodHandler(const NativeLibrary& library, const std::string& symbol)
    : handler_(reinterpret_cast<NativeMethodCallHandler>(library.lookup(symbol))) {}

Future<Value> NativeMethodHandler::operator()(const std::string& method, const Value& arguments) const {
  std::optional<std::string> reply;
  handler_(method.c_str(), arguments.toJson().c_str(), &storeReply, &reply);
  if (!reply) throw std::runtime_error("The native handler sent no reply to " + method);
  const Value envelope = Value::fromJson(*reply);
  // "error" is checked before "result", so an envelope holding both fails.
  if (envelope.contains("error")) {
    const Value& error = envelope.at("error");
    throw std::runtime_error(error.isString() ? error.asString() : error.toString());
  }
  if (!envelope.contains("result")) throw std::runtime_error("The native handler sent a malformed reply to " + method);
  return makeReadyFuture(envelope.at("result"));
}

}  // namespace platform
