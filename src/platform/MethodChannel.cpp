/*
 * Keeps one process-wide table from channel name to handler, guarded by a single mutex.
 * invokeMethod copies the handler out under the lock and calls it after the lock is released, so a
 * handler may install handlers or call other channels without blocking on that mutex. setHandler,
 * ScopedHandler and its destructor all go through exchangeHandler, which swaps one slot and hands
 * back what was there.
 */
#include "platform/MethodChannel.h"
#include "platform/Promise.h"

#include <map>
#include <mutex>
#include <stdexcept>
#include <utility>

namespace platform {

namespace {

std::mutex& handlersMutex() {
  static std::mutex mutex;
  return mutex;
}

std::map<std::string, MethodChannel::Handler>& handlers() {
  static std::map<std::string, MethodChannel::Handler> registered;
  return registered;
}

}  // namespace

MethodChannel::MethodChannel(std::string name) : name_(std::move(name)) {}

Future<Value> MethodChannel::invokeMethod(const std::string& method, const Value& arguments) const {
  Handler handler;
  {
    std::lock_guard lock(handlersMutex());
    auto found = handlers().find(name_);
    if (found != handlers().end()) handler = found->second;
  }
  if (!handler) {
    return makeFailedFuture<Value>(std::make_exception_ptr(
        std::runtime_error("No implementation found for method " + method + " on channel " + name_)));
  }
  // A handler that throws instead of returning a failed future still gives the caller a failed
  // future, never an exception.
  try {
    return handler(method, arguments);
  } catch (...) {
    return makeFailedFuture<Value>(std::current_exception());
  }
}

MethodChannel::Handler MethodChannel::exchangeHandler(const std::string& channel, Handler handler) {
  std::lock_guard lock(handlersMutex());
  // operator[] creates an empty slot for an unknown name; erasing it again when the new handler is
  // empty keeps hasHandler from counting it.
  auto& slot = handlers()[channel];
  Handler previous = std::move(slot);
  slot = std::move(handler);
  if (!slot) handlers().erase(channel);
  return previous;
}

void MethodChannel::setHandler(const std::string& channel, Handler handler) {
  exchangeHandler(channel, std::move(handler));
}

bool MethodChannel::hasHandler(const std::string& channel) {
  std::lock_guard lock(handlersMutex());
  return handlers().count(channel) != 0;
}

MethodChannel::ScopedHandler::ScopedHandler(std::string channel, Handler handler)
    : channel_(std::move(channel)), previous_(exchangeHandler(channel_, std::move(handler))) {}

MethodChannel::ScopedHandler::~ScopedHandler() {
  exchangeHandler(channel_, std::move(previous_));
}

}  // namespace platform
