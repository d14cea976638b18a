#pragma once

// The glTF loader's extension vocabulary: the table of known extension names, the GLB chunk codes, the base of
// every plug-in and extension handler (`GLTFExtension`), the GLB container reader (`GLTFBinaryExtension`) and the
// ten plug-ins the loader registers. Material, texture and light hooks of the plug-ins are filled in by the code
// that loads those definitions; a plug-in without a hook leaves it empty, and the parser then skips it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/Future.h"
#include "platform/Value.h"
#include "terravox/addons/loaders/gltf/GLTFByteBuffer.h"

namespace terravox::engine {
class Material;
class Object3D;
class Texture;
}  // namespace terravox::engine

namespace terravox::addons {

class GLTFParser;

// How often a mesh, camera or light definition is placed by nodes ("refs", counted before anything is built) and how
// many copies of it were handed out so far ("uses").
struct GLTFNodeRefCache {
  std::map<size_t, int> refs;
  std::map<size_t, int> uses;
};

// The parameters gathered for one material. Besides the keys `Material::setValues` takes, it may hold the optional
// physical keys ("aoMapIntensity", "sheen", "ior", ...), which the parser sets where the material kind has the field.
using GLTFMaterialParams = platform::ValueMap;

// The 17 extension names the loader knows, by upper-case key ("KHR_MATERIALS_CLEARCOAT" ->
// "KHR_materials_clearcoat").
extern const std::map<std::string, std::string> EXTENSIONS;

// The GLB chunk type codes: "JSON" and "BIN" (the ASCII letters, zero-padded, read as little-endian integers).
extern const std::map<std::string, uint32_t> BINARY_EXTENSION_CHUNK_TYPES;
inline constexpr uint32_t kGlbChunkJson = 0x4E4F534A;
inline constexpr uint32_t kGlbChunkBin = 0x004E4942;

// The base of the loader's plug-ins and of the handlers the loader makes for the extensions a file uses: a name and
// nine hooks, each empty when the extension does not take part in that step. The parser asks the hooks in two
// orders (`GLTFParser::invokeOne`, `GLTFParser::invokeAll`). Hooks answer asynchronously; a null answer means "not
// mine". An extension keeps a plain pointer to the parser it was made for: the parser owns its plug-ins and
// handlers and outlives every call of their hooks.
class GLTFExtension {
 public:
  // The kind of material a material definition becomes: its class name and how to build one from a parameter map
  // (only keys `Material::setValues` takes). Empty (no name) for "not mine".
  struct MaterialType {
    std::string name;
    std::function<std::shared_ptr<engine::Material>(const platform::ValueMap&)> create;
    explicit operator bool() const { return static_cast<bool>(create); }
  };

  explicit GLTFExtension(std::string name, GLTFParser* parser = nullptr);
  virtual ~GLTFExtension() = default;
  GLTFExtension(const GLTFExtension&) = delete;
  GLTFExtension& operator=(const GLTFExtension&) = delete;

  std::string name;
  GLTFParser* parser;

  // Marks definitions before anything is built; the answer is ignored.
  std::function<platform::Future<void>()> markDefs;
  // Node index -> the node's drawable object, or null.
  std::function<platform::Future<std::shared_ptr<engine::Object3D>>(size_t)> createNodeMesh;
  // Node index -> an object to hang under the node (a light), or null.
  std::function<platform::Future<std::shared_ptr<engine::Object3D>>(size_t)> createNodeAttachment;
  // Mesh index -> the mesh's object, or null.
  std::function<platform::Future<std::shared_ptr<engine::Object3D>>(size_t)> loadMesh;
  // Buffer view index -> the view's bytes, or a null buffer.
  std::function<platform::Future<GLTFByteBuffer>(size_t)> loadBufferView;
  // Material index -> the material, or null.
  std::function<platform::Future<std::shared_ptr<engine::Material>>(size_t)> loadMaterial;
  // Texture index -> the texture, or null.
  std::function<platform::Future<std::shared_ptr<engine::Texture>>(size_t)> loadTexture;
  // Material index -> the material kind, or an empty factory.
  std::function<platform::Future<MaterialType>(size_t)> getMaterialType;
  // Material index, the parameters being gathered for it; the answer is ignored.
  std::function<platform::Future<void>(size_t, platform::ValueMap&)> extendMaterialParams;
};

// The GLB container: the 12-byte header, the JSON chunk as text and the BIN chunk as bytes. Chunks are walked up
// to the end of the data, whatever the header's total length says; every chunk header and chunk length is checked
// against the bytes that remain, so hostile lengths fail cleanly before anything is allocated. Unknown chunks are
// skipped and a later JSON or BIN chunk replaces an earlier one. The BIN chunk shares the file's bytes.
//
// Throws std::runtime_error with an "ENGINE.GLTFLoader: " message: "Unsupported glTF-Binary header.", "Legacy
// binary file detected.", "JSON content not found.", a header or chunk cut short, or malformed UTF-8 in the JSON.
class GLTFBinaryExtension : public GLTFExtension {
 public:
  struct Header {
    std::string magic;
    uint32_t version = 0;
    uint32_t length = 0;
  };

  explicit GLTFBinaryExtension(const GLTFByteBuffer& data);

  Header header;
  std::optional<std::string> content;
  std::optional<GLTFByteBuffer> body;
};

// The handler the loader makes for a built-in extension that a file lists in "extensionsUsed":
// "KHR_materials_unlit", "KHR_materials_pbrSpecularGlossiness", "KHR_texture_transform" and
// "KHR_mesh_quantization". Each is an extension object of that name that material, texture and mesh loading
// consult; it takes part in no parser dispatch.
std::shared_ptr<GLTFExtension> makeBuiltInExtensionHandler(const std::string& name, GLTFParser& parser);

// The unlit material: a MeshBasicMaterial with the base colour, opacity and base colour map (no encoding).
class GLTFMaterialsUnlitExtension : public GLTFExtension {
 public:
  explicit GLTFMaterialsUnlitExtension(GLTFParser& parser);
  static MaterialType materialType();
  platform::Future<void> extendParams(GLTFMaterialParams& materialParams, platform::Value materialDef);
};

// The specular-glossiness material: diffuse colour and map, specular colour, glossiness and their map, built as a
// GLTFMeshStandardSGMaterial with fog on.
class GLTFMaterialsPbrSpecularGlossinessExtension : public GLTFExtension {
 public:
  explicit GLTFMaterialsPbrSpecularGlossinessExtension(GLTFParser& parser);
  static MaterialType materialType();
  platform::Future<void> extendParams(GLTFMaterialParams& materialParams, platform::Value materialDef);
  std::shared_ptr<engine::Material> createMaterial(const platform::ValueMap& materialParams) const;
};

// The texture transform: a transformed copy of a texture, the cached texture left as it is.
class GLTFTextureTransformExtension : public GLTFExtension {
 public:
  explicit GLTFTextureTransformExtension(GLTFParser& parser);
  // A copy of the texture (flagged for upload) with "offset", "rotation" and "scale" of the transform applied.
  // Numbers of the wrong form fail with an "ENGINE.GLTFLoader: " message.
  std::shared_ptr<engine::Texture> extendTexture(const engine::Texture& texture,
                                                 const platform::Value& transform) const;
};

// The plug-ins, in the order the loader registers them. Each takes its name from EXTENSIONS and keeps its parser.
// The six material plug-ins answer MeshPhysicalMaterial for a material that carries their entry and add its
// parameters; the maps a material cannot hold (clear-coat, sheen, transmission, thickness and specular maps) are
// not loaded: each is dropped with one printed warning.
class GLTFMaterialsClearcoatExtension : public GLTFExtension {
 public:
  explicit GLTFMaterialsClearcoatExtension(GLTFParser& parser);
};

// BasisU textures cannot be decoded here: a file that requires the extension fails, any other loads the texture's
// own "source".
class GLTFTextureBasisUExtension : public GLTFExtension {
 public:
  explicit GLTFTextureBasisUExtension(GLTFParser& parser);
};

// WebP images cannot be decoded here: a WebP texture loads its own "source" (the PNG or JPEG fallback), and a file
// that requires the extension fails clearly.
class GLTFTextureWebPExtension : public GLTFExtension {
 public:
  explicit GLTFTextureWebPExtension(GLTFParser& parser);
};

class GLTFMaterialsSheenExtension : public GLTFExtension {
 public:
  explicit GLTFMaterialsSheenExtension(GLTFParser& parser);
};

class GLTFMaterialsTransmissionExtension : public GLTFExtension {
 public:
  explicit GLTFMaterialsTransmissionExtension(GLTFParser& parser);
};

class GLTFMaterialsVolumeExtension : public GLTFExtension {
 public:
  explicit GLTFMaterialsVolumeExtension(GLTFParser& parser);
};

class GLTFMaterialsIorExtension : public GLTFExtension {
 public:
  explicit GLTFMaterialsIorExtension(GLTFParser& parser);
};

class GLTFMaterialsSpecularExtension : public GLTFExtension {
 public:
  explicit GLTFMaterialsSpecularExtension(GLTFParser& parser);
};

// Punctual lights of the document extension "KHR_lights_punctual": counts the nodes that name each light and gives
// each such node its light (a "_instance_" clone when several nodes name it). Lights are kept in the parser's
// registry under "light:<index>".
class GLTFLightsExtension : public GLTFExtension {
 public:
  explicit GLTFLightsExtension(GLTFParser& parser);

  GLTFNodeRefCache cache;

 private:
  platform::Future<void> markLightDefs();
  platform::Future<std::shared_ptr<engine::Object3D>> createLightAttachment(size_t nodeIndex);
  std::shared_ptr<engine::Object3D> loadLight(size_t lightIndex);
};

// Compressed buffer views: with no decoder in this system, a view that carries the extension reads its fallback
// data through the parser's own loader, or fails clearly when the file requires the extension.
class GLTFMeshoptCompression : public GLTFExtension {
 public:
  explicit GLTFMeshoptCompression(GLTFParser& parser);

 private:
  platform::Future<GLTFByteBuffer> loadCompressedBufferView(size_t index);
};

}  // namespace terravox::addons
