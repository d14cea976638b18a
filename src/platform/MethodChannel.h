#pragma once

#include <functional>
#include <string>

#include "platform/Future.h"
#include "platform/Value.h"

namespace platform {

// A named in-process message channel to a native plug-in: a call is a method name and one argument value
// (maps with string keys, lists, strings, integers, reals, booleans), and the reply is one such value or an
// error. Each channel name has at most one handler, installed by the plug-in's registration (or by a test's
// fake); the game's side only knows the channel name.
class MethodChannel {
 public:
  using Handler = std::function<Future<Value>(const std::string& method, const Value& arguments)>;

  explicit MethodChannel(std::string name);

  const std::string& name() const { return name_; }

  // Sends one call. The future fails with the handler's error, or with std::runtime_error when no handler is
  // installed for the channel.
  Future<Value> invokeMethod(const std::string& method, const Value& arguments = Value()) const;

  // Installs the handler of a channel (an empty one removes it).
  static void setHandler(const std::string& channel, Handler handler);
  static bool hasHandler(const std::string& channel);

  // Installs a handler for its lifetime and puts the previous one back afterwards.
  class ScopedHandler {
   public:
    ScopedHandler(std::string channel, Handler handler);
    ~ScopedHandler();
    ScopedHandler(const ScopedHandler&) = delete;
    ScopedHandler& operator=(const ScopedHandler&) = delete;

   private:
    std::string channel_;
    Handler previous_;
  };

 private:
  static Handler exchangeHandler(const std::string& channel, Handler handler);

  std::string name_;
};

}  // namespace platform
