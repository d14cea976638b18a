/*
 * Posts form requests to the online server and keeps the session cookie the server sets, sending
 * it back with each later post. The target URL is fixed at construction. Posts run on the client's
 * threads, and on completion any cookie goes into the shared header map through a weak pointer
 * before the caller's future is fulfilled.
 */
#include "terravox/client/Session.h"

#include <cctype>
#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/Console.h"
#include "platform/Promise.h"

#ifndef TV_ONLINE_SERVER
// Without a build definition, builtServer returns the empty text.
#define TV_ONLINE_SERVER ""
#endif

namespace terravox {

Session::Session() : Session(Options{}) {}

Session::Session(Options options) : options_(std::move(options)) {
  if (!options_.server.empty()) {
    std::string server = options_.server;
    while (!server.empty() && server.back() == '/') server.pop_back();
    url_ = server + std::string(endpointPath);
  }
  // Two threads, so the disconnect need not wait behind a position report that is still under way.
  client_ =
      std::make_unique<platform::HttpClient>(platform::HttpClient::Options{options_.timeout, options_.timeout, 2});
}

std::string Session::builtServer() {
  return TV_ONLINE_SERVER;
}

platform::Future<platform::HttpResponse> Session::post(const platform::HttpClient::Form& fields) {
  if (url_.empty()) {
    // The notice is printed on the first failed post only, but every such post still fails with
    // its own exception.
    if (!reportedOff_) platform::Console::print("Online play is off: this build names no server (TV_ONLINE_SERVER)");
    reportedOff_ = true;
    return platform::makeFailedFuture<platform::HttpResponse>(
        std::make_exception_ptr(std::runtime_error("Session: no server is set")));
  }
  // The headers are copied at call time, so a cookie that arrives later applies only from the next
  // post on.
  platform::HttpClient::Headers headers(shared_->headers.begin(), shared_->headers.end());
  platform::Promise<platform::HttpResponse> promise;
  client_->post(url_, fields, std::move(headers), {options_.timeout, options_.bodyLimit})
      .onComplete([promise, weak = std::weak_ptr<Shared>(shared_)](
                      const platform::Future<platform::HttpResponse>& done) mutable {
        try {
          platform::HttpResponse reply = done.get();
          // The weak pointer lets a reply that completes after the Session is gone still fulfil
          // the promise without touching the freed headers.
          if (const std::shared_ptr<Shared> shared = weak.lock()) takeCookie(*shared, reply);
          promise.setValue(std::move(reply));
        } catch (...) {
          promise.setError(std::current_exception());
        }
      });
  return promise.future();
}

void Session::updateCookie(const platform::HttpResponse& reply) {
  takeCookie(*shared_, reply);
}

void Session::takeCookie(Shared& shared, const platform::HttpResponse& reply) {
  for (const auto& [name, value] : reply.headers) {
    // Header names are compared case-insensitively with "set-cookie". Only the first such header
    // is used, and only its part before the first ';', so "sid=ab; Path=/" keeps "sid=ab".
    if (name.size() != 10) continue;
    bool same = true;
    for (size_t i = 0; i < name.size(); ++i)
      same = same && std::tolower(static_cast<unsigned char>(name[i])) == "set-cookie"[i];
    if (!same) continue;
    std::string cookie = value.substr(0, value.find(';'));
    // Sent back with every post, an oversized cookie would have the server refuse them all.
    if (cookie.size() > maxCookieSize) {
      platform::Console::print("The server's cookie of " + std::to_string(cookie.size()) + " bytes is not kept");
      // Returning here keeps the previous cookie in place.
      return;
    }
    shared.headers["cookie"] = std::move(cookie);
    return;
  }
}

std::string Session::logExcerpt(std::string_view text, size_t limit) {
  if (text.size() <= limit) return std::string(text);
  size_t cut = limit;
  // Back off continuation bytes so a character is never split.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return std::string(text.substr(0, cut)) + "... (" + std::to_string(text.size()) + " bytes)";
}

}  // namespace terravox
