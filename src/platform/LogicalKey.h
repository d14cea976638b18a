#pragma once

#include <cstdint>

namespace platform {

// The identity of a key as the keyboard layout names it (what the key types), not where it sits: SDL's key code
// (`SDL_Keycode`, such as SDLK_w or SDLK_LEFT). The down and the up event of one key carry the same id.
struct LogicalKey {
  int32_t keyId = 0;

  friend bool operator==(const LogicalKey&, const LogicalKey&) = default;
};

}  // namespace platform
