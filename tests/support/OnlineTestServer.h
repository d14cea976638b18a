#pragma once

// A multiplayer server of our own for the online tests, on a LoopbackServer (127.0.0.1, a free port), serving the
// online endpoint "/duskhaven/server/kelvara3d.php".
//
// Live mode: the first contact gets "Set-Cookie: sid=<random>; Path=/; HttpOnly" and a player of its own, kept by
// that cookie. Each position report updates the player and is answered with the other players ("users"), the
// chat lines waiting for this player with their senders' ids (negative for the server's notices), "who" when
// asked and "num_players". A player goes on "disconnect" (answered with an empty body) or after `silence` without
// a report.
//
// Scripted mode: replies queued with `script` answer the next requests in order instead: a canned status, headers
// and body, or no answer until `release` (or the server's end); a late answer is a held one that the test releases
// when it chooses, so no test waits for a fixed time. Every request, in either mode, is recorded with
// its headers, its raw body and the decoded "position" JSON. Handlers run on the server's threads; every member
// is safe to call from the test's thread.

#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "support/LoopbackServer.h"

namespace terravox_test {

class OnlineTestServer {
 public:
  static constexpr const char* path = "/duskhaven/server/kelvara3d.php";

  struct Options {
    std::chrono::milliseconds silence{std::chrono::seconds(30)};
  };

  // One request as it arrived.
  struct Request {
    // Header names in lower case.
    std::multimap<std::string, std::string> headers;
    std::string body;
    // The "position" form field decoded; null when missing or not JSON.
    nlohmann::ordered_json position;

    bool hasHeader(const std::string& name) const { return headers.count(name) != 0; }
    std::string header(const std::string& name) const;
  };

  // A canned reply.
  struct Reply {
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers = {};
    int status = 200;
    // Holds the request without an answer until `release`.
    bool hold = false;
  };

  OnlineTestServer() : OnlineTestServer(Options{}) {}
  explicit OnlineTestServer(Options options);
  ~OnlineTestServer();
  OnlineTestServer(const OnlineTestServer&) = delete;
  OnlineTestServer& operator=(const OnlineTestServer&) = delete;

  // Scheme, host and port: what the online client takes as its server.
  std::string origin() const { return server_.origin(); }
  std::string url() const { return server_.url(path); }

  void script(Reply reply);
  // Lets every held request answer.
  void release();
  // Adds a notice of the server (id "-1") for every player.
  void notice(const std::string& text);

  std::vector<Request> requests() const;
  size_t requestCount() const;
  // The number of requests that are being held now.
  size_t heldCount() const;
  std::vector<std::string> playerNames() const;

 private:
  struct Player {
    std::string id;
    std::string name;
    std::string x = "0";
    std::string y = "0";
    std::string turn = "0";
    std::chrono::steady_clock::time_point lastSeen;
    // Chat lines waiting for this player: [sender id, text].
    std::vector<std::pair<std::string, std::string>> pending;
    // Players whose wave this player has yet to see.
    std::vector<std::string> wavesToSee;
  };

  void handle(const httplib::Request& request, httplib::Response& response);
  void answerLive(const Request& recorded, const std::string& cookie, httplib::Response& response);

  const Options options_;
  mutable std::mutex mutex_;
  std::condition_variable released_;
  // Counts `release` calls: a held request waits for the next one.
  uint64_t releases_ = 0;
  bool closing_ = false;
  size_t held_ = 0;
  std::vector<Reply> script_;
  std::vector<Request> requests_;
  std::map<std::string, Player> players_;
  int nextId_ = 17;
  // Last, so it stops before the state its handlers use goes.
  LoopbackServer server_;
};

}  // namespace terravox_test
