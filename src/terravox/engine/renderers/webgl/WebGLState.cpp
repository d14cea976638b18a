/*
 * Keeps a cache of the GL context's state so that most setters reach GL only when their value
 * differs from the one last sent. It covers capabilities, culling, winding, blending, line width,
 * polygon offset, program, framebuffers, draw buffers, viewport, scissor, active unit and texture
 * bindings, and leaves depth, colour and stencil to the three buffer helpers. The capability,
 * winding, culling, blending, line and offset setters bump a change counter. Summed with the
 * helpers' own counts, it lets setMaterial skip a repeated material set. The constructor sends a
 * starting state and makes 1x1 empty textures; reset sends GL defaults and forgets the cached
 * values.
 */
#include "terravox/engine/renderers/webgl/WebGLState.h"

#include <stdexcept>
#include <string>

#include "platform/Console.h"
#include "terravox/engine/constants.h"
#include "terravox/engine/materials/Material.h"
#include "terravox/engine/textures/ImageElement.h"
#include "terravox_gl/native_array/Uint8Array.h"

namespace terravox::engine {

namespace {

using GL = terravox_gl::OpenGLContextDesktop;

// Maps the engine's blend equation constants to GL's and throws std::out_of_range for any other
// value, which setBlending lets through to its caller.
int equationToGL(int equation) {
  switch (equation) {
    case AddEquation: return GL::FUNC_ADD;
    case SubtractEquation: return GL::FUNC_SUBTRACT;
    case ReverseSubtractEquation: return GL::FUNC_REVERSE_SUBTRACT;
    case MinEquation: return GL::MIN;
    case MaxEquation: return GL::MAX;
    default: throw std::out_of_range("ENGINE.WebGLState: Invalid blend equation: " + std::to_string(equation));
  }
}

// Same mapping for blend factors; an unknown factor throws while the arguments are built, so
// blendFuncSeparate is not called and the cache is not updated.
int factorToGL(int factor) {
  switch (factor) {
    case ZeroFactor: return GL::ZERO;
    case OneFactor: return GL::ONE;
    case SrcColorFactor: return GL::SRC_COLOR;
    case OneMinusSrcColorFactor: return GL::ONE_MINUS_SRC_COLOR;
    case SrcAlphaFactor: return GL::SRC_ALPHA;
    case OneMinusSrcAlphaFactor: return GL::ONE_MINUS_SRC_ALPHA;
    case DstAlphaFactor: return GL::DST_ALPHA;
    case OneMinusDstAlphaFactor: return GL::ONE_MINUS_DST_ALPHA;
    case DstColorFactor: return GL::DST_COLOR;
    case OneMinusDstColorFactor: return GL::ONE_MINUS_DST_COLOR;
    case SrcAlphaSaturateFactor: return GL::SRC_ALPHA_SATURATE;
    default: throw std::out_of_range("ENGINE.WebGLState: Invalid blend factor: " + std::to_string(factor));
  }
}

// The integer part of a rectangle component, as GL takes it.
int whole(Number value) {
  return static_cast<int>(value.toInt());
}

}  // namespace

// The three buffer helpers switch capabilities through this object's enable and disable, so their
// toggles share the capability cache and the change counter.
WebGLState::WebGLState(terravox_gl::OpenGLContextDesktop& gl, WebGLCapabilities& capabilities)
    : colorBuffer(
          gl, [this](int id) { enable(id); }, [this](int id) { disable(id); }),
      depthBuffer(
          gl, [this](int id) { enable(id); }, [this](int id) { disable(id); }),
      stencilBuffer(
          gl, [this](int id) { enable(id); }, [this](int id) { disable(id); }),
      gl_(gl),
      capabilities_(capabilities) {
  // Read once; activeTexture uses it to pick the last unit as its default slot.
  maxTextures_ = static_cast<int>(gl_.getParameter(GL::MAX_COMBINED_TEXTURE_IMAGE_UNITS).asInt());
  // 1x1 textures bound in place of a missing texture; the cube map fills its six faces by stepping
  // the target up from TEXTURE_CUBE_MAP_POSITIVE_X.
  emptyTextures_[GL::TEXTURE_2D] = createTexture(GL::TEXTURE_2D, GL::TEXTURE_2D, 1);
  emptyTextures_[GL::TEXTURE_CUBE_MAP] = createTexture(GL::TEXTURE_CUBE_MAP, GL::TEXTURE_CUBE_MAP_POSITIVE_X, 6);

  // Starting state: opaque black clear colour, depth cleared to 1 and tested with LessEqual,
  // counter-clockwise front faces, back faces culled, no blending.
  colorBuffer.setClear(0, 0, 0, 1, false);
  depthBuffer.setClear(1);
  stencilBuffer.setClear(0);

  enable(GL::DEPTH_TEST);
  depthBuffer.setFunc(LessEqualDepth);
  setFlipSided(false);
  setCullFace(CullFaceBack);
  enable(GL::CULL_FACE);
  setBlending(NoBlending);
}

uint32_t WebGLState::createTexture(int type, int target, int count) {
  // Four bytes hold one RGBA texel; the same buffer is uploaded to each of the count targets.
  const terravox_gl::Uint8Array data(4);
  const uint32_t texture = gl_.createTexture();
  gl_.bindTexture(type, texture);
  gl_.texParameteri(type, GL::TEXTURE_MIN_FILTER, GL::NEAREST);
  gl_.texParameteri(type, GL::TEXTURE_MAG_FILTER, GL::NEAREST);
  for (int i = 0; i < count; ++i) {
    gl_.texImage2D(target + i, 0, GL::RGBA, 1, 1, 0, GL::RGBA, GL::UNSIGNED_BYTE, &data);
  }
  return texture;
}

bool* WebGLState::capabilityFlag(int id) {
  // Linear search over the capabilities touched so far; nullptr means this one was never enabled
  // or disabled through the cache.
  for (auto& [known, enabled] : enabledCapabilities_) {
    if (known == id) return &enabled;
  }
  return nullptr;
}

void WebGLState::enable(int id) {
  // Counted even when nothing reaches GL, so any enable call makes the next setMaterial apply its
  // full set.
  ++changes_;
  bool* enabled = capabilityFlag(id);
  // Only a known, already enabled capability is skipped; an unknown one is always sent, since its
  // GL state is not cached yet.
  if (enabled != nullptr && *enabled) return;
  gl_.enable(id);
  if (enabled != nullptr) {
    *enabled = true;
  } else {
    enabledCapabilities_.emplace_back(id, true);
  }
}

void WebGLState::disable(int id) {
  // Mirrors enable: always counted, skipped only when cached as disabled.
  ++changes_;
  bool* enabled = capabilityFlag(id);
  if (enabled != nullptr && !*enabled) return;
  gl_.disable(id);
  if (enabled != nullptr) {
    *enabled = false;
  } else {
    enabledCapabilities_.emplace_back(id, false);
  }
}

bool WebGLState::useProgram(uint32_t program) {
  // Returns whether a GL call was made, which is true only for a program different from the last
  // one used.
  if (currentProgram_ == program) return false;
  gl_.useProgram(program);
  currentProgram_ = program;
  return true;
}

// Cached per target; returns true only when GL was called.
bool WebGLState::bindFramebuffer(int target, uint32_t framebuffer) {
  const auto found = currentBoundFramebuffers_.find(target);
  if (found != currentBoundFramebuffers_.end() && found->second == framebuffer) return false;
  gl_.bindFramebuffer(target, framebuffer);
  currentBoundFramebuffers_[target] = framebuffer;
  // FRAMEBUFFER binds both the draw and the read framebuffer in GL; only the draw half is tracked with it, so a
  // READ_FRAMEBUFFER bind after a FRAMEBUFFER bind still reaches GL.
  if (target == GL::DRAW_FRAMEBUFFER) currentBoundFramebuffers_[GL::FRAMEBUFFER] = framebuffer;
  if (target == GL::FRAMEBUFFER) currentBoundFramebuffers_[GL::DRAW_FRAMEBUFFER] = framebuffer;
  return true;
}

void WebGLState::drawBuffers(const RenderTarget* renderTarget, uint32_t framebuffer) {
  // The default framebuffer has one list and each framebuffer name has its own; only the first
  // entry is compared. The default gets BACK, and a render target gets COLOR_ATTACHMENT0.
  std::vector<int>& drawbuffers =
      renderTarget == nullptr ? defaultDrawbuffers_ : currentDrawbuffers_[framebuffer];
  const int wanted = renderTarget == nullptr ? GL::BACK : GL::COLOR_ATTACHMENT0;
  if (!drawbuffers.empty() && drawbuffers[0] == wanted) return;
  drawbuffers.assign(1, wanted);
  gl_.drawBuffers(drawbuffers);
}

void WebGLState::scissor(const Vector4& scissor) {
  // The comparison uses the unrounded values, while GL receives their integer parts.
  if (currentScissor_.equals(scissor)) return;
  gl_.scissor(whole(scissor.x), whole(scissor.y), whole(scissor.z), whole(scissor.w));
  currentScissor_.copy(scissor);
}

void WebGLState::viewport(const Vector4& viewport) {
  if (currentViewport_.equals(viewport)) return;
  gl_.viewport(whole(viewport.x), whole(viewport.y), whole(viewport.z), whole(viewport.w));
  currentViewport_.copy(viewport);
}

void WebGLState::setScissorTest(bool scissorTest) {
  if (scissorTest) {
    enable(GL::SCISSOR_TEST);
  } else {
    disable(GL::SCISSOR_TEST);
  }
}

void WebGLState::setFlipSided(bool flipSided) {
  ++changes_;
  if (currentFlipSided_ == flipSided) return;
  // Flipped sides make clockwise winding the front face.
  gl_.frontFace(flipSided ? GL::CW : GL::CCW);
  currentFlipSided_ = flipSided;
}

void WebGLState::setCullFace(int cullFace) {
  ++changes_;
  // 0 disables culling; 1 culls back faces, 2 front faces and any other value both. The value is
  // stored even when it is 0, so the calls 1, 0, 1 send cullFace again on the last one.
  if (cullFace == 0) {
    disable(GL::CULL_FACE);
  } else {
    enable(GL::CULL_FACE);
    if (cullFace != currentCullFace_) {
      gl_.cullFace(cullFace == 1 ? GL::BACK : cullFace == 2 ? GL::FRONT : GL::FRONT_AND_BACK);
    }
  }
  currentCullFace_ = cullFace;
}

void WebGLState::setLineWidth(double width) {
  ++changes_;
  if (currentLineWidth_ == width) return;
  gl_.lineWidth(width);
  currentLineWidth_ = width;
}

void WebGLState::setPolygonOffset(bool polygonOffset, double factor, double units) {
  ++changes_;
  // Disabling keeps the cached factor and units, so re-enabling with the same values sends only
  // the enable.
  if (!polygonOffset) {
    disable(GL::POLYGON_OFFSET_FILL);
    return;
  }
  enable(GL::POLYGON_OFFSET_FILL);
  if (currentPolygonOffsetFactor_ != factor || currentPolygonOffsetUnits_ != units) {
    gl_.polygonOffset(factor, units);
    currentPolygonOffsetFactor_ = factor;
    currentPolygonOffsetUnits_ = units;
  }
}

// The fifth argument is unnamed and never read: the alpha equation always takes blendEquation's
// value.
void WebGLState::setBlending(int blending, std::optional<int> blendEquation, std::optional<int> blendSrc,
                             std::optional<int> blendDst, std::optional<int>, std::optional<int> blendSrcAlpha,
                             std::optional<int> blendDstAlpha, std::optional<bool> premultipliedAlpha) {
  ++changes_;
  // Only the BLEND capability is switched off; the cached mode and factors stay, so a later
  // identical preset can still be skipped.
  if (blending == NoBlending) {
    if (currentBlendingEnabled_) {
      disable(GL::BLEND);
      currentBlendingEnabled_ = false;
    }
    return;
  }
  if (!currentBlendingEnabled_) {
    enable(GL::BLEND);
    currentBlendingEnabled_ = true;
  }

  // Custom defaults are Add, SrcAlpha and OneMinusSrcAlpha, and the alpha factors take the colour
  // factors when unset. Each part is compared by value, and both equations are sent together.
  if (blending == CustomBlending) {
    const int equation = blendEquation.value_or(AddEquation);
    const int src = blendSrc.value_or(SrcAlphaFactor);
    const int dst = blendDst.value_or(OneMinusSrcAlphaFactor);
    const int srcAlpha = blendSrcAlpha.value_or(src);
    const int dstAlpha = blendDstAlpha.value_or(dst);
    if (currentBlendEquation_ != equation || currentBlendEquationAlpha_ != equation) {
      gl_.blendEquationSeparate(equationToGL(equation), equationToGL(equation));
      currentBlendEquation_ = equation;
      currentBlendEquationAlpha_ = equation;
    }
    if (currentBlendSrc_ != src || currentBlendDst_ != dst || currentBlendSrcAlpha_ != srcAlpha ||
        currentBlendDstAlpha_ != dstAlpha) {
      gl_.blendFuncSeparate(factorToGL(src), factorToGL(dst), factorToGL(srcAlpha), factorToGL(dstAlpha));
      currentBlendSrc_ = src;
      currentBlendDst_ = dst;
      currentBlendSrcAlpha_ = srcAlpha;
      currentBlendDstAlpha_ = dstAlpha;
    }
    // Recording Custom and forgetting the premultiplied flag makes the next preset call miss the
    // skip below and resend its factors.
    currentBlending_ = blending;
    currentPremultipliedAlpha_.reset();
    return;
  }

  // Presets are skipped by mode and flag alone. The flag is compared as given, so nullopt followed
  // by false resends the same factors once, though both blend as not premultiplied.
  if (currentBlending_ == blending && currentPremultipliedAlpha_ == premultipliedAlpha) return;
  // Every preset uses FUNC_ADD.
  if (currentBlendEquation_ != AddEquation || currentBlendEquationAlpha_ != AddEquation) {
    gl_.blendEquation(GL::FUNC_ADD);
    currentBlendEquation_ = AddEquation;
    currentBlendEquationAlpha_ = AddEquation;
  }
  const bool premultiplied = premultipliedAlpha.value_or(false);
  switch (blending) {
    case NormalBlending:
      if (premultiplied) {
        gl_.blendFuncSeparate(GL::ONE, GL::ONE_MINUS_SRC_ALPHA, GL::ONE, GL::ONE_MINUS_SRC_ALPHA);
      } else {
        gl_.blendFuncSeparate(GL::SRC_ALPHA, GL::ONE_MINUS_SRC_ALPHA, GL::ONE, GL::ONE_MINUS_SRC_ALPHA);
      }
      break;
    case AdditiveBlending:
      if (premultiplied) {
        gl_.blendFunc(GL::ONE, GL::ONE);
      } else {
        gl_.blendFunc(GL::SRC_ALPHA, GL::ONE);
      }
      break;
    case SubtractiveBlending:
      gl_.blendFuncSeparate(GL::ZERO, GL::ONE_MINUS_SRC_COLOR, GL::ZERO, GL::ONE);
      break;
    case MultiplyBlending:
      if (premultiplied) {
        gl_.blendFuncSeparate(GL::ZERO, GL::SRC_COLOR, GL::ZERO, GL::SRC_ALPHA);
      } else {
        gl_.blendFunc(GL::ZERO, GL::SRC_COLOR);
      }
      break;
    // An unknown mode is printed, not thrown, and is still recorded as current, so repeating it
    // prints nothing more.
    default:
      platform::Console::print("ENGINE.WebGLState: Invalid blending: " + std::to_string(blending));
      break;
  }
  // Cleared because the preset changed the factors without recording them, so a following custom
  // call always resends its factors.
  currentBlendSrc_.reset();
  currentBlendDst_.reset();
  currentBlendSrcAlpha_.reset();
  currentBlendDstAlpha_.reset();
  currentBlending_ = blending;
  currentPremultipliedAlpha_ = premultipliedAlpha;
}

void WebGLState::setMaterial(const Material& material, bool frontFaceCW) {
  // Most draws repeat the previous draw's settings on an unchanged state: then every step below would find its
  // value already sent, so the whole set is skipped after one comparison.
  const MaterialDrawState wanted{material.side,
                                 frontFaceCW,
                                 material.blending,
                                 material.transparent,
                                 material.blendEquation,
                                 material.blendSrc,
                                 material.blendDst,
                                 material.blendSrcAlpha,
                                 material.blendDstAlpha,
                                 material.premultipliedAlpha,
                                 material.depthFunc,
                                 material.depthTest,
                                 material.depthWrite,
                                 material.colorWrite,
                                 material.stencilWrite,
                                 material.stencilWriteMask,
                                 material.stencilFunc,
                                 material.stencilRef,
                                 material.stencilFuncMask,
                                 material.stencilFail,
                                 material.stencilZFail,
                                 material.stencilZPass,
                                 material.polygonOffset,
                                 material.polygonOffsetFactor,
                                 material.polygonOffsetUnits};
  // The set is skipped only when an earlier set was recorded, no counted state call happened since
  // and every field matches. Any enable, disable or buffer call in between, even one that sent
  // nothing to GL, forces the full set.
  if (lastMaterialState_ && lastMaterialChanges_ == allChanges() && *lastMaterialState_ == wanted) return;
  // Forgotten before applying, so a set that throws partway, on an unknown blend equation or
  // factor, is not remembered.
  lastMaterialState_.reset();

  // DoubleSide turns culling off; other sides turn it on and keep whichever face setCullFace last
  // chose.
  if (material.side == DoubleSide) {
    disable(GL::CULL_FACE);
  } else {
    enable(GL::CULL_FACE);
  }
  bool flipSided = material.side == BackSide;
  // For example, BackSide with a clockwise front face flips twice and ends with counter-clockwise
  // winding.
  if (frontFaceCW) flipSided = !flipSided;
  setFlipSided(flipSided);

  // An opaque material with NormalBlending draws without blending.
  if (material.blending == NormalBlending && !material.transparent) {
    setBlending(NoBlending);
  } else {
    setBlending(material.blending, material.blendEquation, material.blendSrc, material.blendDst, std::nullopt,
                material.blendSrcAlpha, material.blendDstAlpha, material.premultipliedAlpha);
  }

  depthBuffer.setFunc(material.depthFunc);
  depthBuffer.setTest(material.depthTest);
  depthBuffer.setMask(material.depthWrite);
  colorBuffer.setMask(material.colorWrite);

  // The stencil mask, function and operations are sent only while the material writes stencil.
  stencilBuffer.setTest(material.stencilWrite);
  if (material.stencilWrite) {
    stencilBuffer.setMask(static_cast<uint32_t>(material.stencilWriteMask));
    stencilBuffer.setFunc(material.stencilFunc, material.stencilRef, static_cast<uint32_t>(material.stencilFuncMask));
    stencilBuffer.setOp(material.stencilFail, material.stencilZFail, material.stencilZPass);
  }

  setPolygonOffset(material.polygonOffset, material.polygonOffsetFactor, material.polygonOffsetUnits);
  // Alpha-to-coverage is always turned off for material draws.
  disable(GL::SAMPLE_ALPHA_TO_COVERAGE);
  lastMaterialState_ = wanted;
  // Taken after the set, so the counts this set added itself do not defeat the next comparison.
  lastMaterialChanges_ = allChanges();
}

uint64_t WebGLState::allChanges() const {
  return changes_ + colorBuffer.changes() + depthBuffer.changes() + stencilBuffer.changes();
}

void WebGLState::activeTexture(std::optional<int> webglSlot) {
  // Without a slot the last unit is used, for example TEXTURE0 + 31 when 32 units are reported.
  const int slot = webglSlot.value_or(GL::TEXTURE0 + maxTextures_ - 1);
  if (currentTextureSlot_ == slot) return;
  gl_.activeTexture(slot);
  currentTextureSlot_ = slot;
}

void WebGLState::bindTexture(int webglType, std::optional<uint32_t> webglTexture) {
  // Selects the default slot first if none is active yet; the bind itself always reaches GL.
  if (!currentTextureSlot_) activeTexture();
  BoundTexture& bound = currentBoundTextures_[*currentTextureSlot_];
  // A missing texture binds the empty texture of that type, or 0 for a type without one, while the
  // record keeps nullopt.
  gl_.bindTexture(webglType, webglTexture ? *webglTexture : emptyTexture(webglType));
  bound.type = webglType;
  bound.texture = webglTexture;
}

uint32_t WebGLState::emptyTexture(int type) const {
  const auto found = emptyTextures_.find(type);
  return found == emptyTextures_.end() ? 0 : found->second;
}

// nullptr for a unit that has had no texture bound since construction or the last reset.
const WebGLState::BoundTexture* WebGLState::boundTexture(int unit) const {
  const auto found = currentBoundTextures_.find(unit);
  return found == currentBoundTextures_.end() ? nullptr : &found->second;
}

void WebGLState::texImage2D(int target, int level, int internalFormat, int width, int height, int border, int format,
                            int type, const terravox_gl::NativeArray* pixels) {
  // The upload calls pass straight to GL and leave every cached value untouched.
  gl_.texImage2D(target, level, internalFormat, width, height, border, format, type, pixels);
}

void WebGLState::texImage3D(int target, int level, int internalFormat, int width, int height, int depth, int border,
                            int format, int type, const terravox_gl::NativeArray* pixels) {
  gl_.texImage3D(target, level, internalFormat, width, height, depth, border, format, type, pixels);
}

void WebGLState::texSubImage2D(int target, int level, int xoffset, int yoffset, int width, int height, int format,
                               int type, const terravox_gl::NativeArray* pixels) {
  gl_.texSubImage2D(target, level, xoffset, yoffset, width, height, format, type, pixels);
}

void WebGLState::texSubImage3D(int target, int level, int xoffset, int yoffset, int zoffset, int width, int height,
                               int depth, int format, int type, const terravox_gl::NativeArray* pixels) {
  gl_.texSubImage3D(target, level, xoffset, yoffset, zoffset, width, height, depth, format, type, pixels);
}

void WebGLState::texStorage2D(int target, int levels, int internalFormat, int width, int height) {
  gl_.texStorage2D(target, levels, internalFormat, width, height);
}

void WebGLState::texStorage3D(int target, int levels, int internalFormat, int width, int height, int depth) {
  gl_.texStorage3D(target, levels, internalFormat, width, height, depth);
}

void WebGLState::texSubImage2D_IF(int format, int type, const ImageElement& image) {
  // Uploads the whole image at the origin of mip level 0 of the TEXTURE_2D bound on the active
  // unit.
  gl_.texSubImage2D(GL::TEXTURE_2D, 0, 0, 0, image.width, image.height, format, type, image.data.get());
}

void WebGLState::reset() {
  // Counted so that setMaterial cannot skip its next set; the calls below send GL defaults without
  // consulting the cache.
  ++changes_;
  for (const int capability : {GL::BLEND, GL::CULL_FACE, GL::DEPTH_TEST, GL::POLYGON_OFFSET_FILL, GL::SCISSOR_TEST,
                               GL::STENCIL_TEST, GL::SAMPLE_ALPHA_TO_COVERAGE}) {
    gl_.disable(capability);
  }
  gl_.blendEquation(GL::FUNC_ADD);
  gl_.blendFunc(GL::ONE, GL::ZERO);
  gl_.blendFuncSeparate(GL::ONE, GL::ZERO, GL::ONE, GL::ZERO);
  gl_.colorMask(true, true, true, true);
  gl_.clearColor(0, 0, 0, 0);
  gl_.depthMask(true);
  gl_.depthFunc(GL::LESS);
  gl_.clearDepth(1);
  gl_.stencilMask(0xffffffffu);
  gl_.stencilFunc(GL::ALWAYS, 0, 0xffffffffu);
  gl_.stencilOp(GL::KEEP, GL::KEEP, GL::KEEP);
  gl_.clearStencil(0);
  gl_.cullFace(GL::BACK);
  gl_.frontFace(GL::CCW);
  gl_.polygonOffset(0, 0);
  gl_.activeTexture(GL::TEXTURE0);
  gl_.bindFramebuffer(GL::DRAW_FRAMEBUFFER, 0);
  gl_.bindFramebuffer(GL::READ_FRAMEBUFFER, 0);
  gl_.useProgram(0);
  gl_.lineWidth(1);
  gl_.scissor(0, 0, 0, 0);
  gl_.viewport(0, 0, 0, 0);

  // The state caches are emptied so that later calls resend their values instead of trusting old
  // ones. Scissor and viewport instead record the 0 x 0 rectangles just sent.
  enabledCapabilities_.clear();
  currentTextureSlot_.reset();
  currentBoundTextures_.clear();
  currentBoundFramebuffers_.clear();
  currentDrawbuffers_.clear();
  defaultDrawbuffers_.clear();
  currentProgram_.reset();
  currentBlendingEnabled_ = false;
  currentBlending_.reset();
  currentBlendEquation_.reset();
  currentBlendEquationAlpha_.reset();
  currentBlendSrc_.reset();
  currentBlendDst_.reset();
  currentBlendSrcAlpha_.reset();
  currentBlendDstAlpha_.reset();
  currentPremultipliedAlpha_ = false;
  currentFlipSided_.reset();
  currentCullFace_.reset();
  currentLineWidth_.reset();
  currentPolygonOffsetFactor_.reset();
  currentPolygonOffsetUnits_.reset();
  currentScissor_.set(0, 0, 0, 0);
  currentViewport_.set(0, 0, 0, 0);

  colorBuffer.reset();
  depthBuffer.reset();
  stencilBuffer.reset();
}

}  // namespace terravox::engine
