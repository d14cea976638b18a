#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "platform/Future.h"
#include "platform/HttpResponse.h"
#include "platform/WorkerPool.h"

namespace platform {

// HTTP over libcurl for the loaders (GET of "http" asset addresses) and, later, the online client. Each request
// runs on one of the client's own worker threads, so a slow server never stalls the UI thread nor the image
// decoding; the reply is posted back to the event loop of the thread that asked.
//
// Every request has a connect time-out and a total time-out. Redirects are followed (at most five), and only to
// http and https addresses. A reply with any status completes the future; no connection, a time-out or a bad
// address fails it with std::runtime_error naming the address and the reason.
class HttpClient {
 public:
  using Headers = std::vector<std::pair<std::string, std::string>>;

  struct Options {
    std::chrono::milliseconds connectTimeout{std::chrono::seconds(10)};
    std::chrono::milliseconds totalTimeout{std::chrono::seconds(120)};
    size_t threadCount = 2;
  };

  HttpClient();
  explicit HttpClient(Options options);
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // The client the loaders use, with the default options.
  static HttpClient& shared();

  const Options& options() const { return options_; }

  // GET `url` with the given request headers.
  Future<HttpResponse> get(std::string url, Headers headers = {});

 private:
  // What one transfer needs; a method with a body (the online client's form POST) adds its fields here.
  struct Request {
    std::string method;
    std::string url;
    Headers headers;
  };

  static HttpResponse perform(const Request& request, const Options& options);

  Options options_;
  WorkerPool workers_;
};

}  // namespace platform
