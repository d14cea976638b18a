/*
 * Fetches a glTF file, turns its bytes or text into a JSON document and hands it to a GLTFParser,
 * which builds the result. load picks the base path, starts a loading-manager item and fetches
 * through a FileLoader. When the fetch completes, a copy of the loader calls parse, which creates
 * the parser and forwards its future's outcome to the callbacks. createParser tells binary from
 * text input, checks the asset version, runs every registered plugin factory and records which
 * extensions count as known. loadAsync wraps load in a promise.
 */
#include "terravox/addons/loaders/gltf/GLTFLoader.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "platform/Console.h"
#include "platform/Promise.h"
#include "terravox/addons/loaders/gltf/detail/GLTFJson.h"
#include "terravox/engine/loaders/FileLoader.h"
#include "terravox/engine/loaders/LoaderUtils.h"

namespace terravox::addons {

using platform::Value;

namespace {

// Factories are plain function pointers so that registerPlugin can compare them to reject
// duplicates.
template <typename Plugin>
std::shared_ptr<GLTFExtension> makePlugin(GLTFParser& parser) {
  return std::make_shared<Plugin>(parser);
}

// The error as the loader reports it: its message behind the loader's prefix, followed by the file's url in
// brackets when `url` is given and the message does not name it already (a broken file's reason alone does not say
// which of the game's many models it was).
std::exception_ptr asLoaderError(std::exception_ptr error, const std::string& url = {}) {
  std::string message;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    message = e.what();
  } catch (...) {
    message = "Unknown error.";
  }
  // For example, "bad accessor" with url "a.glb" becomes "bad accessor (a.glb)", while a message
  // already containing "a.glb" stays as it is.
  if (!url.empty() && message.find(url) == std::string::npos) message += " (" + url + ")";
  return std::make_exception_ptr(detail::gltfError(message));
}

std::string messageOf(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "Unknown error.";
  }
}

bool listContains(const Value& list, const std::string& name) {
  // Non-list values and non-string entries never match.
  if (!list.isList()) return false;
  return std::any_of(list.asList().begin(), list.asList().end(),
                     [&](const Value& entry) { return entry.isString() && entry.asString() == name; });
}

// The version text as a number; a version that is not a number text fails.
double versionNumber(const Value& asset) {
  const Value& version = asset.get("version");
  if (!version.isString()) throw detail::gltfError("asset.version is missing or is not a text.");
  const std::string& text = version.asString();
  double number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // The whole text must be consumed: "2.0" gives 2, while "2.0a" and an empty text throw.
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
    throw detail::gltfError("asset.version \"" + text + "\" is not a number.");
  }
  return number;
}

}  // namespace

GLTFLoader::GLTFLoader(std::shared_ptr<engine::LoadingManager> manager) : Loader(std::move(manager)) {
  // Plugins are created in this order in createParser, where a later plugin with an existing name
  // takes over that name's slot.
  registerPlugin(&makePlugin<GLTFMaterialsClearcoatExtension>);
  registerPlugin(&makePlugin<GLTFTextureBasisUExtension>);
  registerPlugin(&makePlugin<GLTFTextureWebPExtension>);
  registerPlugin(&makePlugin<GLTFMaterialsSheenExtension>);
  registerPlugin(&makePlugin<GLTFMaterialsTransmissionExtension>);
  registerPlugin(&makePlugin<GLTFMaterialsVolumeExtension>);
  registerPlugin(&makePlugin<GLTFMaterialsIorExtension>);
  registerPlugin(&makePlugin<GLTFMaterialsSpecularExtension>);
  registerPlugin(&makePlugin<GLTFLightsExtension>);
  registerPlugin(&makePlugin<GLTFMeshoptCompression>);
}

GLTFLoader& GLTFLoader::registerPlugin(PluginFactory factory) {
  // Registering the same factory twice has no further effect.
  if (std::find(pluginCallbacks.begin(), pluginCallbacks.end(), factory) == pluginCallbacks.end()) {
    pluginCallbacks.push_back(factory);
  }
  return *this;
}

void GLTFLoader::load(const std::string& url, LoadCallback onLoad, ErrorCallback onError) {
  std::string base;
  // The base is resourcePath if set, otherwise path, otherwise the url's own base.
  if (!resourcePath.empty()) {
    base = resourcePath;
  } else if (!path.empty()) {
    base = path;
  } else {
    base = engine::LoaderUtils::extractUrlBase(url);
  }

  const std::shared_ptr<engine::LoadingManager> itemManager = manager;
  // The item starts before any exit path, so the single itemEnd in fail or succeed always has a
  // matching start.
  itemManager->itemStart(url);
  // Every way out ends the item exactly once: the result after onLoad, or the error after it is printed.
  auto fail = [itemManager, url, onError](std::exception_ptr error) {
    const std::exception_ptr reported = asLoaderError(error, url);
    platform::Console::print(messageOf(reported));
    itemManager->itemEnd(url);
    if (onError) onError(reported);
  };
  auto succeed = [itemManager, url, onLoad](const GLTFResult& result) {
    // The destructor ends the item even when onLoad throws.
    struct ItemEnd {
      const std::shared_ptr<engine::LoadingManager>& manager;
      const std::string& url;
      ~ItemEnd() { manager->itemEnd(url); }
    } itemEnd{itemManager, url};
    if (onLoad) onLoad(result);
  };

  auto fileLoader = std::make_shared<engine::FileLoader>(manager);
  fileLoader->setPath(path);
  fileLoader->setResponseType("arraybuffer");
  fileLoader->requestHeader = requestHeader;
  fileLoader->withCredentials = withCredentials;
  platform::Future<engine::FileLoader::Response> fetching;
  // A synchronous throw from starting the fetch goes through fail, so the item still ends and
  // onError is called.
  try {
    fetching = fileLoader->loadAsync(url);
  } catch (...) {
    fail(std::current_exception());
    return;
  }
  // The build runs on a copy of this loader's settings, so that the loader may go before its load ends.
  auto settings = std::make_shared<GLTFLoader>(*this);
  fetching.onComplete([settings, fileLoader, base, succeed, fail](
                          const platform::Future<engine::FileLoader::Response>& done) {
    if (done.hasError()) {
      try {
        // get() rethrows the stored error so it can be captured as an exception_ptr.
        done.get();
      } catch (...) {
        fail(std::current_exception());
      }
      return;
    }
    const engine::FileLoader::Response response = done.get();
    Data data;
    if (response.isBytes()) {
      data = response.sharedBytes();
    } else if (response.isText()) {
      data = response.text();
    } else {
      fail(std::make_exception_ptr(detail::gltfError("The file delivered no data.")));
      return;
    }
    // The computed base is passed as the parser's path, so createParser never falls back to
    // resourcePath for files fetched by load.
    settings->parse(std::move(data), base, succeed, fail);
  });
}

platform::Future<GLTFResult> GLTFLoader::loadAsync(const std::string& url) {
  platform::Promise<GLTFResult> promise;
  // The promise is copied into both callbacks, and exactly one of them settles it.
  load(
      url, [promise](const GLTFResult& result) mutable { promise.setValue(result); },
      [promise](std::exception_ptr error) mutable { promise.setError(error); });
  return promise.future();
}

// Errors here carry no url and are neither printed nor tied to a manager item; only the callbacks
// report them.
void GLTFLoader::parse(Data data, std::optional<std::string> path, LoadCallback onLoad, ErrorCallback onError) {
  std::shared_ptr<GLTFParser> parser;
  try {
    parser = createParser(std::move(data), std::move(path));
  } catch (...) {
    if (onError) onError(asLoaderError(std::current_exception()));
    return;
  }
  platform::Future<GLTFResult> building;
  try {
    building = parser->parse();
  } catch (...) {
    if (onError) onError(asLoaderError(std::current_exception()));
    return;
  }
  // The callback keeps the parser alive until its build has finished.
  building.onComplete([parser, onLoad, onError](const platform::Future<GLTFResult>& done) {
    if (done.hasError()) {
      try {
        done.get();
      } catch (...) {
        if (onError) onError(asLoaderError(std::current_exception()));
      }
      return;
    }
    if (onLoad) onLoad(done.get());
  });
}

std::shared_ptr<GLTFParser> GLTFLoader::createParser(Data data, std::optional<std::string> path) {
  std::unordered_map<std::string, std::shared_ptr<GLTFExtension>> extensions;
  std::shared_ptr<GLTFBinaryExtension> binary;
  std::string content;
  if (auto* bytes = std::get_if<Bytes>(&data)) {
    const GLTFByteBuffer buffer(*bytes);
    // Told from the raw bytes: decoding arbitrary binary as text first would fail before any useful message.
    if (buffer.size() >= 4 && std::memcmp(buffer.data(), "glTF", 4) == 0) {
      binary = std::make_shared<GLTFBinaryExtension>(buffer);
      // The binary container registers itself under the KHR_BINARY_GLTF name, so that extension
      // counts as known.
      extensions[EXTENSIONS.at("KHR_BINARY_GLTF")] = binary;
      content = *binary->content;
    } else {
      try {
        content = engine::LoaderUtils::decodeText(buffer.bytes());
      } catch (const std::invalid_argument& e) {
        throw detail::gltfError(e.what());
      }
    }
  } else {
    content = std::move(std::get<std::string>(data));
  }

  Value json;
  try {
    json = Value::fromJson(content);
  } catch (const std::exception& e) {
    throw detail::gltfError(e.what());
  }
  const Value& asset = json.get("asset");
  // The document must be a map with "asset". Version "1.0" is rejected and "2.1" accepted, and
  // versionNumber runs only when "asset" exists.
  if (!json.isMap() || asset.isNull() || versionNumber(asset) < 2.0) {
    throw detail::gltfError("Unsupported asset. glTF versions >= 2.0 are supported.");
  }

  GLTFParserOptions options;
  // An explicit path wins over resourcePath.
  options.path = path ? *path : resourcePath;
  options.crossOrigin = crossOrigin;
  options.requestHeader = requestHeader;
  options.manager = manager;
  options.ktx2Loader = ktx2Loader;
  options.meshoptDecoder = meshoptDecoder;
  auto parser = std::make_shared<GLTFParser>(std::move(json), std::move(options));
  parser->fileLoader.requestHeader = requestHeader;
  // The binary container gets a non-owning pointer back to the parser that owns the JSON.
  if (binary) binary->parser = parser.get();

  for (PluginFactory factory : pluginCallbacks) {
    std::shared_ptr<GLTFExtension> plugin = factory(*parser);
    // A factory may decline by returning null; it then adds no plugin and marks nothing as known.
    if (!plugin) continue;
    const auto same = std::find_if(parser->plugins.begin(), parser->plugins.end(),
                                   [&](const auto& existing) { return existing->name == plugin->name; });
    if (same != parser->plugins.end()) {
      *same = plugin;
    } else {
      parser->plugins.push_back(plugin);
    }
    // A plug-in's extension never counts as unknown.
    extensions[plugin->name] = nullptr;
  }

  const Value& used = parser->json.get("extensionsUsed");
  const Value& required = parser->json.get("extensionsRequired");
  // Four built-in extensions get handlers, and Draco or DDS fail the load. Any other extension is
  // only reported when it is also required and no plugin has its name; if it is used but not
  // required, nothing is printed.
  if (used.isList()) {
    for (const Value& entry : used.asList()) {
      const std::string name = detail::jsText(entry);
      if (name == EXTENSIONS.at("KHR_MATERIALS_UNLIT") ||
          name == EXTENSIONS.at("KHR_MATERIALS_PBR_SPECULAR_GLOSSINESS") ||
          name == EXTENSIONS.at("KHR_TEXTURE_TRANSFORM") || name == EXTENSIONS.at("KHR_MESH_QUANTIZATION")) {
        extensions[name] = makeBuiltInExtensionHandler(name, *parser);
      } else if (name == EXTENSIONS.at("KHR_DRACO_MESH_COMPRESSION")) {
        throw detail::gltfError("No DRACOLoader instance provided.");
      } else if (name == EXTENSIONS.at("MSFT_TEXTURE_DDS")) {
        throw detail::gltfError("Attempting to load .dds texture without importing DDSLoader");
      } else {
        const bool hasPlugin = std::any_of(parser->plugins.begin(), parser->plugins.end(),
                                           [&](const auto& plugin) { return plugin->name == name; });
        if (listContains(required, name) && !hasPlugin) {
          platform::Console::print("ENGINE.GLTFLoader: Unknown extension " + name + ".");
        }
      }
    }
  }
  // Entries here are either handlers or nulls that mark plugin names as known.
  parser->extensions = std::move(extensions);
  return parser;
}

}  // namespace terravox::addons
