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

// HTTP over libcurl for the loaders (GET of "http" asset addresses) and the online client (form POST). Each
// request runs on one of the client's own worker threads, so a slow server never stalls the UI thread nor the
// image decoding; the reply is posted back to the event loop of the thread that asked.
//
// Every request has a connect time-out and a total time-out. A GET follows redirects (at most five), and only to
// http and https addresses. A POST carries its own time-out and body limit and follows no redirect, so what it
// sends (a cookie, say) reaches no other address: a redirect reply is handed back as it is. HTTPS certificates and
// host names are always verified. A reply with any status completes the future; no connection, a time-out, a body
// over the limit or a bad address fails it with std::runtime_error naming the address and the reason.
class HttpClient {
 public:
  using Headers = std::vector<std::pair<std::string, std::string>>;
  // Form fields in the order they are sent.
  using Form = std::vector<std::pair<std::string, std::string>>;

  struct Options {
    std::chrono::milliseconds connectTimeout{std::chrono::seconds(10)};
    std::chrono::milliseconds totalTimeout{std::chrono::seconds(120)};
    size_t threadCount = 2;
  };

  // What bounds one POST: the whole exchange, connecting included, ends after `timeout`, and a reply body longer
  // than `bodyLimit` bytes aborts the transfer.
  struct PostLimits {
    std::chrono::milliseconds timeout{std::chrono::seconds(10)};
    size_t bodyLimit = size_t{1} << 20;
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

  // POST `form` to `url` as "application/x-www-form-urlencoded; charset=utf-8" with the given request headers.
  Future<HttpResponse> post(std::string url, const Form& form, Headers headers, PostLimits limits);

  // The form as a request body: each name and value percent-encoded (everything but letters, digits and "-._~"),
  // "name=value" pairs joined by "&".
  static std::string encodeForm(const Form& form);

 private:
  // What one transfer needs.
  struct Request {
    std::string method;
    std::string url;
    Headers headers;
    std::string body;
    bool followRedirects = true;
    // Zero: no limit of the request's own beyond the client's options.
    std::chrono::milliseconds timeout{0};
    size_t bodyLimit = 0;
  };

  static HttpResponse perform(const Request& request, const Options& options);

  Options options_;
  WorkerPool workers_;
};

}  // namespace platform
