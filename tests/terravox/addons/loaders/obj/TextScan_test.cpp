#include "terravox/addons/loaders/detail/TextScan.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace terravox::addons::detail {
namespace {

// What a full decimal conversion makes of a token (a leading "+" dropped), or nothing when it does not take the
// whole token: the reference the quick number reader must match bit for bit.
bool referenceReal(std::string token, double& value) {
  if (!token.empty() && token.front() == '+') token.erase(0, 1);
  const char* end = token.data() + token.size();
  const auto [stop, error] = std::from_chars(token.data(), end, value, std::chars_format::general);
  return error == std::errc() && stop == end && std::isfinite(value);
}

void expectSameAsReference(const std::string& token) {
  double ours = 0, reference = 0;
  const bool read = parseReal(token, ours);
  ASSERT_EQ(read, referenceReal(token, reference)) << token;
  if (read) {
    EXPECT_EQ(std::bit_cast<uint64_t>(ours), std::bit_cast<uint64_t>(reference)) << token;
  }
}

// Numbers as files write them (fixed and exponent forms of every precision, long digit strings with the point
// anywhere) read exactly as a full decimal conversion reads them, including the ones just past the quick path's
// limits (2^53, 19 digits, 22 fraction digits).
TEST(TextScanTest, RealsReadExactlyAsAFullConversion) {
  for (const char* token : {"0", "-0", "+0", "1.", ".5", "-.5", "+2.5", "1e5", "1.e5", "00012.500", "9007199254740992",
                            "9007199254740993", "9007199254740993.0", "0.9007199254740993", "1234567890123456789",
                            "12345678901234567890", "0.0000000000000000000001", "0.00000000000000000000001",
                            "4.35", "0.1", "-123.456000", "179769313486231570000000000000000000000.0"}) {
    SCOPED_TRACE(token);
    expectSameAsReference(token);
  }
  std::mt19937_64 random(1522);
  std::uniform_real_distribution<double> exponent(-12, 12);
  std::uniform_int_distribution<int> precision(0, 20);
  char text[128];
  for (int i = 0; i < 20000; ++i) {
    const double value = (random() % 2 ? -1 : 1) * std::pow(10.0, exponent(random)) * (random() % 1000) / 999;
    std::snprintf(text, sizeof text, "%.*f", precision(random), value);
    expectSameAsReference(text);
    std::snprintf(text, sizeof text, "%.*e", precision(random), value);
    expectSameAsReference(text);
  }
  for (int i = 0; i < 20000; ++i) {
    const int digits = 1 + static_cast<int>(random() % 21);
    std::string token = random() % 2 ? "-" : "";
    const int point = static_cast<int>(random() % (digits + 1));
    for (int d = 0; d < digits; ++d) {
      if (d == point) token += '.';
      token += static_cast<char>('0' + random() % 10);
    }
    expectSameAsReference(token);
  }
}

TEST(TextScanTest, TokensThatAreNoWholeRealNumberAreRefused) {
  for (const char* token : {"", "+", "-", ".", "-.", "+-1", "++1", "--1", "inf", "-inf", "nan", "1e400", "-1e400",
                            "3.1+e2", "1.5x", "0x10", "1e", " 1", "1 ", "1..2", "1.2.3"}) {
    double value = 0;
    EXPECT_FALSE(parseReal(token, value)) << '"' << token << '"';
  }
}

TEST(TextScanTest, IntegersReadWholeTokensWithinSixtyFourBits) {
  struct Case {
    const char* token;
    bool read;
    int64_t value;
  };
  const std::vector<Case> cases = {
      {"0", true, 0},
      {"-0", true, 0},
      {"+7", true, 7},
      {"-12", true, -12},
      {"123456789012345678", true, 123456789012345678},
      {"9223372036854775807", true, INT64_MAX},
      {"-9223372036854775808", true, INT64_MIN},
      {"00000000000000000000012", true, 12},
      {"9223372036854775808", false, 0},
      {"-9223372036854775809", false, 0},
      {"99999999999999999999", false, 0},
      {"", false, 0},
      {"-", false, 0},
      {"+", false, 0},
      {"+-1", false, 0},
      {"1/2", false, 0},
      {"1.0", false, 0},
      {"x", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.token);
    int64_t value = -1;
    EXPECT_EQ(parseInteger(c.token, value), c.read);
    if (c.read) {
      EXPECT_EQ(value, c.value);
    }
  }
}

}  // namespace
}  // namespace terravox::addons::detail
