#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/Future.h"
#include "platform/Value.h"
#include "terravox/engine/loaders/Loader.h"

namespace terravox::engine {

// Fetches one resource as text or bytes: from a "data:" address, an "http" address, the packaged asset bundle
// (keys beginning "assets" or "packages") or a local file inside the allowed folders (platform::LocalFiles).
// The glTF loader reads its files and buffers through it, the OBJ and MTL loaders their text files.
//
// Requests for the same address (`path` + url) that arrive while a fetch for it is in progress join that fetch:
// the resource is read once and every caller's `onLoad` gets the same response, in the order of the calls. There
// is no cache: a request after the delivery fetches again. The loading manager counts each fetch as one item.
//
// Failures: an HTTP reply with a status other than 200 is an error, never content: every waiting caller's
// `onError` gets an HttpStatusError (which carries the status and the body) and no `onLoad` is called. A fetch
// that fails (no such asset or file, an address outside the allowed folders, no connection) calls every waiting
// caller's `onError` with that exception. Either way the address stops waiting, so a later request fetches
// afresh, and the manager's item ends. Everything here runs on the UI thread; the reading itself runs on
// worker threads.
class FileLoader : public Loader {
 public:
  using Bytes = std::shared_ptr<const std::vector<uint8_t>>;

  // What a load delivers: nothing, text, bytes, or a decoded JSON value (a data address read as "json").
  class Response {
   public:
    Response() = default;
    static Response fromText(std::string text);
    static Response fromBytes(Bytes bytes);
    static Response fromJson(platform::Value json);

    bool isNull() const { return value_.index() == 0; }
    bool isText() const { return value_.index() == 1; }
    bool isBytes() const { return value_.index() == 2; }
    bool isJson() const { return value_.index() == 3; }

    // Each reader throws std::logic_error when the response holds another kind.
    const std::string& text() const;
    const std::vector<uint8_t>& bytes() const;
    // The bytes, shared: a Blob or a second reader can keep them without a copy.
    const Bytes& sharedBytes() const;
    const platform::Value& json() const;

   private:
    std::variant<std::monostate, std::string, Bytes, platform::Value> value_;
  };

  using LoadCallback = std::function<void(const Response&)>;
  using ProgressCallback = std::function<void(const platform::Value&)>;
  using ErrorCallback = std::function<void(std::exception_ptr)>;

  explicit FileLoader(std::shared_ptr<LoadingManager> manager = nullptr);

  // The system sets only "arraybuffer" (bytes); "text" is the default.
  FileLoader& setResponseType(std::string value);

  // Starts or joins the request for `path` + `url`; `onLoad` gets the response on a later turn of the event loop,
  // never during the call. The future completes with the response once the callbacks have run, or at once with
  // nothing when the call joined a request in progress or the address is a data address. It fails with the same
  // error `onError` gets. `onProgress` is never called.
  //
  // A data address ("data:[type][;base64],data") is answered without fetching: "arraybuffer" gives the base64
  // decoded bytes (nothing without ";base64"), "json" the data decoded as JSON, any other type the data text
  // itself, neither base64 nor percent decoded. Its types "blob" and "document" throw std::runtime_error, and
  // malformed base64 or JSON throws, at the call.
  platform::Future<Response> load(const std::string& url, LoadCallback onLoad, ProgressCallback onProgress = nullptr,
                                  ErrorCallback onError = nullptr);

  // The response `load` delivers to `onLoad`, or the error it delivers to `onError`.
  platform::Future<Response> loadAsync(const std::string& url);

  // Whether a fetch for this address is in progress.
  static bool isWaiting(const std::string& address);
};

}  // namespace terravox::engine
