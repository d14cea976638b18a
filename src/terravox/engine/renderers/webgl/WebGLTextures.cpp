/*
 * Creates, uploads, binds and frees the GL textures behind engine textures and render targets.
 * Each texture's renderer property map records its GL texture name, the uploaded `__version` and a
 * `__cacheKey`; textures with the same source and the same key share one GL texture through a
 * per-source map of entries that counts its users. The setTexture* calls compare versions and
 * either upload (attach to an entry, allocate immutable storage, copy pixels) or bind what the
 * texture already has. Render targets get their own colour texture, framebuffers and renderbuffers
 * outside that sharing. Dispose events reach the deallocate paths through a weak pointer to this
 * manager. Texture and framebuffer bindings go through WebGLState so its cache stays right, while
 * renderbuffer binds and texture parameters go straight to GL.
 */
#include "terravox/engine/renderers/webgl/WebGLTextures.h"

#include <algorithm>
#include <bit>
#include <stdexcept>
#include <utility>

#include "platform/Console.h"
#include "terravox/engine/constants.h"
#include "terravox/engine/core/Event.h"
#include "terravox/engine/renderers/RenderTarget.h"
#include "terravox/engine/renderers/webgl/WebGLCapabilities.h"
#include "terravox/engine/renderers/webgl/WebGLExtensions.h"
#include "terravox/engine/renderers/webgl/WebGLInfo.h"
#include "terravox/engine/renderers/webgl/WebGLState.h"
#include "terravox/engine/renderers/webgl/WebGLUtils.h"
#include "terravox/engine/textures/Data3DTexture.h"
#include "terravox/engine/textures/DataArrayTexture.h"
#include "terravox/engine/textures/ImageElement.h"
#include "terravox/engine/textures/Texture.h"

namespace terravox::engine {

namespace {

using GL = terravox_gl::OpenGLContextDesktop;
using platform::Value;
using platform::ValueList;

// A GL object name stored in a property map, or nothing.
std::optional<uint32_t> nameIn(const RendererPropertyMap& map, const char* key) {
  // A missing key and a value that is not an integer both give nothing, so callers treat "never
  // set up" and "not a name" alike.
  const Value* value = map.find(key);
  if (value == nullptr || !value->isInt()) return std::nullopt;
  return static_cast<uint32_t>(value->asInt());
}

// The GL object names of a list stored in a property map (a cube target's six framebuffers).
std::vector<uint32_t> namesIn(const RendererPropertyMap& map, const char* key) {
  // Items that are not integers are skipped, so the result can be shorter than the stored list; a
  // missing key gives an empty vector.
  std::vector<uint32_t> names;
  const Value* value = map.find(key);
  if (value == nullptr || !value->isList()) return names;
  for (const Value& item : value->asList()) {
    if (item.isInt()) names.push_back(static_cast<uint32_t>(item.asInt()));
  }
  return names;
}

// True only when the key holds a bool equal to `wanted`; a missing or non-bool value is false for
// both wanted values, so flagIs(m, k, false) is not the negation of flagIs(m, k, true).
bool flagIs(const RendererPropertyMap& map, const char* key, bool wanted) {
  const Value* value = map.find(key);
  return value != nullptr && value->isBool() && value->asBool() == wanted;
}

// Whether an image has pixels that can be uploaded: a size, and data that has not been freed.
bool hasPixels(const ImageElement* image) {
  // All three dimensions must be positive, so a plain 2D image has to report a depth of at least 1
  // to count as uploadable.
  return image != nullptr && image->width > 0 && image->height > 0 && image->depth > 0 && image->data != nullptr &&
         !image->data->disposed();
}

// Spells a flag out for the cache key.
std::string text(bool value) {
  return value ? "true" : "false";
}

}  // namespace

// `self_` is the only strong holder of the pointer the dispose listeners capture weakly; once this
// object is destroyed their lock fails and a late dispose event does nothing.
WebGLTextures::WebGLTextures(terravox_gl::OpenGLContextDesktop& gl, WebGLExtensions& extensions, WebGLState& state,
                             WebGLProperties& properties, WebGLCapabilities& capabilities, WebGLUtils& utils,
                             WebGLInfo& info)
    : maxTextures(capabilities.maxTextures),
      maxTextureSize(capabilities.maxTextureSize),
      maxSamples(capabilities.maxSamples),
      gl_(gl),
      extensions_(extensions),
      state_(state),
      properties_(properties),
      capabilities_(capabilities),
      utils_(utils),
      info_(info),
      self_(std::make_shared<WebGLTextures*>(this)) {
  // Looked up once here; useMultisampledRenderToTexture reads it for every multisampled target.
  hasRenderToTextureExtension_ = extensions_.hasForApp("WEBGL_multisampled_render_to_texture");
}

WebGLTextures::~WebGLTextures() = default;

// Texture units.

int WebGLTextures::allocateTextureUnit() {
  // Units are handed out in order from 0 until resetTextureUnits. Going past the GPU limit only
  // prints: with maxTextures 16, the seventeenth call warns and still returns 16.
  const int unit = nextTextureUnit_;
  if (unit >= maxTextures) {
    platform::Console::print("ENGINE.WebGLTextures: Trying to use " + std::to_string(unit) +
                             " texture units while this GPU supports only " + std::to_string(maxTextures));
  }
  nextTextureUnit_ += 1;
  return unit;
}

void WebGLTextures::resetTextureUnits() {
  nextTextureUnit_ = 0;
}

// Making textures current.

void WebGLTextures::setTexture2D(Texture& texture, int slot) {
  // Only the 2D path checks for a missing image before uploading; arrays and 3D textures go
  // straight to uploadTexture.
  setTexture(texture, slot, GL::TEXTURE_2D, true);
}

void WebGLTextures::setTexture2DArray(Texture& texture, int slot) {
  setTexture(texture, slot, GL::TEXTURE_2D_ARRAY, false);
}

void WebGLTextures::setTexture3D(Texture& texture, int slot) {
  setTexture(texture, slot, GL::TEXTURE_3D, false);
}

void WebGLTextures::setTextureCube(Texture& texture, int slot) {
  // A texture at version 0 is never uploaded, only bound. Otherwise upload happens when the stored
  // `__version` differs: version 3 against a stored 2 uploads, against a stored 3 only binds.
  RendererPropertyMap& properties = properties_.get(texture);
  const Value* uploaded = properties.find("__version");
  if (texture.version > 0 && (uploaded == nullptr || *uploaded != Value(texture.version))) {
    uploadCubeTexture(properties, texture, slot);
    return;
  }
  bindCurrent(texture, properties, GL::TEXTURE_CUBE_MAP, slot);
}

// Version check as for cubes. When `testImage` is set and the source has neither an image nor a
// list of images, the warning prints and the texture is bound as it is; `__version` stays behind,
// so the warning repeats on every draw until an image arrives.
void WebGLTextures::setTexture(Texture& texture, int slot, int target, bool testImage) {
  RendererPropertyMap& properties = properties_.get(texture);
  const Value* uploaded = properties.find("__version");
  if (texture.version > 0 && (uploaded == nullptr || *uploaded != Value(texture.version))) {
    // Assumes every texture reaching an upload has a source.
    const Source& source = *texture.source();
    if (testImage && source.image() == nullptr && source.images() == nullptr) {
      platform::Console::print("ENGINE.WebGLRenderer: Texture marked for update but image is null");
    } else {
      uploadTexture(properties, texture, slot);
      return;
    }
  }
  bindCurrent(texture, properties, target, slot);
}

// The name is refreshed from the shared entry first, because another texture on the same entry may
// have replaced the GL texture during its upload. A texture without a name binds the target's
// placeholder.
void WebGLTextures::bindCurrent(const Texture& texture, RendererPropertyMap& properties, int target, int slot) {
  followCacheEntry(texture, properties);
  state_.activeTexture(GL::TEXTURE0 + slot);
  state_.bindTexture(target, nameIn(properties, "__webglTexture"));
}

// Sharing GL textures.

std::shared_ptr<Source> WebGLTextures::cachedSource(const Texture& texture) const {
  // The source the texture was last attached to in initTexture, which can differ from
  // texture.source() after the texture was given another source.
  const std::shared_ptr<Source>* source = cachedSources_.get(texture);
  return source == nullptr ? nullptr : *source;
}

// Looks up by the recorded key and the recorded source, not by the texture's current settings;
// null for a texture never initialised or an entry already deleted.
WebGLTextures::CacheEntry* WebGLTextures::cacheEntry(const Texture& texture, const RendererPropertyMap& properties) {
  const Value* key = properties.find("__cacheKey");
  if (key == nullptr || !key->isString()) return nullptr;
  const std::shared_ptr<Source> source = cachedSource(texture);
  SourceEntries* entries = source ? sourceTextures_.get(*source) : nullptr;
  if (entries == nullptr) return nullptr;
  const auto found = entries->find(key->asString());
  return found == entries->end() ? nullptr : &found->second;
}

// Deletes the GL texture and the entry whatever its use count, and drops the source's map once it
// is empty so the next initTexture builds it afresh.
void WebGLTextures::deleteCacheEntry(const Source& source, const std::string& key) {
  SourceEntries* entries = sourceTextures_.get(source);
  if (entries == nullptr) return;
  const auto found = entries->find(key);
  if (found == entries->end()) return;
  gl_.deleteTexture(found->second.texture);
  entries->erase(found);
  info_.memory.textures -= 1;
  if (entries->empty()) sourceTextures_.remove(source);
}

// Leaves the property untouched when the texture has no entry, for example a render target's
// texture.
void WebGLTextures::followCacheEntry(const Texture& texture, RendererPropertyMap& properties) {
  if (const CacheEntry* entry = cacheEntry(texture, properties)) {
    properties.set("__webglTexture", entry->texture);
  }
}

// Returns true only when a new GL texture was made, which forces an upload even if the source's
// version is already marked uploaded. The dispose listener is added on the first call for each
// texture.
bool WebGLTextures::initTexture(RendererPropertyMap& properties, Texture& texture) {
  if (!flagIs(properties, "__webglInit", true)) {
    properties.set("__webglInit", true);
    listenForDispose(texture);
  }
  const std::shared_ptr<Source>& source = texture.source();
  // Makes sure the source has a map, so the lookup below cannot be null.
  if (sourceTextures_.get(*source) == nullptr) sourceTextures_.set(*source, SourceEntries());

  const std::string key = getTextureCacheKey(texture);
  const Value* oldKeyValue = properties.find("__cacheKey");
  const std::optional<std::string> oldKey =
      oldKeyValue != nullptr && oldKeyValue->isString() ? std::optional(oldKeyValue->asString()) : std::nullopt;
  // A texture that took another texture's source (a copy) leaves the entry of its old source.
  const std::shared_ptr<Source> oldSource = cachedSource(texture);
  // Same key and same source as the last call: the texture is already attached to the right entry.
  const bool sameEntry = oldKey == key && oldSource == source;
  SourceEntries& entries = *sourceTextures_.get(*source);
  // An entry deleted behind the texture's back (deleteTexture called directly) is made again.
  if (sameEntry && entries.contains(key)) return false;

  // Two textures on one source with equal settings share an entry with usedTimes 2; changing one's
  // wrapS gives a new key, a new entry with usedTimes 1, and the old entry drops to 1.
  bool made = false;
  auto entry = entries.find(key);
  if (entry == entries.end()) {
    entry = entries.emplace(key, CacheEntry{.texture = gl_.createTexture()}).first;
    info_.memory.textures += 1;
    made = true;
  }
  entry->second.usedTimes += 1;
  const uint32_t glTexture = entry->second.texture;

  // The old entry is released only when the texture really moved, and is deleted when its last
  // user leaves.
  if (oldKey && oldSource && !sameEntry) {
    if (SourceEntries* oldEntries = sourceTextures_.get(*oldSource)) {
      const auto old = oldEntries->find(*oldKey);
      if (old != oldEntries->end() && --old->second.usedTimes == 0) deleteCacheEntry(*oldSource, *oldKey);
    }
  }
  // Recording key, name and source together keeps cacheEntry and deleteTexture pointing at the
  // entry just used.
  properties.set("__cacheKey", key);
  properties.set("__webglTexture", glTexture);
  cachedSources_.set(texture, source);
  return made;
}

// Every setting that affects storage or sampling is part of the key, so textures differing in any
// of them get separate GL textures; the values are appended in this order, with "null" for an
// unset internal format.
std::string WebGLTextures::getTextureCacheKey(const Texture& texture) const {
  std::string key;
  key += std::to_string(texture.wrapS);
  key += std::to_string(texture.wrapT);
  key += std::to_string(texture.magFilter);
  key += std::to_string(texture.minFilter);
  key += std::to_string(texture.anisotropy);
  key += texture.internalFormat ? std::to_string(*texture.internalFormat) : "null";
  key += std::to_string(texture.format);
  key += std::to_string(texture.type);
  key += text(texture.generateMipmaps);
  key += text(texture.premultiplyAlpha);
  key += text(texture.flipY);
  key += std::to_string(texture.unpackAlignment);
  key += std::to_string(texture.encoding);
  return key;
}

// Upload.

void WebGLTextures::uploadTexture(RendererPropertyMap& properties, Texture& texture, int slot) {
  // The runtime type picks the target; an array texture is checked before a 3D one.
  const bool isArray = dynamic_cast<DataArrayTexture*>(&texture) != nullptr;
  const bool is3D = dynamic_cast<Data3DTexture*>(&texture) != nullptr;
  const int target = isArray ? GL::TEXTURE_2D_ARRAY : is3D ? GL::TEXTURE_3D : GL::TEXTURE_2D;
  Source& source = *texture.source();
  const std::shared_ptr<ImageElement> image = source.image();

  // Nothing to upload: the texture keeps the GL texture it has (the placeholder when it has none) and is tried
  // again at the next draw.
  const bool mipmapsHavePixels = std::all_of(texture.mipmaps.begin(), texture.mipmaps.end(),
                                             [](const auto& mipmap) { return hasPixels(mipmap.get()); });
  // Either conversion can fail and give nothing, which counts as nothing to upload below.
  const std::optional<int> glFormat = utils_.convert(texture.format, texture.encoding);
  const std::optional<int> glType = utils_.convert(texture.type);
  if (!hasPixels(image.get()) || !mipmapsHavePixels || !glFormat || !glType) {
    // The warning is printed only when the pixels are fine, so it fires just for an unconvertible
    // format or type.
    if (hasPixels(image.get()) && mipmapsHavePixels) {
      platform::Console::print("ENGINE.WebGLTextures: Unsupported texture format " + std::to_string(texture.format) +
                               " or type " + std::to_string(texture.type));
    }
    bindCurrent(texture, properties, target, slot);
    return;
  }

  // Must run before cacheEntry, which finds the entry only through the key and source recorded
  // here.
  const bool made = initTexture(properties, texture);
  CacheEntry& entry = *cacheEntry(texture, properties);  // initTexture attached the texture to this entry
  // `uploadedVersion` lives on the shared source, so a source already uploaded through one texture
  // is not uploaded again through another on the same entry.
  const bool due = source.version != source.uploadedVersion || made;

  // Storage size follows the first supplied mipmap when there is one, else the image; 2D textures
  // use depth 1.
  const int internalFormat = getInternalFormat(glFormat, glType, texture.encoding);
  const int levels = getMipLevels(texture, *image);
  const ImageElement& base = texture.mipmaps.empty() ? *image : *texture.mipmaps.front();
  const int depth = isArray || is3D ? image->depth : 1;
  // Storage is immutable: an image of another size, level count or format needs a new GL texture, which every
  // texture sharing this source and key then uses.
  if (due && entry.levels != 0 &&
      (entry.levels != levels || entry.internalFormat != internalFormat || entry.width != base.width ||
       entry.height != base.height || entry.depth != depth)) {
    // A 256x256 image with generated mipmaps has 9 levels, a 512x512 one 10, so swapping them
    // makes a new GL texture here. usedTimes carries over, and levels fall back to 0 so storage is
    // allocated below; other users pick up the new name through followCacheEntry.
    gl_.deleteTexture(entry.texture);
    entry = CacheEntry{.texture = gl_.createTexture(), .usedTimes = entry.usedTimes};
    properties.set("__webglTexture", entry.texture);
  }

  // Bound through WebGLState so its record of the unit matches GL before any texture call below.
  state_.activeTexture(GL::TEXTURE0 + slot);
  state_.bindTexture(target, entry.texture);

  if (due) {
    // Only the row alignment is sent: rows are already in the order the renderer samples them (the loader flips
    // at decode where asked), and premultiplied-alpha unpacking is never used.
    gl_.pixelStorei(GL::UNPACK_ALIGNMENT, texture.unpackAlignment);
    // These checks only print; the upload goes on with the converted format.
    if (texture.format != SRGBAFormat) {
      if (texture.encoding != LinearEncoding && texture.encoding != sRGBEncoding) {
        platform::Console::print("ENGINE.WebGLTextures: Unsupported texture encoding: " +
                                 std::to_string(texture.encoding));
      } else if (texture.encoding == sRGBEncoding &&
                 (texture.format != RGBAFormat || texture.type != UnsignedByteType)) {
        platform::Console::print(
            "ENGINE.WebGLTextures: sRGB encoded textures have to use RGBAFormat and UnsignedByteType.");
      }
    }
    // Parameters are sent on each due upload, acting on the texture just bound.
    setTextureParameters(target, texture);

    // A fresh entry has 0 levels; immutable storage is allocated once and then only filled with
    // sub-image calls.
    const bool allocate = entry.levels == 0;
    if (allocate) {
      if (isArray || is3D) {
        state_.texStorage3D(target, levels, internalFormat, base.width, base.height, depth);
      } else {
        state_.texStorage2D(GL::TEXTURE_2D, levels, internalFormat, base.width, base.height);
      }
      entry.levels = levels;
      entry.internalFormat = internalFormat;
      entry.width = base.width;
      entry.height = base.height;
      entry.depth = depth;
    }
    // Arrays and 3D textures upload the whole volume into level 0 only.
    if (isArray || is3D) {
      state_.texSubImage3D(target, 0, 0, 0, 0, image->width, image->height, image->depth, *glFormat, *glType,
                           image->data.get());
    } else if (!texture.mipmaps.empty()) {
      // Each supplied mipmap goes into its own level, starting from level 0.
      for (size_t i = 0; i < texture.mipmaps.size(); ++i) {
        const ImageElement& mipmap = *texture.mipmaps[i];
        state_.texSubImage2D(GL::TEXTURE_2D, static_cast<int>(i), 0, 0, mipmap.width, mipmap.height, *glFormat,
                             *glType, mipmap.data.get());
      }
      // Switched off so that the check below does not overwrite the supplied levels with generated
      // ones.
      texture.generateMipmaps = false;
    } else {
      // Plain 2D images go through the state's helper, which writes level 0 at (0, 0).
      state_.texSubImage2D_IF(*glFormat, *glType, *image);
    }
    // Generation needs both the flag and a mipmapping minification filter.
    if (textureNeedsGenerateMipmaps(texture)) generateMipmap(target);
    // Marks the shared source as uploaded for every texture that uses it.
    source.uploadedVersion = source.version;
  }
  // Recorded even when nothing was due, so the next draw only binds.
  properties.set("__version", texture.version);
}

// Same path as uploadTexture for cube maps; storage is sized from the first face.
void WebGLTextures::uploadCubeTexture(RendererPropertyMap& properties, Texture& texture, int slot) {
  Source& source = *texture.source();
  const ImageList* faces = source.images();
  const std::optional<int> glFormat = utils_.convert(texture.format, texture.encoding);
  const std::optional<int> glType = utils_.convert(texture.type);
  // Six square faces of one size with pixels, or nothing to upload.
  const bool uploadable = faces != nullptr && faces->size() == 6 && glFormat && glType &&
                          std::all_of(faces->begin(), faces->end(), [&](const auto& face) {
                            return hasPixels(face.get()) && face->width == face->height &&
                                   face->width == faces->front()->width;
                          });
  if (!uploadable) {
    bindCurrent(texture, properties, GL::TEXTURE_CUBE_MAP, slot);
    return;
  }

  const bool made = initTexture(properties, texture);
  CacheEntry& entry = *cacheEntry(texture, properties);  // initTexture attached the texture to this entry
  const bool due = source.version != source.uploadedVersion || made;
  const ImageElement& first = *faces->front();
  const int internalFormat = getInternalFormat(glFormat, glType, texture.encoding);
  const int levels = getMipLevels(texture, first);
  if (due && entry.levels != 0 &&
      (entry.levels != levels || entry.internalFormat != internalFormat || entry.width != first.width)) {
    gl_.deleteTexture(entry.texture);
    entry = CacheEntry{.texture = gl_.createTexture(), .usedTimes = entry.usedTimes};
    properties.set("__webglTexture", entry.texture);
  }
  state_.activeTexture(GL::TEXTURE0 + slot);
  state_.bindTexture(GL::TEXTURE_CUBE_MAP, entry.texture);
  if (due) {
    gl_.pixelStorei(GL::UNPACK_ALIGNMENT, texture.unpackAlignment);
    setTextureParameters(GL::TEXTURE_CUBE_MAP, texture);
    if (entry.levels == 0) {
      state_.texStorage2D(GL::TEXTURE_CUBE_MAP, levels, internalFormat, first.width, first.height);
      entry.levels = levels;
      entry.internalFormat = internalFormat;
      entry.width = first.width;
      entry.height = first.height;
      entry.depth = 1;
    }
    // The six face targets are consecutive GL enums, so face i of the list fills positive X,
    // negative X, positive Y, negative Y, positive Z, negative Z in that order, at level 0.
    for (int face = 0; face < 6; ++face) {
      const ImageElement& image = *(*faces)[static_cast<size_t>(face)];
      state_.texSubImage2D(GL::TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, 0, 0, image.width, image.height, *glFormat,
                           *glType, image.data.get());
    }
    if (textureNeedsGenerateMipmaps(texture)) generateMipmap(GL::TEXTURE_CUBE_MAP);
    source.uploadedVersion = source.version;
  }
  properties.set("__version", texture.version);
}

// Sampling settings and formats.

int WebGLTextures::wrapToGL(int wrap) const {
  // An unknown wrap code throws std::out_of_range out of the upload or render-target setup that
  // asked for it.
  switch (wrap) {
    case RepeatWrapping: return GL::REPEAT;
    case ClampToEdgeWrapping: return GL::CLAMP_TO_EDGE;
    case MirroredRepeatWrapping: return GL::MIRRORED_REPEAT;
    default: throw std::out_of_range("ENGINE.WebGLTextures: Unknown wrap mode: " + std::to_string(wrap));
  }
}

// An unknown filter code throws std::out_of_range like an unknown wrap mode.
int WebGLTextures::filterToGL(int filter) const {
  switch (filter) {
    case NearestFilter: return GL::NEAREST;
    case NearestMipmapNearestFilter: return GL::NEAREST_MIPMAP_NEAREST;
    case NearestMipmapLinearFilter: return GL::NEAREST_MIPMAP_LINEAR;
    case LinearFilter: return GL::LINEAR;
    case LinearMipmapNearestFilter: return GL::LINEAR_MIPMAP_NEAREST;
    case LinearMipmapLinearFilter: return GL::LINEAR_MIPMAP_LINEAR;
    default: throw std::out_of_range("ENGINE.WebGLTextures: Unknown filter: " + std::to_string(filter));
  }
}

// Acts on whatever texture is bound to `target` on the active unit, so callers bind first; the R
// wrap is sent only for 3D and array targets.
void WebGLTextures::setTextureParameters(int target, Texture& texture) {
  gl_.texParameteri(target, GL::TEXTURE_WRAP_S, wrapToGL(texture.wrapS));
  gl_.texParameteri(target, GL::TEXTURE_WRAP_T, wrapToGL(texture.wrapT));
  if (target == GL::TEXTURE_3D || target == GL::TEXTURE_2D_ARRAY) {
    gl_.texParameteri(target, GL::TEXTURE_WRAP_R, wrapToGL(texture.wrapR));
  }
  gl_.texParameteri(target, GL::TEXTURE_MAG_FILTER, filterToGL(texture.magFilter));
  gl_.texParameteri(target, GL::TEXTURE_MIN_FILTER, filterToGL(texture.minFilter));

  RendererPropertyMap& properties = properties_.get(texture);
  // Once a higher anisotropy was sent, a lower one must be sent too to take it back.
  if (texture.anisotropy > 1 || properties.contains("__currentAnisotropy")) {
    // Clamped to the GPU maximum while the requested value is stored: asking 16 on a GPU allowing
    // 8 sends 8 and records 16. Once the property exists, every later call sends the anisotropy.
    const int anisotropy = std::min(texture.anisotropy, capabilities_.getMaxAnisotropy());
    gl_.texParameterf(target, GL::TEXTURE_MAX_ANISOTROPY_EXT, static_cast<double>(anisotropy));
    properties.set("__currentAnisotropy", texture.anisotropy);
  }
}

// Picks a sized internal format from base format and type, for example RGBA with HALF_FLOAT gives
// RGBA16F. sRGB storage is chosen only for RGBA unsigned bytes; an unlisted pair falls back to the
// unsized format, and no format gives 0.
int WebGLTextures::getInternalFormat(std::optional<int> glFormat, std::optional<int> glType, int encoding) const {
  if (!glFormat) return 0;
  const int type = glType.value_or(0);
  switch (*glFormat) {
    case GL::RED:
      if (type == GL::FLOAT) return GL::R32F;
      if (type == GL::HALF_FLOAT) return GL::R16F;
      if (type == GL::UNSIGNED_BYTE) return GL::R8;
      break;
    case GL::RG:
      if (type == GL::FLOAT) return GL::RG32F;
      if (type == GL::HALF_FLOAT) return GL::RG16F;
      if (type == GL::UNSIGNED_BYTE) return GL::RG8;
      break;
    case GL::RGB:
      if (type == GL::FLOAT) return GL::RGB32F;
      if (type == GL::HALF_FLOAT) return GL::RGB16F;
      if (type == GL::UNSIGNED_BYTE) return GL::RGB8;
      break;
    case GL::RGBA:
      if (type == GL::FLOAT) return GL::RGBA32F;
      if (type == GL::HALF_FLOAT) return GL::RGBA16F;
      if (type == GL::UNSIGNED_BYTE) return encoding == sRGBEncoding ? GL::SRGB8_ALPHA8 : GL::RGBA8;
      if (type == GL::UNSIGNED_SHORT_4_4_4_4) return GL::RGBA4;
      if (type == GL::UNSIGNED_SHORT_5_5_5_1) return GL::RGB5_A1;
      break;
    default:
      break;
  }
  return *glFormat;
}

bool WebGLTextures::textureNeedsGenerateMipmaps(const Texture& texture) {
  // Only the four mipmapping minification filters need generated levels.
  return texture.generateMipmaps && texture.minFilter != NearestFilter && texture.minFilter != LinearFilter;
}

int WebGLTextures::getMipLevels(const Texture& texture, const ImageElement& image) const {
  if (textureNeedsGenerateMipmaps(texture)) {
    // floor(log2(n)) + 1 is the bit width of n, exact for every size.
    const int larger = std::max(image.width, image.height);
    // For a 300x200 image the larger side is 300, whose bit width is 9: levels 300, 150, 75, 37,
    // 18, 9, 4, 2, 1.
    return larger > 0 ? std::bit_width(static_cast<unsigned>(larger)) : 1;
  }
  // Without generation, storage has one level per supplied mipmap, or a single level.
  return texture.mipmaps.empty() ? 1 : static_cast<int>(texture.mipmaps.size());
}

void WebGLTextures::generateMipmap(int target) {
  gl_.generateMipmap(target);
}

// Release of textures.

void WebGLTextures::deleteTexture(Texture& texture) {
  // Deletes the shared entry whatever its use count, so every texture attached to it loses its GL
  // texture.
  const RendererPropertyMap& properties = properties_.get(texture);
  const Value* key = properties.find("__cacheKey");
  const std::shared_ptr<Source> source = cachedSource(texture);
  if (key == nullptr || !key->isString() || !source) return;
  deleteCacheEntry(*source, key->asString());
}

void WebGLTextures::deallocateTexture(Texture& texture) {
  // Only textures that went through initTexture have anything to free.
  if (!properties_.has(texture)) return;
  RendererPropertyMap& properties = properties_.get(texture);
  if (!properties.contains("__webglInit")) return;
  // The GL texture is deleted only when this was its last user; the texture's records are dropped
  // in either case.
  if (CacheEntry* entry = cacheEntry(texture, properties); entry != nullptr && --entry->usedTimes == 0) {
    deleteTexture(texture);
  }
  cachedSources_.remove(texture);
  properties_.remove(texture);
}

void WebGLTextures::onTextureDispose(Event& event) {
  // Listening stops before deallocation, so a second dispose of the same texture finds no
  // listener.
  auto* texture = dynamic_cast<Texture*>(event.target);
  if (texture == nullptr) return;
  stopListening(*texture);
  deallocateTexture(*texture);
}

template <typename Object>
void WebGLTextures::listenForDispose(Object& object) {
  const WeakMapKey& key = object;
  if (disposeListeners_.get(key) != nullptr) return;
  const std::weak_ptr<WebGLTextures*> manager = self_;
  const EventDispatcher::ListenerId id = object.addEventListener("dispose", [manager](Event& event) {
    const std::shared_ptr<WebGLTextures*> alive = manager.lock();
    if (!alive) return;
    if constexpr (std::is_base_of_v<RenderTarget, Object>) {
      (*alive)->onRenderTargetDispose(event);
    } else {
      (*alive)->onTextureDispose(event);
    }
  });
  disposeListeners_.set(key, id);
}

template <typename Object>
void WebGLTextures::stopListening(Object& object) {
  const WeakMapKey& key = object;
  if (const EventDispatcher::ListenerId* id = disposeListeners_.get(key)) {
    object.removeEventListener("dispose", *id);
    disposeListeners_.remove(key);
  }
}

// Follows the shared entry first, so a GL texture replaced during another texture's upload is
// returned rather than the old name.
std::optional<uint32_t> WebGLTextures::glTexture(const Texture& texture) {
  if (!properties_.has(texture)) return std::nullopt;
  RendererPropertyMap& properties = properties_.get(texture);
  followCacheEntry(texture, properties);
  return nameIn(properties, "__webglTexture");
}

// Render targets.

void WebGLTextures::setupRenderTarget(RenderTarget& renderTarget) {
  // Both checks throw before any GL object is made, so a rejected target leaves nothing to free.
  if (!renderTarget.texture) throw std::invalid_argument("ENGINE.WebGLTextures: render target without a texture");
  Texture& texture = *renderTarget.texture;
  if (!utils_.convert(texture.format) || !utils_.convert(texture.type)) {
    throw std::invalid_argument("ENGINE.WebGLTextures: render target texture format " +
                                std::to_string(texture.format) + " or type " + std::to_string(texture.type) +
                                " is not supported");
  }
  // A render target's texture is not shared through the cache: it gets its own GL texture here,
  // and `__version` is recorded so setTexture treats it as up to date and only binds it.
  RendererPropertyMap& targetProperties = properties_.get(renderTarget);
  RendererPropertyMap& textureProperties = properties_.get(texture);
  listenForDispose(renderTarget);

  const uint32_t glTexture = gl_.createTexture();
  textureProperties.set("__webglTexture", glTexture);
  textureProperties.set("__version", texture.version);
  info_.memory.textures += 1;

  const bool isCube = renderTarget.isWebGLCubeRenderTarget;
  // A cube target gets one framebuffer per face; a 2D target gets one.
  if (isCube) {
    ValueList framebuffers;
    for (int face = 0; face < 6; ++face) framebuffers.emplace_back(gl_.createFramebuffer());
    targetProperties.set("__webglFramebuffer", std::move(framebuffers));
  } else {
    targetProperties.set("__webglFramebuffer", gl_.createFramebuffer());
    // Without the render-to-texture extension a multisampled target draws into a separate
    // framebuffer with a multisampled colour renderbuffer, later resolved into the texture's
    // framebuffer by updateMultisampleRenderTarget.
    if (renderTarget.samples > 0 && !useMultisampledRenderToTexture(renderTarget)) {
      const uint32_t framebuffer = gl_.createFramebuffer();
      const uint32_t colorRenderbuffer = gl_.createRenderbuffer();
      targetProperties.set("__webglMultisampledFramebuffer", framebuffer);
      targetProperties.set("__webglColorRenderbuffer", colorRenderbuffer);
      gl_.bindRenderbuffer(GL::RENDERBUFFER, colorRenderbuffer);
      const std::optional<int> glFormat = utils_.convert(texture.format, texture.encoding);
      const std::optional<int> glType = utils_.convert(texture.type);
      const int internalFormat = getInternalFormat(glFormat, glType, texture.encoding);
      // The sample count is clamped to the GPU maximum, as for the depth renderbuffer.
      gl_.renderbufferStorageMultisample(GL::RENDERBUFFER, getRenderTargetSamples(renderTarget), internalFormat,
                                         renderTarget.width, renderTarget.height);
      // Bound through WebGLState to keep its framebuffer record right; renderbuffer binds bypass
      // the state.
      state_.bindFramebuffer(GL::FRAMEBUFFER, framebuffer);
      gl_.framebufferRenderbuffer(GL::FRAMEBUFFER, GL::COLOR_ATTACHMENT0, GL::RENDERBUFFER, colorRenderbuffer);
      gl_.bindRenderbuffer(GL::RENDERBUFFER, 0);
      // Attached to the multisampled framebuffer, which is still bound, because
      // setupRenderBufferStorage attaches to whatever framebuffer is current.
      if (renderTarget.depthBuffer) {
        const uint32_t depthRenderbuffer = gl_.createRenderbuffer();
        targetProperties.set("__webglDepthRenderbuffer", depthRenderbuffer);
        setupRenderBufferStorage(depthRenderbuffer, renderTarget, true);
      }
      state_.bindFramebuffer(GL::FRAMEBUFFER, 0);
    }
  }

  if (isCube) {
    // Bound on whichever unit is active at this moment; after setup the placeholder is bound there
    // again.
    state_.bindTexture(GL::TEXTURE_CUBE_MAP, glTexture);
    setTextureParameters(GL::TEXTURE_CUBE_MAP, texture);
    const std::vector<uint32_t> framebuffers = namesIn(targetProperties, "__webglFramebuffer");
    for (int face = 0; face < 6; ++face) {
      setupFrameBufferTexture(framebuffers[static_cast<size_t>(face)], renderTarget, texture,
                              GL::TEXTURE_CUBE_MAP_POSITIVE_X + face);
    }
    if (textureNeedsGenerateMipmaps(texture)) generateMipmap(GL::TEXTURE_CUBE_MAP);
    state_.bindTexture(GL::TEXTURE_CUBE_MAP, std::nullopt);
  } else {
    state_.bindTexture(GL::TEXTURE_2D, glTexture);
    setTextureParameters(GL::TEXTURE_2D, texture);
    setupFrameBufferTexture(*nameIn(targetProperties, "__webglFramebuffer"), renderTarget, texture, GL::TEXTURE_2D);
    if (textureNeedsGenerateMipmaps(texture)) generateMipmap(GL::TEXTURE_2D);
    state_.bindTexture(GL::TEXTURE_2D, std::nullopt);
  }

  // A single-sampled depth renderbuffer goes on the texture's framebuffers, also for multisampled
  // targets.
  if (renderTarget.depthBuffer) setupDepthRenderbuffer(renderTarget);
}

// Allocates level 0 of the currently bound texture at the target's size with no pixels, using
// mutable texImage2D rather than immutable storage, then attaches that texture as colour
// attachment 0.
void WebGLTextures::setupFrameBufferTexture(uint32_t framebuffer, RenderTarget& renderTarget, Texture& texture,
                                            int textureTarget) {
  const std::optional<int> glFormat = utils_.convert(texture.format);
  const std::optional<int> glType = utils_.convert(texture.type);
  const int internalFormat = getInternalFormat(glFormat, glType, texture.encoding);
  state_.texImage2D(textureTarget, 0, internalFormat, renderTarget.width, renderTarget.height, 0, glFormat.value_or(0),
                    glType.value_or(0), nullptr);
  state_.bindFramebuffer(GL::FRAMEBUFFER, framebuffer);
  gl_.framebufferTexture2D(GL::FRAMEBUFFER, GL::COLOR_ATTACHMENT0, textureTarget,
                           nameIn(properties_.get(texture), "__webglTexture").value_or(0), 0);
  state_.bindFramebuffer(GL::FRAMEBUFFER, 0);
}

// Each cube face framebuffer gets its own depth renderbuffer; the names are stored as a list for
// deallocation.
void WebGLTextures::setupDepthRenderbuffer(RenderTarget& renderTarget) {
  RendererPropertyMap& targetProperties = properties_.get(renderTarget);
  if (renderTarget.isWebGLCubeRenderTarget) {
    const std::vector<uint32_t> framebuffers = namesIn(targetProperties, "__webglFramebuffer");
    ValueList renderbuffers;
    for (const uint32_t framebuffer : framebuffers) {
      state_.bindFramebuffer(GL::FRAMEBUFFER, framebuffer);
      const uint32_t renderbuffer = gl_.createRenderbuffer();
      renderbuffers.emplace_back(renderbuffer);
      setupRenderBufferStorage(renderbuffer, renderTarget, false);
    }
    targetProperties.set("__webglDepthbuffer", std::move(renderbuffers));
  } else {
    state_.bindFramebuffer(GL::FRAMEBUFFER, nameIn(targetProperties, "__webglFramebuffer").value_or(0));
    const uint32_t renderbuffer = gl_.createRenderbuffer();
    targetProperties.set("__webglDepthbuffer", renderbuffer);
    setupRenderBufferStorage(renderbuffer, renderTarget, false);
  }
  state_.bindFramebuffer(GL::FRAMEBUFFER, 0);
}

// Attaches to the framebuffer bound on FRAMEBUFFER at call time, so callers bind the right one
// first. Depth is stored as 24-bit.
void WebGLTextures::setupRenderBufferStorage(uint32_t renderbuffer, RenderTarget& renderTarget, bool isMultisample) {
  gl_.bindRenderbuffer(GL::RENDERBUFFER, renderbuffer);
  if (isMultisample) {
    gl_.renderbufferStorageMultisample(GL::RENDERBUFFER, getRenderTargetSamples(renderTarget), GL::DEPTH_COMPONENT24,
                                       renderTarget.width, renderTarget.height);
  } else {
    gl_.renderbufferStorage(GL::RENDERBUFFER, GL::DEPTH_COMPONENT24, renderTarget.width, renderTarget.height);
  }
  gl_.framebufferRenderbuffer(GL::FRAMEBUFFER, GL::DEPTH_ATTACHMENT, GL::RENDERBUFFER, renderbuffer);
  gl_.bindRenderbuffer(GL::RENDERBUFFER, 0);
}

int WebGLTextures::getRenderTargetSamples(const RenderTarget& renderTarget) const {
  // A target asking for 8 samples on a GPU allowing 4 gets 4.
  return static_cast<int>(std::min<int64_t>(maxSamples, renderTarget.samples));
}

// Allowed unless the target explicitly stores `__useRenderToTexture` as false; a missing key
// counts as allowed.
bool WebGLTextures::useMultisampledRenderToTexture(RenderTarget& renderTarget) {
  const RendererPropertyMap& targetProperties = properties_.get(renderTarget);
  return renderTarget.samples > 0 && hasRenderToTextureExtension_ &&
         !flagIs(targetProperties, "__useRenderToTexture", false);
}

// Reallocates colour level 0 at the target's current size into the texture bound now, and gives
// the target new depth renderbuffers.
void WebGLTextures::rebindTextures(RenderTarget& renderTarget, Texture* colorTexture, Texture* depthTexture) {
  if (colorTexture != nullptr && renderTarget.texture) {
    const std::optional<uint32_t> framebuffer = nameIn(properties_.get(renderTarget), "__webglFramebuffer");
    if (framebuffer) setupFrameBufferTexture(*framebuffer, renderTarget, *renderTarget.texture, GL::TEXTURE_2D);
  }
  if (depthTexture != nullptr) setupDepthRenderbuffer(renderTarget);
}

void WebGLTextures::updateMultisampleRenderTarget(RenderTarget& renderTarget) {
  // Only targets that took the separate multisampled-framebuffer path have anything to resolve.
  if (renderTarget.samples <= 0 || useMultisampledRenderToTexture(renderTarget)) return;
  RendererPropertyMap& targetProperties = properties_.get(renderTarget);
  const std::optional<uint32_t> multisampled = nameIn(targetProperties, "__webglMultisampledFramebuffer");
  const std::optional<uint32_t> framebuffer = nameIn(targetProperties, "__webglFramebuffer");
  // A target that was never set up has nothing to resolve.
  if (!multisampled || !framebuffer) return;

  // Depth is resolved only for a target that asks to keep its depth values; none does.
  const bool keepDepth = flagIs(targetProperties, "__ignoreDepthValues", false);
  // Colour is always resolved; depth only when kept and present.
  int mask = GL::COLOR_BUFFER_BIT;
  if (keepDepth && renderTarget.depthBuffer) mask |= GL::DEPTH_BUFFER_BIT;
  state_.bindFramebuffer(GL::READ_FRAMEBUFFER, *multisampled);
  state_.bindFramebuffer(GL::DRAW_FRAMEBUFFER, *framebuffer);
  // Depth that is not kept is marked invalid on both framebuffers so the driver need not preserve
  // or copy it.
  if (!keepDepth) {
    gl_.invalidateFramebuffer(GL::READ_FRAMEBUFFER, {GL::DEPTH_ATTACHMENT});
    gl_.invalidateFramebuffer(GL::DRAW_FRAMEBUFFER, {GL::DEPTH_ATTACHMENT});
  }
  // Source and destination share one size, so a nearest-filtered blit copies the samples' resolve
  // without scaling.
  gl_.blitFramebuffer(0, 0, renderTarget.width, renderTarget.height, 0, 0, renderTarget.width, renderTarget.height,
                      mask, GL::NEAREST);
  // Afterwards the multisampled framebuffer is bound for drawing again, so rendering continues
  // into it.
  state_.bindFramebuffer(GL::READ_FRAMEBUFFER, 0);
  state_.bindFramebuffer(GL::DRAW_FRAMEBUFFER, *multisampled);
}

void WebGLTextures::updateRenderTargetMipmap(RenderTarget& renderTarget) {
  // Runs after rendering into a target whose texture uses a mipmapping filter; the texture is
  // bound on the active unit, then the placeholder replaces it.
  if (!renderTarget.texture || !textureNeedsGenerateMipmaps(*renderTarget.texture)) return;
  const int target = renderTarget.isWebGLCubeRenderTarget ? GL::TEXTURE_CUBE_MAP : GL::TEXTURE_2D;
  state_.bindTexture(target, nameIn(properties_.get(*renderTarget.texture), "__webglTexture"));
  generateMipmap(target);
  state_.bindTexture(target, std::nullopt);
}

void WebGLTextures::onRenderTargetDispose(Event& event) {
  // Events from objects that are not render targets are ignored.
  auto* renderTarget = dynamic_cast<RenderTarget*>(event.target);
  if (renderTarget == nullptr) return;
  stopListening(*renderTarget);
  deallocateRenderTarget(*renderTarget);
}

void WebGLTextures::deallocateRenderTarget(RenderTarget& renderTarget) {
  // The target's colour texture is deleted directly, since it never joined the shared cache.
  Texture* texture = renderTarget.texture.get();
  if (texture != nullptr && properties_.has(*texture)) {
    if (const std::optional<uint32_t> glTexture = nameIn(properties_.get(*texture), "__webglTexture")) {
      gl_.deleteTexture(*glTexture);
      info_.memory.textures -= 1;
    }
  }
  if (properties_.has(renderTarget)) {
    const RendererPropertyMap& targetProperties = properties_.get(renderTarget);
    // Cube targets free their six framebuffers and their list of depth renderbuffers; 2D targets
    // free each name that was created, and absent keys are skipped.
    if (renderTarget.isWebGLCubeRenderTarget) {
      for (const uint32_t framebuffer : namesIn(targetProperties, "__webglFramebuffer")) {
        gl_.deleteFramebuffer(framebuffer);
      }
      for (const uint32_t renderbuffer : namesIn(targetProperties, "__webglDepthbuffer")) {
        gl_.deleteRenderbuffer(renderbuffer);
      }
    } else {
      if (const auto name = nameIn(targetProperties, "__webglFramebuffer")) gl_.deleteFramebuffer(*name);
      if (const auto name = nameIn(targetProperties, "__webglDepthbuffer")) gl_.deleteRenderbuffer(*name);
      if (const auto name = nameIn(targetProperties, "__webglMultisampledFramebuffer")) gl_.deleteFramebuffer(*name);
      if (const auto name = nameIn(targetProperties, "__webglColorRenderbuffer")) gl_.deleteRenderbuffer(*name);
      if (const auto name = nameIn(targetProperties, "__webglDepthRenderbuffer")) gl_.deleteRenderbuffer(*name);
    }
  }
  // Both property maps are dropped last, after every name in them was read.
  if (texture != nullptr) properties_.remove(*texture);
  properties_.remove(renderTarget);
}

}  // namespace terravox::engine
