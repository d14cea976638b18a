/*
 * Keeps named values (booleans, numbers, texts and lists of texts) in memory and saves them as one
 * JSON object in a file, written by a worker thread of the store. The constructor loads the file,
 * setting aside one it cannot read, and only then starts the worker. set, remove and clear change
 * the map under mutex_ and queue a promise under a new version number; the worker serializes the
 * newest state, replaces the file and settles every promise it took. flush waits until the worker
 * has tried the version current at the call, and the destructor flushes before stopping the
 * worker. One process-wide store is created on first use by getInstance.
 */
#include "platform/KeyValueStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "platform/Console.h"
#include "platform/EventLoop.h"
#include "platform/JsonNesting.h"

namespace platform {

namespace {

using Json = nlohmann::json;

// errno is read when the message is built, so this must be called right after the failing call.
std::runtime_error systemError(const std::string& what, const std::filesystem::path& path) {
  return std::runtime_error(what + " " + path.string() + ": " + std::strerror(errno));
}

// Closes a descriptor on every path out of the write.
class FileDescriptor {
 public:
  // Takes ownership; a negative value means there is nothing to close.
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  // Closes now, so that an error of the close (a delayed write error on some file systems) is seen.
  int close() {
    const int result = ::close(fd_);
    // Marked closed so that the destructor does not close the number again, which by then may
    // belong to another file.
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

void writeAll(int fd, const std::string& text, const std::filesystem::path& path) {
  size_t done = 0;
  while (done < text.size()) {
    // write may take only part of the text, so the loop resumes at the offset reached; a call
    // interrupted by a signal is retried.
    const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      throw systemError("cannot write", path);
    }
    done += static_cast<size_t>(written);
  }
}

// Replaces `file` by `text` so that a crash leaves either the old file or the new one whole.
void replaceFile(const std::filesystem::path& file, const std::string& text) {
  const std::filesystem::path folder = file.parent_path();
  std::error_code madeError;
  std::filesystem::create_directories(folder, madeError);
  if (madeError) throw std::runtime_error("cannot make the folder " + folder.string() + ": " + madeError.message());

  std::filesystem::path temporary = file;
  // The temporary sits in the same folder, so the rename stays on one file system and swaps the
  // name in one step.
  temporary += ".tmp";
  try {
    FileDescriptor out(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (out.get() < 0) throw systemError("cannot create", temporary);
    writeAll(out.get(), text, temporary);
    // The new content must be on disk before the name points to it; otherwise a crash could leave
    // the real name on an empty file.
    if (::fsync(out.get()) != 0) throw systemError("cannot sync", temporary);
    if (out.close() != 0) throw systemError("cannot close", temporary);
    if (::rename(temporary.c_str(), file.c_str()) != 0) throw systemError("cannot rename to", file);
  } catch (...) {
    ::unlink(temporary.c_str());
    throw;
  }
  // The rename itself is on disk only once the folder is.
  FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.get() < 0) throw systemError("cannot open the folder", folder);
  if (::fsync(directory.get()) != 0) throw systemError("cannot sync the folder", folder);
}

// Every JSON number becomes a double; null, objects and lists with a non-text entry are refused
// with the key named.
KeyValueStore::StoredValue fromJson(const std::string& key, const Json& json) {
  switch (json.type()) {
    case Json::value_t::boolean:
      return json.get<bool>();
    case Json::value_t::number_float:
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return json.get<double>();
    case Json::value_t::string:
      return json.get<std::string>();
    case Json::value_t::array: {
      KeyValueStore::StringList list;
      for (const Json& item : json) {
        if (!item.is_string()) throw std::runtime_error("the list under \"" + key + "\" holds a non-text entry");
        list.push_back(item.get<std::string>());
      }
      return list;
    }
    default:
      throw std::runtime_error("the entry \"" + key + "\" is of no stored kind");
  }
}

Json toJson(const KeyValueStore::StoredValue& value) {
  return std::visit([](const auto& held) { return Json(held); }, value);
}

std::filesystem::path asideName(const std::filesystem::path& file) {
  std::filesystem::path aside = file;
  aside += ".unreadable";
  // Tries "store.json.unreadable", then "store.json.unreadable-2", "-3" and so on; is_symlink also
  // catches a dangling link, which exists() reports as missing.
  for (int n = 2; std::filesystem::exists(aside) || std::filesystem::is_symlink(aside); ++n) {
    aside = file;
    aside += ".unreadable-" + std::to_string(n);
  }
  return aside;
}

struct SharedStore {
  std::mutex mutex;
  std::shared_ptr<KeyValueStore> store;
};

SharedStore& shared() {
  // The holder outlives every user of the game's store; its destructor flushes at exit.
  static SharedStore holder;
  return holder;
}

}  // namespace

KeyValueStore::KeyValueStore(std::filesystem::path file) : file_(std::move(file)) {
  load();
  // load runs before the worker exists, so it touches values_ without the lock.
  worker_ = std::thread([this] { work(); });
}

KeyValueStore::~KeyValueStore() {
  // Pending changes are written first; the worker then ends only once every version has been
  // tried.
  flush();
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  worker_.join();
}

std::filesystem::path KeyValueStore::defaultPath() {
  std::filesystem::path base;
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  // XDG_DATA_HOME counts only when absolute; otherwise HOME, then the password entry, give the
  // home folder.
  if (dataHome != nullptr && std::filesystem::path(dataHome).is_absolute()) {
    base = dataHome;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') {
      const passwd* entry = ::getpwuid(::getuid());
      if (entry == nullptr || entry->pw_dir == nullptr) {
        throw std::runtime_error("KeyValueStore: no home folder to keep the saved game in");
      }
      home = entry->pw_dir;
    }
    base = std::filesystem::path(home) / ".local" / "share";
  }
  return base / "marenta1522" / "store.json";
}

Future<std::shared_ptr<KeyValueStore>> KeyValueStore::getInstance() {
  std::shared_ptr<KeyValueStore> store;
  {
    std::lock_guard lock(shared().mutex);
    // The store is made, and its file loaded, while the holder's lock is held, so two first
    // callers share one store.
    if (!shared().store) shared().store = std::make_shared<KeyValueStore>(defaultPath());
    store = shared().store;
  }
  return makeReadyFuture(std::move(store));
}

void KeyValueStore::setShared(std::shared_ptr<KeyValueStore> store) {
  std::shared_ptr<KeyValueStore> previous;
  {
    std::lock_guard lock(shared().mutex);
    previous = std::exchange(shared().store, std::move(store));
  }
  // The replaced store flushes outside the lock when its last holder goes.
}

void KeyValueStore::flushShared() {
  std::shared_ptr<KeyValueStore> store;
  {
    std::lock_guard lock(shared().mutex);
    // The pointer is copied under the lock, so the flush, which may wait for the disk, runs
    // without it and the store stays alive throughout.
    store = shared().store;
  }
  if (store) store->flush();
}

void KeyValueStore::load() {
  std::error_code statusError;
  const auto status = std::filesystem::symlink_status(file_, statusError);
  // symlink_status does not follow a link; a missing file or a failed status check leaves the
  // store empty.
  if (statusError || status.type() == std::filesystem::file_type::not_found) return;

  std::string reason;
  try {
    std::ifstream in(file_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in || in.bad()) throw std::runtime_error("it cannot be read");
    const std::string content = text.str();
    if (!JsonNesting::within(content, JsonNesting::outsideLimit))
      throw std::runtime_error(JsonNesting::refusal(JsonNesting::outsideLimit));
    const Json json = Json::parse(content);
    if (!json.is_object()) throw std::runtime_error("it holds no JSON object");
    // Entries go into a local map and replace values_ only when all converted, so a bad entry
    // leaves the store empty, not half filled.
    std::map<std::string, StoredValue> values;
    for (const auto& [key, item] : json.items()) values.emplace(key, fromJson(key, item));
    values_ = std::move(values);
    return;
  } catch (const std::exception& error) {
    reason = error.what();
  }

  std::error_code renameError;
  const std::filesystem::path aside = asideName(file_);
  // Moving the unreadable file aside keeps the next save from overwriting it.
  std::filesystem::rename(file_, aside, renameError);
  if (renameError) {
    Console::print("The saved game " + file_.string() + " is unreadable (" + reason + ") and could not be set aside (" +
                   renameError.message() + "); play starts fresh");
  } else {
    Console::print("The saved game " + file_.string() + " is unreadable (" + reason + "); it is kept as " +
                   aside.string() + " and play starts fresh");
  }
}

std::optional<KeyValueStore::StoredValue> KeyValueStore::get(const std::string& key) const {
  std::lock_guard lock(mutex_);
  const auto found = values_.find(key);
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

bool KeyValueStore::contains(const std::string& key) const {
  std::lock_guard lock(mutex_);
  return values_.contains(key);
}

std::vector<std::string> KeyValueStore::keys() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> names;
  names.reserve(values_.size());
  for (const auto& entry : values_) names.push_back(entry.first);
  return names;
}

Future<void> KeyValueStore::set(const std::string& key, StoredValue value) {
  // JSON holds no NaN or infinity (the library writes them as null, which loading would refuse),
  // so such numbers are refused before any change.
  if (const double* number = std::get_if<double>(&value); number != nullptr && !std::isfinite(*number)) {
    throw std::invalid_argument("KeyValueStore: \"" + key + "\" cannot be saved as " + std::to_string(*number));
  }
  std::unique_lock lock(mutex_);
  values_.insert_or_assign(key, std::move(value));
  return changed(lock);
}

Future<void> KeyValueStore::remove(const std::string& key) {
  std::unique_lock lock(mutex_);
  values_.erase(key);
  return changed(lock);
}

Future<void> KeyValueStore::clear() {
  std::unique_lock lock(mutex_);
  values_.clear();
  return changed(lock);
}

// Each change gets the next version and queues a promise made with the calling thread's event loop
// handle, or an empty handle without one. The caller's lock is released before the worker is woken
// and stays released on return.
Future<void> KeyValueStore::changed(std::unique_lock<std::mutex>& lock) {
  const EventLoop* loop = EventLoop::currentOrNull();
  Promise<void> promise(loop != nullptr ? loop->handle() : EventLoop::Handle());
  Future<void> future = promise.future();
  pending_.push_back({++version_, std::move(promise)});
  lock.unlock();
  wake_.notify_one();
  return future;
}

bool KeyValueStore::flush() {
  std::unique_lock lock(mutex_);
  const uint64_t target = version_;
  // Example: version_ 5, attemptedVersion_ 5, durableVersion_ 4 means the write of 5 failed;
  // lowering attemptedVersion_ to 4 makes the worker write 5 again.
  if (durableVersion_ < target && attemptedVersion_ >= target) {
    // The last flush failed and nothing changed since: try it again now.
    attemptedVersion_ = durableVersion_;
    wake_.notify_one();
  }
  attempted_.wait(lock, [&] { return attemptedVersion_ >= target; });
  // With no change ever made, the target is 0 and this returns true at once.
  return durableVersion_ >= target;
}

std::string KeyValueStore::serialize() const {
  Json json = Json::object();
  for (const auto& [key, value] : values_) json[key] = toJson(value);
  return json.dump(1) + "\n";
}

void KeyValueStore::work() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [&] { return stopping_ || version_ > attemptedVersion_; });
    // Stopping alone does not end the loop: it ends only when every version has been tried, so
    // changes made before the destructor are still written.
    if (version_ <= attemptedVersion_) return;
    const uint64_t version = version_;
    // The text and the promises are taken under the lock and the file is written without it, so
    // readers and writers never wait for the disk; changes made meanwhile get a higher version for
    // the next round.
    const std::string text = serialize();
    std::vector<Pending> held = std::move(pending_);
    pending_.clear();
    lock.unlock();

    std::string failure;
    try {
      replaceFile(file_, text);
    } catch (const std::exception& error) {
      failure = error.what();
    }
    // A failure that lasts (a full disk) is reported once, not with every flush.
    if (!failure.empty() && failure != lastFailure_) {
      Console::print("The game could not be saved to " + file_.string() + " (" + failure +
                     "); it is kept in memory and saved with the next change");
    }
    // Success clears the remembered failure, so the same failure after a later success is reported
    // again.
    lastFailure_ = failure;
    for (Pending& pending : held) {
      if (failure.empty()) {
        pending.promise.setValue();
      } else {
        pending.promise.setError(std::make_exception_ptr(std::runtime_error("not saved: " + failure)));
      }
    }

    lock.lock();
    attemptedVersion_ = std::max(attemptedVersion_, version);
    // Only a successful write advances durableVersion_, so flush reports false after a failure and
    // a later flush writes again.
    if (failure.empty()) durableVersion_ = version;
    attempted_.notify_all();
  }
}

}  // namespace platform
