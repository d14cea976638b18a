#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "terravox/engine/WeakMap.h"
#include "terravox/engine/WeakMapKey.h"
#include "terravox/engine/core/EventDispatcher.h"
#include "terravox/engine/renderers/webgl/WebGLProperties.h"
#include "terravox/engine/textures/Source.h"
#include "terravox_gl/openGL/OpenGLContextDesktop.h"

namespace terravox::engine {

class Event;
class ImageElement;
class RenderTarget;
class Texture;
class WebGLCapabilities;
class WebGLExtensions;
class WebGLInfo;
class WebGLState;
class WebGLUtils;

// The renderer's texture manager. It keeps the GL textures behind the engine's textures: it hands out texture
// units for each draw, binds a texture to a unit, uploads its pixels when the texture's version says they changed,
// applies its sampling settings, shares one GL texture among all textures with the same Source and the same upload
// settings (the cache key), and deletes GL textures when their textures raise "dispose". It also builds, resolves
// and releases the GL objects of render targets: colour texture, framebuffer(s), depth renderbuffer(s) and, for a
// multisampled target, a second framebuffer with multisampled colour and depth renderbuffers that is resolved into
// the texture with a blit.
//
// Storage is immutable and allocated once per GL texture for its whole mip chain; when a source's image changes
// size (or needs another level count or format), a new GL texture replaces the shared one for every texture that
// uses it. An image without pixels (0 x 0, no data, or pixels already freed) is never uploaded: the texture keeps
// what it had, the placeholder when it had nothing.
//
// Owned by the renderer, which must keep the gl object, the state cache, the property table, the capabilities, the
// conversion and the statistics alive while it lives. The "dispose" listeners it adds to textures and render
// targets do nothing once it is gone. UI thread only. Throws std::out_of_range for a wrap or filter code outside
// the engine's tables, std::invalid_argument for a render target whose texture format or type has no GL enum (before
// making anything), and whatever the gl object throws for pixel data shorter than the image says.
class WebGLTextures {
 public:
  WebGLTextures(terravox_gl::OpenGLContextDesktop& gl, WebGLExtensions& extensions, WebGLState& state,
                WebGLProperties& properties, WebGLCapabilities& capabilities, WebGLUtils& utils, WebGLInfo& info);
  WebGLTextures(const WebGLTextures&) = delete;
  WebGLTextures& operator=(const WebGLTextures&) = delete;
  ~WebGLTextures();

  const bool isWebGL2 = true;
  // Limits copied from the capabilities at construction.
  const int maxTextures;
  const int maxTextureSize;
  const int maxSamples;

  // Texture units of the current draw: the next free unit (a warning past the GPU's fragment units, handed out
  // anyway), and back to unit 0 for a new draw.
  int allocateTextureUnit();
  void resetTextureUnits();

  // Make the texture current on unit `slot` (0-based), uploading first when its version moved. A texture that was
  // never uploaded and has no GL texture binds the target's placeholder.
  void setTexture2D(Texture& texture, int slot);
  void setTexture2DArray(Texture& texture, int slot);
  void setTexture3D(Texture& texture, int slot);
  void setTextureCube(Texture& texture, int slot);

  // The upload of a 2D, 2D-array or 3D texture; `properties` is the texture's property map.
  void uploadTexture(RendererPropertyMap& properties, Texture& texture, int slot);
  // The upload of a cube texture whose source holds six face images; any other cube texture is only bound.
  void uploadCubeTexture(RendererPropertyMap& properties, Texture& texture, int slot);
  // Attaches the texture to the shared GL texture of its source and cache key; true when a GL texture was made for
  // it (a full upload is then due).
  bool initTexture(RendererPropertyMap& properties, Texture& texture);
  // Wraps, filters, anisotropy, format, type, mipmap switch, flip, alignment and encoding as one text with no
  // separators ("10011001100610081null10231009truefalsetrue43000" for the defaults).
  std::string getTextureCacheKey(const Texture& texture) const;
  // Wrap, filter and anisotropy of the GL texture bound on `target`.
  void setTextureParameters(int target, Texture& texture);
  // The sized internal format of a GL format and type (the sRGB one for RGBA bytes with encoding 3001); a pair
  // without a sized format gives the format itself (0 when there is none).
  int getInternalFormat(std::optional<int> glFormat, std::optional<int> glType, int encoding) const;
  // Mip levels to allocate for the image: the whole chain (bit width of the larger side) when mipmaps are generated,
  // else the number of given mipmaps, or 1.
  int getMipLevels(const Texture& texture, const ImageElement& image) const;
  void generateMipmap(int target);
  // Whether mipmaps are generated for the texture: `generateMipmaps` on and a mipmap minification filter.
  static bool textureNeedsGenerateMipmaps(const Texture& texture);

  // Release of textures.
  void deleteTexture(Texture& texture);
  void deallocateTexture(Texture& texture);
  void onTextureDispose(Event& event);

  // Render targets.
  // Creates every GL object of the target and listens for its "dispose". Called once per target until disposed.
  void setupRenderTarget(RenderTarget& renderTarget);
  // Allocates level 0 of `textureTarget` (TEXTURE_2D or one cube face, the texture bound there) and attaches it as
  // COLOR_ATTACHMENT0 of `framebuffer`.
  void setupFrameBufferTexture(uint32_t framebuffer, RenderTarget& renderTarget, Texture& texture, int textureTarget);
  // The single-sample depth renderbuffer(s) of the target's framebuffer(s).
  void setupDepthRenderbuffer(RenderTarget& renderTarget);
  // DEPTH_COMPONENT24 storage for a depth renderbuffer, attached to the framebuffer that is bound. 16 bits are too
  // few for the game's camera (near 0.04, far 4000): the sea and the ground under it would stripe through each
  // other from a few tens of units away.
  void setupRenderBufferStorage(uint32_t renderbuffer, RenderTarget& renderTarget, bool isMultisample);
  // min(the target's samples, MAX_SAMPLES).
  int getRenderTargetSamples(const RenderTarget& renderTarget) const;
  // Whether the target would render through the multisampled-render-to-texture extension; never on desktop GL.
  bool useMultisampledRenderToTexture(RenderTarget& renderTarget);
  // Re-attaches the colour texture and/or rebuilds the depth renderbuffer (null: leave it).
  void rebindTextures(RenderTarget& renderTarget, Texture* colorTexture, Texture* depthTexture);
  // Resolves a multisampled target's samples into its texture; drawing goes on into the multisampled framebuffer.
  void updateMultisampleRenderTarget(RenderTarget& renderTarget);
  // Regenerates the target texture's mipmaps when it asks for them.
  void updateRenderTargetMipmap(RenderTarget& renderTarget);
  void onRenderTargetDispose(Event& event);
  void deallocateRenderTarget(RenderTarget& renderTarget);

  // The GL texture of a texture or a target's texture, or nothing before it has one.
  std::optional<uint32_t> glTexture(const Texture& texture);

 private:
  // One GL texture shared by the textures of one source and cache key, and the storage allocated for it.
  struct CacheEntry {
    uint32_t texture = 0;
    int usedTimes = 0;
    // Allocated storage: 0 levels before the first allocation.
    int levels = 0;
    int internalFormat = 0;
    int width = 0;
    int height = 0;
    int depth = 0;
  };
  using SourceEntries = std::unordered_map<std::string, CacheEntry>;

  void setTexture(Texture& texture, int slot, int target, bool testImage);
  // The source whose cache holds the texture's entry: the one it had when it was last attached, which differs from
  // its current source after a copy; null when it has none.
  std::shared_ptr<Source> cachedSource(const Texture& texture) const;
  // The cache entry the texture's map points at, or null.
  CacheEntry* cacheEntry(const Texture& texture, const RendererPropertyMap& properties);
  // Deletes the GL texture of one entry and forgets the entry (and the source's cache when it is left empty).
  void deleteCacheEntry(const Source& source, const std::string& key);
  // Keeps the map's "__webglTexture" on the entry's GL texture (another user may have replaced it).
  void followCacheEntry(const Texture& texture, RendererPropertyMap& properties);
  // Adds the manager's "dispose" listener to a texture or render target once; removes it by its id.
  template <typename Object>
  void listenForDispose(Object& object);
  template <typename Object>
  void stopListening(Object& object);
  // Binds the GL texture the map holds (the placeholder when none) on unit `slot`.
  void bindCurrent(const Texture& texture, RendererPropertyMap& properties, int target, int slot);
  int wrapToGL(int wrap) const;
  int filterToGL(int filter) const;

  terravox_gl::OpenGLContextDesktop& gl_;
  WebGLExtensions& extensions_;
  WebGLState& state_;
  WebGLProperties& properties_;
  WebGLCapabilities& capabilities_;
  WebGLUtils& utils_;
  WebGLInfo& info_;
  bool hasRenderToTextureExtension_ = false;
  int nextTextureUnit_ = 0;
  WeakMap<Source, SourceEntries> sourceTextures_;
  // Per texture, the source its cache entry belongs to, held until the texture leaves the entry, so that a texture
  // that moved to another source (a copy) can still release its old entry.
  WeakMap<WeakMapKey, std::shared_ptr<Source>> cachedSources_;
  // The "dispose" listener added to each texture and render target, removed again by its id.
  WeakMap<WeakMapKey, EventDispatcher::ListenerId> disposeListeners_;
  // Listeners hold a weak reference to this, so a dispose after the manager is gone does nothing.
  std::shared_ptr<WebGLTextures*> self_;
};

}  // namespace terravox::engine
