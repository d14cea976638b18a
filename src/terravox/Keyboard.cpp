#include "terravox/Keyboard.h"

#include <SDL_keycode.h>

#include <cctype>
#include <optional>


namespace terravox {

namespace {

// The key that types the part's first character: SDL's code for a character key is its character, lower-case for
// letters.
std::optional<int32_t> characterKey(const std::string& part) {
  if (part.empty()) return std::nullopt;
  const auto first = static_cast<unsigned char>(part[0]);
  if (first < 0x80) return static_cast<int32_t>(std::tolower(first));
  // A multi-byte character: its code point, from the lead byte's payload and the continuation bytes.
  const size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 0;
  if (length == 0 || part.size() < length) return std::nullopt;
  int32_t code = first & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(part[i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    code = (code << 6) | (next & 0x3F);
  }
  return code;
}

}  // namespace

Keyboard::Keyboard()
    : aliases{{"left", SDLK_LEFT},       {"up", SDLK_UP},   {"right", SDLK_RIGHT},
              {"down", SDLK_DOWN},       {"space", SDLK_SPACE}, {"pageup", SDLK_PAGEUP},
              {"pagedown", SDLK_PAGEDOWN}, {"tab", SDLK_TAB}, {"escape", SDLK_ESCAPE}} {}

void Keyboard::onKeyChange(platform::LogicalKey key, const std::string& eventName) {
  keystates[key.keyId] = eventName == "keydown";
}

bool Keyboard::pressed(const std::string& keys) const {
  size_t start = 0;
  while (true) {
    const size_t plus = keys.find('+', start);
    const std::string part = keys.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
    std::optional<int32_t> key;
    if (const auto alias = aliases.find(part); alias != aliases.end()) {
      key = alias->second;
    } else {
      key = characterKey(part);
    }
    if (!key) return false;
    const auto state = keystates.find(*key);
    if (state == keystates.end() || !state->second) return false;
    if (plus == std::string::npos) return true;
    start = plus + 1;
  }
}

}  // namespace terravox
