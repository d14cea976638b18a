#include "terravox/addons/loaders/MTLLoader.h"

#include <exception>
#include <stdexcept>
#include <utility>

#include "terravox/addons/loaders/detail/LoadOutcome.h"
#include "terravox/addons/loaders/detail/TextScan.h"
#include "terravox/engine/loaders/FileLoader.h"
#include "terravox/engine/loaders/LoaderUtils.h"

namespace terravox::addons {

namespace {

using platform::Value;
using platform::ValueMap;
using Result = MTLLoader::Result;

constexpr std::string_view messagePrefix = "ENGINE.MTLLoader: ";

// The three numbers of an "Ka", "Kd", "Ks" or "Ke" value.
Value colorValues(std::string_view key, std::string_view value) {
  detail::SpaceSplitter pieces(value);
  platform::ValueList numbers;
  std::string_view piece;
  while (numbers.size() < 3 && pieces.next(piece)) {
    // An empty value splits into one empty piece: no value at all.
    if (piece.empty()) break;
    double number = 0;
    if (!detail::parseReal(piece, number)) {
      throw std::invalid_argument("the \"" + std::string(key) + "\" value " + detail::quoted(piece) +
                                  " is not a number");
    }
    numbers.emplace_back(number);
  }
  if (numbers.size() < 3) {
    throw std::invalid_argument("a \"" + std::string(key) + "\" line needs three values, it has " +
                                std::to_string(numbers.size()));
  }
  return Value(std::move(numbers));
}

platform::Future<Result> loadAndParse(std::shared_ptr<engine::FileLoader> fileLoader, std::string url,
                                      std::shared_ptr<MTLLoader> parser, std::string basePath) {
  platform::Future<engine::FileLoader::Response> request = fileLoader->loadAsync(url);
  std::exception_ptr failure;
  try {
    const engine::FileLoader::Response response = co_await request;
    Result creator = parser->parse(response.text(), basePath);
    creator->libraryName = url;
    co_return creator;
  } catch (...) {
    failure = std::current_exception();
  }
  throw detail::namingFile(messagePrefix, url, failure);
}

}  // namespace

MTLLoader::MTLLoader(std::shared_ptr<engine::LoadingManager> manager) : Loader(std::move(manager)) {}

platform::Future<Result> MTLLoader::load(const std::string& url, std::function<void(const Result&)> onLoad) {
  const std::string basePath = path.empty() ? engine::LoaderUtils::extractUrlBase(url) : path;
  auto fileLoader = std::make_shared<engine::FileLoader>(manager);
  fileLoader->setPath(path);
  fileLoader->requestHeader = requestHeader;
  fileLoader->withCredentials = withCredentials;
  // The parse runs on a copy of the settings, so the load does not depend on this loader staying alive.
  auto parser = std::make_shared<MTLLoader>(manager);
  parser->resourcePath = resourcePath;
  parser->crossOrigin = crossOrigin;
  return detail::deliveredThrough(loadAndParse(std::move(fileLoader), url, std::move(parser), basePath),
                                  std::move(onLoad));
}

platform::Future<Result> MTLLoader::loadAsync(const std::string& url) {
  return load(url, nullptr);
}

Result MTLLoader::parse(std::string_view text, const std::string& path) const {
  ValueMap library;
  // Lines before the first "newmtl" belong to no material and are dropped.
  std::string current;
  bool hasCurrent = false;
  size_t lineNumber = 0;
  detail::CharSplitter lines(text, '\n');
  std::string_view raw;
  while (lines.next(raw)) {
    ++lineNumber;
    const std::string_view line = detail::trim(raw);
    if (line.empty() || line.front() == '#') continue;
    // Only a blank separates key and value; a tab stays part of the key.
    const size_t blank = line.find(' ');
    const std::string key = detail::lowerCase(line.substr(0, blank));
    const std::string_view value = blank == std::string_view::npos ? std::string_view() : detail::trim(line.substr(blank + 1));
    try {
      if (key == "newmtl") {
        current = std::string(value);
        hasCurrent = true;
        library.set(current, Value(ValueMap{{"name", current}}));
      } else if (!hasCurrent) {
        if (key == "ka" || key == "kd" || key == "ks" || key == "ke") colorValues(key, value);
      } else if (key == "ka" || key == "kd" || key == "ks" || key == "ke") {
        library[current].asMap().set(key, colorValues(key, value));
      } else {
        library[current].asMap().set(key, Value(std::string(value)));
      }
    } catch (const std::exception& error) {
      // A faulty last line without its line end is most likely a file cut short (a broken copy or download).
      const bool cutShort =
          !text.empty() && text.back() != '\n' && raw.data() + raw.size() == text.data() + text.size();
      throw std::runtime_error(std::string(messagePrefix) + "line " + std::to_string(lineNumber) + ": " + error.what() +
                               (cutShort ? "; the file ends in this line: it is cut short" : ""));
    }
  }

  auto creator = std::make_shared<MaterialCreator>(resourcePath.empty() ? path : resourcePath);
  creator->setCrossOrigin(crossOrigin);
  creator->manager = manager;
  creator->setMaterials(library);
  return creator;
}

}  // namespace terravox::addons
