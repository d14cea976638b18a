// The parser's meshes: one drawable per primitive by draw mode, strips and fans rewritten as triangle lists, the
// per-document default material and the material variant each drawable's geometry needs.

#include <utility>

#include "platform/Console.h"
#include "platform/Promise.h"
#include "terravox/addons/loaders/gltf/GLTFHelper.h"
#include "terravox/addons/loaders/gltf/GLTFParser.h"
#include "terravox/addons/loaders/gltf/detail/GLTFJson.h"
#include "terravox/engine/materials/LineBasicMaterial.h"
#include "terravox/engine/materials/MeshStandardMaterial.h"
#include "terravox/engine/materials/PointsMaterial.h"
#include "terravox/engine/objects/Line.h"
#include "terravox/engine/objects/LineLoop.h"
#include "terravox/engine/objects/LineSegments.h"
#include "terravox/engine/objects/Mesh.h"
#include "terravox/engine/objects/Points.h"
#include "terravox/engine/objects/SkinnedMesh.h"

namespace terravox::addons {

using platform::Value;

namespace {

// A copy of the material of its own kind. The point and line kinds copy themselves but have no clone of their own.
std::shared_ptr<engine::Material> cloneMaterial(const engine::Material& material) {
  // The points and lines kinds are made fresh and copied into so the result keeps its kind; every
  // other kind uses its own clone.
  if (dynamic_cast<const engine::PointsMaterial*>(&material)) {
    auto made = std::make_shared<engine::PointsMaterial>();
    made->copy(material);
    return made;
  }
  if (dynamic_cast<const engine::LineBasicMaterial*>(&material)) {
    auto made = std::make_shared<engine::LineBasicMaterial>();
    made->copy(material);
    return made;
  }
  return material.clone();
}

}  // namespace

// WebGL enum values; loadMesh compares a primitive's "mode" against the POINTS through
// TRIANGLE_FAN entries, which use glTF's mode numbers 0 to 6.
const std::map<std::string, int> WEBGL_CONSTANTS = {
    {"FLOAT", 5126},        {"FLOAT_MAT3", 35675},  {"FLOAT_MAT4", 35676},    {"FLOAT_VEC2", 35664},
    {"FLOAT_VEC3", 35665},  {"FLOAT_VEC4", 35666},  {"LINEAR", 9729},         {"REPEAT", 10497},
    {"SAMPLER_2D", 35678},  {"POINTS", 0},          {"LINES", 1},             {"LINE_LOOP", 2},
    {"LINE_STRIP", 3},      {"TRIANGLES", 4},       {"TRIANGLE_STRIP", 5},    {"TRIANGLE_FAN", 6},
    {"UNSIGNED_BYTE", 5121}, {"UNSIGNED_SHORT", 5123},
};

// drawMode is this helper's own code as loadMesh passes it, 1 for a strip and 2 for a fan; any
// value other than 2 is treated as a strip.
std::shared_ptr<engine::BufferGeometry> GLTFHelper::toTrianglesDrawMode(
    std::shared_ptr<engine::BufferGeometry> source, int drawMode) {
  engine::BufferGeometry& geometry = *source;
  // A non-indexed geometry first gets the index 0, 1, ..., n-1 over its positions, set on the
  // source geometry itself, so both layouts share the rewrite below; without positions the source
  // comes back unchanged.
  if (!geometry.getIndex()) {
    const auto position = geometry.getAttribute("position");
    if (!position) {
      platform::Console::print(
          "ENGINE.GLTFLoader.toTrianglesDrawMode(): Undefined position attribute. Processing not possible.");
      return source;
    }
    std::vector<double> indices(position->count());
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<double>(i);
    geometry.setIndex(indices);
  }
  const auto& index = geometry.getIndex();
  const size_t count = index->count();
  auto at = [&](size_t i) { return index->requireComponent(i, 0).toDouble(); };

  std::vector<double> newIndices;
  // A strip or fan of n indices holds n - 2 triangles; with fewer than 2 indices this goes
  // negative, no loop runs and the count check below logs.
  const int64_t triangles = static_cast<int64_t>(count) - 2;
  if (drawMode == 2) {
    // Fan: every triangle shares the first index, so [0, 1, 2, 3] gives (0, 1, 2) and (0, 2, 3).
    for (int64_t i = 1; i <= triangles; ++i) {
      newIndices.insert(newIndices.end(), {at(0), at(static_cast<size_t>(i)), at(static_cast<size_t>(i) + 1)});
    }
  } else {
    for (int64_t i = 0; i < triangles; ++i) {
      const size_t k = static_cast<size_t>(i);
      // Strip: every odd triangle reverses its order to keep the winding of its neighbours, so [0,
      // 1, 2, 3] gives (0, 1, 2) then (3, 2, 1).
      if (i % 2 == 0) {
        newIndices.insert(newIndices.end(), {at(k), at(k + 1), at(k + 2)});
      } else {
        newIndices.insert(newIndices.end(), {at(k + 2), at(k + 1), at(k)});
      }
    }
  }
  // Only logged: the geometry is still returned with whatever indices were built.
  if (static_cast<int64_t>(newIndices.size() / 3) != triangles) {
    platform::Console::print(
        "ENGINE.GLTFLoader.toTrianglesDrawMode(): Unable to generate correct amount of triangles.");
  }
  // The triangle index goes on a clone, so a geometry shared through the primitive cache keeps its
  // strip or fan index for its other users.
  std::shared_ptr<engine::BufferGeometry> result = geometry.clone();
  result->setIndex(newIndices);
  return result;
}

platform::Future<std::shared_ptr<engine::Object3D>> GLTFParser::loadMesh(size_t meshIndex) {
  const Value meshDef = definition("meshes", meshIndex);
  const std::string where = detail::entryName("meshes", meshIndex);
  const Value primitives = meshDef.get("primitives");
  if (!primitives.isList()) throw detail::gltfError(where + " has no \"primitives\" list.");

  // Materials are resolved in primitive order, so materials[i] pairs with primitives[i] and,
  // through loadGeometries, with geometries[i].
  std::vector<std::shared_ptr<engine::Material>> materials;
  for (const Value& primitive : primitives.asList()) {
    if (!primitive.isMap()) throw detail::gltfError(where + " has a primitive that is not an object.");
    const std::optional<uint64_t> materialIndex = detail::readUnsigned(primitive, "material", where + " primitive");
    // A primitive without "material" gets the default material, shared with every other such
    // primitive.
    if (!materialIndex) {
      materials.push_back(createDefaultMaterial());
      continue;
    }
    platform::Future<GLTFValue> loading = getDependency("material", static_cast<size_t>(*materialIndex));
    auto material = (co_await loading).object<engine::Material>();
    if (!material) throw detail::gltfError("material " + std::to_string(*materialIndex) + " gave no material.");
    materials.push_back(std::move(material));
  }

  platform::Future<std::vector<std::shared_ptr<engine::BufferGeometry>>> loadingGeometries = loadGeometries(primitives);
  const std::vector<std::shared_ptr<engine::BufferGeometry>> geometries = co_await loadingGeometries;

  const Value& skinnedMark = meshDef.get("isSkinnedMesh");
  // Only a boolean true makes triangle primitives SkinnedMesh objects; line and point primitives
  // ignore it.
  const bool skinned = skinnedMark.isBool() && skinnedMark.asBool();
  const std::optional<std::string> meshName = detail::readName(meshDef, where);
  std::vector<std::shared_ptr<engine::Object3D>> objects;
  for (size_t i = 0; i < geometries.size(); ++i) {
    const Value& primitive = primitives[i];
    const std::shared_ptr<engine::BufferGeometry>& geometry = geometries[i];
    const std::shared_ptr<engine::Material>& material = materials[i];
    const std::optional<uint64_t> modeValue = detail::readUnsigned(primitive, "mode", where + " primitive");
    // Mode defaults to TRIANGLES (4) when absent; a mode such as 7 matches no branch below and
    // throws.
    const int64_t mode = modeValue ? static_cast<int64_t>(*modeValue) : WEBGL_CONSTANTS.at("TRIANGLES");

    std::shared_ptr<engine::Object3D> object;
    if (mode == WEBGL_CONSTANTS.at("TRIANGLES") || mode == WEBGL_CONSTANTS.at("TRIANGLE_STRIP") ||
        mode == WEBGL_CONSTANTS.at("TRIANGLE_FAN")) {
      if (skinned) {
        auto mesh = std::make_shared<engine::SkinnedMesh>(geometry, material);
        // Integer weights are normalized by the GPU already; float weights are scaled to sum 1 here.
        const auto weights = geometry->getAttribute("skinWeight");
        if (weights && !weights->normalized) mesh->normalizeSkinWeights();
        object = mesh;
      } else {
        object = std::make_shared<engine::Mesh>(geometry, material);
      }
      if (mode == WEBGL_CONSTANTS.at("TRIANGLE_STRIP")) {
        // The object is made with the shared geometry and then repointed at a converted copy, so
        // only this object sees the triangle list.
        object->geometry = GLTFHelper::toTrianglesDrawMode(object->geometry, 1);
      } else if (mode == WEBGL_CONSTANTS.at("TRIANGLE_FAN")) {
        object->geometry = GLTFHelper::toTrianglesDrawMode(object->geometry, 2);
      }
    } else if (mode == WEBGL_CONSTANTS.at("LINES")) {
      object = std::make_shared<engine::LineSegments>(geometry, material);
    } else if (mode == WEBGL_CONSTANTS.at("LINE_STRIP")) {
      object = std::make_shared<engine::Line>(geometry, material);
    } else if (mode == WEBGL_CONSTANTS.at("LINE_LOOP")) {
      object = std::make_shared<engine::LineLoop>(geometry, material);
    } else if (mode == WEBGL_CONSTANTS.at("POINTS")) {
      object = std::make_shared<engine::Points>(geometry, material);
    } else {
      throw detail::gltfError("Primitive mode unsupported: " + std::to_string(mode));
    }

    bool morphs = false;
    // Morph targets are set up only when some morph attribute list is non-empty.
    for (const auto& entry : object->geometry->morphAttributes) morphs = morphs || !entry.second.empty();
    if (morphs) GLTFHelper::updateMorphTargets(*object, meshDef);

    // Unnamed meshes fall back to "mesh_" plus the index, e.g. "mesh_3", before createUniqueName;
    // each primitive's object asks for its own name from the same base.
    object->name = createUniqueName(meshName ? *meshName : "mesh_" + std::to_string(meshIndex));
    GLTFHelper::assignExtrasToUserData(object->userData, meshDef);
    if (primitive.contains("extensions")) {
      GLTFHelper::addUnknownExtensionsToUserData(extensions, object->userData, primitive);
    }
    assignFinalMaterial(*object);
    objects.push_back(std::move(object));
  }

  // A single primitive is returned bare; several are wrapped in a Group, in primitive order.
  if (objects.size() == 1) co_return objects.front();
  auto group = std::make_shared<engine::Group>();
  for (const auto& object : objects) group->add(object);
  co_return group;
}

std::shared_ptr<engine::Material> GLTFParser::createDefaultMaterial() {
  // Built once and kept in the parser cache under "DefaultMaterial", so later calls return the
  // same object.
  if (auto material = cache.get("DefaultMaterial").object<engine::Material>()) return material;
  auto material = std::make_shared<engine::MeshStandardMaterial>(platform::ValueMap{
      {"color", 0xFFFFFF},
      {"emissive", 0},
      {"metalness", 1},
      {"roughness", 1},
      {"transparent", false},
      {"depthTest", true},
      {"side", 0},
  });
  cache.add("DefaultMaterial", material);
  return material;
}

void GLTFParser::assignFinalMaterial(engine::Object3D& object) {
  const engine::BufferGeometry& geometry = *object.geometry;
  // The variant flags come from the geometry: tangents and vertex colours when those attributes
  // exist, flat shading when there are no normals.
  const bool useVertexTangents = static_cast<bool>(geometry.getAttribute("tangent"));
  const bool useVertexColors = static_cast<bool>(geometry.getAttribute("color"));
  const bool useFlatShading = !geometry.getAttribute("normal");
  std::shared_ptr<engine::Material> material = object.material.single();
  if (!material) return;

  if (dynamic_cast<engine::Points*>(&object)) {
    // Points and lines get a derived material of their own kind, cached under the source
    // material's uuid, so all such objects sharing a source share one derived material.
    const std::string key = "PointsMaterial:" + material->uuid;
    auto pointsMaterial = cache.get(key).object<engine::Material>();
    if (!pointsMaterial) {
      auto made = std::make_shared<engine::PointsMaterial>();
      made->copy(*material);
      // A new Color holds the source colour, so the derived material does not share the source's
      // Color object; size 1 without attenuation gives fixed-size points.
      made->color = std::make_shared<engine::Color>(*material->color);
      made->map = material->map;
      made->sizeAttenuation = false;
      made->size = 1;
      cache.add(key, made);
      pointsMaterial = made;
    }
    material = pointsMaterial;
  } else if (dynamic_cast<engine::Line*>(&object)) {
    // LineSegments and LineLoop are kinds of Line.
    const std::string key = "LineBasicMaterial:" + material->uuid;
    auto lineMaterial = cache.get(key).object<engine::Material>();
    if (!lineMaterial) {
      auto made = std::make_shared<engine::LineBasicMaterial>();
      made->copy(*material);
      made->color = std::make_shared<engine::Color>(*material->color);
      cache.add(key, made);
      lineMaterial = made;
    }
    material = lineMaterial;
  }

  if (useVertexTangents || useVertexColors || useFlatShading) {
    // The flags join the key in a fixed order, e.g.
    // "ClonedMaterial:<uuid>:vertex-colors:flat-shading:" for a geometry with colours and no
    // normals, so equal combinations reuse one clone; the tangent flag only separates keys and
    // sets no material field.
    std::string key = "ClonedMaterial:" + material->uuid + ":";
    if (useVertexTangents) key += "vertex-tangents:";
    if (useVertexColors) key += "vertex-colors:";
    if (useFlatShading) key += "flat-shading:";
    auto cached = cache.get(key).object<engine::Material>();
    if (!cached) {
      cached = cloneMaterial(*material);
      if (useVertexColors) cached->vertexColors = true;
      if (useFlatShading) cached->flatShading = true;
      cache.add(key, cached);
      // The clone takes over the source's glTF association, so it can still be traced back to the
      // material index.
      if (const auto record = associations.find(material->uuid); record != associations.end()) {
        associations[cached->uuid] = record->second;
      }
    }
    material = cached;
  }

  // The ambient-occlusion map reads the second UV set; a geometry without one reuses its first UV
  // attribute, and nothing changes when there is no first.
  if (material->aoMap && !geometry.getAttribute("uv2") && geometry.getAttribute("uv")) {
    object.geometry->setAttribute("uv2", geometry.getAttribute("uv"));
  }

  // glTF normal maps have y up, the renderer's tangent-less path expects it down. A material shared by several
  // primitives is turned once, not once per primitive.
  if (!useVertexTangents && !normalScaleFlipped.contains(material->uuid)) {
    // The uuid is recorded only when a scale was actually negated.
    if (material->normalScale) material->normalScale->y = -material->normalScale->y;
    if (material->clearcoatNormalScale) material->clearcoatNormalScale->y = -material->clearcoatNormalScale->y;
    if (material->normalScale || material->clearcoatNormalScale) normalScaleFlipped.insert(material->uuid);
  }

  object.material = material;
}

}  // namespace terravox::addons
