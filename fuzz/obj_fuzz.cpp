// libFuzzer target for the OBJ and MTL readers: the input is read as OBJ text into a group and as MTL text into a
// material library, whose records are then made into materials (map statements only split into their options, so
// that nothing is read from disk). Any outcome is fine except a crash, a sanitizer report or a hang; parse errors
// are the expected answer to most inputs.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Console.h"
#include "platform/EventLoop.h"
#include "terravox/addons/loaders/MTLLoader.h"
#include "terravox/addons/loaders/OBJLoader.h"

namespace {

bool isMapKey(const std::string& key) {
  return key == "map_kd" || key == "map_ks" || key == "map_ke" || key == "norm" || key == "map_bump" ||
         key == "bump" || key == "map_d";
}

void readObj(std::string_view text) {
  terravox::addons::OBJLoader loader;
  auto group = loader.parse(text);
  if (!group.hasError()) (void)group.get();
}

void readMtl(std::string_view text) {
  std::shared_ptr<terravox::addons::MaterialCreator> creator;
  try {
    creator = terravox::addons::MTLLoader().parse(text, "");
  } catch (const std::exception&) {
    return;
  }
  platform::ValueMap withoutMaps;
  for (const auto& [name, record] : creator->materialsInfo) {
    platform::ValueMap kept;
    for (const auto& [key, value] : record.asMap()) {
      if (!isMapKey(key)) {
        kept.set(key, value);
        continue;
      }
      platform::ValueMap params;
      try {
        (void)creator->getTextureParams(value.asString(), params);
      } catch (const std::exception&) {
      }
    }
    withoutMaps.set(name, platform::Value(std::move(kept)));
  }
  creator->setMaterials(withoutMaps);
  for (const std::string& name : creator->materialsInfo.keys()) {
    auto material = creator->create(name);
    if (!material.hasError()) (void)material.get();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Made once and never destroyed: the loop's thread-local parts are gone by the time static objects are.
  static platform::EventLoop* const loop = new platform::EventLoop();
  (void)loop;
  // The readers print a line for every statement they skip; the capture keeps the fuzzer's output readable.
  platform::Console::Capture quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  readObj(text);
  readMtl(text);
  return 0;
}
