// The key-value store against real files in a temporary folder, read back with nlohmann-json as an independent
// reader, and a writer process killed with SIGKILL at random moments.

#include "platform/KeyValueStore.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Console.h"
#include "platform/EventLoop.h"
#include "support/RunLoop.h"
#include "support/TempFolder.h"

// Passed to posix_spawn, so the writer runs with this process's environment.
extern char** environ;

namespace {

using platform::Console;
using platform::KeyValueStore;
using terravox_test::TempFolder;

// A missing file reads as an empty string, since nothing can be copied out of an unopened stream.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// parse throws on malformed text. The crash test relies on this to catch a half-written file.
nlohmann::json readJson(const std::filesystem::path& path) {
  return nlohmann::json::parse(readFile(path));
}

class KeyValueStoreTest : public ::testing::Test {
 protected:
  // The store file sits one folder below the temporary folder, so a test can remove that folder or
  // put a plain file in its place.
  std::filesystem::path file() const { return folder.path() / "marenta1522" / "store.json"; }

  // Waits for a change's disk write; the loop runs so that its callbacks are not left behind.
  bool settle(const platform::Future<void>& written) {
    // The loop keeps running until the write completes. Callers use ASSERT_TRUE, so a future that
    // never becomes ready fails the test.
    return terravox_test::runLoopUntil(loop, [&] { return written.isReady(); });
  }

  TempFolder folder;
  platform::EventLoop loop;
};

TEST_F(KeyValueStoreTest, EveryKindSurvivesReopeningWithItsKind) {
  struct Case {
    std::string key;
    KeyValueStore::StoredValue value;
    nlohmann::json onDisk;
  };
  // The value to store and the JSON the file must hold. 0.1 + 0.2 and -1e300 check that doubles
  // round-trip exactly, and the quoted string checks the escaping of quotes, newlines and UTF-8.
  const std::vector<Case> cases = {
      {"donequest", true, true},
      {"mute", false, false},
      {"gold", 12.0, 12.0},
      {"time", 0.1 + 0.2, 0.1 + 0.2},
      {"posx", -1e300, -1e300},
      {"goldtext", std::string("120.5"), "120.5"},
      {"quoted", std::string("say \"hi\"\n\xc3\xa9"), "say \"hi\"\n\xc3\xa9"},
      {"empty", std::string(), ""},
      {"list", KeyValueStore::StringList{"a", "b"}, nlohmann::json::array({"a", "b"})},
      {"nolist", KeyValueStore::StringList{}, nlohmann::json::array()},
  };
  {
    // The loop never runs in this block, yet the file is read right after it, so destroying the
    // store must write out the pending changes.
    KeyValueStore store(file());
    for (const Case& c : cases) store.set(c.key, c.value);
    store.set("gone", true);
    store.remove("gone");
    // Memory answers before any flush.
    EXPECT_EQ(store.get("gold"), KeyValueStore::StoredValue(12.0));
    EXPECT_FALSE(store.contains("gone"));
  }
  const nlohmann::json json = readJson(file());
  EXPECT_FALSE(json.contains("gone"));
  KeyValueStore reopened(file());
  // The count equals the number of cases, so the removed key left nothing behind.
  EXPECT_EQ(reopened.keys().size(), cases.size());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(reopened.get(c.key), c.value);
    EXPECT_EQ(json.at(c.key), c.onDisk);
  }
  EXPECT_EQ(reopened.get("gone"), std::nullopt);
}

TEST_F(KeyValueStoreTest, AFutureCompletesOnceItsChangeIsInTheFileAndClearEmptiesIt) {
  KeyValueStore store(file());
  platform::Future<void> last;
  // 501 writes, and only the last future is kept. The file must hold the final value, 500.
  for (int i = 0; i <= 500; ++i) last = store.set("time", static_cast<double>(i));
  ASSERT_TRUE(settle(last));
  EXPECT_FALSE(last.hasError());
  EXPECT_EQ(readJson(file()).at("time"), 500.0);
  // A completed write leaves no temporary file behind.
  EXPECT_FALSE(std::filesystem::exists(file().string() + ".tmp"));

  // clear leaves a file holding an empty object, not a missing file.
  const platform::Future<void> cleared = store.clear();
  ASSERT_TRUE(settle(cleared));
  EXPECT_EQ(readJson(file()), nlohmann::json::object());
  EXPECT_TRUE(store.keys().empty());
}

TEST_F(KeyValueStoreTest, AValueJsonCannotHoldIsRefusedAndNothingChanges) {
  KeyValueStore store(file());
  store.set("health", 0.5);
  // NaN and the infinities have no JSON number form. set throws at once, and the old value stays.
  for (const double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(store.set("health", bad), std::invalid_argument);
    EXPECT_EQ(store.get("health"), KeyValueStore::StoredValue(0.5));
  }
}

TEST_F(KeyValueStoreTest, AnUnreadableFileIsSetAsideReportedAndPlayStartsFresh) {
  struct Case {
    const char* name;
    std::string content;
    // Part of the reason the line gives, when the case checks it.
    std::string reason = "";
  };
  const std::vector<Case> cases = {
      {"cut short", R"({"gold": 12.0, "health)"},
      {"nested a hundred thousand levels deep",
       R"({"gold": 1.0, "list": )" + std::string(100'000, '[') + std::string(100'000, ']') + "}",
       "nest deeper than 32 levels"},
      {"empty", ""},
      {"not an object", R"([1, 2])"},
      {"a map entry", R"({"gold": 1.0, "nested": {"a": 1}})"},
      {"a list with a number", R"({"list": ["a", 2]})"},
      {"null", R"({"gold": null})"},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    folder.write("marenta1522/store.json", c.content);
    Console::Capture capture;
    KeyValueStore store(file());
    EXPECT_TRUE(store.keys().empty());
    // Each bad file is kept under a name of its own, beside the ones set aside before.
    std::filesystem::path aside = file().string() + ".unreadable";
    // The temporary folder lasts through all cases, so each moved file stays behind. Case 0 uses
    // ".unreadable" and case i uses ".unreadable-" followed by i + 1, so the second case writes
    // ".unreadable-2".
    if (i > 0) aside += "-" + std::to_string(i + 1);
    // Exactly one console line per bad file.
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_NE(capture.lines()[0].find("unreadable"), std::string::npos) << capture.text();
    EXPECT_NE(capture.lines()[0].find(aside.string()), std::string::npos) << capture.text();
    // An empty reason is found at position 0, so only cases that name a reason really check one.
    EXPECT_NE(capture.lines()[0].find(c.reason), std::string::npos) << capture.text();
    EXPECT_EQ(readFile(aside), c.content);
    // The bad file is moved away, and opening writes no new file until something is set.
    EXPECT_FALSE(std::filesystem::exists(file()));
  }
}

TEST_F(KeyValueStoreTest, AFailedFlushFailsItsFuturesKeepsTheValuesAndIsTriedAgainWithTheNextWrite) {
  KeyValueStore store(file());
  ASSERT_TRUE(settle(store.set("gold", 100.0)));
  // A plain file where the store's folder was: no flush can succeed (root ignores permission bits).
  std::filesystem::remove_all(file().parent_path());
  folder.write("marenta1522", "in the way");

  Console::Capture capture;
  const platform::Future<void> refused = store.set("gold", 150.0);
  // The future completes with an error rather than never completing, while memory keeps the new
  // value.
  ASSERT_TRUE(settle(refused));
  EXPECT_TRUE(refused.hasError());
  EXPECT_NE(capture.text().find("could not be saved"), std::string::npos) << capture.text();
  EXPECT_EQ(store.get("gold"), KeyValueStore::StoredValue(150.0));

  // With the plain file gone, the next write must also carry the gold change whose flush failed.
  std::filesystem::remove(file().parent_path());
  const platform::Future<void> later = store.set("bank", 5.0);
  ASSERT_TRUE(settle(later));
  EXPECT_FALSE(later.hasError());
  const nlohmann::json json = readJson(file());
  EXPECT_EQ(json.at("gold"), 150.0);
  EXPECT_EQ(json.at("bank"), 5.0);
}

TEST_F(KeyValueStoreTest, AFailedFlushLeavesTheLastGoodFileWholeAndFlushRetriesIt) {
  KeyValueStore store(file());
  ASSERT_TRUE(settle(store.set("gold", 100.0)));
  const std::string good = readFile(file());
  // A folder where the temporary file goes makes the write fail before the store file is touched.
  std::filesystem::create_directories(file().string() + ".tmp");

  Console::Capture capture;
  const platform::Future<void> refused = store.set("gold", 7.0);
  ASSERT_TRUE(settle(refused));
  EXPECT_TRUE(refused.hasError());
  EXPECT_EQ(readFile(file()), good);
  // flush reports failure while the folder is still in the way.
  EXPECT_FALSE(store.flush());

  std::filesystem::remove(file().string() + ".tmp");
  // The retry writes the value kept in memory since the failed flush.
  EXPECT_TRUE(store.flush());
  EXPECT_EQ(readJson(file()).at("gold"), 7.0);
}

TEST_F(KeyValueStoreTest, FlushingTheSharedStoreWritesItAndOpensNoneWhenNoneIsOpen) {
  const std::string home = folder.path() / "home";
  const char* saved = std::getenv("XDG_DATA_HOME");
  const std::optional<std::string> data = saved ? std::optional<std::string>(saved) : std::nullopt;
  setenv("XDG_DATA_HOME", home.c_str(), 1);
  // Opening the game's own store would set this bad file aside.
  const std::filesystem::path bad = folder.write("home/marenta1522/store.json", "{bad");
  KeyValueStore::setShared(nullptr);
  // With no shared store set, the bad file must stay untouched, which shows flushShared opened no
  // store of its own.
  KeyValueStore::flushShared();
  EXPECT_EQ(readFile(bad), "{bad");

  auto store = std::make_shared<KeyValueStore>(file());
  KeyValueStore::setShared(store);
  store->set("gold", 3.0);
  KeyValueStore::flushShared();
  EXPECT_EQ(readJson(file()).at("gold"), 3.0);
  KeyValueStore::setShared(nullptr);
  // Restores XDG_DATA_HOME, or removes it if it was unset, so later tests see the environment they
  // started with.
  data ? setenv("XDG_DATA_HOME", data->c_str(), 1) : unsetenv("XDG_DATA_HOME");
}

TEST(KeyValueStorePath, TheStoreLivesInTheUsersDataFolder) {
  struct Case {
    const char* name;
    const char* dataHome;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"set", "/data/here", "/data/here/marenta1522/store.json"},
      {"unset", nullptr, "/home/ada/.local/share/marenta1522/store.json"},
      {"relative, so ignored", "data", "/home/ada/.local/share/marenta1522/store.json"},
  };
  // HOME and XDG_DATA_HOME are saved here and restored at the end, so other tests are not
  // affected.
  const char* savedHome = std::getenv("HOME");
  const char* savedData = std::getenv("XDG_DATA_HOME");
  const std::optional<std::string> home = savedHome ? std::optional<std::string>(savedHome) : std::nullopt;
  const std::optional<std::string> data = savedData ? std::optional<std::string>(savedData) : std::nullopt;
  setenv("HOME", "/home/ada", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.dataHome) {
      setenv("XDG_DATA_HOME", c.dataHome, 1);
    } else {
      unsetenv("XDG_DATA_HOME");
    }
    EXPECT_EQ(KeyValueStore::defaultPath(), c.expected);
  }
  home ? setenv("HOME", home->c_str(), 1) : unsetenv("HOME");
  data ? setenv("XDG_DATA_HOME", data->c_str(), 1) : unsetenv("XDG_DATA_HOME");
}

// A running key_value_store_writer whose output is read line by line.
class Writer {
 public:
  explicit Writer(const std::filesystem::path& store) {
    int fds[2];
    // O_CLOEXEC keeps both pipe ends out of the child. The child gets the write end only through
    // the dup2 onto stdout, where the new descriptor does not inherit the flag.
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    const std::string program = TV_KEY_VALUE_STORE_WRITER;
    const std::string path = store.string();
    char* const arguments[] = {const_cast<char*>(program.c_str()), const_cast<char*>(path.c_str()), nullptr};
    // The program path comes from TV_KEY_VALUE_STORE_WRITER, and the store path is its single
    // argument.
    const int spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    // Closing the parent's write end lets reads reach end-of-file once the child exits.
    close(fds[1]);
    if (spawned != 0) {
      close(fds[0]);
      throw std::runtime_error("cannot start " + program);
    }
    // A FILE stream lets line() use getline.
    output_ = fdopen(fds[0], "r");
  }
  ~Writer() {
    // Kills and reaps the child before closing the pipe.
    kill();
    if (output_) fclose(output_);
  }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  // The next line, or nothing once the writer has gone.
  std::optional<std::string> line() {
    char* text = nullptr;
    size_t capacity = 0;
    const ssize_t length = getline(&text, &capacity, output_);
    std::optional<std::string> result;
    // getline returns -1 at end of file, which leaves the result empty. Otherwise the trailing
    // newline is dropped when there is one.
    if (length > 0) result = std::string(text, static_cast<size_t>(length) - (text[length - 1] == '\n' ? 1 : 0));
    free(text);
    return result;
  }

  void kill() {
    // pid_ is 0 after a kill, so calling kill again, as the destructor does, does nothing.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    // Reaping the child keeps it from lingering as a zombie across 200 runs.
    waitpid(pid_, &status, 0);
    pid_ = 0;
  }

 private:
  pid_t pid_ = 0;
  FILE* output_ = nullptr;
};

int64_t savedStep(const std::string& line) {
  // A starts-with test: "saved 42" gives 42, and any other line gives -1.
  return line.rfind("saved ", 0) == 0 ? std::stoll(line.substr(6)) : -1;
}

TEST(KeyValueStoreCrash, AKilledWriterLeavesAFileThatHoldsEveryCompletedWrite) {
  TempFolder folder;
  const std::filesystem::path file = folder.path() / "store.json";
  // A fixed seed makes every run kill at the same points.
  std::mt19937 random(1522);
  // The same file is reused across runs and each writer continues from its counter, so confirmed
  // steps accumulate.
  int64_t confirmed = 0;
  for (int run = 0; run < 200; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    {
      Writer writer(file);
      // Kill at once (while it opens the store), or after a random number of saved steps.
      const int wait = static_cast<int>(random() % 5) - 1;
      if (wait >= 0) {
        ASSERT_EQ(writer.line(), "ready");
        for (int seen = 0; seen < wait;) {
          const std::optional<std::string> line = writer.line();
          ASSERT_TRUE(line.has_value()) << "the writer stopped";
          if (const int64_t step = savedStep(*line); step >= 0) {
            confirmed = std::max(confirmed, step);
            ++seen;
          }
        }
      }
      writer.kill();
      // Steps confirmed before the kill but not yet read count too.
      while (const std::optional<std::string> line = writer.line()) confirmed = std::max(confirmed, savedStep(*line));
    }
    // Until some step is confirmed, the file may not exist yet.
    if (confirmed == 0) continue;
    ASSERT_TRUE(std::filesystem::exists(file));
    nlohmann::json json;
    ASSERT_NO_THROW(json = readJson(file));
    const double counter = json.at("counter").get<double>();
    ASSERT_GE(counter, static_cast<double>(confirmed));
    // Every key holds its newest confirmed step or a later one.
    for (int64_t key = 0; key < 16 && key <= confirmed; ++key) {
      // The newest step up to `confirmed` that wrote key k. For confirmed 37 and k 3 it is 37 -
      // (34 % 16) = 35, and 35 % 16 = 3. Key 0 with confirmed below 16 gives 0 and is skipped,
      // because no step 0 is ever written.
      const int64_t newest = confirmed - ((confirmed - key) % 16);
      if (newest <= 0) continue;
      ASSERT_GE(json.at("key" + std::to_string(key)).get<double>(), static_cast<double>(newest));
    }
    ASSERT_TRUE(json.at("list").is_array());
  }
  // Over the 200 runs the writers must make real progress, not just die while opening.
  EXPECT_GT(confirmed, 100);
  // No kill left a file that the next writer found unreadable.
  EXPECT_FALSE(std::filesystem::exists(file.string() + ".unreadable"));
}

}  // namespace
