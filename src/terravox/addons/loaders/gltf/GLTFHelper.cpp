/*
 * Builds engine geometry from glTF primitive definitions and holds the lookup tables the loader
 * shares. addPrimitiveAttributes drives the main path. It awaits each attribute and the index
 * accessor from the parser, checks the index against the attributes, copies extras and calls
 * computeBounds on the accessors' JSON "min"/"max". When the primitive has "targets", it then
 * awaits addMorphTargets. updateMorphTargets applies a mesh's weights and target names to a
 * drawable, and the key builders turn a primitive into text so that equal primitives give equal
 * keys. Hard failures throw glTF errors, while missing bounds and odd extras are only printed.
 */
#include "terravox/addons/loaders/gltf/GLTFHelper.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/Console.h"
#include "terravox/addons/loaders/gltf/GLTFParser.h"
#include "terravox/addons/loaders/gltf/detail/GLTFJson.h"
#include "terravox/engine/constants.h"
#include "terravox/engine/math/Box3.h"
#include "terravox/engine/math/Sphere.h"
#include "terravox/engine/math/Vector3.h"
#include "terravox/engine/objects/Line.h"
#include "terravox/engine/objects/Mesh.h"
#include "terravox/engine/objects/Points.h"
#include "terravox_gl/native_array/Uint16Array.h"
#include "terravox_gl/native_array/Uint32Array.h"
#include "terravox_gl/native_array/Uint8Array.h"

namespace terravox::addons {

using platform::Value;
using Kind = terravox_gl::NativeArray::Kind;

const GLTFPathPropertyTable PATH_PROPERTIES{{
    {"scale", "scale"},
    {"translation", "position"},
    {"rotation", "quaternion"},
    {"weights", "morphTargetInfluences"},
    {"position", "position"},
}};

// The key must match exactly, and a miss throws instead of returning a name, so callers never
// receive an empty property to animate.
const std::string& GLTFPathPropertyTable::getValue(const std::string& path) const {
  const auto found = entries.find(path);
  if (found == entries.end())
    throw std::runtime_error("GLTFHelper PATH_PROPERTIES getValue k: " + path + " is not support ");
  return found->second;
}

// A listed name with no code (CUBICSPLINE) is different from an unlisted name, which find()
// reports as absent.
const std::map<std::string, std::optional<int>> INTERPOLATION = {
    {"CUBICSPLINE", std::nullopt},
    {"LINEAR", engine::InterpolateLinear},
    {"STEP", engine::InterpolateDiscrete},
};

// Matrix types count every component, so "MAT3" gives 9 and "MAT4" 16, not their column counts.
const std::map<std::string, int> WEBGL_TYPE_SIZES = {
    {"SCALAR", 1}, {"VEC2", 2}, {"VEC3", 3}, {"VEC4", 4}, {"MAT2", 4}, {"MAT3", 9}, {"MAT4", 16},
};

// This table and the next share the same six keys, so a code found in one is found in the other;
// for example, 5123 gives Uint16 and 2 bytes per element.
const std::map<int64_t, Kind> WEBGL_COMPONENT_TYPES = {
    {5120, Kind::Int8},   {5121, Kind::Uint8},  {5122, Kind::Int16},
    {5123, Kind::Uint16}, {5125, Kind::Uint32}, {5126, Kind::Float32},
};

const std::map<int64_t, int> WEBGL_COMPONENT_TYPES_BYTES_PER_ELEMENT = {
    {5120, 1}, {5121, 1}, {5122, 2}, {5123, 2}, {5125, 4}, {5126, 4},
};

// Names missing here go through engineAttributeName's lower-casing, so "TEXCOORD_2" becomes
// "texcoord_2".
const std::map<std::string, std::string> ATTRIBUTES = {
    {"POSITION", "position"}, {"NORMAL", "normal"},     {"TANGENT", "tangent"},       {"TEXCOORD_0", "uv"},
    {"TEXCOORD_1", "uv2"},    {"COLOR_0", "color"},     {"WEIGHTS_0", "skinWeight"}, {"JOINTS_0", "skinIndex"},
};

// Named rather than anonymous: a unity batch includes this file like a header, and there GCC warns when a
// coroutine frame or lambda holds a type of an anonymous namespace, or a local type (which has no linkage).
namespace gltf_helper_detail {

// computeBounds prints this for both the base POSITION accessor and any target POSITION accessor
// that lacks usable bounds.
constexpr const char* kMissingMinMax = "ENGINE.GLTFLoader: Missing min/max properties for accessor POSITION.";

// The first three numbers of an accessor's "min" or "max", or none when it is not a list of at least three numbers.
std::optional<engine::Vector3> boundOf(const Value& accessor, const std::string& key) {
  const Value& bound = accessor.get(key);
  // Entries after the third are ignored, so a four-number list still gives a vector, while a
  // two-number list gives none.
  if (!bound.isList() || bound.size() < 3) return std::nullopt;
  for (size_t k = 0; k < 3; ++k) {
    if (!bound[k].isNumber()) return std::nullopt;
  }
  return engine::Vector3(bound[0].asDouble(), bound[1].asDouble(), bound[2].asDouble());
}

int64_t componentTypeOf(const Value& accessor) {
  const Value& type = accessor.get("componentType");
  // -1 matches no case in getNormalizedComponentScale, so a normalized accessor with a missing or
  // non-integer componentType throws there.
  return type.isInt() ? type.asInt() : -1;
}

// The accessor definition a primitive or target names for `name`, or null when it names none.
const Value* accessorFor(const Value& attributes, const std::string& name, const GLTFParser& parser) {
  const Value& index = attributes.get(name);
  // An absent name yields null quietly; a present one must pass requireUnsigned and is looked up
  // as the accessor's JSON definition, not its loaded data.
  if (index.isNull()) return nullptr;
  const uint64_t accessor = detail::requireUnsigned(attributes, name, "attribute");
  return &parser.definition("accessors", static_cast<size_t>(accessor));
}

std::string engineAttributeName(const std::string& gltfName) {
  const auto found = ATTRIBUTES.find(gltfName);
  if (found != ATTRIBUTES.end()) return found->second;
  std::string lower = gltfName;
  // The cast to unsigned char keeps std::tolower defined for bytes above 127.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// Every index must name a vertex that every attribute has, or drawing would read past the attribute data.
void checkIndexRange(const engine::BaseBufferAttribute& index, const engine::BufferGeometry& geometry,
                     uint64_t indexAccessor) {
  // With no attributes there is no vertex count to compare against, so any index passes.
  if (geometry.attributes.empty()) return;
  std::string limitingName;
  // The limit is the smallest count over all non-null attributes: position with 4 vertices and uv
  // with 3 gives 3, and "uv" is the name reported.
  size_t vertexCount = SIZE_MAX;
  for (const auto& [name, attribute] : geometry.attributes) {
    if (attribute && attribute->count() < vertexCount) {
      vertexCount = attribute->count();
      limitingName = name;
    }
  }
  const terravox_gl::NativeArray& values = index.array();
  std::optional<int64_t> largest;
  // The first value seeds the maximum through value_or. An empty index leaves largest unset, so it
  // never fails the range check.
  auto scan = [&](auto span) {
    for (const auto value : span) largest = std::max<int64_t>(largest.value_or(value), value);
  };
  // Only unsigned element kinds are accepted; an Int8, Int16 or Float32 index throws.
  switch (values.kind()) {
    case Kind::Uint8:
      scan(static_cast<const terravox_gl::Uint8Array&>(values).span());
      break;
    case Kind::Uint16:
      scan(static_cast<const terravox_gl::Uint16Array&>(values).span());
      break;
    case Kind::Uint32:
      scan(static_cast<const terravox_gl::Uint32Array&>(values).span());
      break;
    default:
      throw detail::gltfError("indices accessor " + std::to_string(indexAccessor) +
                              " is not of an unsigned integer type.");
  }
  // Indices count from zero, so with 3 vertices the largest index 2 passes and 3 throws.
  if (largest && *largest >= static_cast<int64_t>(vertexCount)) {
    throw detail::gltfError("index " + std::to_string(*largest) + " of accessor " + std::to_string(indexAccessor) +
                            " is out of range: attribute \"" + limitingName + "\" has " +
                            std::to_string(vertexCount) + " vertices.");
  }
}

// A kind of morph attribute (position, normal or colour): whether any target gives it, and each target's data.
struct MorphKind {
  // The glTF key read from each target and the engine name the list is stored under.
  const char* gltfName;
  const char* engineName;
  bool used = false;
  // Filled with exactly one attribute per target, so entry t belongs to target t.
  std::vector<engine::BufferGeometry::AttributePointer> list;
};

}  // namespace gltf_helper_detail
using namespace gltf_helper_detail;

double GLTFHelper::getNormalizedComponentScale(int64_t componentType) {
  // Only the four 8- and 16-bit codes have a scale; 5125 and 5126 fall to the default and throw.
  switch (componentType) {
    case 5120:
      return 1.0 / 127;
    case 5121:
      return 1.0 / 255;
    case 5122:
      return 1.0 / 32767;
    case 5123:
      return 1.0 / 65535;
    default:
      throw detail::gltfError("Unsupported normalized accessor component type.");
  }
}

void GLTFHelper::computeBounds(engine::BufferGeometry& geometry, const Value& primitive, const GLTFParser& parser) {
  const Value& attributes = primitive.get("attributes");
  const Value* position = accessorFor(attributes, "POSITION", parser);
  // A primitive without a POSITION accessor leaves the geometry's box and sphere untouched, and
  // prints nothing.
  if (position == nullptr) return;

  const std::optional<engine::Vector3> min = boundOf(*position, "min");
  const std::optional<engine::Vector3> max = boundOf(*position, "max");
  if (!min || !max) {
    platform::Console::print(kMissingMinMax);
    return;
  }
  engine::Box3 box;
  box.set(*min, *max);
  const Value& normalized = position->get("normalized");
  // Any "normalized" counts as true except null, false or a numeric zero, so a string value also
  // scales the box.
  const bool baseNormalized = !normalized.isNull() && !(normalized.isBool() && !normalized.asBool()) &&
                              !(normalized.isNumber() && normalized.asDouble() == 0);
  if (baseNormalized) {
    // For example, an Int8 accessor with min x of -127 gives a box min x of -1.
    const double scale = getNormalizedComponentScale(componentTypeOf(*position));
    box.min.multiplyScalar(scale);
    box.max.multiplyScalar(scale);
  }

  const Value& targets = primitive.get("targets");
  if (targets.isList()) {
    // Starts at zero, and each usable target can only raise each axis, so targets without POSITION
    // or bounds add nothing.
    engine::Vector3 maxDisplacement(0, 0, 0);
    for (const Value& target : targets.asList()) {
      const Value* targetPosition = accessorFor(target, "POSITION", parser);
      if (targetPosition == nullptr) continue;
      const std::optional<engine::Vector3> targetMin = boundOf(*targetPosition, "min");
      const std::optional<engine::Vector3> targetMax = boundOf(*targetPosition, "max");
      if (!targetMin || !targetMax) {
        platform::Console::print(kMissingMinMax);
        continue;
      }
      // A morph weight may be negative, so both signs of a displacement count.
      engine::Vector3 vector(std::max(std::abs(targetMin->x), std::abs(targetMax->x)),
                             std::max(std::abs(targetMin->y), std::abs(targetMax->y)),
                             std::max(std::abs(targetMin->z), std::abs(targetMax->z)));
      const Value& targetNormalized = targetPosition->get("normalized");
      // Unlike the base accessor, a target counts as normalized only when "normalized" is
      // literally true.
      if (targetNormalized.isBool() && targetNormalized.asBool()) {
        vector.multiplyScalar(getNormalizedComponentScale(componentTypeOf(*targetPosition)));
      }
      // Keeps the larger value per axis: target A with (2,0,1) and target B with (1,3,0) give
      // (2,3,1), not their sum.
      maxDisplacement.max(vector);
    }
    // The box grows by the displacement on both sides: x in [0,4] with displacement 2 becomes
    // [-2,6].
    box.expandByVector(maxDisplacement);
  }

  geometry.boundingBox = box;
  engine::Sphere sphere;
  box.getCenter(sphere.center);
  // The sphere encloses the box: for a box from (0,0,0) to (2,2,2) the centre is (1,1,1) and the
  // radius is √12/2 ≈ 1.73.
  sphere.radius = box.min.distanceTo(box.max) / 2;
  geometry.boundingSphere = sphere;
}

platform::Future<std::shared_ptr<engine::BufferGeometry>> GLTFHelper::addMorphTargets(
    std::shared_ptr<engine::BufferGeometry> geometry, Value targets, GLTFParser& parser) {
  // The order is fixed, so kinds[0], kinds[1] and kinds[2] are always POSITION, NORMAL and
  // COLOR_0.
  MorphKind kinds[] = {{"POSITION", "position", false, {}}, {"NORMAL", "normal", false, {}}, {"COLOR_0", "color", false, {}}};
  const platform::ValueList empty;
  // A non-list "targets" is treated as an empty list, so the geometry comes back unchanged.
  const platform::ValueList& targetList = targets.isList() ? targets.asList() : empty;
  for (const Value& target : targetList) {
    for (MorphKind& kind : kinds) {
      if (!target.get(kind.gltfName).isNull()) kind.used = true;
    }
    // The first pass stops early once all three kinds have been seen in some target.
    if (kinds[0].used && kinds[1].used && kinds[2].used) break;
  }
  // When no target names any kind, nothing is set, including morphTargetsRelative.
  if (!kinds[0].used && !kinds[1].used && !kinds[2].used) co_return geometry;

  for (size_t t = 0; t < targetList.size(); ++t) {
    // The target is copied into the coroutine frame and kept across the co_await below.
    const Value target = targetList[t];
    for (MorphKind& kind : kinds) {
      if (!kind.used) continue;
      // A target that lacks a kind used elsewhere lends the base attribute, so every used list
      // stays one entry per target; without a base attribute the load fails.
      if (target.get(kind.gltfName).isNull()) {
        engine::BufferGeometry::AttributePointer base = geometry->getAttribute(kind.engineName);
        if (!base) {
          throw detail::gltfError("morph target " + std::to_string(t) + " has no \"" + kind.gltfName +
                                  "\" and the primitive has no \"" + kind.engineName + "\" attribute to stand in.");
        }
        kind.list.push_back(std::move(base));
        continue;
      }
      const uint64_t accessor = detail::requireUnsigned(target, kind.gltfName, "morph target");
      platform::Future<GLTFValue> loading = parser.getDependency("accessor", static_cast<size_t>(accessor));
      // Accessors are awaited one at a time, in target order and then kind order, which keeps each
      // list in target order.
      const GLTFValue loaded = co_await loading;
      engine::BufferGeometry::AttributePointer attribute = loaded.attribute();
      if (!attribute) {
        throw detail::gltfError("accessor " + std::to_string(accessor) + " of morph target " + std::to_string(t) +
                                " holds no data.");
      }
      kind.list.push_back(std::move(attribute));
    }
  }
  for (MorphKind& kind : kinds) {
    // A kind no target used gets no morph list at all.
    if (kind.used) geometry->morphAttributes.set(kind.engineName, std::move(kind.list));
  }
  geometry->morphTargetsRelative = true;
  co_return geometry;
}

// Only Mesh, Line and Points have their morph state refreshed, but weights and names below are
// applied to any object.
void GLTFHelper::updateMorphTargets(engine::Object3D& object, const Value& meshDefinition) {
  if (auto* mesh = dynamic_cast<engine::Mesh*>(&object)) {
    mesh->updateMorphTargets();
  } else if (auto* line = dynamic_cast<engine::Line*>(&object)) {
    line->updateMorphTargets();
  } else if (auto* points = dynamic_cast<engine::Points*>(&object)) {
    points->updateMorphTargets();
  }

  const Value& weights = meshDefinition.get("weights");
  if (!weights.isNull()) {
    if (!weights.isList()) throw detail::gltfError("mesh \"weights\" must be a list.");
    // Uses the influence count left after the refresh above. With 2 targets, 3 weights throw, and
    // 1 weight sets only influence 0 and leaves the rest as they were.
    const size_t targets = object.morphTargetInfluences ? object.morphTargetInfluences->size() : 0;
    if (weights.size() > targets) {
      throw detail::gltfError("mesh has " + std::to_string(weights.size()) + " weights for " +
                              std::to_string(targets) + " morph targets.");
    }
    for (size_t i = 0; i < weights.size(); ++i) {
      if (!weights[i].isNumber()) throw detail::gltfError("mesh weight " + std::to_string(i) + " is not a number.");
      (*object.morphTargetInfluences)[i] = weights[i].asDouble();
    }
  }

  const Value& targetNames = meshDefinition.get("extras").get("targetNames");
  if (!targetNames.isList()) return;
  const size_t influences = object.morphTargetInfluences ? object.morphTargetInfluences->size() : 0;
  // A length mismatch drops every name, not just the extra or missing ones.
  if (influences != targetNames.size()) {
    platform::Console::print("ENGINE.GLTFLoader: Invalid extras.targetNames length. Ignoring names.");
    return;
  }
  std::map<std::string, int> dictionary;
  // Names are read as text through jsText. When a name repeats, the later index overwrites the
  // earlier one.
  for (size_t i = 0; i < targetNames.size(); ++i) dictionary[detail::jsText(targetNames[i])] = static_cast<int>(i);
  object.morphTargetDictionary = std::move(dictionary);
}

platform::Future<std::shared_ptr<engine::BufferGeometry>> GLTFHelper::addPrimitiveAttributes(
    std::shared_ptr<engine::BufferGeometry> geometry, Value primitive, GLTFParser& parser) {
  // Only the names present before this call are protected. Two glTF names that map to the same
  // engine name are both set, and the later one in map order wins.
  std::vector<std::string> noted;
  for (const auto& [name, attribute] : geometry->attributes) noted.push_back(name);

  const Value& attributes = primitive.get("attributes");
  if (attributes.isMap()) {
    for (const auto& [gltfName, index] : attributes.asMap()) {
      const std::string name = engineAttributeName(gltfName);
      // An attribute the geometry already has is neither reloaded nor replaced.
      if (std::find(noted.begin(), noted.end(), name) != noted.end()) continue;
      const uint64_t accessor = detail::requireUnsigned(attributes, gltfName, "primitive attribute");
      platform::Future<GLTFValue> loading = parser.getDependency("accessor", static_cast<size_t>(accessor));
      // Each accessor is awaited before the next starts, so attributes are set in map order.
      const GLTFValue loaded = co_await loading;
      engine::BufferGeometry::AttributePointer attribute = loaded.attribute();
      if (!attribute) {
        throw detail::gltfError("accessor " + std::to_string(accessor) + " of attribute " + gltfName +
                                " holds no data.");
      }
      geometry->setAttribute(name, std::move(attribute));
    }
  } else if (!attributes.isNull()) {
    throw detail::gltfError("primitive \"attributes\" must be a map.");
  }

  const std::optional<uint64_t> indices = detail::readUnsigned(primitive, "indices", "primitive");
  // An existing index is kept. The range check runs after all attributes are set, so it sees every
  // vertex count.
  if (indices && !geometry->getIndex()) {
    platform::Future<GLTFValue> loading = parser.getDependency("accessor", static_cast<size_t>(*indices));
    const GLTFValue loaded = co_await loading;
    engine::BufferGeometry::AttributePointer index = loaded.attribute();
    if (!index) throw detail::gltfError("indices accessor " + std::to_string(*indices) + " holds no data.");
    checkIndexRange(*index, *geometry, *indices);
    geometry->setIndex(std::move(index));
  }

  assignExtrasToUserData(*geometry->userData, primitive);
  // Bounds come from the accessors' JSON "min"/"max", not from the loaded attribute data.
  computeBounds(*geometry, primitive, parser);

  // contains() also lets a non-list "targets" through; addMorphTargets then hands the geometry
  // back unchanged.
  if (primitive.contains("targets")) {
    platform::Future<std::shared_ptr<engine::BufferGeometry>> morphing =
        addMorphTargets(geometry, primitive.get("targets"), parser);
    // addMorphTargets returns the same geometry pointer it was given.
    std::shared_ptr<engine::BufferGeometry> morphed = co_await morphing;
    co_return morphed;
  }
  co_return geometry;
}

std::string GLTFHelper::createAttributesKey(const Value& attributes) {
  if (!attributes.isMap()) return "";
  std::vector<std::string> names = attributes.asMap().keys();
  // Sorting makes the key independent of map order: {"POSITION":0,"NORMAL":1} gives
  // "NORMAL:1;POSITION:0;".
  std::sort(names.begin(), names.end());
  std::string key;
  for (const std::string& name : names) key += name + ":" + detail::jsText(attributes.get(name)) + ";";
  return key;
}

std::string GLTFHelper::createPrimitiveKey(const Value& primitive) {
  // A Draco primitive is keyed only by its bufferView, indices and attributes; "mode" and
  // "targets" play no part.
  const Value& draco = primitive.get("extensions").get("KHR_draco_mesh_compression");
  if (!draco.isNull()) {
    return "draco:" + detail::jsText(draco.get("bufferView")) + ":" + detail::jsText(draco.get("indices")) + ":" +
           createAttributesKey(draco.get("attributes"));
  }
  // For example, indices 2, attributes {"POSITION":0} and no "mode" give "2:POSITION:0;:null".
  std::string key = detail::jsText(primitive.get("indices")) + ":" + createAttributesKey(primitive.get("attributes")) +
                    ":" + detail::jsText(primitive.get("mode"));
  const Value& targets = primitive.get("targets");
  // A non-list "targets" still adds ":targets", but no per-target keys.
  if (!targets.isNull()) {
    key += ":targets";
    if (targets.isList()) {
      for (const Value& target : targets.asList()) key += "[" + createAttributesKey(target) + "]";
    }
  }
  return key;
}

void GLTFHelper::assignExtrasToUserData(platform::ValueMap& userData, const Value& definition) {
  const Value& extras = definition.get("extras");
  if (extras.isNull()) return;
  if (extras.isMap()) {
    // Keys from extras overwrite user data entries of the same name.
    for (const auto& [key, value] : extras.asMap()) userData.set(key, value);
    return;
  }
  platform::Console::print("ENGINE.GLTFLoader: Ignoring primitive type .extras, " + detail::jsText(extras));
}

void GLTFHelper::addUnknownExtensionsToUserData(
    const std::unordered_map<std::string, std::shared_ptr<GLTFExtension>>& known, platform::ValueMap& userData,
    const Value& definition) {
  const Value& extensions = definition.get("extensions");
  if (!extensions.isMap()) return;
  for (const auto& [name, extension] : extensions.asMap()) {
    if (known.contains(name)) continue;
    // "gltfExtensions" is created only when at least one unknown extension exists, and anything
    // there that is not a map is replaced.
    Value& gltfExtensions = userData["gltfExtensions"];
    if (!gltfExtensions.isMap()) gltfExtensions = platform::ValueMap();
    gltfExtensions.asMap().set(name, extension);
  }
}

}  // namespace terravox::addons
