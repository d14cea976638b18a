#pragma once

// Byte-level text scanning shared by the OBJ and MTL readers: the white-space set of their grammars (ASCII and
// the Unicode spaces, read from UTF-8), trimming, splitting that keeps empty pieces, and strict, locale-free
// number parsing. Nothing here allocates; pieces are views into the caller's text.

#include <cstddef>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace terravox::addons::detail {

// The byte length of the Unicode white-space character starting at `p` (U+00A0, U+1680, U+2000 to U+200A,
// U+2028, U+2029, U+202F, U+205F, U+3000, U+FEFF; and U+0085 when `withNextLine`), or 0.
size_t unicodeSpaceLength(const char* p, const char* end, bool withNextLine);

// The byte length of the white-space character at `p`: tab, line feed, vertical tab, form feed, carriage return,
// blank, or one of the Unicode spaces above; 0 when `p` starts no white space.
inline size_t spaceLength(const char* p, const char* end, bool withNextLine = false) {
  const auto c = static_cast<unsigned char>(*p);
  if (c == ' ' || (c >= 9 && c <= 13)) return 1;
  if (c < 0x80) return 0;
  return unicodeSpaceLength(p, end, withNextLine);
}

// The byte length of the white-space character that ends just before `end`, or 0.
size_t trailingSpaceLength(const char* begin, const char* end);

// Without white space at the start (`withNextLine` adds U+0085 to the set), at the end, or at both ends.
std::string_view trimStart(std::string_view text, bool withNextLine = false);
std::string_view trimEnd(std::string_view text);
std::string_view trim(std::string_view text);

// Splits at runs of white space. Empty pieces are kept: white space at the start gives an empty first piece,
// white space at the end an empty last piece, and an empty text one empty piece.
class SpaceSplitter {
 public:
  explicit SpaceSplitter(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

  // The next piece; false when every piece has been handed out.
  bool next(std::string_view& piece) {
    if (done_) return false;
    const char* start = p_;
    while (p_ < end_) {
      if (size_t length = spaceLength(p_, end_)) {
        piece = std::string_view(start, static_cast<size_t>(p_ - start));
        p_ += length;
        while (p_ < end_ && (length = spaceLength(p_, end_)) != 0) p_ += length;
        return true;
      }
      ++p_;
    }
    piece = std::string_view(start, static_cast<size_t>(end_ - start));
    done_ = true;
    return true;
  }

 private:
  const char* p_;
  const char* end_;
  bool done_ = false;
};

// Splits at every single occurrence of one character, keeping empty pieces (two in a row give an empty one).
class CharSplitter {
 public:
  CharSplitter(std::string_view text, char separator) : rest_(text), separator_(separator) {}

  bool next(std::string_view& piece) {
    if (done_) return false;
    const size_t at = rest_.find(separator_);
    if (at == std::string_view::npos) {
      piece = rest_;
      done_ = true;
    } else {
      piece = rest_.substr(0, at);
      rest_.remove_prefix(at + 1);
    }
    return true;
  }

 private:
  std::string_view rest_;
  char separator_;
  bool done_ = false;
};

// Reads the plain decimal at [p, end) that the OBJ and MTL files mostly hold: an optional "-", digits, and an
// optional "." with more digits, no exponent, at most 19 digits in all. When the digits make an integer below 2^53
// and the fraction has at most 22 digits, both the integer and the power of ten are exact doubles, so one division
// rounds exactly as a full decimal conversion does. Returns where the number stops, or null for any other form (an
// exponent, more digits, no digit at all), which the caller then hands to std::from_chars.
inline const char* readPlainDecimal(const char* p, const char* end, double& value) {
  static constexpr double powersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                           1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const bool negative = p != end && *p == '-';
  if (negative) ++p;
  uint64_t digits = 0;
  int count = 0;
  const auto readDigits = [&] {
    while (p != end && static_cast<unsigned char>(*p - '0') <= 9 && count <= 19) {
      digits = digits * 10 + static_cast<unsigned char>(*p - '0');
      ++p;
      ++count;
    }
  };
  readDigits();
  int fraction = 0;
  if (p != end && *p == '.') {
    ++p;
    const int before = count;
    readDigits();
    fraction = count - before;
  }
  if (count == 0 || count > 19 || digits > (uint64_t{1} << 53)) return nullptr;
  if (p != end && (*p == 'e' || *p == 'E' || static_cast<unsigned char>(*p - '0') <= 9)) return nullptr;
  const double magnitude = static_cast<double>(digits) / powersOfTen[fraction];
  value = negative ? -magnitude : magnitude;
  return p;
}

// Reads the real number at [begin, end) up to the first character that is no part of it; returns where it stops,
// or null when no finite decimal number starts there (also for "inf", "nan" and hexadecimal forms). The sign is
// "-" or nothing here: callers drop a leading "+" first.
inline const char* readRealAt(const char* begin, const char* end, double& value) {
  if (const char* stop = readPlainDecimal(begin, end, value)) return stop;
  // from_chars also reads "inf" and "nan", which are no numbers of these files.
  const char* lead = begin != end && *begin == '-' ? begin + 1 : begin;
  if (lead == end || !(static_cast<unsigned char>(*lead - '0') <= 9 || *lead == '.')) return nullptr;
  const auto [stop, error] = std::from_chars(begin, end, value, std::chars_format::general);
  if (error != std::errc() || !std::isfinite(value)) return nullptr;
  return stop;
}

// A real number written in decimal (optionally signed, "+" accepted, with fraction and exponent) that fills the
// whole token; false for anything else, also for "inf", "nan", hexadecimal forms and values beyond the range.
bool parseReal(std::string_view token, double& value);

// Reads the base-10 integer at [begin, end) ("-" or no sign) up to the first character that is no digit; returns
// where it stops, or null when there is no digit or the value passes 64 bits. Inline: the OBJ reader reads up to
// three of these per face corner.
inline const char* readIntegerAt(const char* begin, const char* end, int64_t& value) {
  const char* p = begin;
  const bool negative = p != end && *p == '-';
  if (negative) ++p;
  const char* digitsStart = p;
  uint64_t magnitude = 0;
  // Eighteen digits cannot pass 64 bits; longer numbers go to from_chars, which checks the range.
  while (p != end && static_cast<unsigned char>(*p - '0') <= 9 && p - digitsStart < 18) {
    magnitude = magnitude * 10 + static_cast<unsigned char>(*p - '0');
    ++p;
  }
  if (p == digitsStart) return nullptr;
  if (p != end && static_cast<unsigned char>(*p - '0') <= 9) {
    const auto [stop, error] = std::from_chars(begin, end, value, 10);
    return error == std::errc() ? stop : nullptr;
  }
  value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
  return p;
}

// A base-10 integer that fills the whole token ("+" accepted); false otherwise or beyond 64 bits.
inline bool parseInteger(std::string_view token, int64_t& value) {
  if (!token.empty() && token.front() == '+') {
    token.remove_prefix(1);
    if (!token.empty() && (token.front() == '+' || token.front() == '-')) return false;
  }
  const char* end = token.data() + token.size();
  return readIntegerAt(token.data(), end, value) == end && !token.empty();
}

// The token in double quotes, for messages.
std::string quoted(std::string_view token);

// ASCII letters lowered; other bytes unchanged.
std::string lowerCase(std::string_view text);

}  // namespace terravox::addons::detail
