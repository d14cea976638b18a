/*
 * Implements a dynamic value that is null, bool, 64-bit integer, double, string, list, ordered map
 * or shared object. Accessors check the kind and throw ValueError on a mismatch. JSON goes through
 * nlohmann's ordered_json, and `formatDouble` supplies the text of doubles. Lists and maps are
 * owned through unique_ptr and deep-copied on copy, while objects are shared by pointer. ValueMap
 * keeps its entries in insertion order and builds a key-to-position index lazily once it is large;
 * operations that shift positions clear the index, so the next lookup rebuilds it.
 */
#include "platform/Value.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "platform/JsonNesting.h"

namespace platform {

namespace {

// Maps with fewer entries than this are searched linearly, and larger ones through `index_`.
constexpr size_t kIndexThreshold = 16;

// `get` returns this shared null by reference for absent keys and for values that are not maps.
const Value& nullValue() {
  static const Value null;
  return null;
}

// Asking a string for `asInt` throws "Value is String, not int".
[[noreturn]] void kindError(const Value& value, const char* wanted) {
  throw ValueError(std::string("Value is ") + value.typeName() + ", not " + wanted);
}

using Json = nlohmann::ordered_json;

// Recurses once per level: the text was checked for its nesting before it was parsed.
Value fromJsonNode(const Json& node) {
  switch (node.type()) {
    case Json::value_t::null:
      return Value();
    case Json::value_t::boolean:
      return Value(node.get<bool>());
    case Json::value_t::number_integer:
      return Value(node.get<int64_t>());
    case Json::value_t::number_unsigned: {
      const auto u = node.get<uint64_t>();
      // Unsigned values above INT64_MAX become doubles and lose digits beyond 53 bits:
      // 18446744073709551615 becomes about 1.8446744073709552e19.
      if (u <= static_cast<uint64_t>(INT64_MAX)) return Value(static_cast<int64_t>(u));
      return Value(static_cast<double>(u));
    }
    case Json::value_t::number_float:
      return Value(node.get<double>());
    case Json::value_t::string:
      return Value(node.get<std::string>());
    case Json::value_t::array: {
      ValueList list;
      list.reserve(node.size());
      for (const auto& item : node) list.push_back(fromJsonNode(item));
      return Value(std::move(list));
    }
    case Json::value_t::object: {
      ValueMap map;
      // ordered_json yields the members in document order, so the map keeps that order.
      for (const auto& [key, item] : node.items()) map.set(key, fromJsonNode(item));
      return Value(std::move(map));
    }
    default:
      // Binary and discarded nodes become null.
      return Value();
  }
}

Json toJsonNode(const Value& value) {
  switch (value.kind()) {
    case Value::Kind::Null:
    case Value::Kind::Object:
      // Objects have no JSON form and are written as null, like Null itself.
      return nullptr;
    case Value::Kind::Bool:
      return value.asBool();
    case Value::Kind::Integer:
      return value.asInt();
    case Value::Kind::Double: {
      const double d = value.asDouble();
      // JSON has no NaN or infinity; they travel as null like the browser's encoder does.
      if (!std::isfinite(d)) return nullptr;
      return d;
    }
    case Value::Kind::String:
      return value.asString();
    case Value::Kind::List: {
      Json array = Json::array();
      for (const auto& item : value.asList()) array.push_back(toJsonNode(item));
      return array;
    }
    case Value::Kind::Map: {
      Json object = Json::object();
      for (const auto& [key, item] : value.asMap()) object[key] = toJsonNode(item);
      return object;
    }
  }
  return nullptr;
}

}  // namespace

// ---- Value ----

Value::Value(ValueList list) : data_(std::make_unique<ValueList>(std::move(list))) {}
Value::Value(ValueMap map) : data_(std::make_unique<ValueMap>(std::move(map))) {}
Value::~Value() = default;

// The copy delegates to the assignment, which replaces `data_` according to the other value's
// kind.
Value::Value(const Value& other) {
  *this = other;
}

Value& Value::operator=(const Value& other) {
  // A self-assignment returns early, before any element is copied.
  if (this == &other) return *this;
  switch (other.kind()) {
    case Kind::List:
      // Deep copy: every element is copied, recursing once per nesting level.
      data_ = std::make_unique<ValueList>(*std::get<std::unique_ptr<ValueList>>(other.data_));
      break;
    case Kind::Map:
      data_ = std::make_unique<ValueMap>(*std::get<std::unique_ptr<ValueMap>>(other.data_));
      break;
    case Kind::Null:
      data_ = std::monostate{};
      break;
    case Kind::Bool:
      data_ = std::get<bool>(other.data_);
      break;
    case Kind::Integer:
      data_ = std::get<int64_t>(other.data_);
      break;
    case Kind::Double:
      data_ = std::get<double>(other.data_);
      break;
    case Kind::String:
      data_ = std::get<std::string>(other.data_);
      break;
    case Kind::Object:
      // Objects are not copied; both values share the same object.
      data_ = std::get<std::shared_ptr<DynamicObject>>(other.data_);
      break;
  }
  return *this;
}

bool Value::asBool() const {
  if (!isBool()) kindError(*this, "bool");
  return std::get<bool>(data_);
}

int64_t Value::asInt() const {
  if (!isInt()) kindError(*this, "int");
  return std::get<int64_t>(data_);
}

double Value::asDouble() const {
  // Integers are also read as doubles, so Value(3).asDouble() is 3.0; `asInt` does not accept a
  // double.
  if (isInt()) return static_cast<double>(std::get<int64_t>(data_));
  if (!isDouble()) kindError(*this, "double");
  return std::get<double>(data_);
}

const std::string& Value::asString() const {
  if (!isString()) kindError(*this, "String");
  return std::get<std::string>(data_);
}

const ValueList& Value::asList() const {
  if (!isList()) kindError(*this, "List");
  return *std::get<std::unique_ptr<ValueList>>(data_);
}

ValueList& Value::asList() {
  if (!isList()) kindError(*this, "List");
  return *std::get<std::unique_ptr<ValueList>>(data_);
}

const ValueMap& Value::asMap() const {
  if (!isMap()) kindError(*this, "Map");
  return *std::get<std::unique_ptr<ValueMap>>(data_);
}

ValueMap& Value::asMap() {
  if (!isMap()) kindError(*this, "Map");
  return *std::get<std::unique_ptr<ValueMap>>(data_);
}

std::shared_ptr<DynamicObject> Value::asObject() const {
  if (!isObject()) kindError(*this, "Object");
  return std::get<std::shared_ptr<DynamicObject>>(data_);
}

Value& Value::operator[](const std::string& key) {
  // Writing a key to a null value turns it into an empty map first; any other non-map throws
  // through `asMap`.
  if (isNull()) data_ = std::make_unique<ValueMap>();
  return asMap()[key];
}

// `at` throws for a missing key or a non-map, while `get` gives null and `contains` gives false
// instead.
const Value& Value::at(const std::string& key) const {
  return asMap().at(key);
}

bool Value::contains(const std::string& key) const {
  return isMap() && asMap().contains(key);
}

const Value& Value::get(const std::string& key) const {
  if (!isMap()) return nullValue();
  const Value* found = asMap().find(key);
  return found ? *found : nullValue();
}

Value& Value::operator[](size_t index) {
  ValueList& list = asList();
  // Out-of-range indices throw rather than grow the list.
  if (index >= list.size()) {
    throw ValueError("index is out of range: " + std::to_string(index));
  }
  return list[index];
}

const Value& Value::operator[](size_t index) const {
  const ValueList& list = asList();
  if (index >= list.size()) {
    throw ValueError("index is out of range: " + std::to_string(index));
  }
  return list[index];
}

size_t Value::size() const {
  switch (kind()) {
    case Kind::List:
      return asList().size();
    case Kind::Map:
      return asMap().size();
    case Kind::String:
      // A string's size is its byte count, not its code point count; scalars have size 0.
      return asString().size();
    default:
      return 0;
  }
}

std::string Value::typeName() const {
  switch (kind()) {
    case Kind::Null:
      return "Null";
    case Kind::Bool:
      return "bool";
    case Kind::Integer:
      return "int";
    case Kind::Double:
      return "double";
    case Kind::String:
      return "String";
    case Kind::List:
      return "List";
    case Kind::Map:
      return "Map";
    case Kind::Object:
      return "Object";
  }
  return "Null";
}

std::string Value::toString() const {
  switch (kind()) {
    case Kind::Null:
      return "null";
    case Kind::Bool:
      return asBool() ? "true" : "false";
    case Kind::Integer:
      return std::to_string(asInt());
    case Kind::Double:
      // Doubles keep a fraction in their text, so 3.0 prints "3.0" while the integer 3 prints "3".
      return formatDouble(asDouble());
    case Kind::String:
      return asString();
    case Kind::List: {
      std::string text = "[";
      bool first = true;
      for (const auto& item : asList()) {
        if (!first) text += ", ";
        first = false;
        // Strings are written unquoted inside containers: ["a", 1] prints "[a, 1]".
        text += item.toString();
      }
      return text + "]";
    }
    case Kind::Map: {
      std::string text = "{";
      bool first = true;
      for (const auto& [key, item] : asMap()) {
        if (!first) text += ", ";
        first = false;
        text += key + ": " + item.toString();
      }
      return text + "}";
    }
    case Kind::Object:
      return "Instance of 'Object'";
  }
  return "null";
}

std::string Value::toJson() const {
  return toJsonNode(*this).dump();
}

Value Value::fromJson(std::string_view text, size_t maxDepth) {
  // Converting, copying and destroying a Value recurse once per level, so the nesting is checked before anything
  // is built.
  if (!JsonNesting::within(text, maxDepth)) throw ValueError("invalid JSON: " + JsonNesting::refusal(maxDepth));
  // Parse errors from nlohmann are rethrown as ValueError with the parser's message.
  try {
    return fromJsonNode(Json::parse(text.begin(), text.end()));
  } catch (const Json::exception& e) {
    throw ValueError(std::string("invalid JSON: ") + e.what());
  }
}

bool operator==(const Value& a, const Value& b) {
  // Numbers compare across kinds, so Value(1) == Value(1.0). Two integers compare exactly as
  // int64, which matters above 2^53, where doubles lose digits.
  if (a.isNumber() && b.isNumber()) {
    if (a.isInt() && b.isInt()) return a.asInt() == b.asInt();
    return a.asDouble() == b.asDouble();
  }
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case Value::Kind::Null:
      return true;
    case Value::Kind::Bool:
      return a.asBool() == b.asBool();
    case Value::Kind::String:
      return a.asString() == b.asString();
    case Value::Kind::List:
      return a.asList() == b.asList();
    case Value::Kind::Map:
      return a.asMap() == b.asMap();
    case Value::Kind::Object:
      // Objects are equal only when both refer to the same object.
      return a.asObject() == b.asObject();
    default:
      return false;
  }
}

// ---- ValueMap ----

ValueMap::ValueMap(std::initializer_list<Entry> entries) {
  // A key given twice keeps its first position and takes the later value.
  for (const auto& entry : entries) set(entry.first, entry.second);
}

ValueMap& ValueMap::operator=(const ValueMap& other) {
  if (this != &other) {
    // Only the entries are copied; the index is rebuilt on the next large lookup.
    entries_ = other.entries_;
    index_.clear();
  }
  return *this;
}

ValueMap& ValueMap::operator=(ValueMap&& other) noexcept {
  entries_ = std::move(other.entries_);
  index_.clear();
  // Both indexes are cleared, because neither still describes the entries it was built for.
  other.index_.clear();
  return *this;
}

ptrdiff_t ValueMap::indexOf(const std::string& key) const {
  // An absent key gives -1.
  if (entries_.size() < kIndexThreshold) {
    for (size_t i = 0; i < entries_.size(); ++i) {
      if (entries_[i].first == key) return static_cast<ptrdiff_t>(i);
    }
    return -1;
  }
  // A size mismatch means the index is stale or was never built. For example, the 16th entry,
  // added while `index_` is empty, makes the next lookup see 0 != 16 and rebuild it.
  if (index_.size() != entries_.size()) {
    index_.clear();
    for (size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].first, i);
  }
  auto it = index_.find(key);
  return it == index_.end() ? -1 : static_cast<ptrdiff_t>(it->second);
}

const Value* ValueMap::find(const std::string& key) const {
  const ptrdiff_t i = indexOf(key);
  return i < 0 ? nullptr : &entries_[static_cast<size_t>(i)].second;
}

Value* ValueMap::find(const std::string& key) {
  const ptrdiff_t i = indexOf(key);
  return i < 0 ? nullptr : &entries_[static_cast<size_t>(i)].second;
}

const Value& ValueMap::at(const std::string& key) const {
  const Value* found = find(key);
  if (!found) throw ValueError("no entry for key \"" + key + "\"");
  return *found;
}

Value& ValueMap::operator[](const std::string& key) {
  if (Value* found = find(key)) return *found;
  entries_.emplace_back(key, Value());
  // A built index is kept in step with the append; an empty index stays empty until the next large
  // lookup builds it.
  if (!index_.empty()) index_.emplace(key, entries_.size() - 1);
  return entries_.back().second;
}

void ValueMap::set(const std::string& key, Value value) {
  (*this)[key] = std::move(value);
}

bool ValueMap::erase(const std::string& key) {
  const ptrdiff_t i = indexOf(key);
  if (i < 0) return false;
  entries_.erase(entries_.begin() + i);
  // Erasing shifts the later positions, so the whole index is dropped.
  index_.clear();
  return true;
}

void ValueMap::clear() {
  entries_.clear();
  index_.clear();
}

std::vector<std::string> ValueMap::keys() const {
  std::vector<std::string> result;
  result.reserve(entries_.size());
  for (const auto& entry : entries_) result.push_back(entry.first);
  return result;
}

bool operator==(const ValueMap& a, const ValueMap& b) {
  // Order is ignored: {a: 1, b: 2} equals {b: 2, a: 1}.
  if (a.size() != b.size()) return false;
  for (const auto& [key, value] : a) {
    const Value* other = b.find(key);
    if (!other || !(*other == value)) return false;
  }
  return true;
}

// ---- numbers ----

std::string formatDouble(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";

  // Shortest round-trip digits and the decimal exponent, then laid out like the game's number texts.
  char buffer[64];
  // Scientific format without a precision gives the shortest digits that read back to the same
  // double: 0.1 gives "1e-01", so the digits are "1" and the exponent is -1.
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  std::string scientific(buffer, result.ptr);
  const bool negative = scientific[0] == '-';
  if (negative) scientific.erase(0, 1);
  const size_t ePos = scientific.find('e');
  std::string digits = scientific.substr(0, ePos);
  const int exponent = std::atoi(scientific.c_str() + ePos + 1);
  digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
  const int k = static_cast<int>(digits.size());
  // Example: 123.0 gives "1.23e+02", so the digits are "123", k = 3 and n = 3.
  const int n = exponent + 1;  // position of the decimal point relative to the digits

  // Built with append rather than operator+ chains, which trip a false g++ 12 overlap warning.
  std::string text;
  if (negative) text += '-';
  // Whole numbers up to 21 digits are padded with zeros and get ".0": 123.0 gives "123.0". 1e21
  // has n = 22 and takes the exponent form "1e+21".
  if (k <= n && n <= 21) {
    text += digits;
    text.append(static_cast<size_t>(n - k), '0');
    text += ".0";
  } else if (0 < n && n <= 21) {
    text.append(digits, 0, static_cast<size_t>(n));
    text += '.';
    text.append(digits, static_cast<size_t>(n));
  } else if (-6 < n && n <= 0) {
    text += "0.";
    text.append(static_cast<size_t>(-n), '0');
    text += digits;
  } else {
    // Everything else uses one leading digit and an exponent: 1.5e-7 has n = -6, giving "1.5e-7".
    const int e = n - 1;
    text += digits[0];
    if (k > 1) {
      text += '.';
      text.append(digits, 1);
    }
    text += e >= 0 ? "e+" : "e-";
    text += std::to_string(std::abs(e));
  }
  return text;
}

}  // namespace platform
