/*
 * Counts started and finished loader items and marks loading over when the two counts meet; the
 * default manager is made once and shared.
 */
#include "terravox/engine/loaders/LoadingManager.h"

namespace terravox::engine {

void LoadingManager::itemStart(const std::string&) {
  ++itemsTotal;
  isLoading = true;
}

void LoadingManager::itemEnd(const std::string&) {
  ++itemsLoaded;
  // Three starts then three ends make both counts 3 and clear isLoading; nothing resets the
  // counts.
  if (itemsLoaded == itemsTotal) isLoading = false;
}

std::shared_ptr<Loader> LoadingManager::getHandler(const std::string& file) const {
  for (const Handler& handler : handlers) {
    if (handler.matches && handler.matches(file)) return handler.loader;
  }
  return nullptr;
}

const std::shared_ptr<LoadingManager>& DefaultLoadingManager() {
  static const std::shared_ptr<LoadingManager> manager = std::make_shared<LoadingManager>();
  return manager;
}

}  // namespace terravox::engine
