#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Future.h"
#include "platform/HttpClient.h"
#include "platform/HttpResponse.h"

namespace terravox {

// The online mode's link to the multiplayer server: form POSTs to one endpoint, each carrying the cookie the last
// reply set. The game page owns one Session for its whole life; the page's one-second tick and its disconnect post
// through it.
//
// The server address is a build setting (the CMake cache variable TV_ONLINE_SERVER, scheme and host such as
// "https://host.example"; empty by default, so a build names no server). Without it every post fails at once and
// the first one says why on the console. Every post ends after the time-out (10 s unless set otherwise): the
// transfer is aborted, the future fails and nothing of a reply that comes later is used, its cookie included.
// Certificates are verified; no redirect is followed, so the cookie goes to no other address. The cookie is
// never printed.
//
// UI thread only. Posts run on the session's own HTTP worker threads; a post still running when the session goes
// finishes (within its time-out) without touching the gone session.
class Session {
 public:
  // The path of the endpoint on the server.
  static constexpr std::string_view endpointPath = "/duskhaven/server/kelvara3d.php";
  // The longest cookie kept, in bytes: what browsers keep at most, and well under what servers accept in a header.
  static constexpr size_t maxCookieSize = 4096;

  struct Options {
    // Scheme, host and optional port of the server; empty: online play is off.
    std::string server = builtServer();
    std::chrono::milliseconds timeout{std::chrono::seconds(10)};
    // Longer reply bodies end the exchange.
    size_t bodyLimit = size_t{1} << 20;
  };

  Session();
  explicit Session(Options options);
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // The server address this build was made with (TV_ONLINE_SERVER), or the empty text.
  static std::string builtServer();

  // The endpoint, or the empty text when no server is set.
  const std::string& url() const { return url_; }
  // Request headers sent with every post: "cookie" once a reply set one.
  const std::map<std::string, std::string>& headers() const { return shared_->headers; }
  const Options& options() const { return options_; }

  // POSTs the fields in form encoding with `headers()`, waits for the whole reply, takes its cookie
  // (`updateCookie`) and completes with it, whatever its status. Fails with std::runtime_error when no server is
  // set, on a transport failure, at the time-out and for a body over the limit.
  platform::Future<platform::HttpResponse> post(const platform::HttpClient::Form& fields);

  // When the reply has a "set-cookie" header, "cookie" becomes its text up to the first ";" (all of it when it has
  // none); otherwise, and when that text is longer than `maxCookieSize`, the cookie stays as it was.
  void updateCookie(const platform::HttpResponse& reply);

  // `text` for the console: at most `limit` bytes, cut at a character boundary, with the full length noted when
  // cut, so a large body never floods the log.
  static std::string logExcerpt(std::string_view text, size_t limit = 300);

 private:
  // What a post's completion needs after the session may be gone.
  struct Shared {
    std::map<std::string, std::string> headers;
  };

  static void takeCookie(Shared& shared, const platform::HttpResponse& reply);

  Options options_;
  std::string url_;
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
  bool reportedOff_ = false;
  // Last, so it goes first: its workers finish their transfers before the rest of the session is gone.
  std::unique_ptr<platform::HttpClient> client_;
};

}  // namespace terravox
