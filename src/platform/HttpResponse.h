#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// One HTTP reply as the HttpClient delivers it: status, headers and the body bytes. Any status is a reply;
// judging it (for example "only 200 is content") is up to the caller. The body is shared and immutable, so
// copies of a reply are cheap.
struct HttpResponse {
  using Header = std::pair<std::string, std::string>;

  int status = 0;
  // The headers of the final reply (after redirects), names as the server sent them, in order.
  std::vector<Header> headers;
  std::shared_ptr<const std::vector<uint8_t>> body = std::make_shared<const std::vector<uint8_t>>();

  // The value of the first header of that name (compared without case), or the empty text.
  std::string header(std::string_view name) const;
  // The "charset" parameter of the Content-Type header in lower case, or the empty text when there is none.
  std::string charset() const;
  std::span<const uint8_t> bodyBytes() const { return {body->data(), body->size()}; }
  // The body as UTF-8 text, decoded by the declared character set: UTF-8 (also when none is declared),
  // ISO-8859-1 or US-ASCII. Throws std::invalid_argument for a body that is malformed in that character set, and
  // std::runtime_error for another character set.
  std::string text() const;
};

}  // namespace platform
