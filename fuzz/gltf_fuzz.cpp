// Feeds arbitrary bytes to the glTF loader as a model file (GLB or JSON): the container, the document checks and
// then every buffer view, accessor and mesh primitive geometry the document declares. Buffers can come only from
// data: addresses here; every other URI is refused or finds no readable folder. Any crash, sanitizer report or hang
// is a fault; errors are the expected answer to most inputs.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/EventLoop.h"
#include "platform/LocalFiles.h"
#include "terravox/addons/loaders/gltf/GLTFLoader.h"
#include "terravox/addons/loaders/gltf/GLTFParser.h"

namespace {

using terravox::addons::GLTFLoader;
using terravox::addons::GLTFParser;

// Runs the loop until the future has completed; local reads of refused paths fail on a worker thread.
template <typename T>
void settle(platform::EventLoop& loop, const platform::Future<T>& future) {
  bool done = false;
  future.onComplete([&](const platform::Future<T>&) { done = true; });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done && std::chrono::steady_clock::now() < deadline) loop.runOnce(std::chrono::milliseconds(10));
  if (!done) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool confined = [] {
    platform::LocalFiles::setShared(std::make_shared<const platform::LocalFiles>(std::vector<std::filesystem::path>{}));
    return true;
  }();
  (void)confined;
  platform::EventLoop loop;
  auto bytes = std::make_shared<const std::vector<uint8_t>>(data, data + size);

  std::shared_ptr<GLTFParser> parser;
  try {
    GLTFLoader loader;
    parser = loader.createParser(bytes, std::string("fuzz-model/"));
  } catch (const std::exception&) {
    return 0;
  }
  for (const char* list : {"bufferViews", "accessors"}) {
    const size_t count = parser->json.get(list).isList() ? parser->json.get(list).size() : 0;
    for (size_t i = 0; i < count && i < 64; ++i) {
      settle(loop, parser->getDependency(list[0] == 'b' ? "bufferView" : "accessor", i));
    }
  }
  const platform::Value& meshes = parser->json.get("meshes");
  for (size_t m = 0; meshes.isList() && m < meshes.size() && m < 16; ++m) {
    settle(loop, parser->loadGeometries(meshes[m].get("primitives")));
  }
  // The whole build as the game starts it; scenes and nodes fail cleanly where they are not loadable.
  settle(loop, parser->parse());
  return 0;
}
