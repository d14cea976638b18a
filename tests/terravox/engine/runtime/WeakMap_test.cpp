/*
 * Exercises WeakMap, which keys either WeakMapKey objects, told apart by each object's uniqueId
 * rather than by value or address, or plain values compared by equality. A stored null Value, null
 * pointer or empty optional counts as absent. Tracked counts live values, so the lifetime tests
 * show that an entry dies with its key and never keeps it alive, that keys and maps may be
 * destroyed in either order, and that a value owning other keys of the same map makes removal
 * cascade. A moved map keeps its entries and that link to their keys.
 */
#include "terravox/engine/WeakMap.h"

#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Value.h"

namespace terravox::engine {
namespace {

// An engine object as a cache key: equal in value to another does not make it the same key.
struct Thing : WeakMapKey {
  explicit Thing(int v = 0) : value(v) {}
  int value;
};

// Counts how many values are alive, to see when a map lets go of them.
struct Tracked {
  // Raises the shared counter on construction and lowers it on destruction, so *alive always
  // equals the number of Tracked instances still alive.
  explicit Tracked(int* alive) : alive(alive) { ++*alive; }
  ~Tracked() { --*alive; }
  int* alive;
};

TEST(WeakMap, ObjectKeysCompareByIdentity) {
  WeakMap<Thing, int> map;
  Thing a(1);
  // Same value 1 as a but a separate key, since identity decides and not value.
  Thing b(1);
  map.set(a, 10);
  map.set(b, 20);
  ASSERT_NE(map.get(a), nullptr);
  EXPECT_EQ(*map.get(a), 10);
  EXPECT_EQ(*map.get(b), 20);

  map.set(a, 11);
  EXPECT_EQ(*map.get(a), 11);
  // add on an existing key overwrites as set does: b's 20 becomes 21.
  map.add(b, 21);
  EXPECT_EQ(*map.get(b), 21);

  // A copy is another object.
  const Thing copy(a);
  // Copying a WeakMapKey gives the copy a fresh uniqueId instead of a's, which is why the lookup
  // that follows misses.
  EXPECT_NE(copy.uniqueId(), a.uniqueId());
  EXPECT_EQ(map.get(copy), nullptr);
}

TEST(WeakMap, ValueKeysCompareByValue) {
  WeakMap<std::string, int> byText;
  byText.set(std::string("geometry"), 1);
  // A different string object with the same text, so it replaces the entry stored under "geometry"
  // and the lookup gives 2.
  byText.set("geo" + std::string("metry"), 2);
  ASSERT_NE(byText.get("geometry"), nullptr);
  EXPECT_EQ(*byText.get("geometry"), 2);
  EXPECT_EQ(byText.get("material"), nullptr);

  WeakMap<int64_t, std::vector<int>> byNumber;
  byNumber.set(36160, {1, 2});
  EXPECT_EQ(*byNumber.get(36160), (std::vector<int>{1, 2}));
  EXPECT_TRUE(byNumber.contains(36160));
  EXPECT_FALSE(byNumber.contains(36161));
}

TEST(WeakMap, ANullValueCountsAsAbsent) {
  Thing key;
  WeakMap<Thing, platform::Value> values;
  // The null Value is stored but contains() reports false; an empty ValueMap is not null and
  // counts as present.
  values.set(key, nullptr);
  EXPECT_FALSE(values.contains(key));
  values.set(key, platform::ValueMap{});
  EXPECT_TRUE(values.contains(key));

  WeakMap<std::string, std::shared_ptr<int>> pointers;
  pointers.set("p", nullptr);
  EXPECT_FALSE(pointers.contains("p"));
  pointers.set("p", std::make_shared<int>(0));
  EXPECT_TRUE(pointers.contains("p"));

  WeakMap<bool, std::optional<int>> optionals;
  optionals.set(true, std::nullopt);
  EXPECT_FALSE(optionals.contains(true));
  // 0 is a present value; only nullopt counts as absent.
  optionals.set(true, 0);
  EXPECT_TRUE(optionals.contains(true));
}

TEST(WeakMap, RemoveAndClear) {
  WeakMap<Thing, int> objects;
  WeakMap<std::string, int> values;
  Thing a;
  Thing b;
  objects.set(a, 1);
  objects.set(b, 2);
  values.set("a", 1);
  values.set("b", 2);

  objects.remove(a);
  values.remove("a");
  EXPECT_EQ(objects.get(a), nullptr);
  EXPECT_EQ(values.get("a"), nullptr);
  EXPECT_EQ(*objects.get(b), 2);
  objects.remove(a);  // absent: nothing happens

  objects.clear();
  values.clear();
  EXPECT_EQ(objects.get(b), nullptr);
  EXPECT_EQ(values.get("b"), nullptr);

  // Usable again after clearing.
  objects.set(b, 3);
  values.set("b", 3);
  EXPECT_EQ(*objects.get(b), 3);
  EXPECT_EQ(*values.get("b"), 3);
}

TEST(WeakMap, AnEntryNeitherKeepsItsKeyAliveNorOutlivesIt) {
  int alive = 0;
  WeakMap<Thing, std::shared_ptr<Tracked>> map;
  auto key = std::make_shared<Thing>();
  std::weak_ptr<Thing> watch = key;
  map.set(*key, std::make_shared<Tracked>(&alive));
  EXPECT_EQ(alive, 1);

  // Dropping the only owner destroys the key and with it the map's value, so alive falls from 1 to
  // 0 without any remove call, and watch expiring shows the map held no strong reference to the
  // key.
  key.reset();
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(alive, 0);
}

TEST(WeakMap, ANewObjectAtADeadObjectsAddressFindsNothing) {
  WeakMap<Thing, int> map;
  // Placement new into the same storage puts the second Thing at the first one's address, so a map
  // that keyed by address would find the old entry.
  alignas(Thing) unsigned char storage[sizeof(Thing)];
  Thing* first = new (storage) Thing(1);
  // The id is read before destruction so it can be compared with the object that later reuses the
  // address.
  const uint64_t firstId = first->uniqueId();
  map.set(*first, 1);
  first->~Thing();

  Thing* second = new (storage) Thing(1);
  EXPECT_NE(second->uniqueId(), firstId);
  EXPECT_EQ(map.get(*second), nullptr);
  second->~Thing();
}

TEST(WeakMap, KeysAndMapsMayDieInEitherOrder) {
  int alive = 0;
  auto key = std::make_unique<Thing>();
  {
    WeakMap<Thing, std::shared_ptr<Tracked>> map;
    map.set(*key, std::make_shared<Tracked>(&alive));
  }
  // Leaving the scope destroyed the map, which released its value while the key was still alive.
  EXPECT_EQ(alive, 0);
  key.reset();  // its map is gone already

  // One key in several maps, and a map cleared before the key goes.
  WeakMap<Thing, std::shared_ptr<Tracked>> first;
  WeakMap<Thing, std::shared_ptr<Tracked>> second;
  {
    Thing shared;
    first.set(shared, std::make_shared<Tracked>(&alive));
    second.set(shared, std::make_shared<Tracked>(&alive));
    // Clearing first drops only its own value; second still holds one, so alive stays 1 until the
    // key is destroyed at the end of the scope.
    first.clear();
    EXPECT_EQ(alive, 1);
  }
  // The key's destruction removed its entry from second as well.
  EXPECT_EQ(alive, 0);
}

TEST(WeakMap, AValueMayOwnAnotherKeyOfTheSameMap) {
  // Removing the outer entry destroys the key it owns, whose entry then leaves the same map, and so on down.
  struct Node : WeakMapKey {};
  WeakMap<Node, std::shared_ptr<Node>> map;
  Node root;
  // Builds child holding grandchild, whose own entry holds another Node, so each value is the only
  // owner of the next key in the chain.
  auto chain = [&map] {
    auto grandchild = std::make_shared<Node>();
    map.set(*grandchild, std::make_shared<Node>());
    auto child = std::make_shared<Node>();
    map.set(*child, std::move(grandchild));
    return child;
  };

  auto child = chain();
  std::weak_ptr<Node> watch = child;
  map.set(root, std::move(child));
  // watch expiring shows child was freed inside this single remove call.
  map.remove(root);
  EXPECT_TRUE(watch.expired());

  // The same through replacement and clearing.
  child = chain();
  watch = child;
  map.set(root, std::move(child));
  // Replacing the value with nullptr also leaves root counting as absent, by the null rule.
  map.set(root, nullptr);
  EXPECT_TRUE(watch.expired());

  child = chain();
  watch = child;
  map.set(root, std::move(child));
  map.clear();
  EXPECT_TRUE(watch.expired());
  // root itself is still alive, yet clear left it without an entry.
  EXPECT_EQ(map.get(root), nullptr);
}

TEST(WeakMap, AMovedMapKeepsItsEntriesAndTheirLifetimes) {
  int alive = 0;
  auto key = std::make_unique<Thing>();
  WeakMap<Thing, std::shared_ptr<Tracked>> original;
  original.set(*key, std::make_shared<Tracked>(&alive));
  // After the move the entry must stay tied to the key, so the key's later destruction still
  // releases its Tracked.
  WeakMap<Thing, std::shared_ptr<Tracked>> moved(std::move(original));
  EXPECT_NE(moved.get(*key), nullptr);
  key.reset();
  // 0 shows the key's destruction reached the map it was moved into.
  EXPECT_EQ(alive, 0);
}

TEST(WeakMap, WorksThroughACommonBaseOfDifferentKinds) {
  struct Material : WeakMapKey {};
  struct Texture : WeakMapKey {};
  // Keyed by the common base, so different derived kinds share one map and are still told apart by
  // identity.
  WeakMap<WeakMapKey, platform::Value> properties;
  Material material;
  Texture texture;
  properties.set(material, platform::ValueMap{{"program", 3}});
  properties.set(texture, platform::ValueMap{{"__webglTexture", 7}});
  platform::Value* entry = properties.get(material);
  ASSERT_NE(entry, nullptr);
  (*entry)["version"] = 2;
  EXPECT_EQ(properties.get(material)->get("version"), platform::Value(2));
  EXPECT_EQ(properties.get(texture)->get("__webglTexture"), platform::Value(7));
}

}  // namespace
}  // namespace terravox::engine
