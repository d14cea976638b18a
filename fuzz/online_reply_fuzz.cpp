// Feeds arbitrary bytes to the online reply reader as a server's reply body and checks what it hands on: at most
// the maximum of users, every number finite, names and chat lines within their lengths, "player_pos" on the map.
// A clean refusal is an OnlineReplyError; anything else, a broken promise, a sanitizer report or a crash, is a
// finding.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "terravox/client/OnlineReply.h"

namespace {

size_t characters(std::string_view text) {
  size_t count = 0;
  for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

void check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using terravox::OnlineReply;
  try {
    const OnlineReply reply = OnlineReply::read(std::string_view(reinterpret_cast<const char*>(data), size));
    check(reply.users.size() <= OnlineReply::maxUsers);
    for (const OnlineReply::User& user : reply.users) {
      check(std::isfinite(user.x) && std::isfinite(user.y) && std::isfinite(user.z) && std::isfinite(user.heading));
      check(characters(user.name) <= OnlineReply::maxNameLength);
      check(reply.listsPlayer(user.id));
    }
    for (const OnlineReply::Message& message : reply.messages)
      check(characters(message.text) <= OnlineReply::maxChatLength);
    if (reply.playerPos) {
      const auto [x, y] = *reply.playerPos;
      check(x >= 0 && x <= OnlineReply::maxX && y >= 0 && y <= OnlineReply::maxY);
    }
  } catch (const terravox::OnlineReplyError&) {
  }
  return 0;
}
