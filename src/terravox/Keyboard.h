#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/LogicalKey.h"

namespace terravox {

// Which keys are down, from the input adapter's "keydown" and "keyup" events, and whether a named key or a
// combination ("D+right") is down. Key ids are the adapter's logical keys (SDL key codes); a character names the
// key that types it, letters in either case meaning the same key; "left", "up", "right", "down", "space",
// "pageup", "pagedown", "tab" and "escape" name those keys. A key stays down until its own "keyup" arrives.
// Owned by the `VirtualJoystick`. UI thread only; throws nothing.
class Keyboard {
 public:
  Keyboard();

  // True for "keydown", false for any other name.
  void onKeyChange(platform::LogicalKey key, const std::string& eventName);
  // Whether every part of `keys` (joined by '+') is down; an unknown or empty part counts as up.
  bool pressed(const std::string& keys) const;

  std::map<int32_t, bool> keystates;
  const std::map<std::string, int32_t> aliases;
};

}  // namespace terravox
