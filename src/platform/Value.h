#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace platform {

// Base of every engine object that a Value can hold by shared handle (nodes, textures, materials, ...).
class DynamicObject {
 public:
  virtual ~DynamicObject() = default;
};

// Thrown when a Value is read as a kind it does not hold, or a map key or list index is missing.
class ValueError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Value;
class ValueMap;
using ValueList = std::vector<Value>;

// The dynamic value of the string-keyed maps that cross module boundaries: options, parameters, event actions,
// user data, menu entries and protocol JSON. Lists and maps have value semantics (a copy is a deep copy);
// an object handle is shared.
class Value {
 public:
  enum class Kind { Null, Bool, Integer, Double, String, List, Map, Object };

  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool b) : data_(b) {}
  template <typename T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
  Value(T i) : data_(static_cast<int64_t>(i)) {}
  Value(double d) : data_(d) {}
  Value(float f) : data_(static_cast<double>(f)) {}
  Value(const char* s) : data_(std::string(s)) {}
  Value(std::string s) : data_(std::move(s)) {}
  Value(std::string_view s) : data_(std::string(s)) {}
  Value(ValueList list);
  Value(ValueMap map);
  template <typename T, std::enable_if_t<std::is_base_of_v<DynamicObject, T>, int> = 0>
  Value(std::shared_ptr<T> object) : data_(object ? Data(std::shared_ptr<DynamicObject>(std::move(object))) : Data()) {}

  Value(const Value& other);
  Value(Value&& other) noexcept = default;
  Value& operator=(const Value& other);
  Value& operator=(Value&& other) noexcept = default;
  ~Value();

  Kind kind() const { return static_cast<Kind>(data_.index()); }
  bool isNull() const { return kind() == Kind::Null; }
  bool isBool() const { return kind() == Kind::Bool; }
  bool isInt() const { return kind() == Kind::Integer; }
  bool isDouble() const { return kind() == Kind::Double; }
  bool isNumber() const { return isInt() || isDouble(); }
  bool isString() const { return kind() == Kind::String; }
  bool isList() const { return kind() == Kind::List; }
  bool isMap() const { return kind() == Kind::Map; }
  bool isObject() const { return kind() == Kind::Object; }

  // Readers throw ValueError on a kind mismatch; asDouble also reads integers.
  bool asBool() const;
  int64_t asInt() const;
  double asDouble() const;
  const std::string& asString() const;
  const ValueList& asList() const;
  ValueList& asList();
  const ValueMap& asMap() const;
  ValueMap& asMap();
  std::shared_ptr<DynamicObject> asObject() const;
  // The held object as T, or null when it is not a T (or nothing is held).
  template <typename T>
  std::shared_ptr<T> asObject() const {
    if (!isObject()) return nullptr;
    return std::dynamic_pointer_cast<T>(std::get<std::shared_ptr<DynamicObject>>(data_));
  }

  // Map access: `operator[]` turns a null value into an empty map and inserts missing keys as null.
  Value& operator[](const std::string& key);
  Value& operator[](const char* key) { return (*this)[std::string(key)]; }
  const Value& at(const std::string& key) const;  // throws when absent
  bool contains(const std::string& key) const;    // false for non-maps
  // The value under key, or null when this is not a map or the key is absent.
  const Value& get(const std::string& key) const;

  // List access (bounds-checked).
  Value& operator[](size_t index);
  const Value& operator[](size_t index) const;
  size_t size() const;  // entries of a list or map, characters of a string, else 0

  // Name of the kind as the messages print it: "Null", "bool", "int", "double", "String", "List", "Map", "Object".
  std::string typeName() const;

  // Text form: numbers as the game prints them (whole doubles keep ".0"), lists as "[a, b]", maps as "{k: v}".
  std::string toString() const;
  // Lists and maps nest at most this deep in the JSON text `fromJson` reads unless told otherwise.
  static constexpr size_t maxJsonDepth = 512;
  // JSON text (objects print as null).
  std::string toJson() const;
  // The value of JSON text; throws ValueError on malformed input and on lists and maps nested deeper than
  // `maxDepth`, which it checks before parsing.
  static Value fromJson(std::string_view text, size_t maxDepth = maxJsonDepth);

  friend bool operator==(const Value& a, const Value& b);
  friend bool operator!=(const Value& a, const Value& b) { return !(a == b); }

 private:
  using Data = std::variant<std::monostate, bool, int64_t, double, std::string, std::unique_ptr<ValueList>,
                            std::unique_ptr<ValueMap>, std::shared_ptr<DynamicObject>>;
  Data data_;
};

// A string-keyed map that keeps its keys in insertion order (the order JSON and option maps are written in).
class ValueMap {
 public:
  using Entry = std::pair<std::string, Value>;
  using iterator = std::vector<Entry>::iterator;
  using const_iterator = std::vector<Entry>::const_iterator;

  ValueMap() = default;
  ValueMap(std::initializer_list<Entry> entries);
  ValueMap(const ValueMap& other) : entries_(other.entries_) {}
  ValueMap(ValueMap&& other) noexcept : entries_(std::move(other.entries_)) {}
  ValueMap& operator=(const ValueMap& other);
  ValueMap& operator=(ValueMap&& other) noexcept;

  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  bool contains(const std::string& key) const { return find(key) != nullptr; }
  const Value* find(const std::string& key) const;
  Value* find(const std::string& key);
  const Value& at(const std::string& key) const;  // throws ValueError when absent
  Value& operator[](const std::string& key);      // inserts null at the end when absent
  // Replaces the value in place when the key exists, else appends.
  void set(const std::string& key, Value value);
  bool erase(const std::string& key);
  void clear();
  std::vector<std::string> keys() const;

  iterator begin() { return entries_.begin(); }
  iterator end() { return entries_.end(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }

  // Equal when both hold the same keys with equal values, in any order.
  friend bool operator==(const ValueMap& a, const ValueMap& b);

 private:
  ptrdiff_t indexOf(const std::string& key) const;

  std::vector<Entry> entries_;
  // Built on demand for larger maps so lookups stay cheap; cleared whenever positions change.
  mutable std::unordered_map<std::string, size_t> index_;
};

// Formats a number the way the game's texts show it: shortest round-trip digits, whole values with ".0",
// exponent form below 1e-6 and from 1e21 ("1e-7", "1e+21"), "NaN", "Infinity", "-Infinity".
std::string formatDouble(double value);

}  // namespace platform
