/*
 * Maps the game's dynamic values onto the kinds the key-value store can hold, and back. Each
 * public operation first awaits the store's shared instance and then makes one call on it;
 * toStored and fromStored convert on the way in and out.
 */
#include "terravox/Persistence.h"

#include <memory>
#include <utility>
#include <variant>

#include "platform/Console.h"
#include "platform/KeyValueStore.h"

namespace terravox {

namespace {

using platform::KeyValueStore;
using platform::Value;

bool isTextList(const Value& value) {
  // An empty list passes this test and is stored as an empty text list; one non-text item sends
  // the whole list to its text form.
  if (!value.isList()) return false;
  for (const Value& item : value.asList()) {
    if (!item.isString()) return false;
  }
  return true;
}

KeyValueStore::StoredValue toStored(const Value& value) {
  // Order matters: doubles and bools are tested before lists, and everything left over falls
  // through to toString.
  if (value.isDouble()) return value.asDouble();
  if (value.isBool()) return value.asBool();
  if (isTextList(value)) {
    KeyValueStore::StringList list;
    for (const Value& item : value.asList()) list.push_back(item.asString());
    return list;
  }
  return value.toString();
}

Value fromStored(const KeyValueStore::StoredValue& stored) {
  return std::visit(
      [](const auto& held) -> Value {
        using Held = std::decay_t<decltype(held)>;
        // Only the text list has to be rebuilt into a ValueList; every other held kind converts
        // directly.
        if constexpr (std::is_same_v<Held, KeyValueStore::StringList>) {
          platform::ValueList list;
          for (const std::string& item : held) list.emplace_back(item);
          return Value(std::move(list));
        } else {
          return Value(held);
        }
      },
      stored);
}

}  // namespace

platform::Future<void> Persistence::set(std::string key, platform::Value value) {
  const std::shared_ptr<KeyValueStore> store = co_await KeyValueStore::getInstance();
  // The disk write completes later on the store's own thread; its failure is reported there.
  store->set(key, toStored(value));
}

platform::Future<platform::Value> Persistence::get(std::string key, platform::Value def) {
  const std::shared_ptr<KeyValueStore> store = co_await KeyValueStore::getInstance();
  // def is returned only when the store has no entry for the key.
  if (const auto stored = store->get(key)) {
    platform::Console::print("found" + key);
    co_return fromStored(*stored);
  }
  platform::Console::print("not found" + key);
  co_return def;
}

platform::Future<void> Persistence::remove(std::string key) {
  const std::shared_ptr<KeyValueStore> store = co_await KeyValueStore::getInstance();
  store->remove(key);
}

platform::Future<void> Persistence::reset() {
  const std::shared_ptr<KeyValueStore> store = co_await KeyValueStore::getInstance();
  store->clear();
}

}  // namespace terravox
