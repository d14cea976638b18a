// Writes to a key-value store in a loop until it is killed, for the crash test of KeyValueStore_test.cpp.
//
//   key_value_store_writer <store file>
//
// Continues from the "counter" the store holds. Step i writes "key<i % 16>" = i, "list" = ["i", "i + 1"] and then
// "counter" = i, and prints "saved i" once the future of the counter's write has completed, that is once the file
// holds step i. "ready" is printed after the store was opened. At most three steps wait for the disk at a time,
// so several steps share one flush.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/Console.h"
#include "platform/EventLoop.h"
#include "platform/KeyValueStore.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <store file>\n", argv[0]);
    return 2;
  }
  platform::EventLoop loop;
  platform::KeyValueStore store(argv[1]);
  int64_t step = 0;
  if (const auto counter = store.get("counter")) step = static_cast<int64_t>(std::get<double>(*counter));
  platform::Console::print("ready");

  int waiting = 0;
  while (true) {
    ++step;
    const double value = static_cast<double>(step);
    store.set("key" + std::to_string(step % 16), value);
    store.set("list", platform::KeyValueStore::StringList{std::to_string(step), std::to_string(step + 1)});
    ++waiting;
    store.set("counter", value).onComplete([step, &waiting](const platform::Future<void>& saved) {
      --waiting;
      if (!saved.hasError()) platform::Console::print("saved " + std::to_string(step));
    });
    while (waiting >= 3) loop.runOnce(std::chrono::milliseconds(100));
    loop.runUntilIdle();
  }
}
