/*
 * Tests the UTF-8 helpers. findInvalidUtf8 gives the offset of the first byte that starts no
 * well-formed sequence, or the size when there is none. decodeUtf8 returns valid input unchanged
 * or throws with that offset in its message. decodeLatin1 turns each input byte into UTF-8.
 */
#include "platform/Utf8.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace platform {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(Utf8Test, FindsTheFirstMalformedByte) {
  struct Case {
    const char* name;
    Bytes bytes;
    size_t firstBad;  // the size when all is well-formed
  };
  // The expected offset is where the faulty sequence begins, not the byte that breaks it. In "cut
  // short" the sequence left unfinished starts at 2, so 2 is expected. In "surrogate" the good 'x'
  // before it puts the fault at 1.
  const std::vector<Case> cases = {
      {"empty", {}, 0},
      {"ascii", {'a', 'b'}, 2},
      {"two, three and four byte forms", {0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80}, 9},
      {"highest code point", {0xF4, 0x8F, 0xBF, 0xBF}, 4},
      {"lone continuation", {'a', 0x80}, 1},
      {"overlong two bytes", {0xC0, 0xAF}, 0},
      {"overlong three bytes", {0xE0, 0x80, 0xAF}, 0},
      {"surrogate", {'x', 0xED, 0xA0, 0x80}, 1},
      {"above U+10FFFF", {0xF4, 0x90, 0x80, 0x80}, 0},
      {"cut short", {'o', 'k', 0xE2, 0x82}, 2},
      {"invalid lead", {0xFF}, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(findInvalidUtf8(test.bytes), test.firstBad);
  }
}

TEST(Utf8Test, DecodingKeepsTheBytesOrNamesTheOffset) {
  EXPECT_EQ(decodeUtf8(Bytes{0xC3, 0xA9, 't', 0xC3, 0xA9}), "\xC3\xA9t\xC3\xA9");
  try {
    // The lead byte at offset 2 has nothing after it, so the message must name offset 2.
    decodeUtf8(Bytes{'a', 'b', 0xC3});
    FAIL() << "no error";
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ(error.what(), "Malformed UTF-8 text: invalid byte sequence at offset 2");
  }
  // Three bytes in give five out: 'a' stays one byte, and each byte above 0x7F becomes two.
  EXPECT_EQ(decodeLatin1(Bytes{'a', 0xE9, 0xFF}), "a\xC3\xA9\xC3\xBF");
}

}  // namespace
}  // namespace platform
