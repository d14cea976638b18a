#pragma once

#include <string>

#include "platform/Future.h"
#include "platform/NativeLibrary.h"
#include "platform/NativeMethodAbi.h"
#include "platform/Value.h"

namespace platform {

// A MethodChannel handler that forwards each call to a handler function exported by a native plug-in library
// (see NativeMethodAbi.h), so the game's side finds the plug-in's handler across the library boundary.
// Registering a plug-in is `MethodChannel::setHandler(name, NativeMethodHandler(library, symbol))`.
class NativeMethodHandler {
 public:
  // Looks the handler up at once; throws std::invalid_argument when the library lacks it.
  NativeMethodHandler(const NativeLibrary& library, const std::string& symbol);

  Future<Value> operator()(const std::string& method, const Value& arguments) const;

 private:
  NativeMethodCallHandler handler_;
};

}  // namespace platform
