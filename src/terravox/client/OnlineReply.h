#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace terravox {

// The multiplayer server's reply, read and checked entry by entry. The server is outside our control, so nothing
// of it is trusted: a malformed user entry, chat message or optional member is dropped with a line in `problems`
// and the rest is used. What the game page applies comes out ready to use: numbers finite, at most `maxUsers`
// users with distinct ids, names and chat lines cut to their maximum length in characters, "player_pos" only
// inside the map.
//
// `read` throws OnlineReplyError only for a body that cannot be used at all: longer than `maxBodySize`, nested
// deeper than JsonNesting::outsideLimit, not JSON, not an object, or without the "users" and "msg" lists. Any
// thread; no state.
class OnlineReplyError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct OnlineReply {
  static constexpr size_t maxBodySize = size_t{1} << 20;
  static constexpr size_t maxUsers = 32;
  static constexpr size_t maxNameLength = 32;
  static constexpr size_t maxChatLength = 200;
  static constexpr double maxX = 698;
  static constexpr double maxY = 650;

  // One other player as the server lists him.
  struct User {
    std::string id;
    std::string name;
    double x = 0;
    double y = 0;
    double z = 0;
    double heading = 0;
    // "wave" for a one-shot wave, anything else (usually "") for none.
    std::string action;
  };

  // One chat line; a negative `number` marks a notice of the server.
  struct Message {
    // The sender's id as the server wrote it (a JSON integer as its decimal text).
    std::string id;
    int64_t number = 0;
    std::string text;
  };

  // True for the empty body, which means nothing new: everything else is empty too.
  bool empty = true;
  std::vector<User> users;
  // Ids of listed players whose entries were dropped: they are still online, so their avatars stay as they are.
  std::vector<std::string> keptIds;
  std::vector<Message> messages;
  std::optional<std::vector<std::string>> who;
  std::optional<std::array<double, 2>> playerPos;
  std::optional<int64_t> numPlayers;
  // One line for each thing dropped, for the console.
  std::vector<std::string> problems;

  // Whether the reply lists a player of that id (in `users` or in `keptIds`).
  bool listsPlayer(std::string_view id) const;

  static OnlineReply read(std::string_view body);

  // `text` cut to at most `length` characters (UTF-8 code points).
  static std::string capText(std::string_view text, size_t length);
};

}  // namespace terravox
