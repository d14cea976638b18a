#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "terravox/engine/math/Vector4.h"
#include "terravox/engine/renderers/webgl/ColorBuffer.h"
#include "terravox/engine/renderers/webgl/DepthBuffer.h"
#include "terravox/engine/renderers/webgl/StencilBuffer.h"
#include "terravox_gl/native_array/NativeArray.h"
#include "terravox_gl/openGL/OpenGLContextDesktop.h"

namespace terravox::engine {

class ImageElement;
class Material;
class RenderTarget;
class WebGLCapabilities;

// The renderer's shadow copy of the GL pipeline state. Whoever wants a capability switched, a blend mode, a face
// orientation, a program, a framebuffer, a viewport or a texture binding asks here, and the GL call is issued only
// when the value differs from the one last sent; that keeps redundant calls out of the per-object drawing path.
// It also holds the colour, depth and stencil caches, the 1x1 placeholder textures that stand in for a missing
// texture (2D and cube), and thin pass-through wrappers of the texture-image calls the texture manager uses.
//
// Shared by the renderer, the texture manager, the shadow map, the background and the game's reflection and
// refraction effects; owned by the renderer. The cache is right only while nobody else changes the state it tracks.
// UI thread only. Throws std::out_of_range for a blend equation or factor code outside the engine's tables.
class WebGLState {
 public:
  // What was last bound on one texture unit: the target, and the texture asked for (nothing: the placeholder).
  struct BoundTexture {
    std::optional<int> type;
    std::optional<uint32_t> texture;
  };
  // The three per-buffer caches.
  struct Buffers {
    ColorBuffer& color;
    DepthBuffer& depth;
    StencilBuffer& stencil;
  };

  // Makes the placeholders and brings GL to the renderer's starting state: depth test on with less-or-equal,
  // back faces culled, counter-clockwise front faces, blending off, clear colour (0, 0, 0, 1), clear depth 1,
  // clear stencil 0.
  WebGLState(terravox_gl::OpenGLContextDesktop& gl, WebGLCapabilities& capabilities);
  WebGLState(const WebGLState&) = delete;
  WebGLState& operator=(const WebGLState&) = delete;

  // Capabilities (GL enums such as BLEND, CULL_FACE, DEPTH_TEST).
  void enable(int id);
  void disable(int id);
  // True when the program was bound now, false when it was already current. 0 unbinds.
  bool useProgram(uint32_t program);

  void setScissorTest(bool scissorTest);
  void setPolygonOffset(bool polygonOffset, double factor = 0, double units = 0);
  void setLineWidth(double width);
  // True: clockwise front faces.
  void setFlipSided(bool flipSided);
  // Engine cull-face code: 0 none, 1 back faces (the one in use), 2 front faces, 3 both.
  void setCullFace(int cullFace);
  // Engine blending code (0 none, 1 normal, 2 additive, 3 subtractive, 4 multiply, 5 custom); the equation and
  // factor codes matter for custom blending only, the premultiplied-alpha flag for the others. An unknown code is
  // reported once ("ENGINE.WebGLState: Invalid blending: ").
  void setBlending(int blending, std::optional<int> blendEquation = std::nullopt,
                   std::optional<int> blendSrc = std::nullopt, std::optional<int> blendDst = std::nullopt,
                   std::optional<int> blendEquationAlpha = std::nullopt,
                   std::optional<int> blendSrcAlpha = std::nullopt, std::optional<int> blendDstAlpha = std::nullopt,
                   std::optional<bool> premultipliedAlpha = std::nullopt);
  // A material's side, blending, depth, colour-mask, stencil and polygon-offset settings. `frontFaceCW` is true for
  // an object whose world matrix mirrors it.
  void setMaterial(const Material& material, bool frontFaceCW = false);

  // True when GL was called. FRAMEBUFFER and DRAW_FRAMEBUFFER are recorded together; 0 binds the default.
  bool bindFramebuffer(int target, uint32_t framebuffer);
  // Selects the draw buffer: BACK for the default framebuffer (no target), COLOR_ATTACHMENT0 for a target's
  // `framebuffer`.
  void drawBuffers(const RenderTarget* renderTarget, uint32_t framebuffer);
  // Rectangles (x, y, width, height); the integer parts are sent.
  void scissor(const Vector4& scissor);
  void viewport(const Vector4& viewport);

  // The three per-buffer caches.
  Buffers buffers() { return Buffers{colorBuffer, depthBuffer, stencilBuffer}; }

  // A GL enum TEXTURE0 + n; nothing means the last unit (TEXTURE0 + MAX_COMBINED_TEXTURE_IMAGE_UNITS - 1).
  void activeTexture(std::optional<int> webglSlot = std::nullopt);
  // Always reaches GL. Nothing binds the target's placeholder (2D and cube have one). Before any activeTexture the
  // last unit is made active first.
  void bindTexture(int webglType, std::optional<uint32_t> webglTexture);
  // Makes a 1x1 black, fully transparent RGBA texture bound on `type`, with images for `count` targets from
  // `target` on (6 for a cube). Returns its name; the binding is not recorded.
  uint32_t createTexture(int type, int target, int count);

  // Texture-image calls passed to GL without caching.
  void texImage2D(int target, int level, int internalFormat, int width, int height, int border, int format, int type,
                  const terravox_gl::NativeArray* pixels);
  void texImage3D(int target, int level, int internalFormat, int width, int height, int depth, int border, int format,
                  int type, const terravox_gl::NativeArray* pixels);
  void texSubImage2D(int target, int level, int xoffset, int yoffset, int width, int height, int format, int type,
                     const terravox_gl::NativeArray* pixels);
  void texSubImage3D(int target, int level, int xoffset, int yoffset, int zoffset, int width, int height, int depth,
                     int format, int type, const terravox_gl::NativeArray* pixels);
  void texStorage2D(int target, int levels, int internalFormat, int width, int height);
  void texStorage3D(int target, int levels, int internalFormat, int width, int height, int depth);
  // A decoded image's pixels into level 0 of the bound TEXTURE_2D at (0, 0).
  void texSubImage2D_IF(int format, int type, const ImageElement& image);

  // Brings GL to a known state (everything off, GL defaults, no program, default framebuffers, empty viewport and
  // scissor) and forgets the cache.
  void reset();

  // Reading the cache.
  int maxTextures() const { return maxTextures_; }
  // The placeholder of a texture target (0 when the target has none).
  uint32_t emptyTexture(int type) const;
  std::optional<int> currentTextureSlot() const { return currentTextureSlot_; }
  // What was last bound on a unit (TEXTURE0 + n), or nothing.
  const BoundTexture* boundTexture(int unit) const;
  const Vector4& currentViewport() const { return currentViewport_; }
  const Vector4& currentScissor() const { return currentScissor_; }

  ColorBuffer colorBuffer;
  DepthBuffer depthBuffer;
  StencilBuffer stencilBuffer;

 private:
  // The known on/off state of a capability, or null before it was first switched.
  bool* capabilityFlag(int id);

  // The material settings setMaterial applied last; equal settings on an unchanged state need no work.
  struct MaterialDrawState {
    int side;
    bool frontFaceCW;
    int blending;
    bool transparent;
    int blendEquation;
    int blendSrc;
    int blendDst;
    std::optional<int> blendSrcAlpha;
    std::optional<int> blendDstAlpha;
    bool premultipliedAlpha;
    int depthFunc;
    bool depthTest;
    bool depthWrite;
    bool colorWrite;
    bool stencilWrite;
    int stencilWriteMask;
    int stencilFunc;
    int stencilRef;
    int stencilFuncMask;
    int stencilFail;
    int stencilZFail;
    int stencilZPass;
    bool polygonOffset;
    double polygonOffsetFactor;
    double polygonOffsetUnits;
    bool operator==(const MaterialDrawState&) const = default;
  };
  // Rises with every call that may change what this state or its buffers believe GL holds.
  uint64_t allChanges() const;

  terravox_gl::OpenGLContextDesktop& gl_;
  [[maybe_unused]] WebGLCapabilities& capabilities_;
  int maxTextures_ = 0;
  std::unordered_map<int, uint32_t> emptyTextures_;
  // A short list (a handful of capabilities are ever switched), searched on every draw's state change.
  std::vector<std::pair<int, bool>> enabledCapabilities_;
  std::optional<int> currentTextureSlot_;
  std::unordered_map<int, BoundTexture> currentBoundTextures_;
  std::unordered_map<int, uint32_t> currentBoundFramebuffers_;
  std::unordered_map<uint32_t, std::vector<int>> currentDrawbuffers_;
  std::vector<int> defaultDrawbuffers_;
  std::optional<uint32_t> currentProgram_;
  bool currentBlendingEnabled_ = false;
  std::optional<int> currentBlending_;
  std::optional<int> currentBlendEquation_;
  std::optional<int> currentBlendEquationAlpha_;
  std::optional<int> currentBlendSrc_;
  std::optional<int> currentBlendDst_;
  std::optional<int> currentBlendSrcAlpha_;
  std::optional<int> currentBlendDstAlpha_;
  // Nothing after custom blending, so the next non-custom mode always sets its factors.
  std::optional<bool> currentPremultipliedAlpha_ = false;
  std::optional<bool> currentFlipSided_;
  std::optional<int> currentCullFace_;
  std::optional<double> currentLineWidth_;
  std::optional<double> currentPolygonOffsetFactor_;
  std::optional<double> currentPolygonOffsetUnits_;
  Vector4 currentScissor_{0, 0, 0, 1};
  Vector4 currentViewport_{0, 0, 0, 1};
  uint64_t changes_ = 0;
  std::optional<MaterialDrawState> lastMaterialState_;
  uint64_t lastMaterialChanges_ = 0;
};

}  // namespace terravox::engine
