#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/Future.h"
#include "platform/Value.h"
#include "terravox/engine/loaders/LoadingManager.h"
#include "terravox/engine/materials/Material.h"
#include "terravox/engine/math/Vector2.h"
#include "terravox/engine/textures/Texture.h"

namespace terravox::addons {

// The material library of an MTL file: the records the MTL loader read, and the MeshPhongMaterial made from each on
// demand, one per name, shared by every mesh that uses the name. The MTL loader makes it; the world assembly
// preloads it and hands it to the OBJ loader, which asks it for each material name of the model. Hold it by
// std::shared_ptr: a pending `create` or `preload` keeps it alive. UI thread only.
//
// Texture names go through the loaders' address check: a web address, an absolute path or a name that leaves the
// library's folder is printed and loads nothing ("\" is read as "/"). A texture that cannot be read or decoded
// leaves its map unset with one printed line; the material is made all the same. The specular map and the bump
// map, which MeshPhongMaterial does not draw, are printed and not loaded ("-bm" still sets bumpScale).
//
// `create` and `preload` fail with std::runtime_error "ENGINE.MTLLoader: <file>: material "<name>": <what>" when
// an "Ns", "d" or "Tr" value or a map option value is not a number or a map option lacks its values.
class MaterialCreator : public std::enable_shared_from_this<MaterialCreator> {
 public:
  // The options of a map statement.
  struct TextureParams {
    engine::Vector2 scale{1, 1};
    engine::Vector2 offset{0, 0};
    std::string url;
  };

  // `options` may hold "side" and "wrap" (integers), "normalizeRGB", "ignoreZeroRGBs" (set when not null) and
  // "invertTrProperty" (set when true).
  explicit MaterialCreator(std::string baseUrl = "", platform::ValueMap options = {});

  MaterialCreator& setCrossOrigin(std::string value);
  // Keeps the converted library and empties the material cache (materials handed out stay as they are).
  void setMaterials(const platform::ValueMap& library);
  // The library with lower-case keys; "kd", "ka" and "ks" divided by 255 with "normalizeRGB", left out when all
  // zero with "ignoreZeroRGBs".
  platform::ValueMap convert(const platform::ValueMap& library) const;

  // Makes every material of the library, one after the other, in library order.
  platform::Future<void> preload();
  // The material of that name, made first when there is none yet.
  platform::Future<std::shared_ptr<engine::Material>> create(const std::string& name);
  // Makes the material of that name from its record (a name without one gets only its name and side), stores it
  // in the cache and returns it. Texture loads run one after the other, in the record's key order.
  platform::Future<std::shared_ptr<engine::Material>> createMaterial_(const std::string& name);

  // Splits a map statement into its options and file name; "-bm" writes "bumpScale" into `params`. Throws
  // std::invalid_argument when an option lacks its values or a value is not a number.
  TextureParams getTextureParams(std::string_view value, platform::ValueMap& params) const;
  // The texture at `url`, through the loader the manager has for it or a new TextureLoader that flips images.
  platform::Future<std::shared_ptr<engine::Texture>> loadTexture(const std::string& url,
                                                                 std::optional<int> mapping = std::nullopt);

  // Prefix of relative texture names.
  std::string baseUrl;
  platform::ValueMap options;
  // Material name to its record (lower-case key to value; "ka", "kd", "ks", "ke" hold three numbers).
  platform::ValueMap materialsInfo;
  std::unordered_map<std::string, std::shared_ptr<engine::Material>> materials;
  std::string crossOrigin = "anonymous";
  int side = engine::FrontSide;
  int wrap = engine::RepeatWrapping;
  // The manager of texture loads; null for the shared default one.
  std::shared_ptr<engine::LoadingManager> manager;
  // The library's file as the MTL loader was asked for it, for messages; empty for parsed text.
  std::string libraryName;
};

}  // namespace terravox::addons
