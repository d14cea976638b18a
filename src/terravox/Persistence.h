#pragma once

#include <string>

#include "platform/Future.h"
#include "platform/Value.h"

namespace terravox {

// The one door through which the game keeps progress and settings between runs: health, gold, the weather, the
// player's place, story flags and the ids of carried objects. Every saved value goes through these four
// operations over the platform's key-value store (`platform::KeyValueStore::getInstance`); keys are used as given.
//
// A value is stored by its kind: a double as a double, a bool as a bool, a list of texts as a text list, and
// anything else (an integer included) as its text form; it reads back as the kind it was stored as, so an integer
// comes back as a text. The futures complete once the store has taken the change in memory (the store writes it
// to disk on its own thread); callers need not wait for them. A change the store refuses (a double that is not
// finite) fails its future; nothing is thrown. All static; UI thread.
class Persistence {
 public:
  static platform::Future<void> set(std::string key, platform::Value value);
  // Prints "found" or "not found" followed directly by the key; the stored value, or `def` when absent.
  static platform::Future<platform::Value> get(std::string key, platform::Value def = nullptr);
  static platform::Future<void> remove(std::string key);
  static platform::Future<void> reset();
};

}  // namespace terravox
