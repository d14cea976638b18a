// A broken asset fails its load with a message that names the asset's path beside the reason, so that a report
// of a broken pack says which of its many files to look at.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "WorldTestSupport.h"
#include "platform/AssetBundle.h"
#include "platform/Console.h"
#include "support/TempFolder.h"
#include "terravox/Config.h"
#include "terravox/Model.h"
#include "terravox/addons/loaders/MTLLoader.h"

namespace terravox {
namespace {

using terravox_test::WorldTest;

using LoadErrorsTest = WorldTest;

// A GLB whose header and JSON chunk header promise 64 bytes of JSON, of which the file holds only the first 10.
std::string truncatedGlb() {
  std::string file = "glTF";
  const auto word = [&file](uint32_t value) {
    for (int i = 0; i < 4; ++i) file += static_cast<char>(value >> (8 * i) & 0xff);
  };
  word(2);
  word(12 + 8 + 64);
  word(64);
  file += "JSON";
  file += R"({"asset":{)";
  return file;
}

TEST_F(LoadErrorsTest, ABrokenFileFailsNamingItsPathAndTheReason) {
  struct Case {
    const char* name;
    const char* path;
    std::string content;
    std::function<platform::Future<void>()> load;
    const char* reason;
  };
  const auto model = [](const char* path) {
    return [path]() -> platform::Future<void> { co_await Model::createModel(path); };
  };
  const std::vector<Case> cases{
      {"truncated GLB", "assets/models/cut.glb", truncatedGlb(), model("assets/models/cut.glb"),
       "glTF-Binary chunk at byte 12 declares 64 bytes, but only 10 follow."},
      {"garbage GLB", "assets/models/noise.glb", std::string("\x89\xfe\xff\x00\x13garbage", 12),
       model("assets/models/noise.glb"), "Malformed UTF-8"},
      {"config.json that does not parse", "assets/config.json", R"({"objects": [)", [] { return Config::loadconfig(); },
       "assets/config.json: "},
      {"truncated MTL", "assets/models/cut.mtl", "newmtl stone\nKd 0.5 0.5",
       []() -> platform::Future<void> {
         addons::MTLLoader loader;
         co_await loader.loadAsync("assets/models/cut.mtl");
       },
       "a \"kd\" line needs three values, it has 2; the file ends in this line: it is cut short"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    terravox_test::TempFolder folder;
    folder.write(c.path, c.content);
    platform::AssetBundle::setShared(std::make_shared<const platform::AssetBundle>(folder.path()));
    platform::Console::Capture console;
    const std::string error = errorOf(settled(c.load()));
    EXPECT_NE(error.find(c.path), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    // What the loader prints on its own names the file too.
    for (const std::string& line : console.lines()) EXPECT_NE(line.find(c.path), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace terravox
