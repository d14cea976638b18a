/*
 * Loads a texture and rethrows any failure as std::runtime_error whose message always contains the
 * requested path.
 */
#include "terravox/objects/detail/LoadEffectTexture.h"

#include <exception>
#include <stdexcept>
#include <utility>

#include "terravox/engine/loaders/TextureLoader.h"

namespace terravox::detail {

platform::Future<std::shared_ptr<engine::Texture>> loadEffectTexture(std::string path, std::string who) {
  engine::TextureLoader loader;
  std::string problem;
  try {
    co_return co_await loader.loadAsync(path);
  } catch (const std::exception& error) {
    problem = error.what();
  }
  // A loader message already naming the path is kept; otherwise it gets `who` and the path in
  // front.
  if (problem.find(path) != std::string::npos) throw std::runtime_error(problem);
  throw std::runtime_error(who + ": cannot load " + path + ": " + problem);
}

}  // namespace terravox::detail
