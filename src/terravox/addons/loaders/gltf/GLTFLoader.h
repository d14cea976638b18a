#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/Future.h"
#include "platform/Value.h"
#include "terravox/addons/loaders/gltf/GLTFExtensions.h"
#include "terravox/addons/loaders/gltf/GLTFParser.h"
#include "terravox/addons/loaders/gltf/GLTFResult.h"
#include "terravox/engine/loaders/Loader.h"
#include "terravox/engine/loaders/LoadingManager.h"

namespace terravox::addons {

// The entry point for every glTF 2.0 model of the game (characters, animals, props; JSON or GLB): fetches the file
// as bytes through the engine's file loader, tells GLB from JSON by the raw bytes, checks the asset version, makes a
// GLTFParser with the ten plug-ins in a fixed order and the handlers of the extensions the file uses, and lets the
// parser build the GLTFResult. `Actor.createActor` and `Model.createModel` make one loader per model and await
// `loadAsync`.
//
// Every load ends: with the result, or with an error whose message starts "ENGINE.GLTFLoader: " (a failed fetch, a
// broken container, JSON or document, an unsupported asset or required extension, or any failure while the parser
// builds the result). A failure is printed, and the loading manager's item is ended either way. The result belongs
// to the caller. UI thread only.
class GLTFLoader : public engine::Loader {
 public:
  // Makes a plug-in for a parser. Plain function pointers, so that registering a factory twice can be noticed.
  using PluginFactory = std::shared_ptr<GLTFExtension> (*)(GLTFParser&);
  using Bytes = std::shared_ptr<const std::vector<uint8_t>>;
  // The document as text, or the file's bytes (GLB or JSON).
  using Data = std::variant<std::string, Bytes>;
  using LoadCallback = std::function<void(const GLTFResult&)>;
  using ErrorCallback = std::function<void(std::exception_ptr)>;

  explicit GLTFLoader(std::shared_ptr<engine::LoadingManager> manager = nullptr);

  // Appends the factory unless it is listed already; returns the loader. (`register` is a C++ keyword.)
  GLTFLoader& registerPlugin(PluginFactory factory);

  // Fetches and builds the model at `path` + url; relative URIs inside it resolve against the resource path, else
  // the loader's path, else the folder of url. `onLoad` gets the result; on failure the error is printed, then
  // `onError` (when given) gets it. The manager counts the load as one item.
  void load(const std::string& url, LoadCallback onLoad, ErrorCallback onError = nullptr);
  // The result of `load`, or its error.
  platform::Future<GLTFResult> loadAsync(const std::string& url);

  // Builds the result from the document text or the file's bytes, with `path` (else the resource path) as the base
  // of its relative URIs. Exactly one of the callbacks is called, on a later turn of the loop or at once.
  void parse(Data data, std::optional<std::string> path, LoadCallback onLoad, ErrorCallback onError);

  // The parser `parse` would run, made up to the point where it starts building: container, JSON, version and
  // extension checks done, plug-ins and handlers in place. For callers that load single definitions through
  // `GLTFParser::getDependency`. Throws the errors `parse` reports.
  std::shared_ptr<GLTFParser> createParser(Data data, std::optional<std::string> path);

  std::vector<PluginFactory> pluginCallbacks;
  // Optional decoders and loaders of compressed data; nothing in this system provides one, so they stay null and
  // files that need them fail clearly.
  platform::Value dracoLoader;
  platform::Value ktx2Loader;
  platform::Value ddsLoader;
  platform::Value meshoptDecoder;
};

}  // namespace terravox::addons
