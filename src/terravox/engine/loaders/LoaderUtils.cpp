/*
 * Address and text helpers: case-insensitive prefix tests feed resolveURL, which decides whether a
 * referenced address stays as it is or is joined to a base path.
 */
#include "terravox/engine/loaders/LoaderUtils.h"

#include <cctype>
#include <string_view>

#include "platform/Console.h"
#include "platform/Utf8.h"

namespace terravox::engine {

namespace {

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    // Each char is cast to unsigned char first, since std::tolower of a negative char value is
    // undefined.
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i]))) {
      return false;
    }
  }
  return true;
}

bool hasLineBreak(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

// "^https?://", ignoring case.
bool isHttpAddress(std::string_view text) {
  return startsWithIgnoringCase(text, "http://") || startsWithIgnoringCase(text, "https://");
}

// The scheme and host of an http(s) address: everything before the first "/" after the "//".
std::string originOf(std::string_view address) {
  // The only caller checks isHttpAddress first, so "//" is always found here.
  const size_t hostStart = address.find("//") + 2;
  const size_t hostEnd = address.find('/', hostStart);
  // The host must not be empty ("[^/]+"); without one the path stays as it was.
  if (hostEnd == hostStart) return std::string(address);
  return std::string(address.substr(0, hostEnd));
}

}  // namespace

std::string LoaderUtils::decodeText(std::span<const uint8_t> bytes) {
  return platform::decodeUtf8(bytes);
}

std::string LoaderUtils::extractUrlBase(const std::string& url) {
  const size_t slash = url.rfind('/');
  // A bare name like "scene.gltf" has no folder, so the current one is used.
  if (slash == std::string::npos) return "./";
  // "models/town/scene.gltf" gives "models/town/".
  return url.substr(0, slash + 1);
}

std::string LoaderUtils::resolveURL(const platform::Value& urlValue, const std::string& pathValue) {
  if (!urlValue.isString() || urlValue.asString().empty()) return "";
  const std::string& url = urlValue.asString();
  std::string path = pathValue;

  if (isHttpAddress(path) && url.starts_with("/")) {
    path = originOf(path);
    platform::Console::print("GLTFHelper.resolveURL todo debug  ");
  }
  if (isHttpAddress(url) || url.starts_with("//")) return url;
  if (!hasLineBreak(url)) {
    // A data: url is kept only when it has a comma; like a blob: url, it is kept only when the url
    // has no line break, and otherwise it is joined to the path.
    if (startsWithIgnoringCase(url, "data:") && url.find(',') != std::string::npos) return url;
    if (startsWithIgnoringCase(url, "blob:")) return url;
  }
  return path + url;
}

}  // namespace terravox::engine
