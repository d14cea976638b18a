#include "terravox/engine/animation/TrackNameParser.h"

#include <array>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

namespace terravox::engine {

namespace {

// ---- track-name grammar ----
//
// A track name is "[directory]node[.object[index]].property[index]" where the directory is any number of words
// each ended by "/" or ":" (and dropped), the node name may hold dots, and words hold none of [ ] . : /. The
// matcher below tries the alternatives in the order a backtracking pattern matcher would (greedy parts longest
// first, an optional part present before absent), so the node name takes as many dotted words as it can and the
// last dotted word is the property.

bool isReserved(char c) {
  return c == '[' || c == ']' || c == '.' || c == ':' || c == '/';
}
bool isWordChar(char c) {
  return !isReserved(c);
}
bool isNodeChar(char c) {
  return c == '.' || !isReserved(c);
}
// Any character but a line break may stand inside the brackets of an index.
bool isIndexChar(char c) {
  return c != '\n' && c != '\r';
}

using Text = std::string_view;

// Length of the run of characters accepted by `accept` from `start`.
template <typename Accept>
size_t runLength(Text s, size_t start, Accept accept) {
  size_t end = start;
  while (end < s.size() && accept(s[end])) ++end;
  return end - start;
}

struct Match {
  std::optional<std::string> objectName, objectIndex, propertyName, propertyIndex;
};

// "\.(word)(\[(.+)\])?" at p, running to the end of the name.
bool matchProperty(Text s, size_t p, Match& match) {
  if (p >= s.size() || s[p] != '.') return false;
  const size_t maxWord = runLength(s, p + 1, isWordChar);
  for (size_t word = maxWord; word >= 1; --word) {
    const size_t after = p + 1 + word;
    // With an index: "[" here, "]" as the last character, at least one index character between.
    if (after < s.size() && s[after] == '[' && s.size() >= after + 3 && s.back() == ']' &&
        runLength(s, after + 1, isIndexChar) >= s.size() - 1 - (after + 1)) {
      match.propertyName = std::string(s.substr(p + 1, word));
      match.propertyIndex = std::string(s.substr(after + 1, s.size() - 1 - (after + 1)));
      return true;
    }
    if (after == s.size()) {
      match.propertyName = std::string(s.substr(p + 1, word));
      match.propertyIndex.reset();
      return true;
    }
  }
  return false;
}

// "(\.(word)(\[(.+)\])?)?" at p followed by the property part.
bool matchObjectAndProperty(Text s, size_t p, Match& match) {
  if (p < s.size() && s[p] == '.') {
    const size_t maxWord = runLength(s, p + 1, isWordChar);
    for (size_t word = maxWord; word >= 1; --word) {
      const size_t after = p + 1 + word;
      if (after < s.size() && s[after] == '[') {
        // The index is greedy: try the longest content that a "]" closes and the property part follows.
        const size_t maxContent = runLength(s, after + 1, isIndexChar);
        for (size_t content = maxContent; content >= 1; --content) {
          const size_t close = after + 1 + content;
          if (close < s.size() && s[close] == ']' && matchProperty(s, close + 1, match)) {
            match.objectName = std::string(s.substr(p + 1, word));
            match.objectIndex = std::string(s.substr(after + 1, content));
            return true;
          }
        }
      }
      if (matchProperty(s, after, match)) {
        match.objectName = std::string(s.substr(p + 1, word));
        match.objectIndex.reset();
        return true;
      }
    }
  }
  match.objectName.reset();
  match.objectIndex.reset();
  return matchProperty(s, p, match);
}

std::optional<TrackNameParser::Parsed> matchTrackName(Text s) {
  // The directory: as many "word/" or "word:" pieces as there are from the start, fewer on backtracking.
  std::vector<size_t> directoryEnds{0};
  for (size_t p = 0;;) {
    const size_t word = runLength(s, p, isWordChar);
    if (word == 0 || p + word >= s.size() || (s[p + word] != '/' && s[p + word] != ':')) break;
    p += word + 1;
    directoryEnds.push_back(p);
  }
  for (auto end = directoryEnds.rbegin(); end != directoryEnds.rend(); ++end) {
    const size_t nodeStart = *end;
    const size_t maxNode = runLength(s, nodeStart, isNodeChar);
    Match match;
    // The node name, longest first, then no node name at all.
    for (size_t node = maxNode; node >= 1; --node) {
      if (matchObjectAndProperty(s, nodeStart + node, match)) {
        return TrackNameParser::Parsed{std::string(s.substr(nodeStart, node)), match.objectName, match.objectIndex,
                                       match.propertyName, match.propertyIndex};
      }
    }
    if (matchObjectAndProperty(s, nodeStart, match)) {
      return TrackNameParser::Parsed{std::nullopt, match.objectName, match.objectIndex, match.propertyName,
                                     match.propertyIndex};
    }
  }
  return std::nullopt;
}

// ---- white space as the track-name rules know it ----

// The length of the white-space character at s[p], or 0: ASCII tab to carriage return and space, and the Unicode
// spaces (no-break, Ogham, the U+2000 block, line and paragraph separators, narrow no-break, medium mathematical,
// ideographic, byte order mark) in their UTF-8 forms.
size_t whiteSpaceLength(Text s, size_t p) {
  const auto byte = [&](size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0u; };
  const unsigned b0 = byte(p);
  if (b0 == ' ' || (b0 >= '\t' && b0 <= '\r')) return 1;
  if (b0 == 0xC2 && byte(p + 1) == 0xA0) return 2;
  if (b0 == 0xE1 && byte(p + 1) == 0x9A && byte(p + 2) == 0x80) return 3;
  if (b0 == 0xE2 && byte(p + 1) == 0x80) {
    const unsigned b2 = byte(p + 2);
    if ((b2 >= 0x80 && b2 <= 0x8A) || b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF) return 3;
  }
  if (b0 == 0xE2 && byte(p + 1) == 0x81 && byte(p + 2) == 0x9F) return 3;
  if (b0 == 0xE3 && byte(p + 1) == 0x80 && byte(p + 2) == 0x80) return 3;
  if (b0 == 0xEF && byte(p + 1) == 0xBB && byte(p + 2) == 0xBF) return 3;
  return 0;
}

}  // namespace

TrackNameParser::Parsed TrackNameParser::parse(const std::string& trackName) {
  std::optional<Parsed> matched = matchTrackName(trackName);
  if (!matched) throw std::invalid_argument("PropertyBinding: Cannot parse trackName: " + trackName);
  Parsed results = std::move(*matched);

  if (results.nodeName) {
    const size_t lastDot = results.nodeName->rfind('.');
    if (lastDot != std::string::npos) {
      const std::string objectName = results.nodeName->substr(lastDot + 1);
      static const std::array<std::string, 3> supportedObjectNames{"material", "materials", "bones"};
      for (const std::string& supported : supportedObjectNames) {
        if (objectName == supported) {
          results.nodeName = results.nodeName->substr(0, lastDot);
          results.objectName = objectName;
          break;
        }
      }
    }
  }

  if (!results.propertyName || results.propertyName->empty()) {
    throw std::invalid_argument("PropertyBinding: can not parse propertyName from trackName: " + trackName);
  }
  return results;
}

std::string TrackNameParser::sanitizeNodeName(const std::string& name) {
  std::string result;
  result.reserve(name.size());
  for (size_t p = 0; p < name.size();) {
    if (const size_t length = whiteSpaceLength(name, p)) {
      result += '_';
      p += length;
      continue;
    }
    if (!isReserved(name[p])) result += name[p];
    ++p;
  }
  return result;
}

}  // namespace terravox::engine
