#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/Future.h"
#include "platform/Value.h"
#include "terravox/addons/loaders/gltf/GLTFByteBuffer.h"
#include "terravox/addons/loaders/gltf/GLTFExtensions.h"
#include "terravox/addons/loaders/gltf/GLTFRegistry.h"
#include "terravox/addons/loaders/gltf/GLTFResult.h"
#include "terravox/addons/loaders/gltf/GLTFValue.h"
#include "terravox/engine/core/BufferGeometry.h"
#include "terravox/engine/core/Object3D.h"
#include "terravox/engine/cameras/Camera.h"
#include "terravox/engine/materials/Material.h"
#include "terravox/engine/objects/Group.h"
#include "terravox/engine/textures/Texture.h"
#include "terravox/engine/loaders/FileLoader.h"
#include "terravox/engine/loaders/LoadingManager.h"
#include "terravox/engine/loaders/TextureLoader.h"

namespace terravox::addons {

// What the loader hands a parser: where relative URIs start, the request settings and the optional decoders.
struct GLTFParserOptions {
  // Base of the document's relative URIs (the model's folder address, ending in "/").
  std::string path;
  std::string crossOrigin = "anonymous";
  platform::ValueMap requestHeader;
  std::shared_ptr<engine::LoadingManager> manager;
  // No compressed-texture loader or buffer-view decoder exists in this system; both stay null, and the extension
  // checks that read them refuse what would need them.
  platform::Value ktx2Loader;
  platform::Value meshoptDecoder;
};

// A loaded skin: the joint node indices as the document lists them and, when the skin names them, the inverse bind
// matrices (16 numbers per joint, checked when the skin is loaded).
struct GLTFSkinEntry : platform::DynamicObject {
  platform::Value joints;
  std::shared_ptr<engine::BaseBufferAttribute> inverseBindMatrices;
};


// Turns one decoded glTF 2.0 document into scene objects. The loader (GLTFLoader) makes one per file, gives it the
// extension handlers and plug-ins, and awaits `parse`; the result keeps the parser. Every definition is loaded on
// first request through `getDependency`, which caches finished values in `cache`, so a definition named twice
// gives the same object. Loading is sequential and runs on the UI thread.
//
// Every index and number read from the document is checked before use: counts, offsets, lengths and strides
// against the real byte sizes (overflow-safe), indices against their lists. A bad document fails the load with a
// std::runtime_error whose message starts "ENGINE.GLTFLoader: "; problems the loader can go on from are printed.
//
// The loading of each definition kind lives in its own source file: buffers, buffer views and accessors
// (GLTFParserBuffers.cpp), primitive geometry (GLTFParserGeometry.cpp), meshes (GLTFParserMeshes.cpp), materials
// (GLTFParserMaterials.cpp), textures (GLTFParserTextures.cpp) and scenes, nodes, skins and cameras
// (GLTFParserNodes.cpp) and animations (GLTFParserAnimations.cpp).
class GLTFParser : public std::enable_shared_from_this<GLTFParser> {
 public:
  // A finished primitive geometry and the primitive definition that built it.
  struct PrimitiveCacheEntry {
    platform::Value primitive;
    std::shared_ptr<engine::BufferGeometry> geometry;
  };

  GLTFParser(platform::Value json, GLTFParserOptions options);
  GLTFParser(const GLTFParser&) = delete;
  GLTFParser& operator=(const GLTFParser&) = delete;

  // Builds the result: the marking pass, then the scenes, the animations and the cameras one after another.
  platform::Future<GLTFResult> parse();

  // The value of definition `index` of a kind ("scene", "node", "mesh", "accessor", "bufferView", "buffer",
  // "material", "texture", "skin", "animation", "camera"), loaded once and then taken from the registry. A
  // definition that gives no value is loaded again on every request. An unknown type fails with "GLTFParser
  // getDependency Unknown type: " and the type.
  platform::Future<GLTFValue> getDependency(const std::string& type, size_t index);
  // The values of every definition of a kind, in document order, each awaited before the next is requested.
  platform::Future<GLTFValue::List> getDependencies(const std::string& type);

  // The first present answer of `function` over the plug-ins in registration order and then the parser's own
  // hooks; an empty answer when none gives one. A plug-in thereby overrides the parser for what it handles.
  template <typename T>
  platform::Future<T> invokeOne(std::function<platform::Future<T>(GLTFExtension&)> function);
  // Every present answer of `function` over the parser's own hooks first and then the plug-ins, in that order.
  template <typename T>
  platform::Future<std::vector<T>> invokeAll(std::function<platform::Future<T>(GLTFExtension&)> function);
  // The same for hooks without an answer (marking, parameter extension): each candidate in turn, awaited.
  platform::Future<void> invokeAll(std::function<platform::Future<void>(GLTFExtension&)> function);

  // The parser's own marking pass: joints are bones, placed meshes and cameras are counted, meshes of skinned
  // nodes are skinned.
  platform::Future<void> markDefs();
  void addNodeRef(GLTFNodeRefCache& cache, std::optional<size_t> index);
  // The object itself for a definition placed once; else a clone named "<name>_instance_<n>". Throws for an index
  // the marking pass did not count.
  std::shared_ptr<engine::Object3D> getNodeRef(GLTFNodeRefCache& cache, size_t index,
                                               const std::shared_ptr<engine::Object3D>& object);
  // The sanitised name (white space -> "_", "[ ] . : /" removed), with "_1", "_2", ... until it is unused across the
  // whole model.
  std::string createUniqueName(const std::string& name);

  // A buffer's bytes: the GLB body for buffer 0 without "uri", else the file its URI names, which must be a data:
  // address or a relative path inside the model's folder.
  platform::Future<GLTFByteBuffer> loadBuffer(size_t bufferIndex);
  // The parser's own buffer view loader: the view's range of its buffer.
  platform::Future<GLTFByteBuffer> loadBufferView(size_t bufferViewIndex);
  // The accessor's elements as a new attribute (an interleaved one over a shared buffer for a strided view), or
  // null for an accessor with neither "bufferView" nor "sparse".
  platform::Future<std::shared_ptr<engine::BaseBufferAttribute>> loadAccessor(size_t accessorIndex);
  // One geometry per primitive definition of the list, shared between primitives with equal keys.
  platform::Future<std::vector<std::shared_ptr<engine::BufferGeometry>>> loadGeometries(platform::Value primitives);

  // Scenes, nodes, skins and cameras (GLTFParserNodes.cpp). A scene is the group of its root nodes' trees; a node
  // is the object it places (mesh, camera, light), a group of them, a bone or an empty object, with its name and
  // transform; a skin is its joint list and inverse bind matrices. A node that is its own ancestor fails the load,
  // naming the cycle.
  platform::Future<std::shared_ptr<engine::Group>> loadScene(size_t sceneIndex);
  platform::Future<std::shared_ptr<engine::Object3D>> loadNode(size_t nodeIndex);
  // The mesh object the node places (a "_instance_" clone when several nodes place the mesh), or null.
  platform::Future<std::shared_ptr<engine::Object3D>> createNodeMesh(size_t nodeIndex);
  platform::Future<std::shared_ptr<GLTFSkinEntry>> loadSkin(size_t skinIndex);
  // Attaches the node under `parent`, binds what it places to its skin, then builds its children in order.
  platform::Future<void> buildNodeHierarchy(size_t nodeIndex, std::shared_ptr<engine::Object3D> parent);
  // A perspective or orthographic camera; null (printed "Missing camera parameters.") without its parameters.
  platform::Future<std::shared_ptr<engine::Camera>> loadCamera(size_t cameraIndex);

  // Animations (GLTFParserAnimations.cpp): a clip named after the animation ("animation_<index>" without a name)
  // with one track "<object name>.<property>" per channel and animated object, in channel order; a "weights"
  // channel makes one track per morphing object of the node's subtree. Animated nodes get matrixAutoUpdate on.
  // Channels whose node is not given are skipped. A path outside PATH_PROPERTIES, a normalized output of a
  // non-integer type, an empty input or an output with fewer numbers than its keys need fail the load;
  // cubic-spline rotations come out as unit quaternions.
  platform::Future<std::shared_ptr<engine::AnimationClip>> loadAnimation(size_t animationIndex);

  // Meshes (GLTFParserMeshes.cpp): one drawable per primitive, or a group of them; the default material and the
  // final per-geometry material variant.
  platform::Future<std::shared_ptr<engine::Object3D>> loadMesh(size_t meshIndex);
  std::shared_ptr<engine::Material> createDefaultMaterial();
  void assignFinalMaterial(engine::Object3D& object);

  // Materials (GLTFParserMaterials.cpp).
  platform::Future<std::shared_ptr<engine::Material>> loadMaterial(size_t materialIndex);
  // A new material of the kind from the parameters; optional physical parameters are set where the kind has the
  // field and otherwise dropped with a printed warning.
  std::shared_ptr<engine::Material> createMaterialType(const GLTFExtension::MaterialType& materialType,
                                                       const GLTFMaterialParams& materialParams);

  // Textures (GLTFParserTextures.cpp). An image that cannot be read, decoded or is refused gives no texture (a null
  // answer), one printed warning naming it, and no cache entry.
  platform::Future<std::shared_ptr<engine::Texture>> loadTexture(size_t textureIndex);
  platform::Future<std::shared_ptr<engine::Texture>> loadTextureImage(size_t textureIndex, size_t sourceIndex);
  platform::Future<std::shared_ptr<engine::Texture>> loadImageSource(size_t sourceIndex);
  // Loads the texture the texture-info object names into materialParams[mapName] (nothing when it cannot be
  // loaded), with the encoding when one is given; the texture is also the answer.
  platform::Future<std::shared_ptr<engine::Texture>> assignTexture(GLTFMaterialParams& materialParams,
                                                                   std::string mapName, platform::Value textureInfo,
                                                                   std::optional<int> encoding = std::nullopt);

  // The document's definition `index` of the list `listName` ("accessors", "bufferViews", ...); fails clearly
  // when the list or the entry is missing or the entry is no map.
  const platform::Value& definition(const std::string& listName, size_t index) const;

  platform::Value json;
  // Extension name -> its handler; a plug-in's name maps to null (known, handled by the plug-in).
  std::unordered_map<std::string, std::shared_ptr<GLTFExtension>> extensions;
  // The plug-ins in registration order (names unique; a later one of the same name replaces the earlier in place).
  std::vector<std::shared_ptr<GLTFExtension>> plugins;
  GLTFParserOptions options;
  GLTFRegistry cache;
  // Built object (by its uuid, unique across nodes, materials and textures) -> the definition it came from, e.g.
  // {"type": "nodes", "index": 3} or {"textures": 2}.
  std::unordered_map<std::string, platform::ValueMap> associations;
  std::unordered_map<std::string, PrimitiveCacheEntry> primitiveCache;
  GLTFNodeRefCache meshCache;
  GLTFNodeRefCache cameraCache;
  std::unordered_set<std::string> nodeNamesUsed;
  // One finished texture per "<image uri or buffer view>:<sampler or null>", and the first texture of each image.
  std::unordered_map<std::string, std::shared_ptr<engine::Texture>> textureCache;
  std::unordered_map<size_t, std::shared_ptr<engine::Texture>> sourceCache;
  // Images that could not be read, decoded or were refused; each is reported once and not tried again.
  std::unordered_set<size_t> failedSources;
  // Materials whose normal-scale y has been turned for tangent-less geometry: done once per material.
  std::unordered_set<std::string> normalScaleFlipped;
  engine::TextureLoader textureLoader;
  engine::FileLoader fileLoader;
  // The parser's own hooks, asked after the plug-ins by invokeOne and before them by invokeAll.
  GLTFExtension ownHooks;

 private:
  // The candidates of invokeOne and invokeAll, in their orders.
  std::vector<GLTFExtension*> pluginsThenParser();
  std::vector<GLTFExtension*> parserThenPlugins();

  // The coroutines behind getDependency and getDependencies own their type text: it must outlive every wait.
  platform::Future<GLTFValue> loadDependency(std::string type, size_t index);
  platform::Future<GLTFValue::List> loadDependencies(std::string type);
  // `ancestors` holds the nodes from the scene root down to the parent, so a cycle is caught where it closes while
  // one node may still sit under two parents.
  platform::Future<void> buildNodeHierarchy(size_t nodeIndex, std::shared_ptr<engine::Object3D> parent,
                                            std::vector<size_t> ancestors);
  platform::Future<std::shared_ptr<engine::Texture>> loadTextureImageUncached(size_t textureIndex,
                                                                              size_t sourceIndex, std::string key);
};

namespace detail {
template <typename T>
bool isPresentAnswer(const T& value) {
  if constexpr (std::is_constructible_v<bool, const T&>) {
    return static_cast<bool>(value);
  } else {
    return !value.isNull();
  }
}
}  // namespace detail

template <typename T>
platform::Future<T> GLTFParser::invokeOne(std::function<platform::Future<T>(GLTFExtension&)> function) {
  for (GLTFExtension* candidate : pluginsThenParser()) {
    platform::Future<T> answering = function(*candidate);
    T value = co_await answering;
    if (detail::isPresentAnswer(value)) co_return value;
  }
  co_return T{};
}

template <typename T>
platform::Future<std::vector<T>> GLTFParser::invokeAll(std::function<platform::Future<T>(GLTFExtension&)> function) {
  std::vector<T> answers;
  for (GLTFExtension* candidate : parserThenPlugins()) {
    platform::Future<T> answering = function(*candidate);
    T value = co_await answering;
    if (detail::isPresentAnswer(value)) answers.push_back(std::move(value));
  }
  co_return answers;
}

}  // namespace terravox::addons
