/*
 * Tracks one-shot timers in a single static registry tied to one event loop, so they can all be
 * cancelled together. start arms a timer and records its id, the timer removes its own id before
 * running the callback, and cancelAll cancels the recorded ids and forgets the loop.
 */
#include "terravox/PlainDelays.h"

#include <chrono>
#include <exception>
#include <string>
#include <unordered_set>
#include <utility>

#include "platform/Console.h"

namespace terravox {

namespace {

struct Pending {
  platform::EventLoop* loop = nullptr;
  std::unordered_set<platform::EventLoop::TimerId> ids;
};

Pending& pending() {
  static Pending registry;
  return registry;
}

}  // namespace

void PlainDelays::start(int64_t milliseconds, Callback callback) {
  platform::EventLoop& loop = platform::EventLoop::current();
  Pending& registry = pending();
  // Delays of a loop that is no longer current went with it.
  if (registry.loop != &loop) {
    registry.ids.clear();
    registry.loop = &loop;
  }
  // The id lives in a shared box because the callback is built before startTimer returns the id it
  // must later erase.
  auto id = std::make_shared<platform::EventLoop::TimerId>(0);
  *id = loop.startTimer(std::chrono::milliseconds(milliseconds), [id, callback = std::move(callback)] {
    // Erased before the callback runs, so a callback that starts new delays or reads pendingCount
    // no longer sees itself.
    pending().ids.erase(*id);
    try {
      callback();
    } catch (const std::exception& error) {
      platform::Console::print(std::string("delayed call failed: ") + error.what());
    } catch (...) {
      platform::Console::print("delayed call failed");
    }
  });
  registry.ids.insert(*id);
}

void PlainDelays::cancelAll() {
  Pending& registry = pending();
  // When called off the owning loop, or with no loop current, the timers are only forgotten, not
  // cancelled.
  if (registry.loop != nullptr && platform::EventLoop::currentOrNull() == registry.loop) {
    for (const platform::EventLoop::TimerId id : registry.ids) registry.loop->cancelTimer(id);
  }
  registry.ids.clear();
  registry.loop = nullptr;
}

size_t PlainDelays::pendingCount() { return pending().ids.size(); }

}  // namespace terravox
