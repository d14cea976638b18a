#include "platform/JsonNesting.h"

#include <algorithm>
#include <limits>

namespace platform {

namespace {

// The deepest nesting in `text`, or `limit` + 1 as soon as a level passes `limit`.
size_t measure(std::string_view text, size_t limit) {
  size_t level = 0;
  size_t deepest = 0;
  bool inString = false;
  bool escaped = false;
  for (const char c : text) {
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    switch (c) {
      case '"':
        inString = true;
        break;
      case '[':
      case '{':
        ++level;
        if (level > limit) return level;
        deepest = std::max(deepest, level);
        break;
      case ']':
      case '}':
        // An unbalanced close is the parser's to refuse; here it only must not wrap the count.
        if (level > 0) --level;
        break;
      default:
        break;
    }
  }
  return deepest;
}

}  // namespace

size_t JsonNesting::depth(std::string_view text) {
  return measure(text, std::numeric_limits<size_t>::max());
}

bool JsonNesting::within(std::string_view text, size_t limit) {
  return measure(text, limit) <= limit;
}

std::string JsonNesting::refusal(size_t limit) {
  return "lists and objects nest deeper than " + std::to_string(limit) + " levels";
}

}  // namespace platform
