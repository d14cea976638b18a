#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Future.h"
#include "terravox/addons/loaders/MaterialCreator.h"
#include "terravox/engine/loaders/Loader.h"
#include "terravox/engine/objects/Group.h"

namespace terravox::addons {

// Reads Wavefront OBJ text into a Group with one Mesh, LineSegments or Points per object or group of the file
// (objects without vertices are left out), each over a non-indexed BufferGeometry, named after the object. The
// world assembly loads the town terrain through it with the MTL library's MaterialCreator; without a library the
// loader makes MeshPhongMaterial, LineBasicMaterial and PointsMaterial defaults, shared within one file by material
// name, smoothing and vertex colours. The Group and its parts belong to the caller; library materials stay shared
// with the creator. UI thread only; the text is read in one pass.
//
// Lines it cannot use are printed ("ENGINE.OBJLoader: ...") and skipped. A number or index that does not parse,
// a "v" or "vn" line with fewer than three values, a "vt" line with fewer than two and an index outside its list
// end the parse: `parse` fails with std::runtime_error "ENGINE.OBJLoader: line <n>: <what>", `loadAsync` with
// "ENGINE.OBJLoader: <url>: ..." (also for a file that cannot be read or is not UTF-8 text). A vertex attribute
// is made only when every vertex of the object has a value for it, so none is shorter than the positions.
class OBJLoader : public engine::Loader {
 public:
  using Result = std::shared_ptr<engine::Group>;

  // A loader on the shared default loading manager, without material library.
  explicit OBJLoader(std::shared_ptr<engine::LoadingManager> manager = nullptr);

  // The library whose materials parsed objects use; null for none.
  OBJLoader& setMaterials(std::shared_ptr<MaterialCreator> creator);

  // Reads `path` + `url` as text and parses it; `onLoad` gets the group. The returned future completes after
  // `onLoad` with the group, or fails as `loadAsync` does (then `onLoad` is not called).
  platform::Future<Result> load(const std::string& url, std::function<void(const Result&)> onLoad);
  platform::Future<Result> loadAsync(const std::string& url);

  // The group of the OBJ text. It waits only for the material library's `create`.
  platform::Future<Result> parse(std::string_view text) const;

  std::shared_ptr<MaterialCreator> materials;
};

}  // namespace terravox::addons
