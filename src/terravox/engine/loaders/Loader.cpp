/*
 * Holds the settings every asset loader shares; the setters replace a value and return the loader
 * itself, so calls can be chained.
 */
#include "terravox/engine/loaders/Loader.h"

#include <utility>

namespace terravox::engine {

Loader::Loader(std::shared_ptr<LoadingManager> manager)
    : manager(manager ? std::move(manager) : DefaultLoadingManager()) {}

Loader& Loader::setPath(std::string value) {
  path = std::move(value);
  return *this;
}

Loader& Loader::setCrossOrigin(std::string value) {
  crossOrigin = std::move(value);
  return *this;
}

}  // namespace terravox::engine
