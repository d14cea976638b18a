#include "terravox/engine/materials/Material.h"

#include <atomic>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "platform/Console.h"
#include "terravox/engine/core/Event.h"
#include "terravox/engine/core/Object3dMeta.h"
#include "terravox/engine/detail/JsonCopy.h"
#include "terravox/engine/math/MathUtils.h"
#include "terravox/engine/textures/Texture.h"

namespace terravox::engine {

namespace {

using platform::Value;
using platform::ValueList;
using platform::ValueMap;

int64_t nextMaterialId() {
  static std::atomic<int64_t> counter{0};
  return counter++;
}

// ---- reading parameter values ----

[[noreturn]] void typeError(const std::string& key, const Value& value, const char* expected) {
  throw std::invalid_argument("Material.setValues key: " + key + " newValue: " + value.toString() + " is not " +
                              expected);
}

bool readBool(const std::string& key, const Value& value) {
  if (!value.isBool()) typeError(key, value, "a bool");
  return value.asBool();
}

std::optional<bool> readOptionalBool(const std::string& key, const Value& value) {
  if (value.isNull()) return std::nullopt;
  return readBool(key, value);
}

double readNumber(const std::string& key, const Value& value) {
  if (!value.isNumber()) typeError(key, value, "a number");
  return value.asDouble();
}

std::optional<double> readOptionalNumber(const std::string& key, const Value& value) {
  if (value.isNull()) return std::nullopt;
  return readNumber(key, value);
}

int readInt(const std::string& key, const Value& value) {
  if (!value.isInt()) typeError(key, value, "an int");
  return static_cast<int>(value.asInt());
}

std::optional<int> readOptionalInt(const std::string& key, const Value& value) {
  if (value.isNull()) return std::nullopt;
  return readInt(key, value);
}

std::string readString(const std::string& key, const Value& value) {
  if (!value.isString()) typeError(key, value, "a String");
  return value.asString();
}

std::optional<std::string> readOptionalString(const std::string& key, const Value& value) {
  if (value.isNull()) return std::nullopt;
  return readString(key, value);
}

std::shared_ptr<Texture> readTexture(const std::string& key, const Value& value) {
  if (value.isNull()) return nullptr;
  auto texture = value.asObject<Texture>();
  if (!texture) typeError(key, value, "a Texture");
  return texture;
}

// A Color object is taken as it is; an integer is a 0xRRGGBB value for a new colour.
std::shared_ptr<Color> readColor(const std::string& key, const Value& value) {
  if (auto color = value.asObject<Color>()) return color;
  if (!value.isInt()) typeError(key, value, "a Color or an int");
  return std::make_shared<Color>(Color::fromHex(value.asInt()));
}

std::optional<ValueMap> readOptionalMap(const std::string& key, const Value& value) {
  if (value.isNull()) return std::nullopt;
  if (!value.isMap()) typeError(key, value, "a Map");
  return value.asMap();
}

std::shared_ptr<UniformsMap> readUniforms(const std::string& key, const Value& value) {
  auto uniforms = value.asObject<UniformsMap>();
  if (!uniforms) typeError(key, value, "a UniformsMap");
  return uniforms;
}

std::shared_ptr<Vector2> readOptionalVector2(const std::string& key, const Value& value) {
  if (value.isNull()) return nullptr;
  auto vector = value.asObject<Vector2>();
  if (!vector) typeError(key, value, "a Vector2");
  return vector;
}

// ---- the parameter keys ----

using Setter = void (*)(Material&, const std::string&, const Value&);

const std::unordered_map<std::string, Setter>& setters() {
  static const std::unordered_map<std::string, Setter> table{
      {"alphaTest", [](Material& m, const std::string& k, const Value& v) { m.setAlphaTest(readNumber(k, v)); }},
      {"bumpScale", [](Material& m, const std::string& k, const Value& v) { m.bumpScale = readOptionalNumber(k, v); }},
      {"alphaMap", [](Material& m, const std::string& k, const Value& v) { m.alphaMap = readTexture(k, v); }},
      {"aoMap", [](Material& m, const std::string& k, const Value& v) { m.aoMap = readTexture(k, v); }},
      {"blendDst", [](Material& m, const std::string& k, const Value& v) { m.blendDst = readInt(k, v); }},
      {"blendDstAlpha",
       [](Material& m, const std::string& k, const Value& v) { m.blendDstAlpha = readOptionalInt(k, v); }},
      {"blendSrcAlpha",
       [](Material& m, const std::string& k, const Value& v) { m.blendSrcAlpha = readOptionalInt(k, v); }},
      {"blendEquation", [](Material& m, const std::string& k, const Value& v) { m.blendEquation = readInt(k, v); }},
      {"blending", [](Material& m, const std::string& k, const Value& v) { m.blending = readInt(k, v); }},
      {"blendSrc", [](Material& m, const std::string& k, const Value& v) { m.blendSrc = readInt(k, v); }},
      {"clearcoat", [](Material& m, const std::string& k, const Value& v) { m.setClearcoat(readNumber(k, v)); }},
      {"clearcoatRoughness",
       [](Material& m, const std::string& k, const Value& v) { m.clearcoatRoughness = readOptionalNumber(k, v); }},
      {"clipIntersection",
       [](Material& m, const std::string& k, const Value& v) { m.clipIntersection = readBool(k, v); }},
      {"clipping", [](Material& m, const std::string& k, const Value& v) { m.clipping = readOptionalBool(k, v); }},
      {"clippingPlanes",
       [](Material& m, const std::string& k, const Value& v) {
         // A parameter map cannot carry planes: only none is taken here; code sets the field itself.
         if (!v.isNull()) typeError(k, v, "null");
         m.clippingPlanes.reset();
       }},
      {"clipShadows", [](Material& m, const std::string& k, const Value& v) { m.clipShadows = readBool(k, v); }},
      {"color", [](Material& m, const std::string& k, const Value& v) { m.color = readColor(k, v); }},
      {"colorWrite", [](Material& m, const std::string& k, const Value& v) { m.colorWrite = readBool(k, v); }},
      {"defines", [](Material& m, const std::string& k, const Value& v) { m.defines = readOptionalMap(k, v); }},
      {"depthPacking",
       [](Material& m, const std::string& k, const Value& v) { m.depthPacking = readOptionalInt(k, v); }},
      {"depthTest", [](Material& m, const std::string& k, const Value& v) { m.depthTest = readBool(k, v); }},
      {"depthWrite", [](Material& m, const std::string& k, const Value& v) { m.depthWrite = readBool(k, v); }},
      {"dithering", [](Material& m, const std::string& k, const Value& v) { m.dithering = readBool(k, v); }},
      {"emissive", [](Material& m, const std::string& k, const Value& v) { m.emissive = readColor(k, v); }},
      {"emissiveMap", [](Material& m, const std::string& k, const Value& v) { m.emissiveMap = readTexture(k, v); }},
      {"flatShading", [](Material& m, const std::string& k, const Value& v) { m.flatShading = readBool(k, v); }},
      {"fog", [](Material& m, const std::string& k, const Value& v) { m.fog = readBool(k, v); }},
      {"fragmentShader",
       [](Material& m, const std::string& k, const Value& v) { m.fragmentShader = readOptionalString(k, v); }},
      {"instanced", [](Material&, const std::string& k, const Value& v) { readBool(k, v); }},
      {"lights", [](Material& m, const std::string& k, const Value& v) { m.lights = readOptionalBool(k, v); }},
      {"linecap", [](Material& m, const std::string& k, const Value& v) { m.linecap = readOptionalString(k, v); }},
      {"linejoin", [](Material& m, const std::string& k, const Value& v) { m.linejoin = readOptionalString(k, v); }},
      {"linewidth", [](Material& m, const std::string& k, const Value& v) { m.linewidth = readOptionalNumber(k, v); }},
      {"matcap", [](Material& m, const std::string& k, const Value& v) { m.matcap = readTexture(k, v); }},
      {"map", [](Material& m, const std::string& k, const Value& v) { m.map = readTexture(k, v); }},
      {"metalness", [](Material& m, const std::string& k, const Value& v) { m.metalness = readNumber(k, v); }},
      {"metalnessMap", [](Material& m, const std::string& k, const Value& v) { m.metalnessMap = readTexture(k, v); }},
      {"name", [](Material& m, const std::string& k, const Value& v) { m.name = readString(k, v); }},
      {"normalMap", [](Material& m, const std::string& k, const Value& v) { m.normalMap = readTexture(k, v); }},
      {"normalScale",
       [](Material& m, const std::string& k, const Value& v) { m.normalScale = readOptionalVector2(k, v); }},
      {"opacity", [](Material& m, const std::string& k, const Value& v) { m.opacity = readNumber(k, v); }},
      {"polygonOffset", [](Material& m, const std::string& k, const Value& v) { m.polygonOffset = readBool(k, v); }},
      {"polygonOffsetFactor",
       [](Material& m, const std::string& k, const Value& v) { m.polygonOffsetFactor = readNumber(k, v); }},
      {"polygonOffsetUnits",
       [](Material& m, const std::string& k, const Value& v) { m.polygonOffsetUnits = readNumber(k, v); }},
      {"premultipliedAlpha",
       [](Material& m, const std::string& k, const Value& v) { m.premultipliedAlpha = readBool(k, v); }},
      {"reflectivity",
       [](Material& m, const std::string& k, const Value& v) { m.setReflectivity(readNumber(k, v)); }},
      {"roughness", [](Material& m, const std::string& k, const Value& v) { m.roughness = readNumber(k, v); }},
      {"refractionRatio",
       [](Material& m, const std::string& k, const Value& v) { m.refractionRatio = readOptionalNumber(k, v); }},
      {"roughnessMap", [](Material& m, const std::string& k, const Value& v) { m.roughnessMap = readTexture(k, v); }},
      {"shading",
       [](Material& m, const std::string&, const Value&) {
         throw std::invalid_argument("ENGINE." + m.type +
                                     ": .shading has been removed. Use the boolean .flatShading instead.");
       }},
      {"shininess", [](Material& m, const std::string& k, const Value& v) { m.shininess = readOptionalNumber(k, v); }},
      {"side", [](Material& m, const std::string& k, const Value& v) { m.side = readInt(k, v); }},
      {"size", [](Material& m, const std::string& k, const Value& v) { m.size = readOptionalNumber(k, v); }},
      {"dashSize", [](Material& m, const std::string& k, const Value& v) { m.dashSize = readOptionalNumber(k, v); }},
      {"gapSize", [](Material& m, const std::string& k, const Value& v) { m.gapSize = readOptionalNumber(k, v); }},
      {"scale", [](Material& m, const std::string& k, const Value& v) { m.scale = readOptionalNumber(k, v); }},
      {"sizeAttenuation",
       [](Material& m, const std::string& k, const Value& v) { m.sizeAttenuation = readBool(k, v); }},
      {"stencilZFail", [](Material& m, const std::string& k, const Value& v) { m.stencilZFail = readInt(k, v); }},
      {"stencilZPass", [](Material& m, const std::string& k, const Value& v) { m.stencilZPass = readInt(k, v); }},
      {"stencilFail", [](Material& m, const std::string& k, const Value& v) { m.stencilFail = readInt(k, v); }},
      {"stencilFunc", [](Material& m, const std::string& k, const Value& v) { m.stencilFunc = readInt(k, v); }},
      {"stencilRef", [](Material& m, const std::string& k, const Value& v) { m.stencilRef = readInt(k, v); }},
      {"stencilWrite", [](Material& m, const std::string& k, const Value& v) { m.stencilWrite = readBool(k, v); }},
      {"toneMapped", [](Material& m, const std::string& k, const Value& v) { m.toneMapped = readBool(k, v); }},
      {"transparent", [](Material& m, const std::string& k, const Value& v) { m.transparent = readBool(k, v); }},
      {"uniforms", [](Material& m, const std::string& k, const Value& v) { m.uniforms = readUniforms(k, v); }},
      {"vertexShader",
       [](Material& m, const std::string& k, const Value& v) { m.vertexShader = readOptionalString(k, v); }},
      {"visible", [](Material& m, const std::string& k, const Value& v) { m.visible = readBool(k, v); }},
      {"vertexColors",
       [](Material& m, const std::string& k, const Value& v) {
         platform::Console::print("set vertexColors: " + v.toString() + " ");
         m.vertexColors = readBool(k, v);
       }},
      {"wireframe", [](Material& m, const std::string& k, const Value& v) { m.wireframe = readBool(k, v); }},
      {"wireframeLinewidth",
       [](Material& m, const std::string& k, const Value& v) { m.wireframeLinewidth = readOptionalNumber(k, v); }},
      {"shadowSide", [](Material& m, const std::string& k, const Value& v) { m.shadowSide = readOptionalInt(k, v); }},
      {"specular", [](Material& m, const std::string& k, const Value& v) { m.setSpecular(readColor(k, v)); }},
  };
  return table;
}

// ---- by-name property access ----

[[noreturn]] void propertyError(const char* operation, const Material& material, const std::string& name) {
  throw std::invalid_argument(std::string("Material.") + operation + " type: " + material.type +
                              " propertyName: " + name + " is not support ");
}

[[noreturn]] void propertyTypeError(const Material& material, const std::string& name, const Value& value) {
  throw std::invalid_argument("Material.setProperty type: " + material.type + " propertyName: " + name +
                              " newValue: " + value.toString() + " has the wrong type");
}

// ---- serialisation ----

Value hexOf(const std::shared_ptr<Color>& color) {
  return Value(color->getHex());
}

Value optionalNumber(const std::optional<double>& number) {
  return number ? Value(*number) : Value();
}

Value optionalText(const std::optional<std::string>& text) {
  return text ? Value(*text) : Value();
}

ValueList withoutMetadata(const ValueMap& record) {
  ValueList list;
  for (const auto& [uuid, description] : record) {
    ValueMap entry = description.asMap();
    entry.erase("metadata");
    list.push_back(Value(std::move(entry)));
  }
  return list;
}

}  // namespace

Material::Material() : id(nextMaterialId()), uuid(MathUtils::generateUUID()) {}

std::optional<std::string> Material::customProgramCacheKey() const {
  if (!onBeforeCompile) return std::nullopt;
  return onBeforeCompile->key;
}

void Material::setAlphaTest(double value) {
  if ((alphaTest_ > 0) != (value > 0)) ++version;
  alphaTest_ = value;
}

void Material::setClearcoat(double value) {
  if ((clearcoat_ > 0) != (value > 0)) ++version;
  clearcoat_ = value;
}

void Material::setTransmission(double value) {
  if ((transmission_ > 0) != (value > 0)) ++version;
  transmission_ = value;
}

std::shared_ptr<Texture> Material::envMap() const {
  const auto entry = uniforms->get("envMap");
  return entry ? entry->value().texture() : nullptr;
}

void Material::setEnvMap(std::shared_ptr<Texture> texture) {
  uniforms->setNewEntry("envMap", std::move(texture));
}

void Material::setValues(const ValueMap& parameters) {
  for (const auto& [key, value] : parameters) {
    if (value.isNull()) {
      platform::Console::print("ENGINE.Material setValues: " + key + " parameter is null.");
      continue;
    }
    setValue(key, value);
  }
}

void Material::setValues(const Value& parameters) {
  if (parameters.isNull()) return;
  if (!parameters.isMap()) {
    throw std::invalid_argument("Material.setValues: parameters " + parameters.toString() + " is not a Map");
  }
  setValues(parameters.asMap());
}

void Material::setValue(const std::string& key, const Value& value) {
  const auto& table = setters();
  const auto found = table.find(key);
  if (found == table.end()) {
    throw std::invalid_argument("Material.setValues key: " + key + " newValue: " + value.toString() +
                                " is not support");
  }
  found->second(*this, key, value);
}

Value Material::getProperty(const std::string& name) const {
  if (name == "opacity") return opacity;
  if (name == "color" || name == "vertexParameters") return Value(color);
  if (name == "emissive") return Value(emissive);
  if (name == "flatShading") return flatShading;
  if (name == "wireframe") return wireframe;
  if (name == "vertexColors") return vertexColors;
  if (name == "transparent") return transparent;
  if (name == "depthTest") return depthTest;
  if (name == "depthWrite") return depthWrite;
  if (name == "visible") return visible;
  if (name == "blending") return blending;
  if (name == "side") return side;
  if (name == "roughness") return roughness;
  if (name == "metalness") return metalness;
  propertyError("getProperty", *this, name);
}

void Material::setProperty(const std::string& name, const Value& value) {
  const auto number = [&]() {
    if (!value.isNumber()) propertyTypeError(*this, name, value);
    return value.asDouble();
  };
  const auto integer = [&]() {
    if (!value.isInt()) propertyTypeError(*this, name, value);
    return static_cast<int>(value.asInt());
  };
  const auto truth = [&]() {
    if (!value.isBool()) propertyTypeError(*this, name, value);
    return value.asBool();
  };
  if (name == "opacity") {
    opacity = number();
  } else if (name == "color") {
    auto newColor = value.asObject<Color>();
    if (!newColor) propertyTypeError(*this, name, value);
    color = std::move(newColor);
  } else if (name == "emissive") {
    auto newEmissive = value.asObject<Color>();
    if (!newEmissive && !value.isNull()) propertyTypeError(*this, name, value);
    emissive = std::move(newEmissive);
  } else if (name == "flatShading") {
    flatShading = truth();
  } else if (name == "wireframe") {
    wireframe = truth();
  } else if (name == "vertexColors") {
    vertexColors = truth();
  } else if (name == "transparent") {
    transparent = truth();
  } else if (name == "depthTest") {
    depthTest = truth();
  } else if (name == "depthWrite") {
    depthWrite = truth();
  } else if (name == "visible") {
    visible = truth();
  } else if (name == "blending") {
    blending = integer();
  } else if (name == "side") {
    side = integer();
  } else if (name == "roughness") {
    roughness = number();
  } else if (name == "metalness") {
    metalness = number();
  } else {
    propertyError("setProperty", *this, name);
  }
}

Material& Material::copy(const Material& source) {
  ValueMap copiedUserData = detail::jsonDeepCopy(source.userData, "Material.copy userData");
  name = source.name;
  blending = source.blending;
  side = source.side;
  vertexColors = source.vertexColors;
  opacity = source.opacity;
  transparent = source.transparent;
  blendSrc = source.blendSrc;
  blendDst = source.blendDst;
  blendEquation = source.blendEquation;
  blendSrcAlpha = source.blendSrcAlpha;
  blendDstAlpha = source.blendDstAlpha;
  depthTest = source.depthTest;
  depthWrite = source.depthWrite;
  stencilFunc = source.stencilFunc;
  stencilRef = source.stencilRef;
  stencilFail = source.stencilFail;
  stencilZFail = source.stencilZFail;
  stencilZPass = source.stencilZPass;
  stencilWrite = source.stencilWrite;
  clippingPlanes = source.clippingPlanes;
  clipIntersection = source.clipIntersection;
  clipShadows = source.clipShadows;
  shadowSide = source.shadowSide;
  colorWrite = source.colorWrite;
  polygonOffset = source.polygonOffset;
  polygonOffsetFactor = source.polygonOffsetFactor;
  polygonOffsetUnits = source.polygonOffsetUnits;
  dithering = source.dithering;
  setAlphaTest(source.alphaTest());
  premultipliedAlpha = source.premultipliedAlpha;
  visible = source.visible;
  toneMapped = source.toneMapped;
  userData = std::move(copiedUserData);
  return *this;
}

std::shared_ptr<Material> Material::clone() const {
  throw std::runtime_error("Material.clone " + type + " need implement.... ");
}

void Material::dispose() {
  dispatchEvent(Event("dispose"));
}

ValueMap Material::toJSON(Object3dMeta* meta) const {
  Object3dMeta own;
  const bool isRoot = meta == nullptr;
  if (isRoot) meta = &own;
  const auto textureUuid = [&](const std::shared_ptr<Texture>& texture) { return texture->toJSON(meta).at("uuid"); };

  ValueMap data{
      {"metadata", ValueMap{{"version", 4.5}, {"type", "Material"}, {"generator", "Material.toJSON"}}},
      {"uuid", uuid},
      {"type", type},
  };
  if (!name.empty()) data.set("name", name);
  data.set("color", hexOf(color));
  data.set("roughness", roughness);
  data.set("metalness", metalness);
  data.set("sheen", sheen);
  if (sheenColor) data.set("sheenColor", hexOf(sheenColor));
  data.set("sheenRoughness", sheenRoughness);
  if (emissive) data.set("emissive", hexOf(emissive));
  if (const auto specularColour = specular()) data.set("specular", hexOf(specularColour));
  if (specularIntensity) data.set("specularIntensity", *specularIntensity);
  if (specularColor) data.set("specularColor", hexOf(specularColor));
  if (shininess) data.set("shininess", *shininess);
  data.set("clearcoat", clearcoat());
  if (clearcoatRoughness) data.set("clearcoatRoughness", *clearcoatRoughness);

  if (map) data.set("map", textureUuid(map));
  if (matcap) data.set("matcap", textureUuid(matcap));
  if (alphaMap) data.set("alphaMap", textureUuid(alphaMap));
  if (aoMap) {
    data.set("aoMap", textureUuid(aoMap));
    data.set("aoMapIntensity", optionalNumber(aoMapIntensity));
  }
  if (normalMap) {
    data.set("normalMap", textureUuid(normalMap));
    data.set("normalMapType", normalMapType);
    data.set("normalScale", normalScale ? Value(ValueList{normalScale->x, normalScale->y}) : Value());
  }
  if (roughnessMap) data.set("roughnessMap", textureUuid(roughnessMap));
  if (metalnessMap) data.set("metalnessMap", textureUuid(metalnessMap));
  if (emissiveMap) data.set("emissiveMap", textureUuid(emissiveMap));
  if (const auto specularTexture = specularMap()) data.set("specularMap", textureUuid(specularTexture));
  if (const auto environment = envMap()) {
    data.set("envMap", textureUuid(environment));
    data.set("refractionRatio", optionalNumber(refractionRatio));
    if (combine) data.set("combine", *combine);
    if (envMapIntensity) data.set("envMapIntensity", *envMapIntensity);
  }

  data.set("transmission", transmission());
  if (thickness) data.set("thickness", *thickness);
  if (attenuationColor) data.set("attenuationColor", hexOf(attenuationColor));
  if (attenuationDistance) data.set("attenuationDistance", *attenuationDistance);
  if (size) data.set("size", *size);
  if (shadowSide) data.set("shadowSide", *shadowSide);
  data.set("sizeAttenuation", sizeAttenuation);
  if (blending != NormalBlending) data.set("blending", blending);
  if (side != FrontSide) data.set("side", side);
  if (vertexColors) data.set("vertexColors", true);
  if (opacity < 1) data.set("opacity", opacity);
  if (transparent) data.set("transparent", true);
  data.set("depthFunc", depthFunc);
  data.set("depthTest", depthTest);
  data.set("depthWrite", depthWrite);
  data.set("colorWrite", colorWrite);
  data.set("stencilWrite", stencilWrite);
  data.set("stencilWriteMask", stencilWriteMask);
  data.set("stencilFunc", stencilFunc);
  data.set("stencilRef", stencilRef);
  data.set("stencilFuncMask", stencilFuncMask);
  data.set("stencilFail", stencilFail);
  data.set("stencilZFail", stencilZFail);
  data.set("stencilZPass", stencilZPass);
  if (rotation != 0) data.set("rotation", rotation);
  if (polygonOffset) data.set("polygonOffset", true);
  if (polygonOffsetFactor != 0) data.set("polygonOffsetFactor", polygonOffsetFactor);
  if (polygonOffsetUnits != 0) data.set("polygonOffsetUnits", polygonOffsetUnits);
  if (linewidth && *linewidth != 1) data.set("linewidth", *linewidth);
  if (dashSize) data.set("dashSize", *dashSize);
  if (gapSize) data.set("gapSize", *gapSize);
  if (scale) data.set("scale", *scale);
  if (dithering) data.set("dithering", true);
  if (alphaTest() > 0) data.set("alphaTest", alphaTest());
  if (premultipliedAlpha) data.set("premultipliedAlpha", true);
  if (wireframe) data.set("wireframe", true);
  if (wireframeLinewidth && *wireframeLinewidth > 1) data.set("wireframeLinewidth", *wireframeLinewidth);
  if (wireframeLinecap != "round") data.set("wireframeLinecap", optionalText(wireframeLinecap));
  if (wireframeLinejoin != "round") data.set("wireframeLinejoin", optionalText(wireframeLinejoin));
  if (!visible) data.set("visible", false);
  if (!toneMapped) data.set("toneMapped", false);
  if (!fog) data.set("fog", false);
  if (Value(userData).toJson() != "{}") data.set("userData", Value(userData));

  if (isRoot) {
    ValueList textures = withoutMetadata(own.textures);
    ValueList images = withoutMetadata(own.images);
    if (!textures.empty()) data.set("textures", std::move(textures));
    if (!images.empty()) data.set("images", std::move(images));
  }
  return data;
}

}  // namespace terravox::engine
