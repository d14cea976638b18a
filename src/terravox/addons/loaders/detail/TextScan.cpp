/*
 * Implements the scanning helpers that the header does not define inline. Multi-byte UTF-8 spaces
 * are recognised by their exact byte patterns, and trimming repeatedly measures one space
 * character at either end of a view. Whole-token real parsing is built on readRealAt, and two
 * small string builders serve error messages. trimEnd walks backwards, so it relies on
 * trailingSpaceLength to tell how many bytes the last character spans.
 */
#include "terravox/addons/loaders/detail/TextScan.h"

namespace terravox::addons::detail {

namespace {

// Drops one leading "+" that a sign-less number may carry; from_chars accepts only "-".
bool dropPlus(std::string_view& token) {
  // Only one "+" is removed. "++1" and "+-1" are rejected here, before the reader, which would
  // otherwise accept the "-" left behind. The result is also false when nothing follows the sign,
  // so "+" alone fails.
  if (!token.empty() && token.front() == '+') {
    token.remove_prefix(1);
    if (!token.empty() && (token.front() == '+' || token.front() == '-')) return false;
  }
  return !token.empty();
}

}  // namespace

size_t unicodeSpaceLength(const char* p, const char* end, bool withNextLine) {
  // Bytes past `end` read as 0, which matches no pattern. A multi-byte character cut off by the
  // end of the text therefore yields 0 and is never read out of range.
  const auto byteAt = [&](ptrdiff_t i) { return p + i < end ? static_cast<unsigned char>(p[i]) : 0u; };
  const unsigned b0 = byteAt(0);
  const unsigned b1 = byteAt(1);
  // A 0xC2 lead byte is the only two-byte case. The next-line character counts only when
  // `withNextLine` is set.
  if (b0 == 0xC2) return (b1 == 0xA0 || (withNextLine && b1 == 0x85)) ? 2 : 0;
  const unsigned b2 = byteAt(2);
  switch (b0) {
    case 0xE1:  // U+1680
      return b1 == 0x9A && b2 == 0x80 ? 3 : 0;
    case 0xE2:  // U+2000 to U+200A, U+2028, U+2029, U+202F, U+205F
      if (b1 == 0x80) return (b2 >= 0x80 && b2 <= 0x8A) || b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF ? 3 : 0;
      return b1 == 0x81 && b2 == 0x9F ? 3 : 0;
    case 0xE3:  // U+3000
      return b1 == 0x80 && b2 == 0x80 ? 3 : 0;
    case 0xEF:  // U+FEFF
      return b1 == 0xBB && b2 == 0xBF ? 3 : 0;
    default:
      return 0;
  }
}

size_t trailingSpaceLength(const char* begin, const char* end) {
  if (begin == end) return 0;
  const auto last = static_cast<unsigned char>(end[-1]);
  // An ASCII last byte is a whole character, so the forward test applies to it directly.
  if (last < 0x80) return spaceLength(end - 1, end);
  // The Unicode spaces are two or three bytes long.
  if (end - begin >= 2 && unicodeSpaceLength(end - 2, end, false) == 2) return 2;
  if (end - begin >= 3 && unicodeSpaceLength(end - 3, end, false) == 3) return 3;
  return 0;
}

std::string_view trimStart(std::string_view text, bool withNextLine) {
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    const size_t length = spaceLength(p, end, withNextLine);
    if (length == 0) break;
    p += length;
  }
  return std::string_view(p, static_cast<size_t>(end - p));
}

std::string_view trimEnd(std::string_view text) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  while (const size_t length = trailingSpaceLength(begin, end)) end -= length;
  return std::string_view(begin, static_cast<size_t>(end - begin));
}

std::string_view trim(std::string_view text) {
  // Uses the default set at the start, so U+0085 is kept at both ends.
  return trimEnd(trimStart(text));
}

bool parseReal(std::string_view token, double& value) {
  if (!dropPlus(token)) return false;
  const char* end = token.data() + token.size();
  // Succeeds only if the reader consumes the whole token. "1.5x" stops before "x" and fails, and
  // an empty or sign-only token never reaches the reader.
  return readRealAt(token.data(), end, value) == end;
}

std::string quoted(std::string_view token) {
  std::string text;
  text.reserve(token.size() + 2);
  text += '"';
  text += token;
  text += '"';
  return text;
}

std::string lowerCase(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) {
    // Only A to Z change. Every byte of a multi-byte UTF-8 character is above 0x7F and passes
    // through untouched.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lowered;
}

}  // namespace terravox::addons::detail
