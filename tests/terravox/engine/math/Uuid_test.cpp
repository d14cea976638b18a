/*
 * Tests identifier generation: MathUtils::generateUUID must give distinct lower-case version-4
 * strings whose random digits cover their full range, and Uuid::v4 must give a different value on
 * each call. Uuid::unparse must turn exactly 16 bytes into the dashed text form and throw
 * std::invalid_argument with a fixed message for any other length.
 */
#include "terravox/engine/math/Uuid.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

#include "terravox/engine/math/MathUtils.h"

namespace terravox::engine {
namespace {

// Lower-case version-4 layout: 8-4-4-4-12 hex digits, "4" opening the third group, 8/9/a/b the fourth.
// (Checked by hand rather than with std::regex, whose headers trip g++ 12's uninitialised-use warning.)
bool isLowerCaseVersion4(const std::string& uuid) {
  // 32 hex digits plus 4 dashes.
  if (uuid.size() != 36) return false;
  for (size_t i = 0; i < uuid.size(); ++i) {
    const char c = uuid[i];
    // Dashes at these positions split the digits into groups of 8-4-4-4-12.
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
      return false;
    }
  }
  // Index 14 opens the third group and index 19 the fourth.
  return uuid[14] == '4' && std::string("89ab").find(uuid[19]) != std::string::npos;
}

TEST(UuidTest, GeneratedIdentifiersAreDistinctLowerCaseVersion4) {
  // A version-3 string and an upper-case string must both fail the check.
  EXPECT_FALSE(isLowerCaseVersion4("6fa459ea-ee8a-3ca4-894e-db77e160355e"));
  EXPECT_FALSE(isLowerCaseVersion4("6FA459EA-EE8A-4CA4-894E-DB77E160355E"));
  std::unordered_set<std::string> seen;
  std::set<char> firstDigits;
  std::set<char> variantDigits;
  for (int i = 0; i < 10000; ++i) {
    const std::string uuid = MathUtils::generateUUID();
    ASSERT_TRUE(isLowerCaseVersion4(uuid)) << uuid;
    // insert reports false in .second when the string was already seen.
    ASSERT_TRUE(seen.insert(uuid).second) << "duplicate " << uuid;
    firstDigits.insert(uuid[0]);
    variantDigits.insert(uuid[19]);
  }
  // The random bits really vary: every digit shows up in a free position, every variant digit at 19.
  EXPECT_EQ(firstDigits.size(), 16u);
  // Only four digits can appear here, because the top two bits of this digit are fixed to binary
  // 10.
  EXPECT_EQ(variantDigits, (std::set<char>{'8', '9', 'a', 'b'}));
}

TEST(UuidTest, EachGeneratorMakesFreshIdentifiers) {
  Uuid uuid;
  // Two calls on one generator must differ, and so must calls on two separate generators.
  EXPECT_NE(uuid.v4(), uuid.v4());
  EXPECT_NE(Uuid().v4(), Uuid().v4());
}

TEST(UuidTest, UnparseWritesTheTextForm) {
  std::vector<uint8_t> zeros(16, 0), counting(16), full(16, 255);
  for (int i = 0; i < 16; ++i) counting[i] = static_cast<uint8_t>(i);
  EXPECT_EQ(Uuid::unparse(zeros), "00000000-0000-0000-0000-000000000000");
  // Each byte becomes two lower-case hex digits, with dashes after the 4th, 6th, 8th and 10th
  // bytes.
  EXPECT_EQ(Uuid::unparse(counting), "00010203-0405-0607-0809-0a0b0c0d0e0f");
  EXPECT_EQ(Uuid::unparse(full), "ffffffff-ffff-ffff-ffff-ffffffffffff");
}

TEST(UuidTest, UnparseRejectsOtherLengths) {
  // Empty, and one byte short or over.
  for (size_t length : {0u, 15u, 17u}) {
    const std::vector<uint8_t> bytes(length, 1);
    try {
      Uuid::unparse(bytes);
      // Reached only if unparse returns instead of throwing.
      ADD_FAILURE() << "no error for " << length << " bytes";
    } catch (const std::invalid_argument& error) {
      EXPECT_STREQ(error.what(), "The provided buffer needs to have a length of 16.");
    }
  }
}

}  // namespace
}  // namespace terravox::engine
