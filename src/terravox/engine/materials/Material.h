#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Value.h"
#include "terravox/engine/WeakMapKey.h"
#include "terravox/engine/constants.h"
#include "terravox/engine/core/EventDispatcher.h"
#include "terravox/engine/core/ScalarStorage.h"
#include "terravox/engine/materials/MaterialField.h"
#include "terravox/engine/math/Color.h"
#include "terravox/engine/math/Plane.h"
#include "terravox/engine/math/Vector2.h"
#include "terravox/engine/renderers/shaders/UniformsMap.h"

namespace terravox::engine {

class Texture;
class WebGLParameters;
class WebGLRenderer;
struct Object3dMeta;

// The common record of every surface description: one flat record holding every property any material kind may
// use. The renderer applies its blending, depth, stencil and face settings before a draw, the uniform refresh copies
// its colours, factors and maps into shader uniforms, and the program builder derives a shader program from its
// switches. The concrete kinds (MeshBasicMaterial, MeshStandardMaterial, ...) choose a type string, set their own
// defaults and copy their own subset of fields.
//
// One table, fields(), names the fields: setting by parameter key, by-name property access, the common copy and
// the JSON record walk its rows, and each kind lists the rows its copy takes in a table of its own
// (copiedFields()). A field added to the record is a row in that table and, when the kinds copy it, in theirs.
//
// Materials are built from string-keyed parameter maps (setValues) by the model loaders, the game layer and the
// effects; the animation binding reads and writes a few properties by name. `version` tells the renderer that a
// change needs a new program: assigning needsUpdate raises it, and so does switching alpha testing, clear-coat or
// transmission on or off. Held by std::shared_ptr; "dispose" makes the renderer release the material's programs.
//
// Colours and vectors are held by shared handle, as the parameter maps hand them over: a parameter colour is stored
// as that very object. Optional fields are empty (std::nullopt or a null handle) for "none". Textures are shared,
// never owned: disposing a material does not dispose its textures.
class Material : public EventDispatcher, public WeakMapKey {
 public:
  // The shader hook the renderer calls with the program parameters before it builds a new program. `key` names the
  // hook in the program cache key, so that materials patched differently never share a program: give every distinct
  // patch its own key.
  struct CompileHook {
    std::string key;
    std::function<void(WebGLParameters&, WebGLRenderer&)> run;
  };

  Material(const Material&) = delete;
  Material& operator=(const Material&) = delete;
  ~Material() override = default;

  const int64_t id;
  std::string uuid;
  std::string name;
  std::string type = "Material";
  bool fog = false;
  int blending = NormalBlending;
  int side = FrontSide;
  bool vertexColors = false;
  bool sizeAttenuation = false;
  std::shared_ptr<Vector2> normalScale;
  std::shared_ptr<Vector2> clearcoatNormalScale;
  double opacity = 1;
  bool transparent = false;
  int blendSrc = SrcAlphaFactor;
  int blendDst = OneMinusSrcAlphaFactor;
  int blendEquation = AddEquation;
  std::optional<int> blendSrcAlpha;
  std::optional<int> blendDstAlpha;
  const std::optional<int> blendEquationAlpha;
  const int depthFunc = LessEqualDepth;
  bool depthTest = true;
  bool depthWrite = true;
  const int stencilWriteMask = 255;
  int stencilFunc = AlwaysStencilFunc;
  int stencilRef = 0;
  const int stencilFuncMask = 255;
  int stencilFail = KeepStencilOp;
  int stencilZFail = KeepStencilOp;
  int stencilZPass = KeepStencilOp;
  bool stencilWrite = false;
  // Set by code, not through parameter maps (which cannot carry planes); the renderer clips by its global planes
  // only, so these are data that copies and the shadow pass carry along.
  std::optional<std::vector<Plane>> clippingPlanes;
  bool clipIntersection = false;
  bool clipShadows = false;
  std::optional<int> shadowSide;
  bool colorWrite = true;
  std::optional<double> shininess;
  const std::optional<std::string> precision;
  bool polygonOffset = false;
  double polygonOffsetFactor = 0;
  double polygonOffsetUnits = 0;
  bool dithering = false;
  const bool alphaToCoverage = false;
  double rotation = 0;
  bool premultipliedAlpha = false;
  bool visible = true;
  bool toneMapped = true;
  platform::ValueMap userData;
  int64_t version = 0;
  bool flatShading = false;
  std::shared_ptr<Color> color = std::make_shared<Color>(1.0, 1.0, 1.0);
  std::optional<double> specularIntensity;
  std::shared_ptr<Color> specularColor;
  std::optional<double> clearcoatRoughness;
  std::optional<double> bumpScale;
  std::optional<double> envMapIntensity;
  double metalness = 0.0;
  double roughness = 1.0;
  std::shared_ptr<Texture> matcap;
  // The constant texture fields (clearcoatMap, clearcoatRoughnessMap, clearcoatNormalMap, displacementMap,
  // specularIntensityMap, specularColorMap, sheenColorMap, sheenRoughnessMap, transmissionMap, thicknessMap,
  // lightMap, bumpMap) are fixed at none: the record gives them no parameter key and no writer, so the shader
  // features they would switch on stay off. They are kept so that the program builder and the uniform refresh
  // read one record for every kind. Making one non-constant and giving it a settable row in fields() is how such a
  // map would become settable.
  const std::shared_ptr<Texture> clearcoatMap;
  const std::shared_ptr<Texture> clearcoatRoughnessMap;
  const std::shared_ptr<Texture> clearcoatNormalMap;
  const std::shared_ptr<Texture> displacementMap;
  std::shared_ptr<Texture> roughnessMap;
  std::shared_ptr<Texture> metalnessMap;
  const std::shared_ptr<Texture> specularIntensityMap;
  const std::shared_ptr<Texture> specularColorMap;
  const std::shared_ptr<Texture> sheenColorMap;
  double sheen = 0.0;
  std::shared_ptr<Color> sheenColor;
  double sheenRoughness = 1.0;
  const std::shared_ptr<Texture> sheenRoughnessMap;
  const std::shared_ptr<Texture> transmissionMap;
  std::optional<double> thickness;
  const std::shared_ptr<Texture> thicknessMap;
  std::shared_ptr<Color> attenuationColor;
  std::optional<double> attenuationDistance;
  std::shared_ptr<Texture> map;
  const std::shared_ptr<Texture> lightMap;
  std::optional<double> lightMapIntensity;
  std::shared_ptr<Texture> aoMap;
  std::optional<double> aoMapIntensity;
  std::shared_ptr<Texture> alphaMap;
  std::optional<double> displacementScale;
  double displacementBias = 0;
  int normalMapType = TangentSpaceNormalMap;
  std::shared_ptr<Texture> normalMap;
  const std::shared_ptr<Texture> bumpMap;
  std::optional<int> combine;
  std::optional<double> refractionRatio;
  bool wireframe = false;
  std::optional<double> wireframeLinewidth;
  std::optional<std::string> wireframeLinejoin;
  std::optional<std::string> wireframeLinecap;
  std::optional<double> linewidth;
  std::optional<std::string> linecap;
  std::optional<std::string> linejoin;
  std::optional<double> dashSize;
  std::optional<double> gapSize;
  std::optional<double> scale;
  std::shared_ptr<Color> emissive;
  // The uniform refresh multiplies `emissive` by it; nothing sets another value.
  const double emissiveIntensity = 1.0;
  std::shared_ptr<Texture> emissiveMap;
  std::optional<platform::ValueMap> defines;
  // Every kind keeps its environment map here, under "envMap"; shader materials keep all their uniforms here.
  std::shared_ptr<UniformsMap> uniforms = std::make_shared<UniformsMap>();
  std::optional<std::string> vertexShader;
  std::optional<std::string> fragmentShader;
  const std::optional<std::string> glslVersion;
  std::optional<int> depthPacking;
  const std::optional<std::string> index0AttributeName;
  // Shader extension switches: "derivatives", "fragDepth", "drawBuffers", "shaderTextureLOD".
  std::optional<platform::ValueMap> extensions;
  // Values of attributes a geometry lacks.
  std::optional<platform::ValueMap> defaultAttributeValues;
  std::optional<bool> lights;
  std::optional<bool> clipping;
  std::optional<double> ior;
  std::optional<double> size;
  // A shader material asks for all its uniforms to be uploaded on the next draw.
  std::optional<bool> uniformsNeedUpdate;
  std::optional<CompileHook> onBeforeCompile;
  // Free per-material data of the game layer.
  platform::ValueMap extra;

  // Text appended to the program cache key: the key of `onBeforeCompile`, or none when there is no hook.
  virtual std::optional<std::string> customProgramCacheKey() const;

  // Each call with true raises `version` by one; false changes nothing.
  void setNeedsUpdate(bool value) {
    if (value) ++version;
  }

  // Alpha test threshold, clear-coat strength and transmission strength. Setting one so that it moves from > 0 to
  // <= 0 or back raises `version`: the program depends on whether the feature is on.
  double alphaTest() const { return alphaTest_; }
  void setAlphaTest(double value);
  double clearcoat() const { return clearcoat_; }
  void setClearcoat(double value);
  double transmission() const { return transmission_; }
  void setTransmission(double value);

  // Accepted and ignored: the renderer decides on tangents from the geometry.
  void setVertexTangents(bool) {}

  // The environment map lives in `uniforms`["envMap"]: the getter reads that entry's value (null when the map has
  // no such entry), the setter stores a new entry holding the texture.
  std::shared_ptr<Texture> envMap() const;
  void setEnvMap(std::shared_ptr<Texture> texture);

  // Environment map reflectivity. A physical material derives it from `ior` instead of storing it.
  virtual std::optional<double> reflectivity() const { return reflectivity_; }
  virtual void setReflectivity(std::optional<double> value) { reflectivity_ = value; }

  // The Phong specular colour (none on kinds without one).
  virtual std::shared_ptr<Color> specular() const { return specular_; }
  virtual void setSpecular(std::shared_ptr<Color> value) { specular_ = std::move(value); }
  // The specular map: none for every built-in kind.
  virtual std::shared_ptr<Texture> specularMap() const { return nullptr; }

  // The built-in shader a program of this material is made from: its type.
  const std::string& shaderID() const { return type; }

  // Applies a parameter map key by key in its order: a null value is skipped with the printed line
  // "ENGINE.Material setValues: <key> parameter is null.", any other goes to setValue. Keys set before a failing one
  // stay set. The Value form does nothing for null and takes a map.
  void setValues(const platform::ValueMap& parameters);
  void setValues(const platform::Value& parameters);

  // Sets one property by its parameter key. Throws std::invalid_argument with
  // "Material.setValues key: <key> newValue: <value> is not support" for a key outside the list, with
  // "ENGINE.<type>: .shading has been removed. Use the boolean .flatShading instead." for "shading", and with a
  // message naming the key when the value is of a type the key does not take.
  void setValue(const std::string& key, const platform::Value& value);

  // The named fields, in the JSON record's key order (rows it leaves out follow); see MaterialField.
  static const std::vector<MaterialField>& fields();
  // The row of a key, or null.
  static const MaterialField* field(std::string_view key);
  // The rows the common copy takes (those copied by every kind); each kind has its own copiedFields() beside it.
  static const std::vector<CopiedField>& copiedFields();

  // By-name access for the animation binding: "opacity", "color", "emissive", "flatShading", "wireframe",
  // "vertexColors", "transparent", "depthTest", "depthWrite", "visible", "blending", "side", "roughness",
  // "metalness" (and "vertexParameters", the colour, for reading). Colours are handed out as the material's own
  // objects. Another name throws std::invalid_argument
  // "Material.getProperty type: <type> propertyName: <name> is not support " (setProperty alike).
  platform::Value getProperty(const std::string& name) const;
  void setProperty(const std::string& name, const platform::Value& value);
  // The storage of a number or flag property of that list, which the animation binding writes directly (a write
  // there does not raise `version`; the binding does). Empty for other names.
  ScalarStorage scalarStorage(const std::string& name);

  // Copies the common settings (not the colours, factors and maps, which the kinds copy) and returns this material.
  // Throws std::invalid_argument, before changing anything, when the source's userData holds an engine object.
  virtual Material& copy(const Material& source);
  // A new material of this kind with this one's settings. Throws std::runtime_error
  // "Material.clone <type> need implement.... " for a kind without its own clone.
  virtual std::shared_ptr<Material> clone() const;

  // Dispatches "dispose"; the renderer releases the material's programs.
  void dispose();

  // The material's description in the serialisation format. With a meta, the textures and images it uses go into
  // the meta's records; without one, the material is the root and they are added as "textures" and "images".
  platform::ValueMap toJSON(Object3dMeta* meta = nullptr) const;

 protected:
  // The base initialisation every kind runs first.
  Material();

 private:
  std::shared_ptr<Color> specular_;
  std::optional<double> reflectivity_;
  double alphaTest_ = 0;
  double clearcoat_ = 0;
  double transmission_ = 0;
};

}  // namespace terravox::engine
