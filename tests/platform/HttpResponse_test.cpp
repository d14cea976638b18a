/*
 * Tests HttpResponse: charset() reads the charset parameter of the Content-Type header, text()
 * decodes the body by it into UTF-8, and header() finds names without regard to case.
 */
#include "platform/HttpResponse.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {
namespace {

HttpResponse replyWith(const std::string& contentType, std::vector<uint8_t> body) {
  HttpResponse reply;
  reply.status = 200;
  // An empty content type adds no header at all; the mixed-case name exercises case-blind lookup.
  if (!contentType.empty()) reply.headers.emplace_back("content-TYPE", contentType);
  reply.body = std::make_shared<const std::vector<uint8_t>>(std::move(body));
  return reply;
}

TEST(HttpResponseTest, TextFollowsTheDeclaredCharacterSet) {
  const std::vector<uint8_t> cafeLatin1 = {'c', 'a', 'f', 0xE9};
  const std::vector<uint8_t> cafeUtf8 = {'c', 'a', 'f', 0xC3, 0xA9};
  struct Case {
    const char* contentType;
    std::vector<uint8_t> body;
    std::string charset;
    std::string text;
  };
  // The charset comes back lowercased and unquoted, and its parameter name matches in any case and
  // after other parameters. With no charset, charset() is empty and the body is read as UTF-8.
  // Latin-1 0xE9 becomes C3 A9.
  const std::vector<Case> cases = {
      {"", cafeUtf8, "", "caf\xC3\xA9"},
      {"text/plain; charset=utf-8", cafeUtf8, "utf-8", "caf\xC3\xA9"},
      {"text/plain;charset=\"UTF-8\"", cafeUtf8, "utf-8", "caf\xC3\xA9"},
      {"text/html; level=1; Charset=ISO-8859-1", cafeLatin1, "iso-8859-1", "caf\xC3\xA9"},
      {"application/json", cafeUtf8, "", "caf\xC3\xA9"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.contentType);
    const HttpResponse reply = replyWith(test.contentType, test.body);
    EXPECT_EQ(reply.charset(), test.charset);
    EXPECT_EQ(reply.text(), test.text);
  }
  // Bytes that are invalid for a known charset give invalid_argument; an unsupported charset gives
  // runtime_error.
  EXPECT_THROW(replyWith("text/plain; charset=utf-8", cafeLatin1).text(), std::invalid_argument);
  EXPECT_THROW(replyWith("text/plain; charset=us-ascii", cafeLatin1).text(), std::invalid_argument);
  EXPECT_THROW(replyWith("text/plain; charset=koi8-r", cafeUtf8).text(), std::runtime_error);
}

TEST(HttpResponseTest, HeadersAreFoundWithoutRegardToCase) {
  HttpResponse reply;
  reply.headers = {{"X-Count", "1"}, {"x-count", "2"}};
  // The first of two matching headers wins; a missing one yields an empty string.
  EXPECT_EQ(reply.header("x-COUNT"), "1");
  EXPECT_EQ(reply.header("Missing"), "");
}

}  // namespace
}  // namespace platform
