#include "platform/HttpClient.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <stdexcept>
#include <string_view>

namespace platform {

namespace {

// What the libcurl callbacks collect. The callbacks run inside libcurl (C code), so they never throw: a failure
// returns a short count, which aborts the transfer.
struct Transfer {
  std::vector<uint8_t> body;
  std::vector<HttpResponse::Header> headers;
};

size_t onBody(char* data, size_t size, size_t count, void* user) noexcept {
  auto* transfer = static_cast<Transfer*>(user);
  const size_t length = size * count;
  try {
    transfer->body.insert(transfer->body.end(), data, data + length);
  } catch (...) {
    return 0;
  }
  return length;
}

size_t onHeader(char* data, size_t size, size_t count, void* user) noexcept {
  auto* transfer = static_cast<Transfer*>(user);
  const size_t length = size * count;
  std::string_view line(data, length);
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  try {
    if (line.starts_with("HTTP/")) {
      // A new reply begins (after a redirect or an interim reply): only the final one's headers count.
      transfer->headers.clear();
    } else if (const size_t colon = line.find(':'); colon != std::string_view::npos) {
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
  std::call_once(once, [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
      throw std::runtime_error("HttpClient: libcurl failed to start");
  });
}

}  // namespace

HttpClient::HttpClient() : HttpClient(Options{}) {}

HttpClient::HttpClient(Options options) : options_(options), workers_(options.threadCount) {
  initialiseCurl();
}

HttpClient& HttpClient::shared() {
  static HttpClient client;
  return client;
}

Future<HttpResponse> HttpClient::get(std::string url, Headers headers) {
  Request request{"GET", std::move(url), std::move(headers)};
  return workers_.run([request = std::move(request), options = options_] { return perform(request, options); });
}

HttpResponse HttpClient::perform(const Request& request, const Options& options) {
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
  if (!curl) throw std::runtime_error("HttpClient: could not start a request for " + request.url);
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headerList(nullptr, &curl_slist_free_all);
  for (const auto& [name, value] : request.headers) {
    curl_slist* extended = curl_slist_append(headerList.get(), (name + ": " + value).c_str());
    if (extended == nullptr) throw std::runtime_error("HttpClient: could not add a request header");
    headerList.release();
    headerList.reset(extended);
  }

  Transfer transfer;
  char errorText[CURL_ERROR_SIZE] = "";
  CURL* handle = curl.get();
  curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, request.method == "GET" ? nullptr : request.method.c_str());
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headerList.get());
  // Worker threads must not get signals from libcurl's time-out handling.
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeout.count()));
  curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(options.totalTimeout.count()));
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 5L);
  // Neither the address nor a redirect may reach file:, ftp: or other schemes.
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, onHeader);
  curl_easy_setopt(handle, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);

  const CURLcode code = curl_easy_perform(handle);
  if (code != CURLE_OK) {
    const std::string reason = errorText[0] != '\0' ? errorText : curl_easy_strerror(code);
    throw std::runtime_error("HttpClient: " + request.method + " " + request.url + " failed: " + reason);
  }
  long status = 0;
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);

  HttpResponse response;
  response.status = static_cast<int>(status);
  response.headers = std::move(transfer.headers);
  response.body = std::make_shared<const std::vector<uint8_t>>(std::move(transfer.body));
  return response;
}

}  // namespace platform
