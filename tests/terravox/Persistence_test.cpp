// Persistence over a real key-value store in a temporary folder, on a virtual loop.

#include "terravox/Persistence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/Console.h"
#include "platform/EventLoop.h"
#include "platform/KeyValueStore.h"
#include "support/TempFolder.h"

namespace terravox {
namespace {

using platform::Value;
using platform::ValueList;

// Each test gets a store file in its own temporary folder and a virtual loop. The destructor body
// runs before the members are destroyed, so the shared store is released while its folder still
// exists.
class PersistenceTest : public ::testing::Test {
 protected:
  PersistenceTest() { open(); }
  ~PersistenceTest() override { platform::KeyValueStore::setShared(nullptr); }

  // Opens the store file again, as the next run of the game does.
  void open() {
    // The previous store is released before a fresh one is built on the same file, so reads come
    // from what was written there.
    platform::KeyValueStore::setShared(nullptr);
    platform::KeyValueStore::setShared(std::make_shared<platform::KeyValueStore>(folder.path() / "store.json"));
  }

  // Runs the virtual loop until nothing is pending, so the store's work on this future has had its
  // turn before the result is taken.
  template <typename T>
  T await(const platform::Future<T>& future) {
    loop.runUntilIdle();
    EXPECT_TRUE(future.isReady());
    return future.get();
  }

  terravox_test::TempFolder folder;
  platform::EventLoop loop{platform::EventLoop::ClockKind::Virtual};
};

TEST_F(PersistenceTest, AValueIsStoredByItsKindAndReadBackAsStoredAfterReopening) {
  struct Case {
    const char* key;
    Value value;
    Value expected;
  };
  // The kind stored decides the kind read back: the integer 12 returns as the text "12", a double
  // stays a double, and a list stays a list only when every element is a text.
  const std::vector<Case> cases = {
      {"gold", 12, "12"},
      {"bank", 12.0, 12.0},
      {"donequest", true, true},
      {"pair", ValueList{"a", "b"}, ValueList{"a", "b"}},
      {"text", "120.5", "120.5"},
      // Only a list of texts is a list; anything else becomes its text.
      {"mixed", ValueList{1, "a"}, "[1, a]"},
  };
  // Everything is written first, and then the store is reopened, so each read comes from the file.
  for (const Case& c : cases) await(Persistence::set(c.key, c.value));
  open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // The default 99.0 never shows, since every key was written. The kind is checked as well as
    // the value.
    const Value read = await(Persistence::get(c.key, 99.0));
    EXPECT_EQ(read.kind(), c.expected.kind());
    EXPECT_EQ(read, c.expected);
  }
}

TEST_F(PersistenceTest, GetSaysWhetherTheKeyWasFoundAndGivesTheDefaultOtherwise) {
  await(Persistence::set("health", 0.5));
  platform::Console::Capture capture;
  EXPECT_EQ(await(Persistence::get("health", 1.0)), Value(0.5));
  EXPECT_TRUE(await(Persistence::get("gold")).isNull());
  EXPECT_EQ(await(Persistence::get("bank", 0.0)), Value(0.0));
  // get logs "found" or "not found" joined straight to the key. Without a default, a missing key
  // gives null.
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{"foundhealth", "not foundgold", "not foundbank"}));
}

TEST_F(PersistenceTest, RemoveTakesOneKeyAndResetEveryKeyAlsoAfterReopening) {
  for (const char* key : {"gold", "bank", "sword", "torch"}) await(Persistence::set(key, true));
  await(Persistence::remove("sword"));
  // Removing a key that was never saved still completes.
  await(Persistence::remove("never saved"));
  open();
  EXPECT_TRUE(await(Persistence::get("sword")).isNull());
  EXPECT_EQ(await(Persistence::get("torch")), Value(true));

  // reset clears every remaining key, and reopening shows the clearing reached the file.
  await(Persistence::reset());
  open();
  for (const char* key : {"gold", "bank", "torch"}) {
    SCOPED_TRACE(key);
    EXPECT_TRUE(await(Persistence::get(key)).isNull());
  }
}

TEST_F(PersistenceTest, AValueTheStoreRefusesFailsTheFutureWithoutThrowing) {
  await(Persistence::set("health", 0.5));
  platform::Future<void> refused;
  // The store refuses NaN. set still returns a future instead of throwing, and the failure shows
  // in that future.
  ASSERT_NO_THROW(refused = Persistence::set("health", std::nan("")));
  loop.runUntilIdle();
  ASSERT_TRUE(refused.isReady());
  EXPECT_TRUE(refused.hasError());
  // The refused write leaves the earlier 0.5 in place.
  EXPECT_EQ(await(Persistence::get("health")), Value(0.5));
}

}  // namespace
}  // namespace terravox
