#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace terravox::engine {

class Loader;

// Counts the items that loaders have in progress. One shared manager (`DefaultLoadingManager`) serves every
// loader that is not given its own; the world assembly makes its own for the town's models. It also keeps a list
// of (pattern, loader) pairs through which a loader can find the loader for a file name; nothing in the system
// fills that list, so `getHandler` finds none.
class LoadingManager {
 public:
  // A test of the file name (typically a regular expression search) and the loader it selects.
  struct Handler {
    std::function<bool(const std::string& file)> matches;
    std::shared_ptr<Loader> loader;
  };

  void itemStart(const std::string& url);
  // When the finished items reach the started ones, loading is over.
  void itemEnd(const std::string& url);
  // The loader of the first handler that accepts `file`, or null.
  std::shared_ptr<Loader> getHandler(const std::string& file) const;

  bool isLoading = false;
  int itemsLoaded = 0;
  int itemsTotal = 0;
  std::vector<Handler> handlers;
};

// The manager shared by every loader that is not given one, made on first use.
const std::shared_ptr<LoadingManager>& DefaultLoadingManager();

}  // namespace terravox::engine
