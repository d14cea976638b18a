#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/Future.h"
#include "platform/Value.h"
#include "terravox/addons/loaders/gltf/GLTFExtensions.h"
#include "terravox/engine/core/BufferGeometry.h"
#include "terravox/engine/core/Object3D.h"
#include "terravox_gl/native_array/NativeArray.h"

namespace terravox::addons {

class GLTFParser;

// Accessor "type" -> components per element ("SCALAR" 1 .. "MAT4" 16).
extern const std::map<std::string, int> WEBGL_TYPE_SIZES;
// Component type code -> native element kind, and -> bytes per element.
extern const std::map<int64_t, terravox_gl::NativeArray::Kind> WEBGL_COMPONENT_TYPES;
extern const std::map<int64_t, int> WEBGL_COMPONENT_TYPES_BYTES_PER_ELEMENT;
// glTF attribute name -> the engine's ("TEXCOORD_0" -> "uv"); other names become their lower-case form.
extern const std::map<std::string, std::string> ATTRIBUTES;

// GL constant name -> number; the loader reads the draw modes ("POINTS" 0 .. "TRIANGLE_FAN" 6).
extern const std::map<std::string, int> WEBGL_CONSTANTS;

// Animation channel target path -> the engine property it animates: "scale", "translation" and "position" ->
// "scale", "position", "position"; "rotation" -> "quaternion"; "weights" -> "morphTargetInfluences".
struct GLTFPathPropertyTable {
  const std::map<std::string, std::string> entries;
  // The property of the path; any other path throws std::runtime_error "GLTFHelper PATH_PROPERTIES getValue k:
  // <path> is not support ".
  const std::string& getValue(const std::string& path) const;
};
extern const GLTFPathPropertyTable PATH_PROPERTIES;

// Sampler "interpolation" -> the engine's interpolation code: "STEP" 2300, "LINEAR" 2301, "CUBICSPLINE" none (its
// tracks stay linear and get the cubic-spline interpolant from the animation loader).
extern const std::map<std::string, std::optional<int>> INTERPOLATION;

// The glTF loader's geometry and user-data helpers, used by the parser's definition loaders: a primitive's
// attributes, index, bounds and morph targets, the primitive cache keys, a drawable's morph weights, and the
// copying of "extras" and unknown "extensions" into user data. Stateless; UI thread. Failures are std::runtime_error
// with an "ENGINE.GLTFLoader: " message; what the loader can go on from is printed instead.
class GLTFHelper {
 public:
  // The factor normalized integer data of the component type stands for (1/127, 1/255, 1/32767, 1/65535, as
  // double reciprocals); "ENGINE.GLTFLoader: Unsupported normalized accessor component type." for other types.
  static double getNormalizedComponentScale(int64_t componentType);

  // The geometry's box and sphere from the position accessor's "min" and "max", widened on both sides by the
  // per-axis largest displacement of any morph target (not their sum). Without usable min/max nothing is set and
  // "ENGINE.GLTFLoader: Missing min/max properties for accessor POSITION." is printed.
  static void computeBounds(engine::BufferGeometry& geometry, const platform::Value& primitive, const GLTFParser& parser);

  // The targets' "POSITION", "NORMAL" and "COLOR_0" accessors as relative morph attributes, one per target in
  // every list that occurs; a target without a kind lends the geometry's own base attribute.
  static platform::Future<std::shared_ptr<engine::BufferGeometry>> addMorphTargets(
      std::shared_ptr<engine::BufferGeometry> geometry, platform::Value targets, GLTFParser& parser);

  // The drawable's (Mesh, Line, Points) morph weights and names from the mesh definition's "weights" and
  // "extras"."targetNames". More weights than morph targets fail.
  static void updateMorphTargets(engine::Object3D& object, const platform::Value& meshDefinition);

  // Fills the geometry from the primitive: attributes in map order (names it already has are kept), the index
  // (unsigned integers, checked against every attribute's vertex count), extras, bounds and morph targets.
  static platform::Future<std::shared_ptr<engine::BufferGeometry>> addPrimitiveAttributes(
      std::shared_ptr<engine::BufferGeometry> geometry, platform::Value primitive, GLTFParser& parser);

  // "<indices>:<attributes key>:<mode>" ("null" for what is missing), followed by the targets' attribute keys
  // when the primitive has "targets", so primitives with other morph targets never share a geometry.
  static std::string createPrimitiveKey(const platform::Value& primitive);
  // "<name>:<accessor>;" for every attribute, names in ascending order.
  static std::string createAttributesKey(const platform::Value& attributes);

  // A triangle-list copy of a strip (draw mode 1) or fan (2) geometry. A geometry without index first gets
  // 0..count-1 as its own index; one without index and positions is returned as it is, with a printed message.
  static std::shared_ptr<engine::BufferGeometry> toTrianglesDrawMode(std::shared_ptr<engine::BufferGeometry> geometry,
                                                                     int drawMode);

  // A map of "extras" is merged into the user data; any other "extras" is printed and ignored.
  static void assignExtrasToUserData(platform::ValueMap& userData, const platform::Value& definition);
  // Every extension of the definition that `known` has no entry for lands in userData["gltfExtensions"].
  static void addUnknownExtensionsToUserData(
      const std::unordered_map<std::string, std::shared_ptr<GLTFExtension>>& known, platform::ValueMap& userData,
      const platform::Value& definition);
};

}  // namespace terravox::addons
