// The parser's materials: the kind chosen by the extensions and plug-ins, the metallic-roughness parameters, the
// maps with their colour encodings, sidedness and alpha mode, then the material built from the parameter map.

#include <utility>

#include "platform/Console.h"
#include "platform/Promise.h"
#include "terravox/addons/loaders/gltf/GLTFHelper.h"
#include "terravox/addons/loaders/gltf/GLTFParser.h"
#include "terravox/addons/loaders/gltf/detail/GLTFJson.h"
#include "terravox/engine/materials/MeshPhysicalMaterial.h"

namespace terravox::addons {

using platform::Value;

namespace {

// Encoding passed to assignTexture for the maps that carry colour, base colour and emissive; the
// metallic-roughness, normal and occlusion maps are assigned without it.
constexpr int kSRGBEncoding = 3001;

// The extension a material names, which the file must list among those it uses. A function rather than a lambda
// in loadMaterial: a lambda kept in a coroutine frame has no linkage, which GCC reports in a unity batch.
GLTFExtension* handler(const std::unordered_map<std::string, std::shared_ptr<GLTFExtension>>& extensions,
                       const std::string& name, const std::string& where) {
  // Throws both when the name is absent and when it maps to a null pointer, so the returned
  // pointer is never null; callers still dynamic_cast it to the kind they need and throw if the
  // cast fails.
  const auto found = extensions.find(name);
  if (found == extensions.end() || !found->second) {
    throw detail::gltfError(where + " uses " + name + ", which the file does not list in \"extensionsUsed\".");
  }
  return found->second.get();
}

// The parameters `Material::setValues` does not take but some kinds have fields for; the loader sets them itself.
bool setOptionalParameter(engine::Material& material, const std::string& key, const Value& value) {
  // The readers convert the value only inside the branch whose key matched.
  auto number = [&] { return value.asDouble(); };
  auto color = [&] { return value.asObject<engine::Color>(); };
  // aoMapIntensity is set on any material kind. Every key below needs a MeshPhysicalMaterial; on
  // other kinds the function returns false, so createMaterialType logs the key as dropped, e.g.
  // "sheen" on a MeshStandardMaterial.
  if (key == "aoMapIntensity") {
    material.aoMapIntensity = number();
    return true;
  }
  if (!dynamic_cast<engine::MeshPhysicalMaterial*>(&material)) return false;
  if (key == "sheen") {
    material.sheen = number();
  } else if (key == "sheenColor") {
    material.sheenColor = color();
  } else if (key == "sheenRoughness") {
    material.sheenRoughness = number();
  } else if (key == "transmission") {
    material.setTransmission(number());
  } else if (key == "ior") {
    material.ior = number();
  } else if (key == "thickness") {
    material.thickness = number();
  } else if (key == "attenuationColor") {
    material.attenuationColor = color();
  } else if (key == "attenuationDistance") {
    material.attenuationDistance = number();
  } else if (key == "specularIntensity") {
    material.specularIntensity = number();
  } else if (key == "specularColor") {
    material.specularColor = color();
  } else if (key == "clearcoatNormalScale") {
    material.clearcoatNormalScale = value.asObject<engine::Vector2>();
  } else {
    return false;
  }
  return true;
}

// Keys that createMaterialType holds back from the kind's factory and passes to
// setOptionalParameter afterwards. This list and the branches there must name the same keys: a key
// missing here goes to MaterialType::create instead, and a key listed here without a branch is
// logged and dropped.
const char* const kOptionalKeys[] = {"aoMapIntensity",   "sheen",     "sheenColor",        "sheenRoughness",
                                     "transmission",     "ior",       "thickness",         "attenuationColor",
                                     "attenuationDistance", "specularIntensity", "specularColor",
                                     "clearcoatNormalScale"};

bool isOptionalKey(const std::string& key) {
  for (const char* optional : kOptionalKeys) {
    if (key == optional) return true;
  }
  return false;
}

std::shared_ptr<engine::Color> colorOf(const Value& factor, const std::string& where) {
  // Only the first three numbers are read, so extra elements are accepted and ignored: [1, 0.5, 0,
  // 9] gives the colour (1, 0.5, 0).
  if (!factor.isList() || factor.size() < 3) throw detail::gltfError(where + " must be a list of at least 3 numbers.");
  for (size_t i = 0; i < 3; ++i) {
    if (!factor[i].isNumber()) throw detail::gltfError(where + " must hold numbers.");
  }
  return std::make_shared<engine::Color>(factor[0].asDouble(), factor[1].asDouble(), factor[2].asDouble());
}

}  // namespace

std::shared_ptr<engine::Material> GLTFParser::createMaterialType(const GLTFExtension::MaterialType& materialType,
                                                                 const GLTFMaterialParams& materialParams) {
  // Optional keys are set after creation because the kind's factory does not take them; all other
  // keys go to the factory.
  GLTFMaterialParams accepted;
  GLTFMaterialParams optional;
  for (const auto& [key, value] : materialParams) (isOptionalKey(key) ? optional : accepted).set(key, value);
  std::shared_ptr<engine::Material> material = materialType.create(accepted);
  for (const auto& [key, value] : optional) {
    if (!setOptionalParameter(*material, key, value)) {
      platform::Console::print("ENGINE.GLTFLoader: " + material->type + " has no " + key + "; the parameter is dropped.");
    }
  }
  return material;
}

platform::Future<std::shared_ptr<engine::Material>> GLTFParser::loadMaterial(size_t materialIndex) {
  const Value materialDef = definition("materials", materialIndex);
  const std::string where = detail::entryName("materials", materialIndex);
  GLTFMaterialParams materialParams;
  const Value& extensionsDef = materialDef.get("extensions");
  // Parameter work started by extensions is collected here and awaited only after all textures are
  // assigned, so it has finished before the material is built from materialParams.
  std::vector<platform::Future<void>> pending;
  GLTFExtension::MaterialType materialType;
  GLTFMaterialsPbrSpecularGlossinessExtension* specularGlossiness = nullptr;

  const std::string sgName = EXTENSIONS.at("KHR_MATERIALS_PBR_SPECULAR_GLOSSINESS");
  const std::string unlitName = EXTENSIONS.at("KHR_MATERIALS_UNLIT");
  // The branches exclude each other: specular-glossiness wins over unlit, and only a material with
  // neither gets the metallic-roughness parameters and the extensions' type and parameter hooks.
  if (extensionsDef.contains(sgName)) {
    specularGlossiness = dynamic_cast<GLTFMaterialsPbrSpecularGlossinessExtension*>(handler(extensions, sgName, where));
    if (!specularGlossiness) throw detail::gltfError(where + ": no handler for " + sgName + ".");
    // This branch's material is built later by the extension's own createMaterial; materialType
    // matters here only for the name test that gates the normal, occlusion and emissive maps.
    materialType = GLTFMaterialsPbrSpecularGlossinessExtension::materialType();
    pending.push_back(specularGlossiness->extendParams(materialParams, materialDef));
  } else if (extensionsDef.contains(unlitName)) {
    auto* unlit = dynamic_cast<GLTFMaterialsUnlitExtension*>(handler(extensions, unlitName, where));
    if (!unlit) throw detail::gltfError(where + ": no handler for " + unlitName + ".");
    materialType = GLTFMaterialsUnlitExtension::materialType();
    pending.push_back(unlit->extendParams(materialParams, materialDef));
  } else {
    const Value& pbr = materialDef.get("pbrMetallicRoughness");
    // White and opacity 1 stand when baseColorFactor is absent; a factor such as [0.8, 0.2, 0.2,
    // 0.5] overwrites them with colour (0.8, 0.2, 0.2) and opacity 0.5.
    materialParams.set("color", std::make_shared<engine::Color>(1.0, 1.0, 1.0));
    materialParams.set("opacity", 1.0);
    const Value& baseColorFactor = pbr.get("baseColorFactor");
    if (baseColorFactor.isList()) {
      const auto factor = detail::readNumbers(pbr, "baseColorFactor", 4, where + " pbrMetallicRoughness");
      materialParams.set("color", std::make_shared<engine::Color>((*factor)[0], (*factor)[1], (*factor)[2]));
      materialParams.set("opacity", (*factor)[3]);
    }
    if (pbr.contains("baseColorTexture")) {
      platform::Future<std::shared_ptr<engine::Texture>> assigning =
          assignTexture(materialParams, "map", pbr.get("baseColorTexture"), kSRGBEncoding);
      co_await assigning;
    }
    // Both factors default to 1 when absent, so a bare material is fully metallic and fully rough.
    materialParams.set("metalness", detail::readNumber(pbr, "metallicFactor", where).value_or(1.0));
    materialParams.set("roughness", detail::readNumber(pbr, "roughnessFactor", where).value_or(1.0));
    // The same texture info fills both the metalness and the roughness map slot, one assignment
    // after the other.
    if (pbr.contains("metallicRoughnessTexture")) {
      platform::Future<std::shared_ptr<engine::Texture>> metalness =
          assignTexture(materialParams, "metalnessMap", pbr.get("metallicRoughnessTexture"));
      co_await metalness;
      platform::Future<std::shared_ptr<engine::Texture>> roughness =
          assignTexture(materialParams, "roughnessMap", pbr.get("metallicRoughnessTexture"));
      co_await roughness;
    }

    // Each extension is asked through invokeOne for the material kind; one without a
    // getMaterialType hook answers with an empty kind, and a kind still empty at the end throws
    // before the material is built.
    platform::Future<GLTFExtension::MaterialType> choosing = invokeOne<GLTFExtension::MaterialType>(
        [materialIndex](GLTFExtension& extension) -> platform::Future<GLTFExtension::MaterialType> {
          if (!extension.getMaterialType) return platform::makeReadyFuture(GLTFExtension::MaterialType{});
          return extension.getMaterialType(materialIndex);
        });
    materialType = co_await choosing;

    // Every extension with an extendMaterialParams hook, the parser first and then the plug-ins,
    // may add parameters; their futures join the pending list.
    for (GLTFExtension* candidate : parserThenPlugins()) {
      if (candidate->extendMaterialParams) pending.push_back(candidate->extendMaterialParams(materialIndex, materialParams));
    }
  }

  const Value& doubleSided = materialDef.get("doubleSided");
  // Only a boolean true changes sidedness; false, a missing key or a non-boolean leaves the
  // material's default side.
  if (doubleSided.isBool() && doubleSided.asBool()) materialParams.set("side", 2);

  const Value& alphaModeValue = materialDef.get("alphaMode");
  // A missing or non-string alphaMode counts as OPAQUE, and so does any unknown string, since only
  // BLEND and MASK are matched.
  const std::string alphaMode = alphaModeValue.isString() ? alphaModeValue.asString() : "OPAQUE";
  if (alphaMode == "BLEND") {
    materialParams.set("transparent", true);
    materialParams.set("depthWrite", false);
  } else {
    materialParams.set("transparent", false);
    if (alphaMode == "MASK") {
      // MASK uses alphaCutoff as the alpha test threshold, 0.5 when the cutoff is absent.
      materialParams.set("alphaTest", detail::readNumber(materialDef, "alphaCutoff", where).value_or(0.5));
    }
  }

  // The kind named MeshBasicMaterial skips the normal, occlusion and emissive data entirely.
  if (materialType.name != "MeshBasicMaterial") {
    if (materialDef.contains("normalTexture")) {
      const Value& normalTexture = materialDef.get("normalTexture");
      platform::Future<std::shared_ptr<engine::Texture>> assigning =
          assignTexture(materialParams, "normalMap", normalTexture);
      co_await assigning;
      if (const auto scale = detail::readNumber(normalTexture, "scale", where + " normalTexture")) {
        // One glTF scale feeds both axes, e.g. scale 0.5 gives normalScale (0.5, 0.5);
        // assignFinalMaterial later negates y when the geometry has no tangents.
        materialParams.set("normalScale", std::make_shared<engine::Vector2>(*scale, *scale));
      }
    }
    if (materialDef.contains("occlusionTexture")) {
      const Value& occlusionTexture = materialDef.get("occlusionTexture");
      platform::Future<std::shared_ptr<engine::Texture>> assigning =
          assignTexture(materialParams, "aoMap", occlusionTexture);
      co_await assigning;
      if (const auto strength = detail::readNumber(occlusionTexture, "strength", where + " occlusionTexture")) {
        // aoMapIntensity is an optional key, so createMaterialType sets it after construction
        // instead of passing it to the factory.
        materialParams.set("aoMapIntensity", *strength);
      }
    }
    if (materialDef.contains("emissiveFactor")) {
      materialParams.set("emissive", colorOf(materialDef.get("emissiveFactor"), where + " \"emissiveFactor\""));
    }
    if (materialDef.contains("emissiveTexture")) {
      platform::Future<std::shared_ptr<engine::Texture>> assigning =
          assignTexture(materialParams, "emissiveMap", materialDef.get("emissiveTexture"), kSRGBEncoding);
      co_await assigning;
    }
  }

  for (platform::Future<void>& work : pending) co_await work;

  std::shared_ptr<engine::Material> material;
  if (specularGlossiness) {
    // The specular-glossiness extension builds its own material and bypasses both
    // createMaterialType and the check for a chosen kind.
    material = specularGlossiness->createMaterial(materialParams);
  } else {
    if (!materialType) throw detail::gltfError(where + ": no material kind was chosen.");
    material = createMaterialType(materialType, materialParams);
  }
  if (const auto name = detail::readName(materialDef, where)) material->name = *name;
  GLTFHelper::assignExtrasToUserData(material->userData, materialDef);
  // Maps the material back to its glTF index; assignFinalMaterial copies this record onto any
  // variant cloned from the material.
  associations[material->uuid] =
      platform::ValueMap{{"type", "materials"}, {"index", static_cast<int64_t>(materialIndex)}};
  if (materialDef.contains("extensions")) {
    GLTFHelper::addUnknownExtensionsToUserData(extensions, material->userData, materialDef);
  }
  co_return material;
}

}  // namespace terravox::addons
