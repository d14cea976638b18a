/*
 * Runs HTTP requests through libcurl's easy interface on the client's workers and hands replies
 * back as futures. `get` and `post` build a Request and give a copy of it and of the options to
 * `workers_.run`, where `perform` sets up one curl handle, collects the body and headers through
 * `onBody` and `onHeader` into a Transfer, and turns a failed transfer into std::runtime_error.
 * Any reply with a status, 404 or 500 included, completes the future normally.
 */
#include "platform/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string_view>

namespace platform {

namespace {

// What the libcurl callbacks collect. The callbacks run inside libcurl (C code), so they never throw: a failure
// returns a short count, which aborts the transfer.
struct Transfer {
  // Grows by each chunk libcurl delivers, in arrival order.
  std::vector<uint8_t> body;
  // Name and value pairs of the final reply in the order received; repeated names are all kept.
  std::vector<HttpResponse::Header> headers;
  // Zero: no limit.
  size_t bodyLimit = 0;
  // Set by `onBody` so `perform` can name the body limit instead of libcurl's generic write error.
  bool overLimit = false;
};

size_t onBody(char* data, size_t size, size_t count, void* user) noexcept {
  auto* transfer = static_cast<Transfer*>(user);
  const size_t length = size * count;
  // Written as a subtraction so it cannot overflow, since the body never exceeds the limit: with
  // limit 100 and 90 bytes held, a 20-byte chunk fails because 20 > 10.
  if (transfer->bodyLimit != 0 && length > transfer->bodyLimit - transfer->body.size()) {
    transfer->overLimit = true;
    // A count other than `length` makes libcurl abort the transfer with a write error.
    return 0;
  }
  try {
    // Catches allocation failure, which must not unwind through libcurl's C frames.
    transfer->body.insert(transfer->body.end(), data, data + length);
  } catch (...) {
    return 0;
  }
  return length;
}

size_t onHeader(char* data, size_t size, size_t count, void* user) noexcept {
  auto* transfer = static_cast<Transfer*>(user);
  const size_t length = size * count;
  // Each call gets one raw header line, line ending included, which is trimmed next.
  std::string_view line(data, length);
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  try {
    if (line.starts_with("HTTP/")) {
      // A new reply begins (after a redirect or an interim reply): only the final one's headers count.
      transfer->headers.clear();
    } else if (const size_t colon = line.find(':'); colon != std::string_view::npos) {
      // The value starts after the first colon, so "Host: a:8080" gives name "Host" and value
      // "a:8080"; leading blanks are dropped, trailing ones kept, and lines without a colon, such
      // as the blank line ending the headers, are skipped.
      std::string_view value = line.substr(colon + 1);
      while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
      transfer->headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
    }
  } catch (...) {
    return 0;
  }
  return length;
}

void initialiseCurl() {
  static std::once_flag once;
  // If the init throws, std::call_once leaves the flag unset, so the next client tries again.
  std::call_once(once, [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
      throw std::runtime_error("HttpClient: libcurl failed to start");
  });
}

}  // namespace

HttpClient::HttpClient() : HttpClient(Options{}) {}

// Throws std::runtime_error when libcurl's global start fails.
HttpClient::HttpClient(Options options) : options_(options), workers_(options.threadCount) {
  initialiseCurl();
}

HttpClient& HttpClient::shared() {
  // Created on first use and shared by every caller.
  static HttpClient client;
  return client;
}

Future<HttpResponse> HttpClient::get(std::string url, Headers headers) {
  Request request;
  request.method = "GET";
  request.url = std::move(url);
  request.headers = std::move(headers);
  // The lambda owns copies of the request and the options, so the transfer does not read the
  // client's fields once queued.
  return workers_.run([request = std::move(request), options = options_] { return perform(request, options); });
}

Future<HttpResponse> HttpClient::post(std::string url, const Form& form, Headers headers, PostLimits limits) {
  // Appended after the caller's headers.
  headers.emplace_back("Content-Type", "application/x-www-form-urlencoded; charset=utf-8");
  // libcurl would otherwise ask a larger body to wait for "100 Continue", which some servers never send.
  headers.emplace_back("Expect", "");
  // The form becomes the url-encoded request body.
  Request request{"POST", std::move(url), std::move(headers), encodeForm(form),
                  false,  limits.timeout, limits.bodyLimit};
  return workers_.run([request = std::move(request), options = options_] { return perform(request, options); });
}

// Keeps unreserved ASCII as is and writes every other byte as %XX in upper-case hex, spaces too:
// {"q", "a&b c"} gives "q=a%26b%20c"; an empty form gives an empty string.
std::string HttpClient::encodeForm(const Form& form) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string body;
  const auto append = [&body](const std::string& text) {
    for (const char c : text) {
      // Through unsigned char so bytes above 127 index `hex` correctly after the shift.
      const auto byte = static_cast<unsigned char>(c);
      if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || byte == '-' ||
          byte == '.' || byte == '_' || byte == '~') {
        body += c;
      } else {
        body += '%';
        body += hex[byte >> 4];
        body += hex[byte & 0xF];
      }
    }
  };
  for (const auto& [name, value] : form) {
    if (!body.empty()) body += '&';
    append(name);
    body += '=';
    append(value);
  }
  return body;
}

HttpResponse HttpClient::perform(const Request& request, const Options& options) {
  // Owned by unique_ptr so every throw below still cleans up the handle.
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
  if (!curl) throw std::runtime_error("HttpClient: could not start a request for " + request.url);
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headerList(nullptr, &curl_slist_free_all);
  for (const auto& [name, value] : request.headers) {
    // "Name:" with nothing after it tells libcurl to leave out a header of its own.
    const std::string line = value.empty() ? name + ":" : name + ": " + value;
    curl_slist* extended = curl_slist_append(headerList.get(), line.c_str());
    if (extended == nullptr) throw std::runtime_error("HttpClient: could not add a request header");
    // `curl_slist_append` returns the head of the same list, so ownership is released first;
    // resetting to the same pointer would free the list in use. On failure the old list stays
    // owned and is freed.
    headerList.release();
    headerList.reset(extended);
  }

  Transfer transfer;
  transfer.bodyLimit = request.bodyLimit;
  // Starts empty, so a failure libcurl left undescribed falls back to `curl_easy_strerror`.
  char errorText[CURL_ERROR_SIZE] = "";
  CURL* handle = curl.get();
  curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
  // Only methods other than GET and POST become a custom method; null keeps libcurl's own.
  curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST,
                   request.method == "GET" || request.method == "POST" ? nullptr : request.method.c_str());
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headerList.get());
  // Worker threads must not get signals from libcurl's time-out handling.
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  std::chrono::milliseconds connectTimeout = options.connectTimeout;
  std::chrono::milliseconds totalTimeout = options.totalTimeout;
  // A per-request timeout replaces the total and caps the connect one: options of 10 s connect and
  // 30 s total with a 5 s request give 5 s and 5 s.
  if (request.timeout.count() > 0) {
    connectTimeout = std::min(connectTimeout, request.timeout);
    totalTimeout = request.timeout;
  }
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectTimeout.count()));
  curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(totalTimeout.count()));
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
  // At most five redirects when following them.
  curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  if (request.method == "POST") {
    curl_easy_setopt(handle, CURLOPT_POST, 1L);
    // The explicit size spares libcurl measuring the body with strlen; `POSTFIELDS` does not copy,
    // so `request.body` must live through `curl_easy_perform`, as it does.
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.body.c_str());
  }
  // A declared length over the limit ends the transfer before any of the body arrives.
  if (request.bodyLimit != 0)
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.bodyLimit));
  // Neither the address nor a redirect may reach file:, ftp: or other schemes.
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, onBody);
  // The Transfer on this stack frame outlives the transfer, since `curl_easy_perform` returns only
  // when it ends.
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, onHeader);
  curl_easy_setopt(handle, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);

  // Blocks this worker until the transfer ends or times out.
  const CURLcode code = curl_easy_perform(handle);
  if (code != CURLE_OK) {
    std::string reason = errorText[0] != '\0' ? errorText : curl_easy_strerror(code);
    // Both the write callback's own check and libcurl's declared-length check give the same limit
    // message.
    if (transfer.overLimit || code == CURLE_FILESIZE_EXCEEDED)
      reason = "the reply body is longer than " + std::to_string(request.bodyLimit) + " bytes";
    throw std::runtime_error("HttpClient: " + request.method + " " + request.url + " failed: " + reason);
  }
  long status = 0;
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);

  HttpResponse response;
  response.status = static_cast<int>(status);
  response.headers = std::move(transfer.headers);
  // The collected bytes are moved, not copied, into a shared immutable buffer.
  response.body = std::make_shared<const std::vector<uint8_t>>(std::move(transfer.body));
  return response;
}

}  // namespace platform
