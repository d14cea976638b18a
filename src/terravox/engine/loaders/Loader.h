#pragma once

#include <memory>
#include <string>

#include "platform/Value.h"
#include "terravox/engine/loaders/LoadingManager.h"

namespace terravox::engine {

// The common base of the asset loaders (file, image and texture loaders here; the glTF, OBJ and MTL loaders on
// top): the loading manager that counts their items and the settings they pass on to the loaders they use.
// Each kind has its own `load`, since each delivers its own kind of result.
class Loader {
 public:
  // With a null manager the loader uses the shared DefaultLoadingManager.
  explicit Loader(std::shared_ptr<LoadingManager> manager = nullptr);
  virtual ~Loader() = default;

  Loader& setPath(std::string value);
  Loader& setCrossOrigin(std::string value);

  std::shared_ptr<LoadingManager> manager;
  // Passed on to the loaders this one makes; no effect of its own.
  std::string crossOrigin = "anonymous";
  // Passed on by the glTF loader; no effect of its own.
  bool withCredentials = false;
  // Prefix of every request address.
  std::string path;
  // Base of the resources a loaded file refers to (read by the glTF loader).
  std::string resourcePath;
  // Passed on by the glTF loader; no effect of its own.
  platform::ValueMap requestHeader;
  // "text" delivers text; any other value delivers bytes (see FileLoader).
  std::string responseType = "text";
  // The image loader flips decoded images top to bottom when set.
  bool flipY = false;
};

}  // namespace terravox::engine
