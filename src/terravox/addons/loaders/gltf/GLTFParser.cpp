/*
 * Core of the glTF parser. Construction passes the request settings to the texture and file
 * loaders and fills ownHooks with lambdas that forward to this parser's members. parse runs the
 * marking pass over all hook candidates, then requests every scene, animation and camera through
 * getDependency. getDependency keys the registry by "type:index" and sends buffer views, meshes,
 * materials and textures through invokeOne, so plug-ins answer before the parser; the other kinds
 * go straight to the parser's loaders. The marking pass writes flags into the JSON and counts how
 * many nodes place each mesh and camera, which getNodeRef later uses to decide when to clone.
 */
#include "terravox/addons/loaders/gltf/GLTFParser.h"

#include <stdexcept>
#include <utility>

#include "platform/Promise.h"
#include "terravox/addons/loaders/gltf/GLTFHelper.h"
#include "terravox/addons/loaders/gltf/detail/GLTFJson.h"
#include "terravox/engine/animation/PropertyBinding.h"
#include "terravox/engine/materials/Material.h"
#include "terravox/engine/materials/MeshStandardMaterial.h"
#include "terravox/engine/textures/Texture.h"

namespace terravox::addons {

using platform::Value;

// The loaders read `this->options` because the parameter has already been moved from. `options` is
// declared before both loaders, so it is built first.
GLTFParser::GLTFParser(Value json, GLTFParserOptions options)
    : json(std::move(json)),
      options(std::move(options)),
      textureLoader(this->options.manager),
      fileLoader(this->options.manager),
      ownHooks("GLTFParser", this) {
  textureLoader.setCrossOrigin(this->options.crossOrigin);
  textureLoader.requestHeader = this->options.requestHeader;
  fileLoader.setResponseType("arraybuffer");
  // Credentials are sent only for "use-credentials". "anonymous" and any other value send none.
  fileLoader.withCredentials = this->options.crossOrigin == "use-credentials";

  // The hooks capture `this`. The parser cannot be copied, so the pointer stays tied to this
  // object.
  ownHooks.markDefs = [this] { return markDefs(); };
  ownHooks.loadBufferView = [this](size_t index) { return loadBufferView(index); };
  ownHooks.createNodeMesh = [this](size_t index) { return createNodeMesh(index); };
  ownHooks.loadMesh = [this](size_t index) { return loadMesh(index); };
  ownHooks.loadMaterial = [this](size_t index) { return loadMaterial(index); };
  ownHooks.loadTexture = [this](size_t index) { return loadTexture(index); };
  // The parser's fallback material kind: a factory that builds a plain MeshStandardMaterial from
  // the parameter map, answered at once.
  ownHooks.getMaterialType = [](size_t) {
    return platform::makeReadyFuture(GLTFExtension::MaterialType{
        "MeshStandardMaterial", [](const platform::ValueMap& params) -> std::shared_ptr<engine::Material> {
          return std::make_shared<engine::MeshStandardMaterial>(params);
        }});
  };
}

// A missing list, a value that is not a list, or an index past its end all give the same "does not
// exist" error. The returned reference points into `json`.
const Value& GLTFParser::definition(const std::string& listName, size_t index) const {
  const Value& list = json.get(listName);
  if (!list.isList() || index >= list.size()) {
    throw detail::gltfError(detail::entryName(listName, index) + " does not exist.");
  }
  const Value& entry = list[index];
  if (!entry.isMap()) throw detail::gltfError(detail::entryName(listName, index) + " is not an object.");
  return entry;
}

platform::Future<GLTFResult> GLTFParser::parse() {
  // Clearing the registry makes this parse start from no cached definitions.
  cache.removeAll();

  // invokeAll asks the parser's own hooks first, so the parser's marking pass runs before any
  // plug-in's.
  platform::Future<void> marking = invokeAll([](GLTFExtension& extension) -> platform::Future<void> {
    if (!extension.markDefs) return platform::makeReadyFuture();
    return extension.markDefs();
  });
  // Marking must finish before any definition is loaded, because it writes the isBone and
  // isSkinnedMesh flags into the JSON.
  co_await marking;

  // A "scene" of the wrong form fails before anything is loaded for it.
  const std::optional<uint64_t> sceneIndex = detail::readUnsigned(json, "scene", "document");

  // Each kind is awaited in full before the next is requested, so scenes, animations and cameras
  // load strictly one after another.
  platform::Future<GLTFValue::List> loadingScenes = getDependencies("scene");
  const GLTFValue::List scenes = co_await loadingScenes;
  platform::Future<GLTFValue::List> loadingAnimations = getDependencies("animation");
  const GLTFValue::List animations = co_await loadingAnimations;
  platform::Future<GLTFValue::List> loadingCameras = getDependencies("camera");
  const GLTFValue::List cameras = co_await loadingCameras;

  GLTFResult result;
  for (const GLTFValue& scene : scenes) result.scenes.push_back(scene.object<engine::Group>());
  for (const GLTFValue& clip : animations) result.animations.push_back(clip.object<engine::AnimationClip>());
  for (const GLTFValue& camera : cameras) result.cameras.push_back(camera.object<engine::Camera>());
  // Without "scene" the first scene is the default; a "scene" that names no scene is a broken document.
  if (sceneIndex) {
    // For example, "scene": 2 in a document with two scenes fails with "\"scene\" 2 is out of
    // range (2 scenes).".
    if (*sceneIndex >= result.scenes.size()) {
      throw detail::gltfError("\"scene\" " + std::to_string(*sceneIndex) + " is out of range (" +
                              std::to_string(result.scenes.size()) + " scenes).");
    }
    result.scene = result.scenes[*sceneIndex];
  } else if (!result.scenes.empty()) {
    result.scene = result.scenes.front();
  }
  result.asset = json.get("asset");
  // shared_from_this requires the parser to be owned by a std::shared_ptr; otherwise it throws
  // std::bad_weak_ptr.
  result.parser = shared_from_this();
  GLTFHelper::addUnknownExtensionsToUserData(extensions, result.userData, json);
  GLTFHelper::assignExtrasToUserData(result.userData, json);
  co_return result;
}

platform::Future<GLTFValue> GLTFParser::getDependency(const std::string& type, size_t index) {
  return loadDependency(type, index);
}

// The registry key joins kind and index, for example "mesh:3". A cached non-null value is returned
// without loading again.
platform::Future<GLTFValue> GLTFParser::loadDependency(std::string type, size_t index) {
  const std::string key = type + ":" + std::to_string(index);
  GLTFValue cached = cache.get(key);
  if (!cached.isNull()) co_return cached;

  GLTFValue value;
  if (type == "buffer") {
    platform::Future<GLTFByteBuffer> loading = loadBuffer(index);
    value = co_await loading;
  } else if (type == "bufferView") {
    platform::Future<GLTFByteBuffer> loading =
        invokeOne<GLTFByteBuffer>([index](GLTFExtension& extension) -> platform::Future<GLTFByteBuffer> {
          // A candidate without this hook gives an empty answer, so invokeOne moves on to the next
          // candidate.
          if (!extension.loadBufferView) return platform::makeReadyFuture(GLTFByteBuffer());
          return extension.loadBufferView(index);
        });
    value = co_await loading;
  } else if (type == "accessor") {
    platform::Future<std::shared_ptr<engine::BaseBufferAttribute>> loading = loadAccessor(index);
    value = co_await loading;
  } else if (type == "mesh") {
    platform::Future<std::shared_ptr<engine::Object3D>> loading = invokeOne<std::shared_ptr<engine::Object3D>>(
        [index](GLTFExtension& extension) -> platform::Future<std::shared_ptr<engine::Object3D>> {
          if (!extension.loadMesh) return platform::makeReadyFuture(std::shared_ptr<engine::Object3D>());
          return extension.loadMesh(index);
        });
    value = co_await loading;
  } else if (type == "material") {
    platform::Future<std::shared_ptr<engine::Material>> loading = invokeOne<std::shared_ptr<engine::Material>>(
        [index](GLTFExtension& extension) -> platform::Future<std::shared_ptr<engine::Material>> {
          if (!extension.loadMaterial) return platform::makeReadyFuture(std::shared_ptr<engine::Material>());
          return extension.loadMaterial(index);
        });
    value = co_await loading;
  } else if (type == "texture") {
    platform::Future<std::shared_ptr<engine::Texture>> loading = invokeOne<std::shared_ptr<engine::Texture>>(
        [index](GLTFExtension& extension) -> platform::Future<std::shared_ptr<engine::Texture>> {
          if (!extension.loadTexture) return platform::makeReadyFuture(std::shared_ptr<engine::Texture>());
          return extension.loadTexture(index);
        });
    value = co_await loading;
  } else if (type == "scene") {
    platform::Future<std::shared_ptr<engine::Group>> loading = loadScene(index);
    value = co_await loading;
  } else if (type == "node") {
    platform::Future<std::shared_ptr<engine::Object3D>> loading = loadNode(index);
    value = co_await loading;
  } else if (type == "skin") {
    platform::Future<std::shared_ptr<GLTFSkinEntry>> loading = loadSkin(index);
    value = co_await loading;
  } else if (type == "camera") {
    platform::Future<std::shared_ptr<engine::Camera>> loading = loadCamera(index);
    value = co_await loading;
  } else if (type == "animation") {
    platform::Future<std::shared_ptr<engine::AnimationClip>> loading = loadAnimation(index);
    value = co_await loading;
  } else {
    throw std::runtime_error("GLTFParser getDependency Unknown type: " + type);
  }

  // A null value is not cached, so a definition that gives nothing is loaded again on the next
  // request.
  if (!value.isNull()) cache.add(key, value);
  co_return value;
}

platform::Future<GLTFValue::List> GLTFParser::getDependencies(const std::string& type) {
  return loadDependencies(type);
}

platform::Future<GLTFValue::List> GLTFParser::loadDependencies(std::string type) {
  // The list is cached under the bare type, for example "node", which never collides with a
  // "node:3" entry.
  GLTFValue cached = cache.get(type);
  if (const auto list = cached.list()) co_return *list;

  // The list name is the plural of the type: "mesh" becomes "meshes", "accessor" becomes
  // "accessors". An absent list passes the check below.
  const std::string listName = type == "mesh" ? "meshes" : type + "s";
  const Value& definitions = json.get(listName);
  if (!definitions.isNull() && !definitions.isList()) throw detail::gltfError("\"" + listName + "\" is not a list.");
  const size_t count = definitions.size();
  GLTFValue::List values;
  values.reserve(count);
  // Each definition is awaited before the next is requested, so the loading order follows document
  // order.
  for (size_t index = 0; index < count; ++index) {
    platform::Future<GLTFValue> loading = getDependency(type, index);
    values.push_back(co_await loading);
  }
  // The list is cached even when it is empty.
  cache.add(type, values);
  co_return values;
}

platform::Future<void> GLTFParser::invokeAll(std::function<platform::Future<void>(GLTFExtension&)> function) {
  for (GLTFExtension* candidate : parserThenPlugins()) {
    platform::Future<void> running = function(*candidate);
    co_await running;
  }
}

// Candidate order for invokeOne: plug-ins in registration order, then the parser's own hooks last.
std::vector<GLTFExtension*> GLTFParser::pluginsThenParser() {
  std::vector<GLTFExtension*> candidates;
  candidates.reserve(plugins.size() + 1);
  for (const auto& plugin : plugins) candidates.push_back(plugin.get());
  candidates.push_back(&ownHooks);
  return candidates;
}

// Candidate order for invokeAll: the parser's own hooks first, then the plug-ins.
std::vector<GLTFExtension*> GLTFParser::parserThenPlugins() {
  std::vector<GLTFExtension*> candidates;
  candidates.reserve(plugins.size() + 1);
  candidates.push_back(&ownHooks);
  for (const auto& plugin : plugins) candidates.push_back(plugin.get());
  return candidates;
}

// Works synchronously on the document map and returns a future that is already complete.
platform::Future<void> GLTFParser::markDefs() {
  // Found without inserting: the definitions are marked in place and missing lists stay missing.
  platform::ValueMap& document = json.asMap();
  Value* skins = document.find("skins");
  Value* nodes = document.find("nodes");
  Value* meshes = document.find("meshes");
  const size_t nodeCount = nodes && nodes->isList() ? nodes->size() : 0;
  const size_t meshCount = meshes && meshes->isList() ? meshes->size() : 0;

  if (skins && skins->isList()) {
    for (size_t s = 0; s < skins->size(); ++s) {
      const Value& joints = (*skins)[s].get("joints");
      if (!joints.isList()) throw detail::gltfError(detail::entryName("skins", s) + " has no \"joints\" list.");
      for (size_t j = 0; j < joints.size(); ++j) {
        // A joint that names no node is a missing joint; node loading reports it.
        const Value& joint = joints[j];
        // Joints that are not integers, are negative, or lie past the node list are skipped here.
        if (!joint.isInt() || joint.asInt() < 0 || static_cast<uint64_t>(joint.asInt()) >= nodeCount) continue;
        Value& node = (*nodes)[static_cast<size_t>(joint.asInt())];
        // Nodes that are not maps are left unmarked.
        if (node.isMap()) node["isBone"] = true;
      }
    }
  }
  for (size_t n = 0; n < nodeCount; ++n) {
    Value& node = (*nodes)[n];
    if (!node.isMap()) continue;
    const std::string where = detail::entryName("nodes", n);
    // Every node that places a mesh adds one reference to that mesh. Only a node that also has a
    // skin marks the mesh as skinned, and only when the mesh entry exists and is a map.
    if (const std::optional<uint64_t> mesh = detail::readUnsigned(node, "mesh", where)) {
      addNodeRef(meshCache, static_cast<size_t>(*mesh));
      if (!node.get("skin").isNull() && *mesh < meshCount && (*meshes)[static_cast<size_t>(*mesh)].isMap()) {
        (*meshes)[static_cast<size_t>(*mesh)]["isSkinnedMesh"] = true;
      }
    }
    if (const std::optional<uint64_t> camera = detail::readUnsigned(node, "camera", where)) {
      addNodeRef(cameraCache, static_cast<size_t>(*camera));
    }
  }
  return platform::makeReadyFuture();
}

// The first sighting of an index creates both counters at zero. For example, three nodes placing
// mesh 4 leave refs[4] = 3 and uses[4] = 0.
void GLTFParser::addNodeRef(GLTFNodeRefCache& cache, std::optional<size_t> index) {
  if (!index) return;
  if (!cache.refs.contains(*index)) {
    cache.refs[*index] = 0;
    cache.uses[*index] = 0;
  }
  cache.refs[*index] += 1;
}

std::shared_ptr<engine::Object3D> GLTFParser::getNodeRef(GLTFNodeRefCache& cache, size_t index,
                                                         const std::shared_ptr<engine::Object3D>& object) {
  const auto refs = cache.refs.find(index);
  if (refs == cache.refs.end()) {
    throw detail::gltfError("definition " + std::to_string(index) + " is placed by no node.");
  }
  // A definition placed by exactly one node is returned as the object itself.
  if (refs->second <= 1) return object;
  std::shared_ptr<engine::Object3D> instance = object->clone();
  // uses is post-incremented, so with three references the clones are named "<name>_instance_0",
  // "_instance_1" and "_instance_2".
  const int uses = cache.uses[index]++;
  instance->name = object->name + "_instance_" + std::to_string(uses);
  return instance;
}

// Suffixes are tried from 1 upward until one is free. For example, if "Arm" and "Arm_1" are both
// taken, the result is "Arm_2". Every name returned is recorded, so later calls avoid it.
std::string GLTFParser::createUniqueName(const std::string& name) {
  const std::string base = engine::PropertyBinding::sanitizeNodeName(name);
  std::string candidate = base;
  for (int suffix = 1; nodeNamesUsed.contains(candidate); ++suffix) candidate = base + "_" + std::to_string(suffix);
  nodeNamesUsed.insert(candidate);
  return candidate;
}

}  // namespace terravox::addons
