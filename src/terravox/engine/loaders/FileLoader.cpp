/*
 * Loads a resource once per address however many callers ask. The first load registers its
 * callbacks in a process-wide waiting map, starts a manager item and starts a fetch; later loads
 * of that address append to the entry. When the fetch completes, settle empties the entry and
 * answers each caller in turn. Data addresses skip both the map and the fetch: their response is
 * built at the call and delivered on a zero-delay timer. Response wraps the result in a variant,
 * and its readers check the kind first.
 */
#include "terravox/engine/loaders/FileLoader.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "platform/EventLoop.h"
#include "platform/Promise.h"
#include "terravox/engine/loaders/detail/DataUri.h"
#include "terravox/engine/loaders/detail/ResourceFetch.h"

namespace terravox::engine {

namespace {

using Response = FileLoader::Response;

// One waiting caller's callbacks; either may be empty, and settle skips an empty one.
struct WaitingRecord {
  FileLoader::LoadCallback onLoad;
  FileLoader::ErrorCallback onError;
};

// Address -> the callers waiting for its fetch, shared by every file loader. Only the UI thread touches it.
std::unordered_map<std::string, std::vector<WaitingRecord>>& waitingMap() {
  static std::unordered_map<std::string, std::vector<WaitingRecord>> map;
  return map;
}

std::string lowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

Response dataResponse(const detail::DataUri& uri, const std::string& responseType) {
  // Lower-cased so that "ArrayBuffer" or "JSON" pick the same branch; any type that matches
  // nothing falls through to text.
  const std::string type = lowerCase(responseType);
  if (type == "arraybuffer") {
    // Without ;base64 an arraybuffer request yields a null Response, not the raw text.
    if (!uri.base64) return Response();
    return Response::fromBytes(std::make_shared<const std::vector<uint8_t>>(detail::decodeBase64(uri.data)));
  }
  if (type == "blob") throw std::runtime_error(" FileLoader responseType: " + responseType + " need support .... ");
  if (type == "document") {
    throw std::runtime_error("FileLoader responseType: " + responseType + " is not support ....  ");
  }
  if (type == "json") return Response::fromJson(platform::Value::fromJson(uri.data));
  return Response::fromText(uri.data);
}

// Turns a failed future into its exception by letting get() rethrow it; a completed one gives
// null.
std::exception_ptr errorOf(const platform::Future<Response>& failed) {
  try {
    failed.get();
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

// Hands the outcome of the fetch for `address` to every caller waiting on it, in the order they came, then ends
// the manager's item and completes the first caller's future. A callback that throws does not keep the others
// from their answer; its exception leaves afterwards.
void settle(const std::string& address, const platform::Future<Response>& fetched, LoadingManager& manager,
            platform::Promise<Response>& promise) {
  std::vector<WaitingRecord> records;
  // Removed before any callback runs, so a callback that loads the same address starts a fresh
  // fetch instead of joining this one.
  if (auto node = waitingMap().extract(address)) records = std::move(node.mapped());
  std::exception_ptr callbackError;
  // Keeps only the first exception a callback throws; later ones are dropped.
  auto guarded = [&](const auto& call) {
    try {
      call();
    } catch (...) {
      if (!callbackError) callbackError = std::current_exception();
    }
  };
  if (const std::exception_ptr error = errorOf(fetched)) {
    for (const WaitingRecord& record : records) {
      if (record.onError) guarded([&] { record.onError(error); });
    }
    // The item ends and the future settles after all the callbacks, even when some of them threw.
    manager.itemEnd(address);
    promise.setError(error);
  } else {
    const Response response = fetched.get();
    for (const WaitingRecord& record : records) {
      if (record.onLoad) guarded([&] { record.onLoad(response); });
    }
    manager.itemEnd(address);
    promise.setValue(response);
  }
  if (callbackError) std::rethrow_exception(callbackError);
}

[[noreturn]] void wrongKind(const char* wanted) {
  throw std::logic_error(std::string("FileLoader::Response: the response holds no ") + wanted);
}

}  // namespace

Response Response::fromText(std::string text) {
  Response response;
  response.value_ = std::move(text);
  return response;
}

Response Response::fromBytes(Bytes bytes) {
  Response response;
  // A null pointer leaves the response null rather than holding an empty Bytes.
  if (bytes) response.value_ = std::move(bytes);
  return response;
}

Response Response::fromJson(platform::Value json) {
  Response response;
  response.value_ = std::move(json);
  return response;
}

const std::string& Response::text() const {
  if (!isText()) wrongKind("text");
  return std::get<std::string>(value_);
}

const std::vector<uint8_t>& Response::bytes() const {
  return *sharedBytes();
}

const FileLoader::Bytes& Response::sharedBytes() const {
  if (!isBytes()) wrongKind("bytes");
  return std::get<Bytes>(value_);
}

const platform::Value& Response::json() const {
  if (!isJson()) wrongKind("JSON value");
  return std::get<platform::Value>(value_);
}

FileLoader::FileLoader(std::shared_ptr<LoadingManager> manager) : Loader(std::move(manager)) {}

FileLoader& FileLoader::setResponseType(std::string value) {
  responseType = std::move(value);
  return *this;
}

platform::Future<Response> FileLoader::load(const std::string& url, LoadCallback onLoad, ProgressCallback,
                                            ErrorCallback onError) {
  const std::string address = path + url;
  auto& waiting = waitingMap();
  // A joined request gets an empty ready future; its answer comes only through its callbacks.
  if (auto found = waiting.find(address); found != waiting.end()) {
    found->second.push_back({std::move(onLoad), std::move(onError)});
    return platform::makeReadyFuture(Response());
  }

  if (const auto dataUri = detail::parseDataUri(address)) {
    // Worked out before the item starts, so that a type or data that throws leaves the manager's count intact.
    Response response = dataResponse(*dataUri, responseType);
    manager->itemStart(address);
    // The zero delay defers onLoad to a later turn of the loop; the lambda holds its own manager
    // pointer and address, so it needs nothing from the loader.
    platform::EventLoop::current().startTimer(
        platform::EventLoop::Duration::zero(),
        [manager = manager, address, response = std::move(response), onLoad = std::move(onLoad)] {
          try {
            if (onLoad) onLoad(response);
          } catch (...) {
            // The item ends even when onLoad throws, which keeps the manager's counts balanced,
            // and the exception then leaves the timer.
            manager->itemEnd(address);
            throw;
          }
          manager->itemEnd(address);
        });
    return platform::makeReadyFuture(Response());
  }

  // Registered before the fetch starts, so that any load of this address made in the meantime
  // joins it.
  waiting.emplace(address, std::vector<WaitingRecord>{{std::move(onLoad), std::move(onError)}});
  manager->itemStart(address);
  platform::Promise<Response> promise;
  platform::Future<Response> result = promise.future();
  // Text is asked for only when the type is exactly "text"; unlike the data branch, this test is
  // case-sensitive.
  detail::fetchResource(address, responseType == "text", "FileLoader")
      .onComplete([address, manager = manager, promise](const platform::Future<Response>& fetched) mutable {
        settle(address, fetched, *manager, promise);
      });
  return result;
}

platform::Future<Response> FileLoader::loadAsync(const std::string& url) {
  platform::Promise<Response> promise;
  try {
    // The callbacks feed this promise on every path: fetched, joined or data address.
    load(
        url, [promise](const Response& response) mutable { promise.setValue(response); }, nullptr,
        [promise](std::exception_ptr error) mutable { promise.setError(std::move(error)); });
  } catch (...) {
    // A throw at the call, such as an unsupported data type, becomes a failed future here.
    promise.setError(std::current_exception());
  }
  return promise.future();
}

bool FileLoader::isWaiting(const std::string& address) {
  return waitingMap().contains(address);
}

}  // namespace terravox::engine
