#include "terravox/engine/math/Uuid.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

#include "terravox/engine/math/MathUtils.h"

namespace terravox::engine {
namespace {

TEST(UuidTest, GeneratedIdentifiersAreDistinctLowerCaseVersion4) {
  const std::regex pattern("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  std::unordered_set<std::string> seen;
  std::set<char> firstDigits;
  std::set<char> variantDigits;
  for (int i = 0; i < 10000; ++i) {
    const std::string uuid = MathUtils::generateUUID();
    ASSERT_TRUE(std::regex_match(uuid, pattern)) << uuid;
    ASSERT_TRUE(seen.insert(uuid).second) << "duplicate " << uuid;
    firstDigits.insert(uuid[0]);
    variantDigits.insert(uuid[19]);
  }
  // The random bits really vary: every digit shows up in a free position, every variant digit at 19.
  EXPECT_EQ(firstDigits.size(), 16u);
  EXPECT_EQ(variantDigits, (std::set<char>{'8', '9', 'a', 'b'}));
}

TEST(UuidTest, EachGeneratorMakesFreshIdentifiers) {
  Uuid uuid;
  EXPECT_NE(uuid.v4(), uuid.v4());
  EXPECT_NE(Uuid().v4(), Uuid().v4());
}

TEST(UuidTest, UnparseWritesTheTextForm) {
  std::vector<uint8_t> zeros(16, 0), counting(16), full(16, 255);
  for (int i = 0; i < 16; ++i) counting[i] = static_cast<uint8_t>(i);
  EXPECT_EQ(Uuid::unparse(zeros), "00000000-0000-0000-0000-000000000000");
  EXPECT_EQ(Uuid::unparse(counting), "00010203-0405-0607-0809-0a0b0c0d0e0f");
  EXPECT_EQ(Uuid::unparse(full), "ffffffff-ffff-ffff-ffff-ffffffffffff");
}

TEST(UuidTest, UnparseRejectsOtherLengths) {
  for (size_t length : {0u, 15u, 17u}) {
    const std::vector<uint8_t> bytes(length, 1);
    try {
      Uuid::unparse(bytes);
      ADD_FAILURE() << "no error for " << length << " bytes";
    } catch (const std::invalid_argument& error) {
      EXPECT_STREQ(error.what(), "The provided buffer needs to have a length of 16.");
    }
  }
}

}  // namespace
}  // namespace terravox::engine
