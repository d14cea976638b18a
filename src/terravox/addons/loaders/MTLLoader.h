#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Future.h"
#include "terravox/addons/loaders/MaterialCreator.h"
#include "terravox/engine/loaders/Loader.h"

namespace terravox::addons {

// Reads a Wavefront MTL material library into a MaterialCreator: one record per "newmtl" block, keys in any
// letter case. The world assembly loads the town's "kelvara.mtl" through it and hands the creator, preloaded, to
// the OBJ loader. The creator belongs to the caller. UI thread only.
//
// A "Ka", "Kd", "Ks" or "Ke" line with fewer than three values or a value that is not a number ends the parse:
// `parse` throws std::runtime_error "ENGINE.MTLLoader: line <n>: <what>", and `loadAsync` fails with
// "ENGINE.MTLLoader: <url>: ...", as it does for a file that cannot be read or is not UTF-8 text.
class MTLLoader : public engine::Loader {
 public:
  using Result = std::shared_ptr<MaterialCreator>;

  // With a null manager the loader uses the shared default one.
  explicit MTLLoader(std::shared_ptr<engine::LoadingManager> manager = nullptr);

  // Reads `path` + `url` as text; `onLoad` gets the creator, whose texture names are taken relative to the
  // resource path, else the loader's path, else the folder of `url`. The future completes after `onLoad` with the
  // creator, or fails as `loadAsync` does (then `onLoad` is not called).
  platform::Future<Result> load(const std::string& url, std::function<void(const Result&)> onLoad);
  platform::Future<Result> loadAsync(const std::string& url);

  // The library in `text`; texture names are relative to the resource path when set, else to `path`.
  Result parse(std::string_view text, const std::string& path) const;
};

}  // namespace terravox::addons
