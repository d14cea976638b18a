/*
 * Turns a parsed material library into MeshPhongMaterial objects on demand. `setMaterials`
 * normalizes the records through `convert` and empties the cache. `create` returns a cached
 * material or builds one through `createMaterial_`, which maps statements to material parameters,
 * parses texture options with `getTextureParams` and loads textures with `loadTexture`. `preload`
 * creates every material in turn. Construction options steer colour conversion (normalizeRGB,
 * ignoreZeroRGBs), transparency (invertTrProperty), and the side and wrap given to materials and
 * textures. Texture problems become console warnings, while a bad number or colour ends the
 * material with std::runtime_error naming the library and material.
 */
#include "terravox/addons/loaders/MaterialCreator.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>
#include <vector>

#include "terravox/addons/loaders/detail/ModelUri.h"
#include "terravox/addons/loaders/detail/TextScan.h"
#include "terravox/engine/extra/console.h"
#include "terravox/engine/loaders/TextureLoader.h"
#include "terravox/engine/materials/MeshPhongMaterial.h"
#include "terravox/engine/math/Color.h"

namespace terravox::addons {

namespace {

using engine::Material;
using platform::Value;
using platform::ValueMap;

constexpr std::string_view messagePrefix = "ENGINE.MTLLoader: ";

bool isSet(const ValueMap& options, const std::string& key) {
  // A key that is present but holds null counts as not set, so such an option is treated the same
  // as an absent one.
  const Value* value = options.find(key);
  return value != nullptr && !value->isNull();
}

double realOption(std::string_view token) {
  double value = 0;
  if (!detail::parseReal(token, value)) throw std::invalid_argument(detail::quoted(token) + " is not a number");
  return value;
}

// The value of an "Ns", "d" or "Tr" statement.
double realStatement(const std::string& key, const Value& value) {
  double number = 0;
  // Only a string value is accepted; a list or other type fails with the value's text quoted in
  // the message.
  if (!value.isString() || !detail::parseReal(value.asString(), number)) {
    throw std::invalid_argument("the \"" + key + "\" value " + detail::quoted(value.toString()) +
                                " is not a number");
  }
  return number;
}

std::shared_ptr<engine::Color> colorOf(const Value& value) {
  const platform::ValueList& values = value.asList();
  // Reads the first three components of a colour list, as built by `MTLLoader` or `convert`, as
  // red, green and blue.
  return std::make_shared<engine::Color>(values.at(0).asDouble(), values.at(1).asDouble(), values.at(2).asDouble());
}

// The position of the first item equal to `option`, or the item count.
size_t findOption(const std::vector<std::string_view>& items, std::string_view option) {
  return static_cast<size_t>(std::find(items.begin(), items.end(), option) - items.begin());
}

// The texture parameter each map statement sets, and whether MeshPhongMaterial draws it.
struct MapKey {
  std::string_view key;
  std::string_view parameter;
  bool drawn;
};

// `drawn` decides whether the texture is loaded at all. "map_ks", "map_bump" and "bump" only
// produce a warning.
constexpr MapKey mapKeys[] = {
    {"map_kd", "map", true},          {"map_ks", "specularMap", false}, {"map_ke", "emissiveMap", true},
    {"norm", "normalMap", true},      {"map_bump", "bumpMap", false},   {"bump", "bumpMap", false},
    {"map_d", "alphaMap", true},
};

const MapKey* mapKeyOf(const std::string& key) {
  for (const MapKey& entry : mapKeys) {
    if (entry.key == key) return &entry;
  }
  return nullptr;
}

std::string whatOf(std::exception_ptr error) {
  try {
    // Converts a stored exception into message text: the standard message, or "unknown error" for
    // anything not derived from std::exception.
    std::rethrow_exception(error);
  } catch (const std::exception& caught) {
    return caught.what();
  } catch (...) {
    return "unknown error";
  }
}

}  // namespace

MaterialCreator::MaterialCreator(std::string baseUrl, ValueMap options)
    : baseUrl(std::move(baseUrl)), options(std::move(options)) {
  // Values given at construction override the `side` and `wrap` defaults for every material and
  // texture this creator makes.
  if (isSet(this->options, "side")) side = static_cast<int>(this->options.at("side").asInt());
  if (isSet(this->options, "wrap")) wrap = static_cast<int>(this->options.at("wrap").asInt());
}

MaterialCreator& MaterialCreator::setCrossOrigin(std::string value) {
  crossOrigin = std::move(value);
  return *this;
}

void MaterialCreator::setMaterials(const ValueMap& library) {
  materialsInfo = convert(library);
  // The cache is emptied so that `create` never returns a material built from the previous
  // library.
  materials.clear();
}

ValueMap MaterialCreator::convert(const ValueMap& library) const {
  const bool normalizeRGB = isSet(options, "normalizeRGB");
  const bool ignoreZeroRGBs = isSet(options, "ignoreZeroRGBs");
  ValueMap converted;
  for (const auto& [name, record] : library) {
    ValueMap converting;
    for (const auto& [key, value] : record.asMap()) {
      // Keys are lowercased here, so two keys differing only in case collapse into one, and the
      // later one wins.
      const std::string lowered = detail::lowerCase(key);
      Value entry = value;
      // Only "kd", "ka" and "ks" lists are converted; "ke" passes through unchanged.
      if ((lowered == "kd" || lowered == "ka" || lowered == "ks") && value.isList()) {
        platform::ValueList values = value.asList();
        if (normalizeRGB) {
          // normalizeRGB divides each component by 255: "255 128 0" becomes 1, about 0.502, and 0.
          for (Value& component : values) component = component.asDouble() / 255;
        }
        if (ignoreZeroRGBs && std::all_of(values.begin(), values.end(), [](const Value& component) {
              return component.asDouble() == 0;
            })) {
          // With ignoreZeroRGBs, an all-zero colour drops the key entirely, so the material keeps
          // its own default colour.
          continue;
        }
        entry = Value(std::move(values));
      }
      converting.set(lowered, std::move(entry));
    }
    converted.set(name, Value(std::move(converting)));
  }
  return converted;
}

platform::Future<void> MaterialCreator::preload() {
  // Holds a strong reference for the duration of the coroutine when the creator is owned by a
  // shared_ptr, so it survives the awaits.
  const auto self = weak_from_this().lock();
  const std::vector<std::string> names = materialsInfo.keys();
  for (const std::string& name : names) {
    platform::Future<std::shared_ptr<Material>> made = create(name);
    // Materials are made one after another. The first failure ends the preload with that
    // material's error, and the remaining materials are not made.
    co_await made;
  }
}

platform::Future<std::shared_ptr<Material>> MaterialCreator::create(const std::string& name) {
  const auto self = weak_from_this().lock();
  // A cached null entry counts as absent and is built again.
  if (const auto cached = materials.find(name); cached != materials.end() && cached->second) {
    co_return cached->second;
  }
  platform::Future<std::shared_ptr<Material>> making = createMaterial_(name);
  std::shared_ptr<Material> made = co_await making;
  co_return made;
}

platform::Future<std::shared_ptr<Material>> MaterialCreator::createMaterial_(const std::string& name) {
  const auto self = weak_from_this().lock();
  const std::string where = std::string(messagePrefix) + (libraryName.empty() ? "" : libraryName + ": ") +
                            "material " + detail::quoted(name) + ": ";
  const Value* found = materialsInfo.find(name);
  // An unknown name or a non-map record gives an empty record, producing a material with only its
  // name and side.
  const ValueMap record = found != nullptr && found->isMap() ? found->asMap() : ValueMap();
  ValueMap params{{"name", name}, {"side", side}};

  std::exception_ptr failure;
  try {
    for (const auto& [key, value] : record) {
      // Empty string values, such as a key written with nothing after it, are skipped rather than
      // parsed.
      if (value.isString() && value.asString().empty()) continue;
      const std::string lowered = detail::lowerCase(key);
      if (lowered == "kd") {
        params.set("color", colorOf(value));
      } else if (lowered == "ks") {
        params.set("specular", colorOf(value));
      } else if (lowered == "ke") {
        params.set("emissive", colorOf(value));
      } else if (lowered == "ns") {
        params.set("shininess", realStatement(key, value));
      } else if (lowered == "d") {
        const double n = realStatement(key, value);
        // Only values below 1 set transparency, so "d 1" leaves the material opaque. A later "d"
        // or "Tr" overwrites an earlier opacity.
        if (n < 1) {
          params.set("opacity", n);
          params.set("transparent", true);
        }
      } else if (lowered == "tr") {
        double n = realStatement(key, value);
        const Value* invert = options.find("invertTrProperty");
        // With invertTrProperty set to true, "Tr 0.25" is read as 0.75, giving opacity 0.25
        // instead of 0.75.
        if (invert != nullptr && invert->isBool() && invert->asBool()) n = 1 - n;
        if (n > 0) {
          params.set("opacity", 1 - n);
          params.set("transparent", true);
        }
      } else if (const MapKey* map = mapKeyOf(lowered); map != nullptr && value.isString()) {
        const std::string parameter(map->parameter);
        // The first statement that sets a map wins ("map_Bump" and "bump" share one).
        if (const Value* held = params.find(parameter); held != nullptr && !held->isNull()) continue;
        // Parsing happens before the drawn check, so a "-bm" option on an undrawn bump map still
        // sets `bumpScale`.
        const TextureParams texture = getTextureParams(value.asString(), params);
        if (!map->drawn) {
          engine::console::warn(where + "\"" + key + "\" is not drawn by MeshPhongMaterial; " +
                                detail::quoted(texture.url) + " is not loaded");
          continue;
        }
        std::string address;
        try {
          address = detail::resolveModelUri(baseUrl, texture.url);
        } catch (const std::invalid_argument& refused) {
          engine::console::warn(where + "the texture " + detail::quoted(texture.url) + " is not loaded: " +
                                refused.what());
          // A refused address is cleared, so the texture is skipped while the rest of the material
          // is still built.
          address.clear();
        }
        if (!address.empty()) {
          std::shared_ptr<engine::Texture> loaded;
          std::exception_ptr loadFailure;
          try {
            platform::Future<std::shared_ptr<engine::Texture>> loading = loadTexture(address);
            loaded = co_await loading;
          } catch (...) {
            loadFailure = std::current_exception();
          }
          // A load failure is only warned about; the material is made without that map.
          if (loadFailure) {
            engine::console::warn(where + "the texture " + detail::quoted(address) + " could not be loaded: " +
                                  whatOf(loadFailure));
          } else if (loaded) {
            loaded->repeat.copy(texture.scale);
            loaded->offset.copy(texture.offset);
            loaded->wrapS = wrap;
            loaded->wrapT = wrap;
            params.set(parameter, loaded);
          }
        }
        // "map_d" marks the material transparent even when its texture could not be resolved or
        // loaded.
        if (lowered == "map_d") params.set("transparent", true);
      }
    }
  } catch (...) {
    failure = std::current_exception();
  }
  // Parse errors from colours, numbers or texture options end up here. They are rethrown with the
  // library and material prefix, and nothing is cached.
  if (failure) throw std::runtime_error(where + whatOf(failure));

  std::shared_ptr<Material> material = std::make_shared<engine::MeshPhongMaterial>(params);
  // Caching happens only after a successful build, so `create` will retry a material whose build
  // threw.
  materials[name] = material;
  co_return material;
}

MaterialCreator::TextureParams MaterialCreator::getTextureParams(std::string_view value, ValueMap& params) const {
  TextureParams texture;
  std::vector<std::string_view> items;
  detail::SpaceSplitter splitter(value);
  std::string_view item;
  while (splitter.next(item)) items.push_back(item);

  const auto missing = [](std::string_view option) {
    return std::invalid_argument("the \"" + std::string(option) + "\" option lacks its values");
  };
  size_t at = findOption(items, "-bm");
  if (at < items.size()) {
    // A trailing "-bm" with no value throws; otherwise the option and its one value are removed
    // from the items.
    if (at + 1 >= items.size()) throw missing("-bm");
    params.set("bumpScale", realOption(items[at + 1]));
    items.erase(items.begin() + static_cast<ptrdiff_t>(at), items.begin() + static_cast<ptrdiff_t>(at + 2));
  }
  // "-s" and "-o" take three values; the third is dropped with them, and a name right after two values is lost too.
  const auto vectorOption = [&](std::string_view option, engine::Vector2& target) {
    const size_t position = findOption(items, option);
    if (position >= items.size()) return;
    if (position + 2 >= items.size()) throw missing(option);
    target.set(realOption(items[position + 1]), realOption(items[position + 2]));
    // For "-s 2 2 1 wall.png", items are [-s, 2, 2, 1, wall.png]. The position is 0 and stop is
    // min(4, 5) = 4, leaving [wall.png] with a scale of (2, 2).
    const size_t stop = std::min(position + 4, items.size());
    items.erase(items.begin() + static_cast<ptrdiff_t>(position), items.begin() + static_cast<ptrdiff_t>(stop));
  };
  // Only the first "-s" and the first "-o" are read; any others stay in the items and become part
  // of the url.
  vectorOption("-s", texture.scale);
  vectorOption("-o", texture.offset);

  std::string url;
  // Remaining items are rejoined with single blanks, so a file name containing spaces survives as
  // long as its blanks were single.
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) url += ' ';
    url += items[i];
  }
  texture.url = std::string(detail::trim(url));
  return texture;
}

platform::Future<std::shared_ptr<engine::Texture>> MaterialCreator::loadTexture(const std::string& url,
                                                                                std::optional<int> mapping) {
  const auto self = weak_from_this().lock();
  std::shared_ptr<engine::LoadingManager> textureManager = manager ? manager : engine::DefaultLoadingManager();
  // A handler registered for this url on the manager is reused. Otherwise a fresh TextureLoader is
  // made with flipped rows.
  auto loader = std::dynamic_pointer_cast<engine::TextureLoader>(textureManager->getHandler(url));
  if (!loader) {
    loader = std::make_shared<engine::TextureLoader>(textureManager);
    // MTL textures are addressed with the image's first row at the bottom.
    loader->flipY = true;
  }
  // The creator's cross-origin setting is applied to a reused loader as well as to a new one.
  loader->setCrossOrigin(crossOrigin);
  platform::Future<std::shared_ptr<engine::Texture>> loading = loader->loadAsync(url);
  std::shared_ptr<engine::Texture> texture = co_await loading;
  // The mapping is changed only when a value is given; otherwise the texture keeps the loader's
  // mapping.
  if (mapping) texture->mapping = *mapping;
  co_return texture;
}

}  // namespace terravox::addons
