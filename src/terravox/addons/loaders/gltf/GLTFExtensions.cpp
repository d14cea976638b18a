#include "terravox/addons/loaders/gltf/GLTFExtensions.h"

#include <cstring>
#include <stdexcept>
#include <utility>

#include "platform/Promise.h"
#include "terravox/addons/loaders/gltf/GLTFParser.h"
#include "terravox/addons/loaders/gltf/detail/GLTFJson.h"
#include "terravox/engine/loaders/LoaderUtils.h"

namespace terravox::addons {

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

const std::map<std::string, uint32_t> BINARY_EXTENSION_CHUNK_TYPES = {
    {"JSON", kGlbChunkJson},
    {"BIN", kGlbChunkBin},
};

GLTFExtension::GLTFExtension(std::string name, GLTFParser* parser) : name(std::move(name)), parser(parser) {}

namespace {

constexpr size_t kGlbHeaderLength = 12;
constexpr size_t kGlbChunkHeaderLength = 8;

uint32_t readUint32(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

}  // namespace

GLTFBinaryExtension::GLTFBinaryExtension(const GLTFByteBuffer& data)
    : GLTFExtension(EXTENSIONS.at("KHR_BINARY_GLTF")) {
  const uint8_t* bytes = data.data();
  const size_t size = data.size();
  if (size < kGlbHeaderLength) {
    throw detail::gltfError("glTF-Binary header is cut short: " + std::to_string(size) + " of 12 bytes.");
  }
  if (std::memcmp(bytes, "glTF", 4) != 0) throw detail::gltfError("Unsupported glTF-Binary header.");
  header.magic = "glTF";
  header.version = readUint32(bytes + 4);
  header.length = readUint32(bytes + 8);
  if (header.version < 2) throw detail::gltfError("Legacy binary file detected.");

  // Bounded by the data, never by the header's total length, which some writers get wrong.
  const size_t chunksLength = size - kGlbHeaderLength;
  size_t offset = 0;
  while (offset < chunksLength) {
    const size_t remaining = chunksLength - offset;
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
        content = engine::LoaderUtils::decodeText(std::span<const uint8_t>(bytes + dataOffset, chunkLength));
      } catch (const std::invalid_argument& e) {
        throw detail::gltfError(std::string("glTF-Binary JSON chunk: ") + e.what());
      }
    } else if (chunkType == kGlbChunkBin) {
      body = data.slice(dataOffset, chunkLength);
    }
    offset += kGlbChunkHeaderLength + chunkLength;
  }
  if (!content) throw detail::gltfError("JSON content not found.");
}

std::shared_ptr<GLTFExtension> makeBuiltInExtensionHandler(const std::string& name, GLTFParser& parser) {
  return std::make_shared<GLTFExtension>(name, &parser);
}

GLTFMaterialsClearcoatExtension::GLTFMaterialsClearcoatExtension(GLTFParser& parser)
    : GLTFExtension(EXTENSIONS.at("KHR_MATERIALS_CLEARCOAT"), &parser) {}

GLTFTextureBasisUExtension::GLTFTextureBasisUExtension(GLTFParser& parser)
    : GLTFExtension(EXTENSIONS.at("KHR_TEXTURE_BASISU"), &parser) {}

GLTFTextureWebPExtension::GLTFTextureWebPExtension(GLTFParser& parser)
    : GLTFExtension(EXTENSIONS.at("EXT_TEXTURE_WEBP"), &parser) {}

GLTFMaterialsSheenExtension::GLTFMaterialsSheenExtension(GLTFParser& parser)
    : GLTFExtension(EXTENSIONS.at("KHR_MATERIALS_SHEEN"), &parser) {}

GLTFMaterialsTransmissionExtension::GLTFMaterialsTransmissionExtension(GLTFParser& parser)
    : GLTFExtension(EXTENSIONS.at("KHR_MATERIALS_TRANSMISSION"), &parser) {}

GLTFMaterialsVolumeExtension::GLTFMaterialsVolumeExtension(GLTFParser& parser)
    : GLTFExtension(EXTENSIONS.at("KHR_MATERIALS_VOLUME"), &parser) {}

GLTFMaterialsIorExtension::GLTFMaterialsIorExtension(GLTFParser& parser)
    : GLTFExtension(EXTENSIONS.at("KHR_MATERIALS_IOR"), &parser) {}

GLTFMaterialsSpecularExtension::GLTFMaterialsSpecularExtension(GLTFParser& parser)
    : GLTFExtension(EXTENSIONS.at("KHR_MATERIALS_SPECULAR"), &parser) {}

GLTFLightsExtension::GLTFLightsExtension(GLTFParser& parser)
    : GLTFExtension(EXTENSIONS.at("KHR_LIGHTS_PUNCTUAL"), &parser) {}

GLTFMeshoptCompression::GLTFMeshoptCompression(GLTFParser& parser)
    : GLTFExtension(EXTENSIONS.at("EXT_MESHOPT_COMPRESSION"), &parser) {
  loadBufferView = [this](size_t index) { return loadCompressedBufferView(index); };
}

platform::Future<GLTFByteBuffer> GLTFMeshoptCompression::loadCompressedBufferView(size_t index) {
  const platform::Value& view = parser->definition("bufferViews", index);
  const platform::Value& extension = view.get("extensions").get(name);
  if (extension.isNull()) co_return GLTFByteBuffer();

  const uint64_t buffer = detail::requireUnsigned(extension, "buffer", name);
  platform::Future<GLTFValue> loading = parser->getDependency("buffer", static_cast<size_t>(buffer));
  co_await loading;
  // No decoder can be configured here: a file that requires the extension cannot load, and any other file carries
  // uncompressed fallback data that the parser's own loader reads.
  if (parser->options.meshoptDecoder.isNull()) {
    const platform::Value& required = parser->json.get("extensionsRequired");
    if (required.isList()) {
      for (const platform::Value& entry : required.asList()) {
        if (entry.isString() && entry.asString() == name) {
          throw detail::gltfError(name + " is required, and no meshopt decoder is configured.");
        }
      }
    }
  }
  co_return GLTFByteBuffer();
}

}  // namespace terravox::addons
