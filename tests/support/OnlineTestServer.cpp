/*
 * Runs the scripted and live modes of the test server behind one POST route. Each request is
 * recorded first, then handled under the one mutex: either the oldest queued Reply answers it,
 * optionally parked on the condition variable until a later `release` or shutdown, or it goes to
 * the live game state, which keys players by their sid cookie. The destructor sets `closing_` and
 * wakes parked handlers before the LoopbackServer member, the first member destroyed, stops the
 * server.
 */
#include "support/OnlineTestServer.h"

#include <algorithm>
#include <cctype>
#include <random>

namespace terravox_test {

namespace {

// Header names are stored lowered and looked up lowered, so "Cookie" and "cookie" find the same
// entry.
std::string lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// 24 hex digits drawn from std::random_device; nothing checks the result against sids already in
// use.
std::string randomSid() {
  std::random_device device;
  static constexpr char digits[] = "0123456789abcdef";
  std::string sid;
  for (int i = 0; i < 24; ++i) sid += digits[device() % 16];
  return sid;
}

// The value of "sid" in a Cookie header, or the empty text.
std::string sidOf(const std::string& cookieHeader) {
  // Splits on ';', drops leading spaces of each pair and returns the first "sid=" value, so "a=1;
  // sid=abc" gives "abc". A header without sid gives the empty text, which matches no player
  // because every sid key comes from randomSid.
  size_t start = 0;
  while (start < cookieHeader.size()) {
    size_t end = cookieHeader.find(';', start);
    if (end == std::string::npos) end = cookieHeader.size();
    std::string pair = cookieHeader.substr(start, end - start);
    while (!pair.empty() && pair.front() == ' ') pair.erase(pair.begin());
    if (pair.starts_with("sid=")) return pair.substr(4);
    start = end + 1;
  }
  return "";
}

// Only a string value counts. A missing key, another type or a non-object json gives the fallback,
// so a report without "x" keeps the old x.
std::string textOr(const nlohmann::ordered_json& json, const char* key, const std::string& fallback) {
  const auto found = json.find(key);
  return found != json.end() && found->is_string() ? found->get<std::string>() : fallback;
}

// Each array entry is compared as JSON with the string, so a numeric entry never matches.
bool listHas(const nlohmann::ordered_json& json, const char* key, const std::string& item) {
  const auto found = json.find(key);
  if (found == json.end() || !found->is_array()) return false;
  return std::any_of(found->begin(), found->end(), [&](const auto& entry) { return entry == item; });
}

}  // namespace

// The name is lowered before lookup. With repeated headers, one of the matching values is
// returned; a missing header gives the empty text.
std::string OnlineTestServer::Request::header(const std::string& name) const {
  const auto found = headers.find(lowered(name));
  return found == headers.end() ? "" : found->second;
}

// Routes are registered inside the LoopbackServer constructor before it binds and listens, so no
// request can arrive before the route exists.
OnlineTestServer::OnlineTestServer(Options options)
    : options_(options), server_([this](httplib::Server& routes) {
        routes.Post(
            path, [this](const httplib::Request& request, httplib::Response& response) { handle(request, response); });
      }) {}

OnlineTestServer::~OnlineTestServer() {
  {
    // closing_ is set under the lock before the wake-up, so a handler that checks its predicate
    // after the notify still sees it and returns.
    const std::lock_guard lock(mutex_);
    closing_ = true;
  }
  release();
}

void OnlineTestServer::script(Reply reply) {
  const std::lock_guard lock(mutex_);
  script_.push_back(std::move(reply));
}

void OnlineTestServer::release() {
  {
    const std::lock_guard lock(mutex_);
    // A held request waits for releases_ to differ from its value at hold time, so one call frees
    // every request held before it but none held later.
    ++releases_;
  }
  released_.notify_all();
}

void OnlineTestServer::notice(const std::string& text) {
  const std::lock_guard lock(mutex_);
  // Only players present now get the notice; a player who first appears later does not.
  for (auto& [sid, player] : players_) player.pending.emplace_back("-1", text);
}

std::vector<OnlineTestServer::Request> OnlineTestServer::requests() const {
  const std::lock_guard lock(mutex_);
  return requests_;
}

size_t OnlineTestServer::requestCount() const {
  const std::lock_guard lock(mutex_);
  return requests_.size();
}

size_t OnlineTestServer::heldCount() const {
  const std::lock_guard lock(mutex_);
  return held_;
}

std::vector<std::string> OnlineTestServer::playerNames() const {
  const std::lock_guard lock(mutex_);
  std::vector<std::string> names;
  for (const auto& [sid, player] : players_) names.push_back(player.name);
  return names;
}

void OnlineTestServer::handle(const httplib::Request& request, httplib::Response& response) {
  Request recorded;
  for (const auto& [name, value] : request.headers) recorded.headers.emplace(lowered(name), value);
  recorded.body = request.body;
  // Parsing without exceptions gives a discarded value on bad JSON, which is then turned into
  // null; a missing field leaves the default null.
  if (request.has_param("position"))
    recorded.position = nlohmann::ordered_json::parse(request.get_param_value("position"), nullptr, false);
  if (recorded.position.is_discarded()) recorded.position = nullptr;

  std::unique_lock lock(mutex_);
  // Recorded before any hold, so requestCount already includes a request while it is parked.
  requests_.push_back(recorded);
  if (!script_.empty()) {
    Reply reply = std::move(script_.front());
    script_.erase(script_.begin());
    if (reply.hold) {
      const uint64_t heldAt = releases_;
      ++held_;
      // The wait unlocks mutex_, so the test thread can call release, heldCount or script while
      // this handler is parked.
      released_.wait(lock, [&] { return closing_ || releases_ != heldAt; });
      --held_;
    }
    response.status = reply.status;
    for (const auto& [name, value] : reply.headers) response.set_header(name, value);
    response.set_content(reply.body, "application/json");
    return;
  }
  answerLive(recorded, sidOf(recorded.header("cookie")), response);
}

void OnlineTestServer::answerLive(const Request& recorded, const std::string& cookie, httplib::Response& response) {
  const auto now = std::chrono::steady_clock::now();
  for (auto it = players_.begin(); it != players_.end();) {
    // Drops each player silent for longer than options_.silence, except the one this cookie names,
    // so a player is never pruned by its own request.
    it = it->first != cookie && now - it->second.lastSeen > options_.silence ? players_.erase(it) : std::next(it);
  }
  const nlohmann::ordered_json& position = recorded.position.is_object() ? recorded.position : nlohmann::ordered_json();
  std::string sid = cookie;
  // An unknown or pruned sid starts a new player with a fresh cookie and the next id: 17, then 18,
  // and so on.
  if (players_.count(sid) == 0) {
    sid = randomSid();
    response.set_header("Set-Cookie", "sid=" + sid + "; Path=/; HttpOnly");
    players_[sid].id = std::to_string(nextId_++);
  }
  Player& player = players_[sid];
  player.lastSeen = now;
  // Disconnect removes the player before any field or chat line is applied.
  if (listHas(position, "commands", "disconnect")) {
    players_.erase(sid);
    response.set_content("", "application/json");
    return;
  }
  player.name = textOr(position, "name", player.name);
  player.x = textOr(position, "x", player.x);
  player.y = textOr(position, "y", player.y);
  player.turn = textOr(position, "turn", player.turn);
  const bool waved = textOr(position, "action", "") == "wave";
  // Each string line is queued for every player, the sender included, tagged with the sender's id;
  // non-string entries are skipped.
  if (const auto lines = position.find("msg"); position.is_object() && lines != position.end() && lines->is_array()) {
    for (const auto& line : *lines) {
      if (!line.is_string()) continue;
      for (auto& [otherSid, other] : players_) other.pending.emplace_back(player.id, line.get<std::string>());
    }
  }
  for (auto& [otherSid, other] : players_)
    if (waved && otherSid != sid) other.wavesToSee.push_back(player.id);

  nlohmann::ordered_json reply = nlohmann::ordered_json::object();
  reply["users"] = nlohmann::ordered_json::array();
  for (const auto& [otherSid, other] : players_) {
    if (otherSid == sid) continue;
    // Each other player is a 7-element array [id, name, x, y, "0", turn, action]. A wave from that
    // player shows as "wave" only in this reply, because its entry is removed once seen.
    const auto wave = std::find(player.wavesToSee.begin(), player.wavesToSee.end(), other.id);
    const bool seesWave = wave != player.wavesToSee.end();
    if (seesWave) player.wavesToSee.erase(wave);
    reply["users"].push_back({other.id, other.name, other.x, other.y, "0", other.turn, seesWave ? "wave" : ""});
  }
  reply["msg"] = nlohmann::ordered_json::array();
  // Pending lines are sent once and then cleared.
  for (const auto& [id, text] : player.pending) reply["msg"].push_back({id, text});
  player.pending.clear();
  if (listHas(position, "commands", "who")) {
    reply["who"] = nlohmann::ordered_json::array();
    // Both the who list and num_players include the asking player.
    for (const auto& [otherSid, other] : players_) reply["who"].push_back(other.name);
  }
  reply["num_players"] = players_.size();
  response.set_content(reply.dump(), "application/json");
}

}  // namespace terravox_test
