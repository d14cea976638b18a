#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "platform/Future.h"
#include "platform/Promise.h"

namespace platform {

// The saved game: booleans, doubles, strings and string lists by key, kept in one JSON file
// (`$XDG_DATA_HOME/marenta1522/store.json`, or `~/.local/share/marenta1522/store.json`). The game layer's
// `Persistence` is its only user in the game; tests open stores of their own in temporary folders.
//
// Reads and writes act on the values in memory at once, so the heartbeat's many small writes cost nothing on the
// UI thread. A worker thread of the store writes the whole map to disk: a temporary file beside the store,
// fsync, rename over the store, fsync of the folder, so a crash at any moment leaves either the old file or the
// new one, never a mix. Writes that arrive while the worker is busy are written together by its next flush.
// Each change returns a future that completes once a flush holding the change is on disk, on the event loop of
// the thread that made the change (a thread without a loop gets a future nobody is told about; `isReady` still
// works). A flush that fails (folder gone or not writable, disk full) prints the reason (once while the same failure
// lasts), leaves the last good file as it was, fails the futures it held and is tried again with the next change (or
// `flush`); the values stay in memory all along.
//
// A file that cannot be read or is no store (bad JSON, an entry of another kind) is renamed aside
// ("store.json.unreadable", then "store.json.unreadable-2", ...), reported on the console, and the store starts
// empty. `flush` waits for the disk; the destructor flushes, so the shared store is written at exit.
//
// Safe to use from any thread. `set` throws std::invalid_argument for a double that is not finite (JSON has no
// form for it); nothing else throws once the store is open.
class KeyValueStore {
 public:
  using StringList = std::vector<std::string>;
  using StoredValue = std::variant<bool, double, std::string, StringList>;

  // Opens the store at `file`, reading it now; the folder is made by the first flush when missing.
  explicit KeyValueStore(std::filesystem::path file);
  ~KeyValueStore();
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  // `$XDG_DATA_HOME/marenta1522/store.json`, with `~/.local/share` for a missing or relative XDG_DATA_HOME.
  // Throws std::runtime_error when no home folder can be found either.
  static std::filesystem::path defaultPath();
  // The game's store, opened at `defaultPath()` on first use (or the one given to `setShared`).
  static Future<std::shared_ptr<KeyValueStore>> getInstance();
  // Replaces the shared store (tests); null opens the default one again on next use.
  static void setShared(std::shared_ptr<KeyValueStore> store);
  // Flushes the shared store when one is open (the page's close); opens none.
  static void flushShared();

  const std::filesystem::path& path() const { return file_; }

  std::optional<StoredValue> get(const std::string& key) const;
  bool contains(const std::string& key) const;
  std::vector<std::string> keys() const;

  Future<void> set(const std::string& key, StoredValue value);
  Future<void> remove(const std::string& key);
  Future<void> clear();

  // Blocks until every change made so far has been written, retrying a flush that failed; returns whether the
  // file now holds them all.
  bool flush();

 private:
  struct Pending {
    uint64_t version;
    Promise<void> promise;
  };

  void load();
  // Records a change made under the lock and wakes the worker; the future completes with its flush.
  Future<void> changed(std::unique_lock<std::mutex>& lock);
  void work();
  std::string serialize() const;

  const std::filesystem::path file_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable attempted_;
  std::map<std::string, StoredValue> values_;
  // Every change raises `version_`; the worker records the last version it tried and the last on disk.
  uint64_t version_ = 0;
  uint64_t attemptedVersion_ = 0;
  uint64_t durableVersion_ = 0;
  bool stopping_ = false;
  std::vector<Pending> pending_;
  // The worker's last failure, the empty text after a good flush.
  std::string lastFailure_;
  std::thread worker_;
};

}  // namespace platform
