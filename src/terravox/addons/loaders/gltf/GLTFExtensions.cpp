/*
 * Holds the glTF extension plug-ins: the extension name table, the GLB container reader, and one
 * handler class per supported material, texture, light and compression extension, each holding a
 * pointer to its parser. Some handlers provide member functions such as materialType and
 * extendParams. Others assign the std::function hooks of GLTFExtension (getMaterialType,
 * extendMaterialParams, loadTexture, markDefs, createNodeAttachment, loadBufferView) in their
 * constructors. Handlers read the document through parser->definition and parser->json, and they
 * write into the material parameter map or the parser's cache. Most hooks return ready futures;
 * the ones that load textures or buffers are coroutines that await the parser.
 */
#include "terravox/addons/loaders/gltf/GLTFExtensions.h"

#include <cstring>
#include <stdexcept>
#include <utility>

#include "platform/Promise.h"
#include "terravox/addons/loaders/gltf/GLTFParser.h"
#include "terravox/addons/loaders/gltf/detail/GLTFJson.h"
#include "platform/Console.h"
#include "terravox/addons/loaders/gltf/GLTFMeshStandardSGMaterial.h"
#include "terravox/engine/lights/DirectionalLight.h"
#include "terravox/engine/lights/PointLight.h"
#include "terravox/engine/lights/SpotLight.h"
#include "terravox/engine/loaders/LoaderUtils.h"
#include "terravox/engine/materials/MeshBasicMaterial.h"
#include "terravox/engine/materials/MeshPhysicalMaterial.h"
#include "terravox/engine/textures/Texture.h"

namespace terravox::addons {

// Maps the upper-case keys used in this code to extension names as written in glTF files. Every
// constructor looks up its name here with at(), which throws std::out_of_range for a missing key.
const std::map<std::string, std::string> EXTENSIONS = {
    {"KHR_BINARY_GLTF", "KHR_binary_glTF"},
    {"KHR_DRACO_MESH_COMPRESSION", "KHR_draco_mesh_compression"},
    {"KHR_LIGHTS_PUNCTUAL", "KHR_lights_punctual"},
    {"KHR_MATERIALS_CLEARCOAT", "KHR_materials_clearcoat"},
    {"KHR_MATERIALS_IOR", "KHR_materials_ior"},
    {"KHR_MATERIALS_PBR_SPECULAR_GLOSSINESS", "KHR_materials_pbrSpecularGlossiness"},
    {"KHR_MATERIALS_SHEEN", "KHR_materials_sheen"},
    {"KHR_MATERIALS_SPECULAR", "KHR_materials_specular"},
    {"KHR_MATERIALS_TRANSMISSION", "KHR_materials_transmission"},
    {"KHR_MATERIALS_UNLIT", "KHR_materials_unlit"},
    {"KHR_MATERIALS_VOLUME", "KHR_materials_volume"},
    {"KHR_TEXTURE_BASISU", "KHR_texture_basisu"},
    {"KHR_TEXTURE_TRANSFORM", "KHR_texture_transform"},
    {"KHR_MESH_QUANTIZATION", "KHR_mesh_quantization"},
    {"EXT_TEXTURE_WEBP", "EXT_texture_webp"},
    {"EXT_MESHOPT_COMPRESSION", "EXT_meshopt_compression"},
    {"MSFT_TEXTURE_DDS", "MSFT_texture_dds"},
};

// Looks up GLB chunk type codes by chunk name.
const std::map<std::string, uint32_t> BINARY_EXTENSION_CHUNK_TYPES = {
    {"JSON", kGlbChunkJson},
    {"BIN", kGlbChunkBin},
};

GLTFExtension::GLTFExtension(std::string name, GLTFParser* parser) : name(std::move(name)), parser(parser) {}

namespace {

// A GLB file opens with 12 bytes (magic, version, total length), and each chunk opens with 8
// (length, type). Both are counts of 32-bit little-endian words.
constexpr size_t kGlbHeaderLength = 12;
// Default outer cone angle of a spot light, in radians.
constexpr double kQuarterPi = 0.7853981633974483;
constexpr size_t kGlbChunkHeaderLength = 8;

// Assembles a little-endian value byte by byte, so neither host byte order nor alignment matters.
uint32_t readUint32(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

}  // namespace

// Splits a GLB file into text and binary parts. The JSON chunk is decoded into `content`, and the
// BIN chunk becomes `body`, which shares the caller's storage. Chunks of other types are skipped.
// A second chunk of a known type replaces the first.
GLTFBinaryExtension::GLTFBinaryExtension(const GLTFByteBuffer& data)
    : GLTFExtension(EXTENSIONS.at("KHR_BINARY_GLTF")) {
  const uint8_t* bytes = data.data();
  const size_t size = data.size();
  if (size < kGlbHeaderLength) {
    throw detail::gltfError("glTF-Binary header is cut short: " + std::to_string(size) + " of 12 bytes.");
  }
  // The magic is checked before version and length are read, so any non-GLB data fails here.
  if (std::memcmp(bytes, "glTF", 4) != 0) throw detail::gltfError("Unsupported glTF-Binary header.");
  header.magic = "glTF";
  header.version = readUint32(bytes + 4);
  header.length = readUint32(bytes + 8);
  // Version 1 (the older binary extension) is refused outright.
  if (header.version < 2) throw detail::gltfError("Legacy binary file detected.");

  // Bounded by the data, never by the header's total length, which some writers get wrong.
  const size_t chunksLength = size - kGlbHeaderLength;
  size_t offset = 0;
  while (offset < chunksLength) {
    const size_t remaining = chunksLength - offset;
    // Both tests compare against what remains, so no sum can overflow. With 20 bytes left, a chunk
    // declaring 13 bytes fails, since only 12 follow its header.
    if (remaining < kGlbChunkHeaderLength) {
      throw detail::gltfError("glTF-Binary chunk header at byte " + std::to_string(kGlbHeaderLength + offset) +
                              " is cut short.");
    }
    const uint8_t* chunk = bytes + kGlbHeaderLength + offset;
    const uint32_t chunkLength = readUint32(chunk);
    const uint32_t chunkType = readUint32(chunk + 4);
    if (chunkLength > remaining - kGlbChunkHeaderLength) {
      throw detail::gltfError("glTF-Binary chunk at byte " + std::to_string(kGlbHeaderLength + offset) +
                              " declares " + std::to_string(chunkLength) + " bytes, but only " +
                              std::to_string(remaining - kGlbChunkHeaderLength) + " follow.");
    }
    const size_t dataOffset = kGlbHeaderLength + offset + kGlbChunkHeaderLength;
    if (chunkType == kGlbChunkJson) {
      try {
        // Decoding failures come back as invalid_argument and are rewrapped as glTF errors that
        // name the chunk.
        content = engine::LoaderUtils::decodeText(std::span<const uint8_t>(bytes + dataOffset, chunkLength));
      } catch (const std::invalid_argument& e) {
        throw detail::gltfError(std::string("glTF-Binary JSON chunk: ") + e.what());
      }
    } else if (chunkType == kGlbChunkBin) {
      // slice takes the chunk without copying it; a large binary chunk is held once.
      body = data.slice(dataOffset, chunkLength);
    }
    // The next chunk starts right after the declared bytes; no padding is added here.
    offset += kGlbChunkHeaderLength + chunkLength;
  }
  // The JSON chunk is mandatory. `body` may still be null, for example in a file whose buffers are
  // all external.
  if (!content) throw detail::gltfError("JSON content not found.");
}

// Returns one of three dedicated classes for their names. Any other name gets a plain
// GLTFExtension carrying only the name and the parser, so the caller always receives a handler.
std::shared_ptr<GLTFExtension> makeBuiltInExtensionHandler(const std::string& name, GLTFParser& parser) {
  if (name == EXTENSIONS.at("KHR_MATERIALS_UNLIT")) return std::make_shared<GLTFMaterialsUnlitExtension>(parser);
  if (name == EXTENSIONS.at("KHR_MATERIALS_PBR_SPECULAR_GLOSSINESS")) {
    return std::make_shared<GLTFMaterialsPbrSpecularGlossinessExtension>(parser);
  }
  if (name == EXTENSIONS.at("KHR_TEXTURE_TRANSFORM")) return std::make_shared<GLTFTextureTransformExtension>(parser);
  return std::make_shared<GLTFExtension>(name, &parser);
}

namespace {

constexpr int kSRGBEncoding = 3001;

// The material's entry for the extension, or null when the material has none.
platform::Value materialEntry(GLTFParser& parser, size_t materialIndex, const std::string& name) {
  return parser.definition("materials", materialIndex).get("extensions").get(name);
}

// Every physical plug-in answers MeshPhysicalMaterial for a material that carries its entry, whatever it holds.
void usePhysicalType(GLTFExtension& extension) {
  // The hook keeps a reference to the extension it is stored in, so it is valid only while that
  // extension lives.
  extension.getMaterialType = [&extension](size_t materialIndex) {
    if (materialEntry(*extension.parser, materialIndex, extension.name).isNull()) {
      return platform::makeReadyFuture(GLTFExtension::MaterialType{});
    }
    return platform::makeReadyFuture(GLTFExtension::MaterialType{
        "MeshPhysicalMaterial", [](const platform::ValueMap& params) -> std::shared_ptr<engine::Material> {
          return std::make_shared<engine::MeshPhysicalMaterial>(params);
        }});
  };
}

// Maps no material kind can hold are not loaded at all.
void dropMap(const platform::Value& entry, const std::string& member, const std::string& mapName,
             size_t materialIndex) {
  // Stays silent when the texture member is absent. Otherwise it only prints a note and never
  // fails the load.
  if (entry.get(member).isNull()) return;
  platform::Console::print("ENGINE.GLTFLoader: " + mapName + " of material " + std::to_string(materialIndex) +
                           " is not supported; its texture is not loaded.");
}

// Builds the location text used in error messages: the material's entry name followed by the
// extension name.
std::string entryWhere(const std::string& name, size_t materialIndex) {
  return detail::entryName("materials", materialIndex) + " " + name;
}

}  // namespace

GLTFMaterialsUnlitExtension::GLTFMaterialsUnlitExtension(GLTFParser& parser)
    : GLTFExtension(EXTENSIONS.at("KHR_MATERIALS_UNLIT"), &parser) {}

GLTFExtension::MaterialType GLTFMaterialsUnlitExtension::materialType() {
  return {"MeshBasicMaterial", [](const platform::ValueMap& params) -> std::shared_ptr<engine::Material> {
            return std::make_shared<engine::MeshBasicMaterial>(params);
          }};
}

platform::Future<void> GLTFMaterialsUnlitExtension::extendParams(GLTFMaterialParams& materialParams,
                                                                 platform::Value materialDef) {
  // White and fully opaque are set first, so they remain when pbrMetallicRoughness or its
  // baseColorFactor is missing.
  materialParams.set("color", std::make_shared<engine::Color>(1.0, 1.0, 1.0));
  materialParams.set("opacity", 1.0);
  const platform::Value& pbr = materialDef.get("pbrMetallicRoughness");
  if (pbr.isNull()) co_return;
  // baseColorFactor holds four numbers, RGBA. The first three become the colour and the fourth
  // becomes opacity.
  if (const auto factor = detail::readNumbers(pbr, "baseColorFactor", 4, name)) {
    materialParams.set("color", std::make_shared<engine::Color>((*factor)[0], (*factor)[1], (*factor)[2]));
    materialParams.set("opacity", (*factor)[3]);
  }
  // The texture is awaited, so extendParams completes only after assignTexture's future has.
  if (pbr.contains("baseColorTexture")) {
    platform::Future<std::shared_ptr<engine::Texture>> assigning =
        parser->assignTexture(materialParams, "map", pbr.get("baseColorTexture"));
    co_await assigning;
  }
}

GLTFMaterialsPbrSpecularGlossinessExtension::GLTFMaterialsPbrSpecularGlossinessExtension(GLTFParser& parser)
    : GLTFExtension(EXTENSIONS.at("KHR_MATERIALS_PBR_SPECULAR_GLOSSINESS"), &parser) {}

GLTFExtension::MaterialType GLTFMaterialsPbrSpecularGlossinessExtension::materialType() {
  return {"GLTFMeshStandardSGMaterial", [](const platform::ValueMap& params) -> std::shared_ptr<engine::Material> {
            return std::make_shared<GLTFMeshStandardSGMaterial>(params);
          }};
}

platform::Future<void> GLTFMaterialsPbrSpecularGlossinessExtension::extendParams(GLTFMaterialParams& materialParams,
                                                                                 platform::Value materialDef) {
  // Reads from the material's extension entry, not from pbrMetallicRoughness.
  const platform::Value entry = materialDef.get("extensions").get(name);
  const std::string where = "material " + name;
  materialParams.set("color", std::make_shared<engine::Color>(1.0, 1.0, 1.0));
  materialParams.set("opacity", 1.0);
  if (const auto diffuse = detail::readNumbers(entry, "diffuseFactor", 4, where)) {
    materialParams.set("color", std::make_shared<engine::Color>((*diffuse)[0], (*diffuse)[1], (*diffuse)[2]));
    materialParams.set("opacity", (*diffuse)[3]);
  }
  const auto specular = detail::readNumbers(entry, "specularFactor", 3, where);
  // A missing specularFactor gives white, and a missing glossinessFactor gives 1.
  materialParams.set("specular", specular ? std::make_shared<engine::Color>((*specular)[0], (*specular)[1], (*specular)[2])
                                          : std::make_shared<engine::Color>(1.0, 1.0, 1.0));
  materialParams.set("glossiness", detail::readNumber(entry, "glossinessFactor", where).value_or(1.0));

  if (entry.contains("diffuseTexture")) {
    platform::Future<std::shared_ptr<engine::Texture>> assigning =
        parser->assignTexture(materialParams, "map", entry.get("diffuseTexture"), kSRGBEncoding);
    co_await assigning;
  }
  if (entry.contains("specularGlossinessTexture")) {
    platform::Future<std::shared_ptr<engine::Texture>> assigning =
        parser->assignTexture(materialParams, "glossinessMap", entry.get("specularGlossinessTexture"));
    // One texture serves as both maps. It is assigned as glossinessMap, and once loaded it is also
    // set as specularMap. A null result leaves specularMap unset.
    std::shared_ptr<engine::Texture> texture = co_await assigning;
    if (texture) materialParams.set("specularMap", texture);
  }
}

std::shared_ptr<engine::Material> GLTFMaterialsPbrSpecularGlossinessExtension::createMaterial(
    const platform::ValueMap& materialParams) const {
  // Uses the parser's generic material builder with this extension's type, then turns fog on for
  // the result.
  std::shared_ptr<engine::Material> material = parser->createMaterialType(materialType(), materialParams);
  material->fog = true;
  return material;
}

GLTFTextureTransformExtension::GLTFTextureTransformExtension(GLTFParser& parser)
    : GLTFExtension(EXTENSIONS.at("KHR_TEXTURE_TRANSFORM"), &parser) {}

std::shared_ptr<engine::Texture> GLTFTextureTransformExtension::extendTexture(const engine::Texture& texture,
                                                                              const platform::Value& transform) const {
  // Works on a clone so the source texture keeps its offset, rotation and repeat.
  std::shared_ptr<engine::Texture> copy = texture.clone();
  if (const auto offset = detail::readNumbers(transform, "offset", 2, name)) copy->offset.set((*offset)[0], (*offset)[1]);
  if (const auto rotation = detail::readNumber(transform, "rotation", name)) copy->rotation = *rotation;
  if (const auto scale = detail::readNumbers(transform, "scale", 2, name)) copy->repeat.set((*scale)[0], (*scale)[1]);
  // texCoord 0, or no texCoord, is accepted silently. Any other set only prints a note; the copy
  // is still returned.
  if (const auto texCoord = detail::readUnsigned(transform, "texCoord", name); texCoord && *texCoord != 0) {
    platform::Console::print("ENGINE.GLTFLoader: Custom UV set " + std::to_string(*texCoord) + " for texture " +
                             name + " not yet supported.");
  }
  // The copy shares the decoded pixels; the renderer uploads a texture only once its version has moved.
  copy->setNeedsUpdate(true);
  return copy;
}

GLTFMaterialsClearcoatExtension::GLTFMaterialsClearcoatExtension(GLTFParser& parser)
    : GLTFExtension(EXTENSIONS.at("KHR_MATERIALS_CLEARCOAT"), &parser) {
  // usePhysicalType installs getMaterialType. The hook below adds the clearcoat parameters when
  // the material has this entry.
  usePhysicalType(*this);
  // Captures `this`, so the hook must not outlive the extension.
  extendMaterialParams = [this](size_t materialIndex, GLTFMaterialParams& params) {
    const platform::Value entry = materialEntry(*this->parser, materialIndex, name);
    if (entry.isNull()) return platform::makeReadyFuture();
    const std::string where = entryWhere(name, materialIndex);
    // Factors missing from the entry leave their parameter unset. Texture members only trigger
    // dropMap's note.
    if (const auto factor = detail::readNumber(entry, "clearcoatFactor", where)) params.set("clearcoat", *factor);
    dropMap(entry, "clearcoatTexture", "clearcoatMap", materialIndex);
    if (const auto roughness = detail::readNumber(entry, "clearcoatRoughnessFactor", where)) {
      params.set("clearcoatRoughness", *roughness);
    }
    dropMap(entry, "clearcoatRoughnessTexture", "clearcoatRoughnessMap", materialIndex);
    dropMap(entry, "clearcoatNormalTexture", "clearcoatNormalMap", materialIndex);
    return platform::makeReadyFuture();
  };
}

GLTFTextureBasisUExtension::GLTFTextureBasisUExtension(GLTFParser& parser)
    : GLTFExtension(EXTENSIONS.at("KHR_TEXTURE_BASISU"), &parser) {
  loadTexture = [this](size_t textureIndex) {
    const platform::Value& entry = this->parser->definition("textures", textureIndex).get("extensions").get(name);
    // An error is raised only when the texture carries the entry and the file lists the extension
    // as required. In every other case a null texture is returned.
    if (!entry.isNull() && detail::listsName(this->parser->json.get("extensionsRequired"), name)) {
      throw detail::gltfError("setKTX2Loader must be called before loading KTX2 textures");
    }
    // Without a KTX2 decoder the texture's own "source" image is loaded.
    return platform::makeReadyFuture(std::shared_ptr<engine::Texture>());
  };
}

GLTFTextureWebPExtension::GLTFTextureWebPExtension(GLTFParser& parser)
    : GLTFExtension(EXTENSIONS.at("EXT_TEXTURE_WEBP"), &parser) {
  loadTexture = [this](size_t textureIndex) {
    const platform::Value& entry = this->parser->definition("textures", textureIndex).get("extensions").get(name);
    // The image decoder reads PNG and JPEG only: a WebP image is never decoded, and the texture's own "source" (the
    // fallback every file that does not require WebP carries) is loaded instead.
    if (!entry.isNull() && detail::listsName(this->parser->json.get("extensionsRequired"), name)) {
      throw detail::gltfError(detail::entryName("textures", textureIndex) + " needs " + name +
                              ", which is required by the file and cannot be decoded here.");
    }
    return platform::makeReadyFuture(std::shared_ptr<engine::Texture>());
  };
}

GLTFMaterialsSheenExtension::GLTFMaterialsSheenExtension(GLTFParser& parser)
    : GLTFExtension(EXTENSIONS.at("KHR_MATERIALS_SHEEN"), &parser) {
  usePhysicalType(*this);
  extendMaterialParams = [this](size_t materialIndex, GLTFMaterialParams& params) {
    const platform::Value entry = materialEntry(*this->parser, materialIndex, name);
    if (entry.isNull()) return platform::makeReadyFuture();
    const std::string where = entryWhere(name, materialIndex);
    // The sheen colour defaults to black and sheenRoughness to 0. sheen is set to 1 whenever the
    // entry exists, even when it is empty.
    auto color = std::make_shared<engine::Color>(0.0, 0.0, 0.0);
    if (const auto factor = detail::readNumbers(entry, "sheenColorFactor", 3, where)) {
      color->setRGB((*factor)[0], (*factor)[1], (*factor)[2]);
    }
    params.set("sheenColor", color);
    params.set("sheenRoughness", detail::readNumber(entry, "sheenRoughnessFactor", where).value_or(0.0));
    params.set("sheen", 1);
    dropMap(entry, "sheenColorTexture", "sheenColorMap", materialIndex);
    dropMap(entry, "sheenRoughnessTexture", "sheenRoughnessMap", materialIndex);
    return platform::makeReadyFuture();
  };
}

GLTFMaterialsTransmissionExtension::GLTFMaterialsTransmissionExtension(GLTFParser& parser)
    : GLTFExtension(EXTENSIONS.at("KHR_MATERIALS_TRANSMISSION"), &parser) {
  usePhysicalType(*this);
  extendMaterialParams = [this](size_t materialIndex, GLTFMaterialParams& params) {
    const platform::Value entry = materialEntry(*this->parser, materialIndex, name);
    if (entry.isNull()) return platform::makeReadyFuture();
    const std::string where = entryWhere(name, materialIndex);
    // Only transmissionFactor is copied; transmissionTexture gets a note and is not loaded.
    if (const auto factor = detail::readNumber(entry, "transmissionFactor", where)) params.set("transmission", *factor);
    dropMap(entry, "transmissionTexture", "transmissionMap", materialIndex);
    return platform::makeReadyFuture();
  };
}

GLTFMaterialsVolumeExtension::GLTFMaterialsVolumeExtension(GLTFParser& parser)
    : GLTFExtension(EXTENSIONS.at("KHR_MATERIALS_VOLUME"), &parser) {
  usePhysicalType(*this);
  extendMaterialParams = [this](size_t materialIndex, GLTFMaterialParams& params) {
    const platform::Value entry = materialEntry(*this->parser, materialIndex, name);
    if (entry.isNull()) return platform::makeReadyFuture();
    const std::string where = entryWhere(name, materialIndex);
    // thickness, attenuationDistance and attenuationColor are each set only when present;
    // thicknessTexture is reported and dropped.
    if (const auto thickness = detail::readNumber(entry, "thicknessFactor", where)) params.set("thickness", *thickness);
    dropMap(entry, "thicknessTexture", "thicknessMap", materialIndex);
    if (const auto distance = detail::readNumber(entry, "attenuationDistance", where)) {
      params.set("attenuationDistance", *distance);
    }
    if (const auto color = detail::readNumbers(entry, "attenuationColor", 3, where)) {
      params.set("attenuationColor", std::make_shared<engine::Color>((*color)[0], (*color)[1], (*color)[2]));
    }
    return platform::makeReadyFuture();
  };
}

GLTFMaterialsIorExtension::GLTFMaterialsIorExtension(GLTFParser& parser)
    : GLTFExtension(EXTENSIONS.at("KHR_MATERIALS_IOR"), &parser) {
  usePhysicalType(*this);
  extendMaterialParams = [this](size_t materialIndex, GLTFMaterialParams& params) {
    const platform::Value entry = materialEntry(*this->parser, materialIndex, name);
    if (entry.isNull()) return platform::makeReadyFuture();
    // ior is set to 1.5 when the entry exists without an ior member.
    params.set("ior", detail::readNumber(entry, "ior", entryWhere(name, materialIndex)).value_or(1.5));
    return platform::makeReadyFuture();
  };
}

GLTFMaterialsSpecularExtension::GLTFMaterialsSpecularExtension(GLTFParser& parser)
    : GLTFExtension(EXTENSIONS.at("KHR_MATERIALS_SPECULAR"), &parser) {
  usePhysicalType(*this);
  extendMaterialParams = [this](size_t materialIndex, GLTFMaterialParams& params) {
    const platform::Value entry = materialEntry(*this->parser, materialIndex, name);
    if (entry.isNull()) return platform::makeReadyFuture();
    const std::string where = entryWhere(name, materialIndex);
    // Here glTF's specularFactor feeds specularIntensity. In the specular-glossiness handler, a
    // member of the same name is a colour.
    if (const auto factor = detail::readNumber(entry, "specularFactor", where)) params.set("specularIntensity", *factor);
    dropMap(entry, "specularTexture", "specularIntensityMap", materialIndex);
    if (const auto color = detail::readNumbers(entry, "specularColorFactor", 3, where)) {
      params.set("specularColor", std::make_shared<engine::Color>((*color)[0], (*color)[1], (*color)[2]));
    }
    dropMap(entry, "specularColorTexture", "specularColorMap", materialIndex);
    return platform::makeReadyFuture();
  };
}

GLTFLightsExtension::GLTFLightsExtension(GLTFParser& parser)
    : GLTFExtension(EXTENSIONS.at("KHR_LIGHTS_PUNCTUAL"), &parser) {
  // Sets two hooks. markDefs registers every light index a node uses through parser->addNodeRef
  // with this extension's cache. createNodeAttachment builds the light object for one node.
  markDefs = [this] { return markLightDefs(); };
  createNodeAttachment = [this](size_t nodeIndex) { return createLightAttachment(nodeIndex); };
}

platform::Future<void> GLTFLightsExtension::markLightDefs() {
  const platform::Value& nodes = parser->json.get("nodes");
  if (nodes.isList()) {
    for (size_t n = 0; n < nodes.size(); ++n) {
      // Nodes without the extension entry, or without its light member, are skipped.
      const platform::Value& light = nodes[n].get("extensions").get(name).get("light");
      if (light.isNull()) continue;
      // Wrapping the value in a one-member map lets requireUnsigned validate it the same way it
      // checks object members, with a message naming the node.
      const platform::Value holder(platform::ValueMap{{"light", light}});
      parser->addNodeRef(cache, static_cast<size_t>(detail::requireUnsigned(holder, "light", detail::entryName("nodes", n))));
    }
  }
  return platform::makeReadyFuture();
}

platform::Future<std::shared_ptr<engine::Object3D>> GLTFLightsExtension::createLightAttachment(size_t nodeIndex) {
  const platform::Value& light = parser->definition("nodes", nodeIndex).get("extensions").get(name).get("light");
  // A node without a light gets a null attachment in a ready future.
  if (light.isNull()) return platform::makeReadyFuture(std::shared_ptr<engine::Object3D>());
  const platform::Value holder(platform::ValueMap{{"light", light}});
  const size_t lightIndex =
      static_cast<size_t>(detail::requireUnsigned(holder, "light", detail::entryName("nodes", nodeIndex)));
  // loadLight runs as an argument before getNodeRef receives it. Any error from building the light
  // is therefore thrown here, synchronously.
  return platform::makeReadyFuture(parser->getNodeRef(cache, lightIndex, loadLight(lightIndex)));
}

std::shared_ptr<engine::Object3D> GLTFLightsExtension::loadLight(size_t lightIndex) {
  // The key holds the light index, so any node naming the same light gets the cached object from
  // the parser's shared cache.
  const std::string key = "light:" + std::to_string(lightIndex);
  if (auto cached = parser->cache.get(key).object<engine::Object3D>()) return cached;

  const platform::Value& lights = parser->json.get("extensions").get(name).get("lights");
  // Checks for a missing list, an index past its end and a non-object entry before the mutable
  // access below, which would otherwise create members.
  if (!lights.isList() || lightIndex >= lights.size() || !lights[lightIndex].isMap()) {
    throw detail::gltfError("light " + std::to_string(lightIndex) + " does not exist.");
  }
  // A spot light's missing cone angles are written into the document, where later readers find them.
  platform::Value& lightDef = parser->json.asMap()["extensions"][name]["lights"][lightIndex];
  const std::string where = "light " + std::to_string(lightIndex);

  auto color = std::make_shared<engine::Color>(1.0, 1.0, 1.0);
  const platform::Value& colorDef = lightDef.get("color");
  platform::Console::print(colorDef.isNull() ? std::string("null") : colorDef.toString());
  // A colour list shorter than 3 fails. Longer lists are not rejected here and go whole to
  // fromArray.
  if (colorDef.isList()) {
    std::vector<double> channels;
    for (const platform::Value& entry : colorDef.asList()) channels.push_back(detail::lenientNumber(entry));
    if (channels.size() < 3) throw detail::gltfError(where + " \"color\" must have 3 entries.");
    color->fromArray(channels);
  }
  // range defaults to 0. It is used only as the distance of point and spot lights.
  const double range = detail::readNumber(lightDef, "range", where).value_or(0.0);

  const platform::Value& type = lightDef.get("type");
  // A non-string type is turned into text so the error below can name it.
  const std::string typeName = type.isString() ? type.asString() : detail::jsText(type);
  std::shared_ptr<engine::Light> lightNode;
  if (typeName == "directional") {
    lightNode = std::make_shared<engine::DirectionalLight>(color);
  } else if (typeName == "point") {
    lightNode = std::make_shared<engine::PointLight>(color);
    lightNode->distance = range;
  } else if (typeName == "spot") {
    lightNode = std::make_shared<engine::SpotLight>(color);
    lightNode->distance = range;
    platform::Value& spot = lightDef["spot"];
    // A non-object spot member is replaced by an empty map. Then the missing cone angles are
    // filled in: inner 0, outer kQuarterPi.
    if (!spot.isMap()) spot = platform::ValueMap{};
    if (!spot.contains("innerConeAngle")) spot["innerConeAngle"] = 0;
    if (!spot.contains("outerConeAngle")) spot["outerConeAngle"] = kQuarterPi;
    const double inner = detail::requireNumber(spot, "innerConeAngle", where + " spot");
    const double outer = detail::requireNumber(spot, "outerConeAngle", where + " spot");
    lightNode->angle = outer;
    // penumbra is the share of the outer cone outside the inner one. Inner 0.4 and outer 0.8 give
    // 1 - 0.5 = 0.5, and inner 0 gives 1.
    lightNode->penumbra = 1.0 - inner / outer;
  } else {
    throw detail::gltfError("Unexpected light type: " + typeName);
  }
  if (typeName != "point") {
    // Directional and spot lights shine along their own -z axis and turn with their node.
    lightNode->target = std::make_shared<engine::Object3D>();
    lightNode->target->position.set(0, 0, -1);
    lightNode->add(lightNode->target);
  }
  lightNode->position.set(0, 0, 0);
  // decay is 2 for every light type, whatever the file says.
  lightNode->decay = 2;
  if (const auto intensity = detail::readNumber(lightDef, "intensity", where)) lightNode->intensity = *intensity;
  const auto lightName = detail::readName(lightDef, where);
  // The name goes through the parser's createUniqueName; an unnamed light starts from
  // light_<index>.
  lightNode->name = parser->createUniqueName(lightName ? *lightName : "light_" + std::to_string(lightIndex));
  // The light is cached only after every step has succeeded, so a definition that throws leaves no
  // cache entry.
  parser->cache.add(key, lightNode);
  return lightNode;
}

GLTFMeshoptCompression::GLTFMeshoptCompression(GLTFParser& parser)
    : GLTFExtension(EXTENSIONS.at("EXT_MESHOPT_COMPRESSION"), &parser) {
  // Only loadBufferView is hooked; other behaviour comes from the base GLTFExtension.
  loadBufferView = [this](size_t index) { return loadCompressedBufferView(index); };
}

platform::Future<GLTFByteBuffer> GLTFMeshoptCompression::loadCompressedBufferView(size_t index) {
  const platform::Value& view = parser->definition("bufferViews", index);
  const platform::Value& extension = view.get("extensions").get(name);
  // A view without the extension returns the null buffer, the answer for a view this plug-in does
  // not handle.
  if (extension.isNull()) co_return GLTFByteBuffer();

  const uint64_t buffer = detail::requireUnsigned(extension, "buffer", name);
  // The referenced buffer is loaded and awaited first, so a bad buffer index fails before the
  // required-extension check.
  platform::Future<GLTFValue> loading = parser->getDependency("buffer", static_cast<size_t>(buffer));
  co_await loading;
  // No decoder can be configured here: a file that requires the extension cannot load, and any other file carries
  // uncompressed fallback data that the parser's own loader reads.
  if (parser->options.meshoptDecoder.isNull() && detail::listsName(parser->json.get("extensionsRequired"), name)) {
    throw detail::gltfError(name + " is required, and no meshopt decoder is configured.");
  }
  co_return GLTFByteBuffer();
}

}  // namespace terravox::addons
