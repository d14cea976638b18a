// The parser's scene graph: scenes, nodes with their transforms, skins bound to skinned meshes, and cameras.

#include <algorithm>
#include <utility>

#include "platform/Console.h"
#include "platform/Promise.h"
#include "terravox/addons/loaders/gltf/GLTFHelper.h"
#include "terravox/addons/loaders/gltf/GLTFParser.h"
#include "terravox/addons/loaders/gltf/detail/GLTFJson.h"
#include "terravox/engine/cameras/OrthographicCamera.h"
#include "terravox/engine/cameras/PerspectiveCamera.h"
#include "terravox/engine/math/MathUtils.h"
#include "terravox/engine/math/Matrix4.h"
#include "terravox/engine/objects/Bone.h"
#include "terravox/engine/objects/Skeleton.h"
#include "terravox/engine/objects/SkinnedMesh.h"

namespace terravox::addons {

using platform::Value;

namespace {

std::string nodeName(size_t index) { return detail::entryName("nodes", index); }

// The node indices of a definition's list (`key`), each checked against the node count.
std::vector<size_t> nodeIndices(const Value& definition, const std::string& key, size_t nodeCount,
                                const std::string& where) {
  // A missing list gives no indices; any other value that is not a list throws.
  const Value& list = definition.get(key);
  std::vector<size_t> indices;
  if (list.isNull()) return indices;
  if (!list.isList()) throw detail::gltfError(where + " \"" + key + "\" is not a list.");
  for (const Value& entry : list.asList()) {
    // Each entry is wrapped in a one-key map so requireIndex can check it against nodeCount like
    // any other index field.
    const Value holder(platform::ValueMap{{"index", entry}});
    indices.push_back(static_cast<size_t>(detail::requireIndex(holder, "index", nodeCount, where + " " + key)));
  }
  return indices;
}

size_t nodeCountOf(const Value& json) {
  const Value& nodes = json.get("nodes");
  // With no "nodes" list the count is 0, so no index is below it.
  return nodes.isList() ? nodes.size() : 0;
}

}  // namespace

platform::Future<std::shared_ptr<engine::Group>> GLTFParser::loadScene(size_t sceneIndex) {
  const Value sceneDef = definition("scenes", sceneIndex);
  const std::string where = detail::entryName("scenes", sceneIndex);
  auto scene = std::make_shared<engine::Group>();
  if (const auto name = detail::readName(sceneDef, where)) scene->name = createUniqueName(*name);
  GLTFHelper::assignExtrasToUserData(scene->userData, sceneDef);
  if (sceneDef.contains("extensions")) GLTFHelper::addUnknownExtensionsToUserData(extensions, scene->userData, sceneDef);

  // Root nodes are built one after another, each finished before the next starts, each with an
  // empty ancestor chain.
  for (size_t root : nodeIndices(sceneDef, "nodes", nodeCountOf(json), where)) {
    platform::Future<void> building = buildNodeHierarchy(root, scene, {});
    co_await building;
  }
  co_return scene;
}

platform::Future<void> GLTFParser::buildNodeHierarchy(size_t nodeIndex, std::shared_ptr<engine::Object3D> parent) {
  return buildNodeHierarchy(nodeIndex, std::move(parent), {});
}

platform::Future<void> GLTFParser::buildNodeHierarchy(size_t nodeIndex, std::shared_ptr<engine::Object3D> parent,
                                                      std::vector<size_t> ancestors) {
  // ancestors holds the path from the scene root to this call; finding nodeIndex there means the
  // children lists loop, e.g. 0 -> 1 -> 0 throws with "(0 -> 1 -> 0)". A node reached twice
  // through different parents, without a loop, passes.
  if (std::find(ancestors.begin(), ancestors.end(), nodeIndex) != ancestors.end()) {
    std::string path;
    for (size_t ancestor : ancestors) path += std::to_string(ancestor) + " -> ";
    throw detail::gltfError("Node " + std::to_string(nodeIndex) + " is its own ancestor (" + path +
                            std::to_string(nodeIndex) + ").");
  }
  const Value nodeDef = definition("nodes", nodeIndex);
  const std::string where = nodeName(nodeIndex);
  const size_t nodeCount = nodeCountOf(json);

  platform::Future<GLTFValue> loadingNode = getDependency("node", nodeIndex);
  const std::shared_ptr<engine::Object3D> node = (co_await loadingNode).object<engine::Object3D>();

  // Skins are bound here because binding needs the joint nodes' objects, which are fetched through
  // getDependency like the node itself.
  if (const std::optional<uint64_t> skinIndex = detail::readUnsigned(nodeDef, "skin", where)) {
    platform::Future<GLTFValue> loadingSkin = getDependency("skin", static_cast<size_t>(*skinIndex));
    const std::shared_ptr<GLTFSkinEntry> skin = (co_await loadingSkin).object<GLTFSkinEntry>();
    const platform::ValueList& jointList = skin->joints.asList();

    // An index outside the node list is a missing joint, like a joint whose node gives no object.
    std::vector<std::shared_ptr<engine::Object3D>> jointNodes;
    jointNodes.reserve(jointList.size());
    for (const Value& joint : jointList) {
      std::shared_ptr<engine::Object3D> jointNode;
      // A joint that is not an integer in [0, nodeCount) stays null instead of being loaded; it is
      // logged and skipped when binding below.
      if (joint.isInt() && joint.asInt() >= 0 && static_cast<uint64_t>(joint.asInt()) < nodeCount) {
        platform::Future<GLTFValue> loadingJoint = getDependency("node", static_cast<size_t>(joint.asInt()));
        jointNode = (co_await loadingJoint).object<engine::Object3D>();
      }
      jointNodes.push_back(std::move(jointNode));
    }

    // Every SkinnedMesh in the node's subtree, the node included, is bound to a skeleton built
    // from the same joints.
    node->traverse([&](engine::Object3D& object) {
      auto* mesh = dynamic_cast<engine::SkinnedMesh*>(&object);
      if (!mesh) return;
      std::vector<std::shared_ptr<engine::Bone>> bones;
      auto boneInverses = std::make_shared<std::vector<engine::Matrix4>>();
      // Bones and inverses are appended together, and the accessor is read at the joint's original
      // position i, so skipping a missing joint keeps each bone paired with its own inverse bind
      // matrix.
      for (size_t i = 0; i < jointNodes.size(); ++i) {
        if (!jointNodes[i]) {
          platform::Console::print("ENGINE.GLTFLoader: Joint \"%s\" could not be found. " + detail::jsText(jointList[i]));
          continue;
        }
        auto bone = std::dynamic_pointer_cast<engine::Bone>(jointNodes[i]);
        if (!bone) {
          // A joint whose object is not a Bone throws; loadNode makes a Bone only for a definition
          // marked isBone.
          throw detail::gltfError("Joint " + detail::jsText(jointList[i]) + " of " + where + " is not a bone.");
        }
        bones.push_back(std::move(bone));
        engine::Matrix4 inverse;
        // Without inverseBindMatrices each bone gets a default-constructed Matrix4; with them,
        // item i supplies the 16 elements, and loadSkin has checked that an item exists for every
        // joint.
        if (skin->inverseBindMatrices) {
          std::array<double, 16> elements{};
          for (size_t k = 0; k < 16; ++k) {
            elements[k] = skin->inverseBindMatrices->requireComponent(i, k).toDouble();
          }
          inverse.fromArray(std::span<const double>(elements));
        }
        boneInverses->push_back(inverse);
      }
      // When every joint is missing there is nothing to bind, and the mesh is left without a
      // skeleton.
      if (bones.empty()) {
        platform::Console::print("ENGINE.GLTFLoader: " + where + " has no joints to bind; its skin is ignored.");
        return;
      }
      // The mesh's current world matrix serves as the bind matrix.
      mesh->bind(std::make_shared<engine::Skeleton>(bones, boneInverses), mesh->matrixWorld);
    });
  }

  // The node joins its parent before its children are built, so each child's parent is already in
  // the tree.
  parent->add(node);

  const std::vector<size_t> children = nodeIndices(nodeDef, "children", nodeCount, where);
  // The chain is passed by value, so each child gets its own copy ending at this node and one
  // branch's path never leaks into a sibling's.
  ancestors.push_back(nodeIndex);
  for (size_t child : children) {
    platform::Future<void> building = buildNodeHierarchy(child, node, ancestors);
    co_await building;
  }
}

platform::Future<std::shared_ptr<engine::Object3D>> GLTFParser::loadNode(size_t nodeIndex) {
  const Value nodeDef = definition("nodes", nodeIndex);
  const std::string where = nodeName(nodeIndex);
  const std::optional<std::string> rawName = detail::readName(nodeDef, where);
  // An unnamed node gets no unique name and keeps its default name.
  const std::string uniqueName = rawName ? createUniqueName(*rawName) : std::string();

  std::vector<std::shared_ptr<engine::Object3D>> objects;
  // Extensions without a createNodeMesh hook answer with null, and a null result adds nothing.
  platform::Future<std::shared_ptr<engine::Object3D>> placingMesh = invokeOne<std::shared_ptr<engine::Object3D>>(
      [nodeIndex](GLTFExtension& extension) -> platform::Future<std::shared_ptr<engine::Object3D>> {
        if (!extension.createNodeMesh) return platform::makeReadyFuture(std::shared_ptr<engine::Object3D>());
        return extension.createNodeMesh(nodeIndex);
      });
  if (auto mesh = co_await placingMesh) objects.push_back(std::move(mesh));

  if (const std::optional<uint64_t> cameraIndex = detail::readUnsigned(nodeDef, "camera", where)) {
    platform::Future<GLTFValue> loadingCamera = getDependency("camera", static_cast<size_t>(*cameraIndex));
    if (auto camera = (co_await loadingCamera).object<engine::Object3D>()) {
      objects.push_back(getNodeRef(cameraCache, static_cast<size_t>(*cameraIndex), camera));
    }
  }

  platform::Future<std::vector<std::shared_ptr<engine::Object3D>>> attaching =
      invokeAll<std::shared_ptr<engine::Object3D>>(
          [nodeIndex](GLTFExtension& extension) -> platform::Future<std::shared_ptr<engine::Object3D>> {
            if (!extension.createNodeAttachment) {
              return platform::makeReadyFuture(std::shared_ptr<engine::Object3D>());
            }
            return extension.createNodeAttachment(nodeIndex);
          });
  // Attachments follow the mesh and the camera in objects, so the mesh, when there is one, comes
  // first.
  for (auto& attachment : co_await attaching) objects.push_back(std::move(attachment));

  std::shared_ptr<engine::Object3D> node;
  const Value& isBone = nodeDef.get("isBone");
  // A bone is always a fresh Bone holding every object as a child; otherwise several objects need
  // a Group, a single object becomes the node itself, and none gives an empty Object3D.
  if (isBone.isBool() && isBone.asBool()) {
    node = std::make_shared<engine::Bone>();
  } else if (objects.size() > 1) {
    node = std::make_shared<engine::Group>();
  } else if (objects.size() == 1) {
    node = objects.front();
  } else {
    node = std::make_shared<engine::Object3D>();
  }
  // Skipped only when the node is the single object itself, which cannot be its own child; a Bone
  // with one object still adds it.
  if (objects.empty() || node != objects.front()) {
    for (const auto& object : objects) node->add(object);
  }

  if (rawName) {
    // userData keeps the name as written in the file, while the object's name is the unique one.
    node->userData.set("name", *rawName);
    node->name = uniqueName;
  }
  GLTFHelper::assignExtrasToUserData(node->userData, nodeDef);
  if (nodeDef.contains("extensions")) GLTFHelper::addUnknownExtensionsToUserData(extensions, node->userData, nodeDef);

  // A "matrix" takes precedence, and translation, rotation and scale are not read at all; without
  // it each of the three is applied only when present.
  if (const auto matrix = detail::readNumbers(nodeDef, "matrix", 16, where)) {
    engine::Matrix4 transform;
    transform.fromArray(std::span<const double>(*matrix));
    node->applyMatrix4(transform);
  } else {
    if (const auto translation = detail::readNumbers(nodeDef, "translation", 3, where)) {
      node->position.set((*translation)[0], (*translation)[1], (*translation)[2]);
    }
    if (const auto rotation = detail::readNumbers(nodeDef, "rotation", 4, where)) {
      node->quaternion.fromArray(std::span<const double>(*rotation));
    }
    if (const auto scale = detail::readNumbers(nodeDef, "scale", 3, where)) {
      node->scale.set((*scale)[0], (*scale)[1], (*scale)[2]);
    }
  }

  // Records the node's glTF index against its uuid, as loadMaterial does for materials.
  associations[node->uuid] = platform::ValueMap{{"type", "nodes"}, {"index", static_cast<int64_t>(nodeIndex)}};
  co_return node;
}

platform::Future<std::shared_ptr<engine::Object3D>> GLTFParser::createNodeMesh(size_t nodeIndex) {
  const Value nodeDef = definition("nodes", nodeIndex);
  const std::string where = nodeName(nodeIndex);
  const std::optional<uint64_t> meshIndex = detail::readUnsigned(nodeDef, "mesh", where);
  if (!meshIndex) co_return nullptr;

  platform::Future<GLTFValue> loadingMesh = getDependency("mesh", static_cast<size_t>(*meshIndex));
  const auto mesh = (co_await loadingMesh).object<engine::Object3D>();
  if (!mesh) throw detail::gltfError("mesh " + std::to_string(*meshIndex) + " of " + where + " gave no object.");
  std::shared_ptr<engine::Object3D> node = getNodeRef(meshCache, static_cast<size_t>(*meshIndex), mesh);

  const Value& weights = nodeDef.get("weights");
  // The weights overwrite the first influences of each drawable; e.g. [0.2, 0.8] on a mesh with
  // three targets sets the first two and leaves the third.
  if (!weights.isNull()) {
    if (!weights.isList()) throw detail::gltfError(where + " \"weights\" is not a list.");
    std::vector<double> values;
    for (const Value& weight : weights.asList()) {
      if (!weight.isNumber()) throw detail::gltfError(where + " \"weights\" must hold numbers.");
      values.push_back(weight.asDouble());
    }
    node->traverse([&](engine::Object3D& object) {
      if (!object.geometry) return;
      const size_t targets = object.morphTargetInfluences ? object.morphTargetInfluences->size() : 0;
      // More weights than targets throws; objects with no geometry, such as a Group wrapping
      // several primitives, are skipped.
      if (values.size() > targets) {
        throw detail::gltfError(where + " has " + std::to_string(values.size()) + " weights for " +
                                std::to_string(targets) + " morph targets.");
      }
      if (targets > 0) std::copy(values.begin(), values.end(), object.morphTargetInfluences->begin());
    });
  }
  co_return node;
}

platform::Future<std::shared_ptr<GLTFSkinEntry>> GLTFParser::loadSkin(size_t skinIndex) {
  const Value skinDef = definition("skins", skinIndex);
  const std::string where = detail::entryName("skins", skinIndex);
  auto skin = std::make_shared<GLTFSkinEntry>();
  // The raw joints list is kept; buildNodeHierarchy checks each entry when it resolves the joint
  // nodes.
  skin->joints = skinDef.get("joints");
  if (!skin->joints.isList()) throw detail::gltfError(where + " has no \"joints\" list.");

  if (const std::optional<uint64_t> accessor = detail::readUnsigned(skinDef, "inverseBindMatrices", where)) {
    platform::Future<GLTFValue> loading = getDependency("accessor", static_cast<size_t>(*accessor));
    skin->inverseBindMatrices = (co_await loading).attribute();
    const auto& matrices = skin->inverseBindMatrices;
    const size_t needed = skin->joints.size();
    // Each item must hold 16 numbers, with at least one item per joint: 3 joints need at least 3
    // items, and extra items are accepted.
    if (!matrices || matrices->itemSize() != 16 || matrices->count() < needed) {
      throw detail::gltfError(where + " \"inverseBindMatrices\" must hold 16 numbers for each of its " +
                              std::to_string(needed) + " joints.");
    }
  }
  co_return skin;
}

platform::Future<std::shared_ptr<engine::Camera>> GLTFParser::loadCamera(size_t cameraIndex) {
  const Value cameraDef = definition("cameras", cameraIndex);
  const std::string where = detail::entryName("cameras", cameraIndex);
  const Value& type = cameraDef.get("type");
  // The parameters sit under the key named by "type"; a missing type or parameter object is logged
  // and gives a null camera instead of throwing.
  const Value& params = type.isString() ? cameraDef.get(type.asString()) : Value();
  if (!params.isMap()) {
    platform::Console::print("ENGINE.GLTFLoader: Missing camera parameters.");
    return platform::makeReadyFuture(std::shared_ptr<engine::Camera>());
  }

  std::shared_ptr<engine::Camera> camera;
  const std::string paramsWhere = where + " " + type.asString();
  if (type.asString() == "perspective") {
    const double yfov = detail::requireNumber(params, "yfov", paramsWhere);
    // yfov comes in radians and the camera takes degrees, e.g. 0.8 becomes about 45.8; absent
    // aspect ratio, near and far default to 1, 1 and 2e6.
    camera = std::make_shared<engine::PerspectiveCamera>(
        engine::MathUtils::radToDeg(yfov), detail::readNumber(params, "aspectRatio", paramsWhere).value_or(1),
        detail::readNumber(params, "znear", paramsWhere).value_or(1),
        detail::readNumber(params, "zfar", paramsWhere).value_or(2e6));
  } else if (type.asString() == "orthographic") {
    const double xmag = detail::requireNumber(params, "xmag", paramsWhere);
    const double ymag = detail::requireNumber(params, "ymag", paramsWhere);
    // xmag and ymag are half-extents, so the box is symmetric: left -xmag, right xmag, top ymag,
    // bottom -ymag; near and far are required.
    camera = std::make_shared<engine::OrthographicCamera>(-xmag, xmag, ymag, -ymag,
                                                          detail::requireNumber(params, "znear", paramsWhere),
                                                          detail::requireNumber(params, "zfar", paramsWhere));
  } else {
    // Any other type gives a null camera without a log line.
    return platform::makeReadyFuture(std::shared_ptr<engine::Camera>());
  }
  if (const auto name = detail::readName(cameraDef, where)) camera->name = createUniqueName(*name);
  GLTFHelper::assignExtrasToUserData(camera->userData, cameraDef);
  // The camera is already built, so it is wrapped in a ready future; this method does not suspend.
  return platform::makeReadyFuture(std::move(camera));
}

}  // namespace terravox::addons
