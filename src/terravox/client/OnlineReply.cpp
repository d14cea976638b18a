/*
 * Parses the multiplayer server's JSON reply into an OnlineReply, checking each user entry, chat
 * message and optional member on its own. Whole-body checks come first (size, nesting, JSON
 * object, both required lists) and throw. After them, each bad piece only adds a line to
 * `problems`. The number and id readers accept JSON numbers and their text forms, and every text
 * that reaches the reply passes through capText.
 */
#include "terravox/client/OnlineReply.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
#include <unordered_set>

#include "platform/JsonNesting.h"

namespace terravox {

namespace {

using Json = nlohmann::json;

// Only space, tab, newline and carriage return count; readNumber trims, while readInteger takes
// its text untrimmed.
std::string_view trimmed(std::string_view text) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

// A finite number from a JSON number or from a decimal text ("12", "-3.5", "1e2").
std::optional<double> readNumber(const Json& json) {
  double value = 0;
  if (json.is_number()) {
    value = json.get<double>();
  } else if (json.is_string()) {
    const std::string_view text = trimmed(json.get_ref<const std::string&>());
    if (text.empty()) return std::nullopt;
    // from_chars must consume the whole trimmed text, so "12px" or "1,5" fails; "inf" or "nan"
    // parse but are refused by the finite check below.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  } else {
    return std::nullopt;
  }
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

// An integer from a JSON integer or from an integer text ("17", "-1").
std::optional<int64_t> readInteger(const Json& json) {
  if (json.is_number_integer()) {
    // An unsigned value above the int64 maximum, such as 2^63, cannot be held and is refused
    // rather than wrapped to a negative.
    if (json.is_number_unsigned() && json.get<uint64_t>() > uint64_t(std::numeric_limits<int64_t>::max()))
      return std::nullopt;
    return json.get<int64_t>();
  }
  if (!json.is_string()) return std::nullopt;
  const std::string& text = json.get_ref<const std::string&>();
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// An id as text: a string as it is, an integer as its decimal text.
std::optional<std::string> readId(const Json& json) {
  if (json.is_string()) return json.get<std::string>();
  // dump gives the decimal text, so 17 becomes "17"; reals, booleans and null yield none.
  if (json.is_number_integer()) return json.dump();
  return std::nullopt;
}

std::string describe(const Json& json) {
  // The replace handler keeps invalid UTF-8 from throwing while printing, and the cap keeps each
  // problem line short.
  return OnlineReply::capText(json.dump(-1, ' ', false, Json::error_handler_t::replace), 60);
}

}  // namespace

std::string OnlineReply::capText(std::string_view text, size_t length) {
  size_t characters = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // Continuation bytes (10xxxxxx) belong to the character before them and are not counted.
    // Example: "héllo" with length 2 counts 'h' and 'é' and cuts at byte 3, giving "hé".
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (characters == length) return std::string(text.substr(0, i));
    ++characters;
  }
  return std::string(text);
}

bool OnlineReply::listsPlayer(std::string_view id) const {
  return std::any_of(users.begin(), users.end(), [&](const User& user) { return user.id == id; }) ||
         std::find(keptIds.begin(), keptIds.end(), id) != keptIds.end();
}

OnlineReply OnlineReply::read(std::string_view body) {
  OnlineReply reply;
  // Only a zero-length body means nothing new; any other body, even one of whitespace, has to
  // parse.
  if (body.empty()) return reply;
  if (body.size() > maxBodySize)
    throw OnlineReplyError("the reply is longer than " + std::to_string(maxBodySize) + " bytes");
  // Printing a dropped entry recurses once per level, so a reply nested without end would exhaust the stack.
  if (!platform::JsonNesting::within(body, platform::JsonNesting::outsideLimit))
    throw OnlineReplyError("the reply is refused: " +
                           platform::JsonNesting::refusal(platform::JsonNesting::outsideLimit));
  const Json json = Json::parse(body, nullptr, false);
  if (json.is_discarded()) throw OnlineReplyError("the reply is not JSON");
  if (!json.is_object()) throw OnlineReplyError("the reply is not a JSON object");
  const auto users = json.find("users");
  if (users == json.end() || !users->is_array()) throw OnlineReplyError("the reply has no \"users\" list");
  const auto messages = json.find("msg");
  if (messages == json.end() || !messages->is_array()) throw OnlineReplyError("the reply has no \"msg\" list");
  reply.empty = false;

  std::unordered_set<std::string> seen;
  for (const Json& entry : *users) {
    // `seen` holds every distinct id, including those of malformed entries kept in keptIds; once
    // 32 are recorded, the next entry of any kind stops the loop.
    if (seen.size() == maxUsers) {
      reply.problems.push_back("more than " + std::to_string(maxUsers) + " users: the rest are left out");
      break;
    }
    const std::optional<std::string> id =
        entry.is_array() && !entry.empty() ? readId(entry[0]) : std::optional<std::string>();
    if (!id) {
      reply.problems.push_back("user entry without an id dropped: " + describe(entry));
      continue;
    }
    // The first entry for an id wins, even a malformed one, whose id then stays in keptIds.
    if (!seen.insert(*id).second) {
      reply.problems.push_back("second user entry for id " + capText(*id, 40) + " dropped");
      continue;
    }
    User user;
    user.id = *id;
    std::optional<double> numbers[4];
    // Layout: [id, name, x, y, z, heading, action]; at least seven elements, a text name and four
    // numbers at positions 2 to 5.
    bool valid = entry.size() >= 7 && entry[1].is_string();
    for (size_t i = 0; valid && i < 4; ++i) {
      numbers[i] = readNumber(entry[2 + i]);
      valid = numbers[i].has_value();
    }
    if (!valid) {
      reply.keptIds.push_back(*id);
      reply.problems.push_back("malformed user entry dropped: " + describe(entry));
      continue;
    }
    user.name = capText(entry[1].get_ref<const std::string&>(), maxNameLength);
    user.x = *numbers[0];
    user.y = *numbers[1];
    user.z = *numbers[2];
    user.heading = *numbers[3];
    // Any action other than "wave" becomes empty, and a non-text action leaves the default empty
    // text.
    if (entry[6].is_string()) user.action = entry[6].get<std::string>() == "wave" ? "wave" : "";
    reply.users.push_back(std::move(user));
  }

  for (const Json& pair : *messages) {
    const bool shaped = pair.is_array() && pair.size() == 2 && pair[1].is_string();
    // The first element serves as both the sender id text and the number, so "17" and 17 both give
    // id "17" and number 17; readId cannot fail once readInteger has succeeded.
    const std::optional<int64_t> number = shaped ? readInteger(pair[0]) : std::nullopt;
    if (!number) {
      reply.problems.push_back("malformed message dropped: " + describe(pair));
      continue;
    }
    reply.messages.push_back(
        Message{*readId(pair[0]), *number, capText(pair[1].get_ref<const std::string&>(), maxChatLength)});
  }

  if (const auto who = json.find("who"); who != json.end()) {
    if (!who->is_array()) {
      reply.problems.push_back("\"who\" is not a list: dropped");
    } else {
      std::vector<std::string> names;
      for (const Json& name : *who) {
        if (!name.is_string()) {
          reply.problems.push_back("a name in \"who\" dropped: " + describe(name));
        } else if (names.size() == maxUsers) {
          reply.problems.push_back("more than " + std::to_string(maxUsers) +
                                   " names in \"who\": the rest are left out");
          break;
        } else {
          names.push_back(capText(name.get_ref<const std::string&>(), maxNameLength));
        }
      }
      reply.who = std::move(names);
    }
  }

  if (const auto position = json.find("player_pos"); position != json.end()) {
    const std::optional<double> x =
        position->is_array() && position->size() == 2 ? readNumber((*position)[0]) : std::nullopt;
    const std::optional<double> y = x ? readNumber((*position)[1]) : std::nullopt;
    // Both coordinates must lie within 0..maxX and 0..maxY inclusive; for example, [700, 10] is
    // dropped because 700 passes 698.
    if (x && y && *x >= 0 && *x <= maxX && *y >= 0 && *y <= maxY) {
      reply.playerPos = std::array<double, 2>{*x, *y};
    } else {
      reply.problems.push_back("\"player_pos\" dropped: " + describe(*position));
    }
  }

  if (const auto count = json.find("num_players"); count != json.end()) {
    const std::optional<int64_t> number = readInteger(*count);
    // Negative counts and non-integers such as 2.5 are dropped, while "3" as text is accepted.
    if (number && *number >= 0) {
      reply.numPlayers = *number;
    } else {
      reply.problems.push_back("\"num_players\" dropped: " + describe(*count));
    }
  }
  return reply;
}

}  // namespace terravox
