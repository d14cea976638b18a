// The parser's textures: images decoded once per parse, textures shared per image and sampler, sampler settings,
// colour encodings and the texture transform. An image that cannot be had leaves its map unset and the model loads.

#include <exception>
#include <utility>

#include "platform/Console.h"
#include "platform/Promise.h"
#include "terravox/addons/loaders/detail/ModelUri.h"
#include "terravox/addons/loaders/gltf/GLTFParser.h"
#include "terravox/addons/loaders/gltf/detail/GLTFJson.h"
#include "terravox/engine/extra/Blob.h"

namespace terravox::addons {

using platform::Value;

// Sampler filter codes as a document's samplers write them, mapped to the engine's filter codes.
// samplerCode looks codes up here, so a code missing from this table takes the default and raises
// no error.
const std::map<int64_t, int> WEBGL_FILTERS = {
    {9728, 1003}, {9729, 1006}, {9984, 1004}, {9985, 1007}, {9986, 1005}, {9987, 1008},
};

// Wrap codes for wrapS and wrapT, looked up the same way. For example, "wrapS": 33648 gives wrapS
// 1002, and any unlisted code gives the default 1000.
const std::map<int64_t, int> WEBGL_WRAPPINGS = {
    {33071, 1001},
    {33648, 1002},
    {10497, 1000},
};

namespace {

// The table's engine code for the sampler's entry, else the default (absent, not a number, not in the table).
int samplerCode(const Value& sampler, const std::string& key, const std::map<int64_t, int>& table, int fallback) {
  const Value& code = sampler.get(key);
  // A missing key, a string or a fractional number all take the fallback, the same as an integer
  // that is not in the table.
  if (!code.isInt()) return fallback;
  const auto found = table.find(code.asInt());
  return found == table.end() ? fallback : found->second;
}

// Identifies a texture by its image source and its sampler entry. Two texture definitions with the
// same image and the same sampler therefore share one engine texture, while a different sampler
// makes a separate one. For an image with uri "a.png" and a null sampler entry, the key is
// "a.png:null".
std::string textureKey(const Value& image, const Value& textureDef) {
  const Value& uri = image.get("uri");
  const Value& sampler = textureDef.get("sampler");
  return (uri.isString() ? uri.asString() : detail::jsText(image.get("bufferView"))) + ":" +
         (sampler.isNull() ? std::string("null") : detail::jsText(sampler));
}

}  // namespace

// A texture definition that has no readable "source" is logged and resolves to a null texture
// instead of throwing, so the material simply lacks that map.
platform::Future<std::shared_ptr<engine::Texture>> GLTFParser::loadTexture(size_t textureIndex) {
  const Value& textureDef = definition("textures", textureIndex);
  const std::optional<uint64_t> source =
      detail::readUnsigned(textureDef, "source", detail::entryName("textures", textureIndex));
  if (!source) {
    platform::Console::print("ENGINE.GLTFLoader: texture " + std::to_string(textureIndex) +
                             " has no \"source\" image; its map is left unset.");
    return platform::makeReadyFuture(std::shared_ptr<engine::Texture>());
  }
  return loadTextureImage(textureIndex, static_cast<size_t>(*source));
}

platform::Future<std::shared_ptr<engine::Texture>> GLTFParser::loadTextureImage(size_t textureIndex,
                                                                                size_t sourceIndex) {
  const Value& textureDef = definition("textures", textureIndex);
  const Value& image = definition("images", sourceIndex);
  std::string key = textureKey(image, textureDef);
  // On a hit, the very same texture object is returned, so sampler and name settings are shared
  // between the texture definitions that produced this key.
  if (const auto cached = textureCache.find(key); cached != textureCache.end()) {
    return platform::makeReadyFuture(cached->second);
  }
  // The key is passed on because the uncached path stores the finished texture under it only after
  // the image has loaded and been set up.
  return loadTextureImageUncached(textureIndex, sourceIndex, std::move(key));
}

platform::Future<std::shared_ptr<engine::Texture>> GLTFParser::loadTextureImageUncached(size_t textureIndex,
                                                                                        size_t sourceIndex,
                                                                                        std::string key) {
  // Cleared on the shared loader before any decode starts, so images are decoded in stored row
  // order.
  textureLoader.flipY = false;
  platform::Future<std::shared_ptr<engine::Texture>> loading = loadImageSource(sourceIndex);
  std::shared_ptr<engine::Texture> texture = co_await loading;
  // A failed image is not entered under this key. A later texture with the same key comes back
  // here, and loadImageSource answers it at once from failedSources.
  if (!texture) co_return nullptr;

  // glTF images are stored top row first and used as they are.
  texture->flipY = false;
  const Value textureDef = definition("textures", textureIndex);
  const std::string where = detail::entryName("textures", textureIndex);
  if (const auto name = detail::readName(textureDef, where)) texture->name = *name;

  // When the definition names no sampler, this stays an empty Value and all four settings below
  // take their defaults.
  Value sampler;
  if (const auto samplerIndex = detail::readUnsigned(textureDef, "sampler", where)) {
    sampler = definition("samplers", static_cast<size_t>(*samplerIndex));
  }
  texture->magFilter = samplerCode(sampler, "magFilter", WEBGL_FILTERS, 1006);
  texture->minFilter = samplerCode(sampler, "minFilter", WEBGL_FILTERS, 1008);
  texture->wrapS = samplerCode(sampler, "wrapS", WEBGL_WRAPPINGS, 1000);
  texture->wrapT = samplerCode(sampler, "wrapT", WEBGL_WRAPPINGS, 1000);

  // Maps the texture's uuid back to its texture index. assignTexture carries this entry over when
  // a transform produces a new texture.
  associations[texture->uuid] = platform::ValueMap{{"textures", static_cast<int64_t>(textureIndex)}};
  // The texture is cached only after its name and sampler settings are applied, so cache hits get
  // a fully set-up texture.
  textureCache[key] = texture;
  co_return texture;
}

// Decodes each image at most once per parse. The first successful use gets the decoded texture,
// and each later use gets a clone.
platform::Future<std::shared_ptr<engine::Texture>> GLTFParser::loadImageSource(size_t sourceIndex) {
  if (const auto cached = sourceCache.find(sourceIndex); cached != sourceCache.end()) {
    // A copy shares the decoded pixels but is a texture of its own, which the renderer uploads only once its
    // version has moved.
    std::shared_ptr<engine::Texture> copy = cached->second->clone();
    copy->setNeedsUpdate(true);
    co_return copy;
  }

  // An image that failed once is not read again: it was reported, and its maps stay unset.
  if (failedSources.contains(sourceIndex)) co_return nullptr;
  const Value image = definition("images", sourceIndex);
  const std::string where = detail::entryName("images", sourceIndex);
  const std::optional<uint64_t> bufferView = detail::readUnsigned(image, "bufferView", where);
  const Value& uri = image.get("uri");
  // An image with neither source is an error in the document and is thrown. It is raised before
  // the try block, so it is neither caught here nor recorded in failedSources.
  if (!bufferView && !uri.isString()) {
    throw detail::gltfError("Image " + std::to_string(sourceIndex) + " is missing URI and bufferView");
  }

  std::shared_ptr<engine::Texture> texture;
  std::string failure;
  try {
    // When both are present, the buffer view is used and the uri is ignored.
    if (bufferView) {
      platform::Future<GLTFValue> loadingView = getDependency("bufferView", static_cast<size_t>(*bufferView));
      const GLTFByteBuffer bytes = (co_await loadingView).bytes();
      const Value& mimeType = image.get("mimeType");
      // The blob covers only this view's slice of the shared storage. Its "type" is the image's
      // mimeType when that is a string, and an empty Value otherwise.
      engine::Blob blob(bytes.storage(), bytes.offset(), bytes.size(),
                        platform::ValueMap{{"type", mimeType.isString() ? mimeType : Value()}});
      platform::Future<std::shared_ptr<engine::Texture>> decoding = textureLoader.loadAsync(std::move(blob));
      texture = co_await decoding;
    } else {
      // Refused addresses (outside the model's folder, other hosts, schemes) fail here, before any request.
      const std::string address = detail::resolveModelUri(options.path, uri.asString());
      platform::Future<std::shared_ptr<engine::Texture>> decoding = textureLoader.loadAsync(address);
      texture = co_await decoding;
    }
  } catch (const std::exception& e) {
    failure = e.what();
  }
  // This covers both a caught exception and a loader that resolved to no texture; the latter gets
  // the generic reason.
  if (!texture) {
    if (failure.empty()) failure = "no texture was made";
    // Data URIs are not printed in full. A uri "tex/a.png" is shown as "tex/a.png" in quotes, and
    // an image with no uri is shown as "in buffer view 2".
    const std::string name = uri.isString() ? "\"" + (uri.asString().starts_with("data:") ? std::string("data: URI")
                                                                                          : uri.asString()) + "\""
                                            : "in buffer view " + std::to_string(*bufferView);
    platform::Console::print("ENGINE.GLTFLoader: Image " + std::to_string(sourceIndex) + " (" + name +
                             ") could not be loaded; its maps are left unset: " + failure);
    // Recorded so that every later texture using this image gets null at once, without another
    // fetch or another log line.
    failedSources.insert(sourceIndex);
    co_return nullptr;
  }
  // Only successful decodes are cached.
  sourceCache[sourceIndex] = texture;
  co_return texture;
}

// Resolves a material's texture reference through getDependency, applies texCoord checks, the
// texture transform and the encoding, then sets the map on materialParams. A texture that does not
// load leaves the map unset and yields null.
platform::Future<std::shared_ptr<engine::Texture>> GLTFParser::assignTexture(GLTFMaterialParams& materialParams,
                                                                             std::string mapName, Value textureInfo,
                                                                             std::optional<int> encoding) {
  const std::string where = "texture info of " + mapName;
  if (!textureInfo.isMap()) throw detail::gltfError(where + " is not an object.");
  // A missing or invalid index throws here, unlike a texture without a source, which is only
  // logged.
  const uint64_t index = detail::requireUnsigned(textureInfo, "index", where);
  platform::Future<GLTFValue> loading = getDependency("texture", static_cast<size_t>(index));
  // object<Texture> gives null both when the texture failed and when the dependency holds some
  // other kind of value.
  std::shared_ptr<engine::Texture> texture = (co_await loading).object<engine::Texture>();
  if (!texture) co_return nullptr;

  const std::optional<uint64_t> texCoord = detail::readUnsigned(textureInfo, "texCoord", where);
  // texCoord 0, and texCoord 1 on aoMap, pass silently. Any other set is logged, but the texture
  // is still assigned.
  if (texCoord && *texCoord != 0 && !(*texCoord == 1 && mapName == "aoMap")) {
    platform::Console::print("ENGINE.GLTFLoader: Custom UV set " + std::to_string(*texCoord) + " for texture " +
                             mapName + " not yet supported.");
  }

  const auto transformHandler = extensions.find(EXTENSIONS.at("KHR_TEXTURE_TRANSFORM"));
  const Value& transform = textureInfo.get("extensions").get(EXTENSIONS.at("KHR_TEXTURE_TRANSFORM"));
  // The transform is applied only when a handler is registered and non-null, this texture info
  // carries the extension entry, and the handler is a GLTFTextureTransformExtension.
  if (transformHandler != extensions.end() && transformHandler->second && !transform.isNull()) {
    const auto* handler = dynamic_cast<const GLTFTextureTransformExtension*>(transformHandler->second.get());
    if (handler) {
      std::optional<platform::ValueMap> association;
      // The association is copied before extendTexture, then entered again under the uuid of
      // whatever texture comes back, so the result still maps to its texture index.
      if (const auto found = associations.find(texture->uuid); found != associations.end()) association = found->second;
      texture = handler->extendTexture(*texture, transform);
      if (association) associations[texture->uuid] = *association;
    }
  }

  // Without an encoding, the texture keeps whatever encoding it already has.
  if (encoding) texture->encoding = *encoding;
  materialParams.set(mapName, texture);
  co_return texture;
}

}  // namespace terravox::addons
