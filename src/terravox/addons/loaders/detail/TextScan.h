#pragma once

// Byte-level text scanning shared by the OBJ and MTL readers: the white-space set of their grammars (ASCII and
// the Unicode spaces, read from UTF-8), trimming, splitting that keeps empty pieces, and strict, locale-free
// number parsing. Nothing here allocates; pieces are views into the caller's text.

#include <cstddef>
#include <charconv>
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

// A real number written in decimal (optionally signed, "+" accepted, with fraction and exponent) that fills the
// whole token; false for anything else, also for "inf", "nan", hexadecimal forms and values beyond the range.
bool parseReal(std::string_view token, double& value);
// A base-10 integer that fills the whole token ("+" accepted); false otherwise or beyond 64 bits. Inline: the OBJ
// reader reads up to three of these per face corner.
inline bool parseInteger(std::string_view token, int64_t& value) {
  if (!token.empty() && token.front() == '+') {
    token.remove_prefix(1);
    if (!token.empty() && (token.front() == '+' || token.front() == '-')) return false;
  }
  const char* end = token.data() + token.size();
  const auto [stop, error] = std::from_chars(token.data(), end, value, 10);
  return !token.empty() && error == std::errc() && stop == end;
}

// The token in double quotes, for messages.
std::string quoted(std::string_view token);

// ASCII letters lowered; other bytes unchanged.
std::string lowerCase(std::string_view text);

}  // namespace terravox::addons::detail
