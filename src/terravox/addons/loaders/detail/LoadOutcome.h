#pragma once

// What the OBJ and MTL loaders do with the outcome of fetching and parsing one file: name the file in a failure's
// message, and hand a success to the caller's callback before the returned future settles.

#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "platform/Promise.h"

namespace terravox::addons::detail {

// The failure's message with `url` after `prefix`; a message that already starts with `prefix` (the parser's own)
// is not prefixed twice.
inline std::runtime_error namingFile(std::string_view prefix, const std::string& url, std::exception_ptr error) {
  std::string what;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& caught) {
    what = caught.what();
  } catch (...) {
    what = "unknown error";
  }
  if (what.starts_with(prefix)) what.erase(0, prefix.size());
  return std::runtime_error(std::string(prefix) + url + ": " + what);
}

// `loaded`, after `onLoad` has seen its value; a failure of the load or of `onLoad` fails the returned future.
template <typename Result>
platform::Future<Result> deliveredThrough(platform::Future<Result> loaded, std::function<void(const Result&)> onLoad) {
  if (!onLoad) return loaded;
  platform::Promise<Result> delivered;
  loaded.onComplete([onLoad = std::move(onLoad), delivered](const platform::Future<Result>& done) mutable {
    try {
      const Result result = done.get();
      onLoad(result);
      delivered.setValue(result);
    } catch (...) {
      delivered.setError(std::current_exception());
    }
  });
  return delivered.future();
}

}  // namespace terravox::addons::detail
