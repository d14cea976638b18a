#include "terravox/engine/renderers/WebGLRenderer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <variant>

#include "platform/Console.h"
#include "terravox/engine/cameras/Camera.h"
#include "terravox/engine/cameras/OrthographicCamera.h"
#include "terravox/engine/core/BufferGeometry.h"
#include "terravox/engine/core/Event.h"
#include "terravox/engine/lights/Light.h"
#include "terravox/engine/materials/Material.h"
#include "terravox/engine/materials/MeshBasicMaterial.h"
#include "terravox/engine/materials/MeshPhongMaterial.h"
#include "terravox/engine/materials/MeshStandardMaterial.h"
#include "terravox/engine/materials/ShaderMaterial.h"
#include "terravox/engine/materials/SpriteMaterial.h"
#include "terravox/engine/objects/Line.h"
#include "terravox/engine/objects/LineLoop.h"
#include "terravox/engine/objects/LineSegments.h"
#include "terravox/engine/objects/Mesh.h"
#include "terravox/engine/objects/Points.h"
#include "terravox/engine/objects/Skeleton.h"
#include "terravox/engine/objects/SkinnedMesh.h"
#include "terravox/engine/objects/Sprite.h"
#include "terravox/engine/renderers/RenderTarget.h"
#include "terravox/engine/renderers/WebGLRenderTarget.h"
#include "terravox/engine/renderers/WebGLRenderTargetOptions.h"
#include "terravox/engine/renderers/shaders/UniformEntry.h"
#include "terravox/engine/renderers/shaders/UniformsMap.h"
#include "terravox/engine/renderers/webgl/SingleUniform.h"
#include "terravox/engine/renderers/webgl/TextureProperty.h"
#include "terravox/engine/renderers/webgl/WebGLProgram.h"
#include "terravox/engine/renderers/webgl/WebGLUniforms.h"
#include "terravox/engine/scenes/Fog.h"
#include "terravox/engine/scenes/Scene.h"
#include "terravox/engine/textures/DataTexture.h"
#include "terravox_gl/openGL/OpenGLContextDesktop.h"

namespace terravox::engine {

namespace {

using GL = terravox_gl::OpenGLContextDesktop;

// GL_PROGRAM_POINT_SIZE: a desktop switch with no WebGL name, so the binding does not list it.
constexpr int kProgramPointSize = 0x8642;

// A missing key or one of any other kind throws std::invalid_argument naming the key; otherwise
// the value is read as a double.
double requiredNumber(const platform::ValueMap& parameters, const char* key) {
  const platform::Value* value = parameters.find(key);
  if (value == nullptr || !value->isNumber()) {
    throw std::invalid_argument(std::string("ENGINE.WebGLRenderer: \"") + key + "\" must be a number");
  }
  return value->asDouble();
}

// A missing key or a null value gives the fallback, a bool gives itself, and anything else throws.
bool optionalBool(const platform::ValueMap& parameters, const char* key, bool fallback) {
  const platform::Value* value = parameters.find(key);
  if (value == nullptr || value->isNull()) return fallback;
  if (!value->isBool())
    throw std::invalid_argument(std::string("ENGINE.WebGLRenderer: \"") + key + "\" must be a boolean");
  return value->asBool();
}

// Only a check: a missing or null key passes, and a present value that is not a string throws.
void requireStringIfPresent(const platform::ValueMap& parameters, const char* key) {
  const platform::Value* value = parameters.find(key);
  if (value != nullptr && !value->isNull() && !value->isString()) {
    throw std::invalid_argument(std::string("ENGINE.WebGLRenderer: \"") + key + "\" must be a string");
  }
}

// The light entries whose needsUpdate the material refresh sets from refreshLights, so that light
// data is sent again only when the program or camera changed.
const std::vector<std::string>& lightUniformNames() {
  static const std::vector<std::string> names = {
      "ambientLightColor", "lightProbe",        "directionalLights",    "directionalLightShadows",
      "pointLights",       "pointLightShadows", "spotLights",           "spotLightShadows",
      "rectAreaLights",    "hemisphereLights",  "directionalShadowMap", "directionalShadowMatrix",
      "spotShadowMap",     "spotShadowMatrix",  "pointShadowMap",       "pointShadowMatrix"};
  return names;
}

// A uniform value that refers to an object of the scene without owning or copying it: the per-draw matrices are
// read at once by the upload, so no allocation is needed for them.
template <typename T>
UniformValue borrowed(T& object) {
  // The aliasing constructor with an empty owner: the pointer owns nothing, so the object must
  // still exist when the value is read.
  return UniformValue(std::shared_ptr<T>(std::shared_ptr<void>(), &object));
}

// Whether the matrix turns faces inside out: its determinant is negative. A node's matrix is nearly always affine
// (last row 0, 0, 0, 1), and then the full expansion reduces to its last term, the upper 3x3 determinant: computed
// here with the same products in the same order, it gives the same sign bit for bit, at a fraction of the cost.
// Non-finite elements (where the full expansion may give NaN) and other matrices take the full determinant.
bool mirrored(const Matrix4& matrix) {
  const auto& e = matrix.elements;
  // The affine test compares exact values. For example, a node scaled by (-1, 1, 1) gives d = -1
  // and counts as mirrored.
  if (e[3] == 0 && e[7] == 0 && e[11] == 0 && e[15] == 1) {
    const double n11 = e[0], n12 = e[4], n13 = e[8];
    const double n21 = e[1], n22 = e[5], n23 = e[9];
    const double n31 = e[2], n32 = e[6], n33 = e[10];
    const double d =
        n11 * n22 * n33 - n11 * n23 * n32 - n12 * n21 * n33 + n12 * n23 * n31 + n13 * n21 * n32 - n13 * n22 * n31;
    // The sum is only a cheap finiteness test: any infinite or NaN translation component makes it
    // non-finite and sends the matrix to the full determinant.
    const double translation = static_cast<double>(e[12]) + e[13] + e[14];
    if (std::isfinite(d) && std::isfinite(translation)) return d < 0;
  }
  return matrix.determinant() < 0;
}

// The first element and the number of elements a draw covers: the data, the geometry's draw range and the group
// intersected. All in doubles, so that the unlimited draw range and the wireframe doubling cannot overflow; a
// count of 0 means nothing to draw.
std::pair<double, double> drawSpan(double dataCount, const BufferGeometry::DrawRange& range, double rangeFactor,
                                   const std::optional<BufferGeometry::DrawGroup>& group) {
  // Example: 36 indices, the full draw range, and a group starting at 6 with 12 entries give a
  // start of 6 and a last index of min(36, range end, 18) - 1 = 17, so a count of 12.
  const double rangeStart = static_cast<double>(range.start) * rangeFactor;
  const double rangeCount = static_cast<double>(range.count) * rangeFactor;
  const double groupStart = group ? static_cast<double>(group->start) * rangeFactor : 0.0;
  const double groupCount =
      group ? static_cast<double>(group->count) * rangeFactor : std::numeric_limits<double>::max();
  const double drawStart = std::max(rangeStart, groupStart);
  // The -1 and +1 turn the exclusive end into an inclusive last index and back. A start at or past
  // the end gives a count of 0.
  const double drawEnd = std::min({dataCount, rangeStart + rangeCount, groupStart + groupCount}) - 1;
  double drawCount = std::max(0.0, drawEnd - drawStart + 1);
  if (std::isnan(drawCount)) drawCount = 0;
  return {drawStart, drawCount};
}

// The renderer handed to callbacks without ownership: it outlives every render call.
std::shared_ptr<WebGLRenderer> unowned(WebGLRenderer& renderer) {
  // Like borrowed: an empty owner, so a callback that keeps the handle does not keep the renderer
  // alive.
  return std::shared_ptr<WebGLRenderer>(std::shared_ptr<void>(), &renderer);
}

}  // namespace

// Each flag comes from its own dynamic_cast, so a node of a derived class sets the flag of every
// listed class it derives from.
WebGLRenderer::ObjectKinds WebGLRenderer::classifyObject(const Object3D& object) {
  ObjectKinds kinds;
  kinds.scene = dynamic_cast<const Scene*>(&object) != nullptr;
  kinds.light = dynamic_cast<const Light*>(&object) != nullptr;
  kinds.mesh = dynamic_cast<const Mesh*>(&object) != nullptr;
  kinds.skinnedMesh = dynamic_cast<const SkinnedMesh*>(&object) != nullptr;
  kinds.line = dynamic_cast<const Line*>(&object) != nullptr;
  kinds.lineSegments = dynamic_cast<const LineSegments*>(&object) != nullptr;
  kinds.lineLoop = dynamic_cast<const LineLoop*>(&object) != nullptr;
  kinds.points = dynamic_cast<const Points*>(&object) != nullptr;
  kinds.sprite = dynamic_cast<const Sprite*>(&object) != nullptr;
  return kinds;
}

// As for nodes: a material of a derived class sets the flag of each listed base it has.
WebGLRenderer::MaterialKinds WebGLRenderer::classifyMaterial(const Material& material) {
  MaterialKinds kinds;
  kinds.shader = dynamic_cast<const ShaderMaterial*>(&material) != nullptr;
  kinds.standard = dynamic_cast<const MeshStandardMaterial*>(&material) != nullptr;
  kinds.phong = dynamic_cast<const MeshPhongMaterial*>(&material) != nullptr;
  kinds.basic = dynamic_cast<const MeshBasicMaterial*>(&material) != nullptr;
  kinds.sprite = dynamic_cast<const SpriteMaterial*>(&material) != nullptr;
  return kinds;
}

// The width, height, depth and stencil checks run inside alpha's initializer through the comma
// operator: their results are dropped and only alpha's value is kept, but a bad value throws
// during construction. extensions.init runs in the same way inside utils' argument list, just
// before utils is made.
WebGLRenderer::WebGLRenderer(terravox_gl::OpenGLContextDesktop& gl, const platform::ValueMap& options)
    : glOwner_(gl.weak_from_this().lock()),
      gl_(gl),
      parameters(options),
      alpha((requiredNumber(options, "width"), requiredNumber(options, "height"), optionalBool(options, "depth", true),
             optionalBool(options, "stencil", true), optionalBool(options, "alpha", false))),
      antialias(optionalBool(options, "antialias", false)),
      premultipliedAlpha(optionalBool(options, "premultipliedAlpha", true)),
      extensions(gl),
      capabilities(gl, extensions, parameters),
      utils((extensions.init(capabilities), gl), extensions, capabilities),
      state(gl, capabilities),
      info(gl),
      textures(gl, extensions, state, properties, capabilities, utils, info),
      cubemaps(*this),
      cubeuvmaps(*this),
      attributes(gl, capabilities),
      bindingStates(gl, extensions, attributes, capabilities),
      geometries(gl, attributes, info, bindingStates),
      objects(geometries, attributes, info),
      morphtargets(gl, capabilities, textures),
      clipping(properties),
      programCache(*this, cubemaps, cubeuvmaps, capabilities, &bindingStates, clipping),
      materials(properties),
      renderStates(&extensions, &capabilities),
      background(*this, state, alpha, premultipliedAlpha),
      bufferRenderer(gl, info, capabilities),
      indexedBufferRenderer(gl, info, capabilities),
      shadowMap(*this, objects, capabilities),
      width_(requiredNumber(options, "width")),
      height_(requiredNumber(options, "height")),
      viewport_(0, 0, width_, height_),
      scissor_(0, 0, width_, height_),
      emptyScene_(std::make_shared<Scene>()) {
  // These three keys are only checked for their kind; the renderer keeps nothing from them.
  optionalBool(options, "preserveDrawingBuffer", false);
  requireStringIfPresent(options, "powerPreference");
  optionalBool(options, "failIfMajorPerformanceCaveat", false);
  // Desktop core GL ignores the vertex shader's gl_PointSize (points stay one pixel) until this is on; the
  // points shader sets the size of every point.
  state.enable(kProgramPointSize);
}

WebGLRenderer::~WebGLRenderer() = default;

// The stored size is applied again so that the GL viewport is recomputed with the new ratio.
void WebGLRenderer::setPixelRatio(double value) {
  pixelRatio_ = value;
  setSize(width_, height_);
}

void WebGLRenderer::setSize(double width, double height) {
  width_ = width;
  height_ = height;
  setViewport(width, height);
}

// The viewport is stored unscaled, and the GL viewport is that size times the pixel ratio,
// floored: 801 x 600 at ratio 1.5 gives 1201 x 900.
void WebGLRenderer::setViewport(double width, double height) {
  viewport_.set(0, 0, width, height);
  currentViewport_.copy(viewport_).multiplyScalar(pixelRatio_).floor();
  state.viewport(currentViewport_);
}

// Example: 800 x 600 at ratio 1.25 gives 1000 x 750.
Vector2& WebGLRenderer::getDrawingBufferSize(Vector2& target) const {
  return target.set(width_ * pixelRatio_, height_ * pixelRatio_).floor();
}

// The mipmap level is accepted but not used: this always renders to level 0.
void WebGLRenderer::setRenderTarget(std::shared_ptr<RenderTarget> target, int activeCubeFace, int /*level*/) {
  currentRenderTarget_ = std::move(target);
  currentActiveCubeFace_ = activeCubeFace;
  RenderTarget* renderTarget = currentRenderTarget_.get();
  // A target's GL objects are made the first time it becomes current; after that, its properties
  // hold "__webglFramebuffer".
  if (renderTarget != nullptr && !properties.get(*renderTarget).contains("__webglFramebuffer")) {
    textures.setupRenderTarget(*renderTarget);
  }

  uint32_t framebuffer = 0;
  bool cube = false;
  // The default framebuffer uses the renderer's own viewport and scissor, scaled by the pixel
  // ratio. A target's viewport and scissor are used as stored, in its own pixels.
  if (renderTarget == nullptr) {
    currentViewport_.copy(viewport_).multiplyScalar(pixelRatio_).floor();
    currentScissor_.copy(scissor_).multiplyScalar(pixelRatio_).floor();
    currentScissorTest_ = scissorTest_;
  } else {
    const RendererPropertyMap& targetProperties = properties.get(*renderTarget);
    const platform::Value& framebuffers = *targetProperties.find("__webglFramebuffer");
    if (renderTarget->isWebGLCubeRenderTarget) {
      cube = true;
      // Cube targets keep their framebuffers in a list, one per face; at() throws
      // std::out_of_range for a face past its end.
      framebuffer = static_cast<uint32_t>(framebuffers.asList().at(static_cast<size_t>(activeCubeFace)).asInt());
    } else if (renderTarget->samples > 0 && !textures.useMultisampledRenderToTexture(*renderTarget)) {
      framebuffer = static_cast<uint32_t>(targetProperties.find("__webglMultisampledFramebuffer")->asInt());
    } else {
      framebuffer = static_cast<uint32_t>(framebuffers.asInt());
    }
    currentViewport_.copy(renderTarget->viewport);
    currentScissor_.copy(renderTarget->scissor);
    currentScissorTest_ = renderTarget->scissorTest;
  }

  // Draw buffers are set only when bindFramebuffer reports that the binding changed.
  if (state.bindFramebuffer(GL::FRAMEBUFFER, framebuffer)) state.drawBuffers(renderTarget, framebuffer);
  state.viewport(currentViewport_);
  state.scissor(currentScissor_);
  state.setScissorTest(currentScissorTest_);
  // The chosen face of the cube texture is attached to the bound framebuffer.
  // TEXTURE_CUBE_MAP_POSITIVE_X plus the face index follows the order +x, -x, +y, -y, +z, -z, and
  // a texture without a GL object attaches 0.
  if (cube) {
    const auto texture = textures.glTexture(*renderTarget->texture);
    gl_.framebufferTexture2D(GL::FRAMEBUFFER, GL::COLOR_ATTACHMENT0, GL::TEXTURE_CUBE_MAP_POSITIVE_X + activeCubeFace,
                             texture.value_or(0), 0);
  }
  // After a switch, the next draw refreshes its material uniforms and cannot repeat the draw
  // before the switch.
  currentMaterialId_ = -1;
  repeatable_.valid = false;
}

uint32_t WebGLRenderer::getRenderTargetGLTexture(const RenderTarget& renderTarget) {
  // The GL name exists only once setRenderTarget has set the target up. Before that, and for a
  // target without a texture, this throws std::logic_error.
  const auto texture = renderTarget.texture ? textures.glTexture(*renderTarget.texture) : std::nullopt;
  if (!texture) {
    throw std::logic_error(
        "ENGINE.WebGLRenderer: getRenderTargetGLTexture: the target has no GL texture yet; make "
        "it current with setRenderTarget first");
  }
  return *texture;
}

void WebGLRenderer::clear(bool color) {
  // Depth and stencil are always cleared; colour only when asked for.
  int mask = GL::DEPTH_BUFFER_BIT | GL::STENCIL_BUFFER_BIT;
  if (color) mask |= GL::COLOR_BUFFER_BIT;
  gl_.clear(mask);
}

WebGLRenderState& WebGLRenderer::renderState() {
  // A draw outside a render call (a direct draw) sees the empty scene's lights: none.
  return currentRenderState_ != nullptr ? *currentRenderState_ : renderStates.get(*emptyScene_);
}

Scene& WebGLRenderer::sceneOrEmpty(Object3D* scene) {
  // Null and any node that is not a Scene resolve to the renderer's own empty scene.
  if (scene != nullptr && sceneKinds_.of(*scene).scene) return static_cast<Scene&>(*scene);
  return *emptyScene_;
}

void WebGLRenderer::render(const std::shared_ptr<Object3D>& scenePointer,
                           const std::shared_ptr<Camera>& cameraPointer) {
  Object3D& scene = *scenePointer;
  Camera& camera = *cameraPointer;
  // Matrix auto-update and the before-render callback apply only to Scene nodes; any other root is
  // drawn with its matrices as they are.
  auto* asScene = dynamic_cast<Scene*>(&scene);
  if (asScene != nullptr && asScene->autoUpdate) scene.updateMatrixWorld();
  // A camera without a parent is not reached by the tree's update, so it updates itself here.
  if (camera.parent() == nullptr) camera.updateMatrixWorld();
  if (asScene != nullptr && scene.onBeforeRender) {
    platform::ValueMap values;
    // The callback gets handles that do not own the renderer, and the current target, which may be
    // null.
    values["renderer"] = platform::Value(unowned(*this));
    values["scene"] = platform::Value(scenePointer);
    values["camera"] = platform::Value(cameraPointer);
    values["renderTarget"] = platform::Value(currentRenderTarget_);
    scene.onBeforeRender(values);
  }

  // States and lists are taken per nesting depth, the stack's size, so a render started from a
  // callback works on its own and leaves the outer ones intact.
  currentRenderState_ = &renderStates.get(scene, renderStateStack_.size());
  currentRenderState_->init();
  renderStateStack_.push_back(currentRenderState_);
  // Whatever leaves this call (a callback's or the light set-up's exception included), the stacks shrink again,
  // so that the next call starts from a consistent state.
  struct StackGuard {
    WebGLRenderer& renderer;
    size_t lists;
    ~StackGuard() {
      renderer.renderStateStack_.pop_back();
      renderer.currentRenderState_ = renderer.renderStateStack_.empty() ? nullptr : renderer.renderStateStack_.back();
      renderer.renderListStack_.resize(lists);
      renderer.currentRenderList_ = renderer.renderListStack_.empty() ? nullptr : renderer.renderListStack_.back();
    }
  } guard{*this, renderListStack_.size()};

  // Projection times view: the frustum tests and the projected depths of the listed items all use
  // this matrix.
  projScreenMatrix_.multiplyMatrices(camera.projectionMatrix, camera.matrixWorldInverse);
  frustum_.setFromProjectionMatrix(projScreenMatrix_);
  // Whether clipping is on for this render; only then are the shadow passes bracketed and the
  // materials' clipping state set per camera.
  clippingEnabled_ = clipping.init(clippingPlanes, camera);

  currentRenderList_ = &renderLists.get(scene, renderListStack_.size());
  currentRenderList_->init();
  renderListStack_.push_back(currentRenderList_);

  projectObject(scenePointer, camera);
  // The callback count after projection. If it differs later, renderObjects knows some
  // onBeforeRender ran and tests the layers again.
  const uint64_t listCallbacks = callbacksRun_;
  currentRenderList_->finish();
  // The lists are drawn in the order sort leaves them.
  currentRenderList_->sort();

  if (clippingEnabled_) clipping.beginShadows();
  // Shadow maps are drawn before the scene and before the lights are set up, from the
  // shadow-casting lights that projection collected.
  shadowMap.render(currentRenderState_->shadowsArray, scene, camera);
  if (clippingEnabled_) clipping.endShadows();

  info.reset();
  // Counts the draws repeatDraw made in this render call.
  repeatedDraws_ = 0;
  background.render(scene);
  currentRenderState_->setupLights();
  renderScene(*currentRenderList_, scene, camera, listCallbacks);

  // Into a target, the multisampled picture is resolved and mipmaps are made after every render;
  // the default framebuffer needs neither.
  if (currentRenderTarget_) {
    textures.updateMultisampleRenderTarget(*currentRenderTarget_);
    textures.updateRenderTargetMipmap(*currentRenderTarget_);
  }
  // Clearing the material id and camera makes the next call, or a direct draw, send its camera and
  // material uniforms again.
  bindingStates.resetDefaultState();
  currentMaterialId_ = -1;
  currentCamera_ = nullptr;
}

void WebGLRenderer::projectObject(const std::shared_ptr<Object3D>& objectPointer, const Camera& camera) {
  Object3D& object = *objectPointer;
  // An invisible node hides its whole subtree: its children are not visited.
  if (!object.visible) return;
  // The kind names through string_view, which tells texts of another length apart without comparing characters.
  const std::string_view type = object.type;
  // A layer mismatch or a Group skips only the node itself; its children are still visited below.
  if (object.layers.test(camera.layers) && type != "Group") {
    const ObjectKinds kinds = objectKinds_.of(object);
    if (kinds.light) {
      auto lightPointer = std::static_pointer_cast<Light>(objectPointer);
      // Lights are collected whether or not they are in the frustum, and only those with
      // castShadow also go to the shadow list.
      currentRenderState_->pushLight(lightPointer);
      if (lightPointer->castShadow) currentRenderState_->pushShadow(lightPointer);
    } else if (type == "Sprite") {
      if (frustum_.intersectsSprite(object)) {
        // The node's origin projected with projScreenMatrix_; its z goes to the list with each
        // item of this node.
        tempPosition_.setFromMatrixPosition(object.matrixWorld).applyMatrix4(projScreenMatrix_);
        BufferGeometry& geometry = objects.update(object);
        const auto& material = object.material.isList() ? nullptr : object.material.single();
        if (material && material->visible) {
          currentRenderList_->push(objectPointer, &geometry, material, 0, tempPosition_.z, std::nullopt);
        }
      }
    } else if (kinds.mesh || kinds.line || kinds.points) {
      // A skeleton shared by several meshes is updated once per frame, by the first of them
      // projected, whether or not it is in the frustum.
      if (kinds.skinnedMesh && object.skeleton) {
        if (object.skeleton->frame != info.render.frame) {
          object.skeleton->update();
          object.skeleton->frame = info.render.frame;
        }
      }
      if (frustum_.intersectsObject(object)) {
        tempPosition_.setFromMatrixPosition(object.matrixWorld).applyMatrix4(projScreenMatrix_);
        BufferGeometry& geometry = objects.update(object);
        // With a material list and no groups, every visible material draws the whole geometry.
        // With groups, each group draws with the material its index names, and an index outside
        // the list is skipped.
        if (object.material.isList()) {
          const auto& list = object.material.list();
          if (geometry.groups.empty()) {
            for (const auto& material : list) {
              if (material && material->visible) {
                currentRenderList_->push(objectPointer, &geometry, material, 0, tempPosition_.z, std::nullopt);
              }
            }
          } else {
            for (const auto& group : geometry.groups) {
              if (group.materialIndex < 0 || static_cast<size_t>(group.materialIndex) >= list.size()) continue;
              const auto& material = list[static_cast<size_t>(group.materialIndex)];
              if (material && material->visible) {
                currentRenderList_->push(objectPointer, &geometry, material, 0, tempPosition_.z, group);
              }
            }
          }
        } else if (!object.material.isNull()) {
          const auto& material = object.material.single();
          if (material->visible) {
            currentRenderList_->push(objectPointer, &geometry, material, 0, tempPosition_.z, std::nullopt);
          }
        }
      }
    }
  }
  // Children are projected after their parent, depth first, in child order, which sets the order
  // items enter the list.
  for (const auto& child : object.children()) projectObject(child, camera);
}

void WebGLRenderer::renderScene(WebGLRenderList& renderList, Object3D& scene, Camera& camera, uint64_t listCallbacks) {
  // Lights are moved into this camera's view once, for all three lists.
  currentRenderState_->setupLightsView(camera);
  // The transmission pass needs the opaque picture, so it runs before any list is drawn into the
  // current target.
  if (!renderList.transmissive().empty()) {
    renderTransmissionPass(renderList.opaque(), scene, camera, listCallbacks);
  }
  // A nested render call from a before-render callback works on the list of its own depth, so these stay intact.
  for (const auto* list : {&renderList.opaque(), &renderList.transmissive(), &renderList.transparent()}) {
    if (!list->empty()) renderObjects(*list, scene, camera, listCallbacks);
  }
  // Depth test and writes and colour writes are left on and polygon offset off, whatever the last
  // material set, so later GL users start from known state.
  state.buffers().depth.setTest(true);
  state.buffers().depth.setMask(true);
  state.buffers().color.setMask(true);
  state.setPolygonOffset(false);
}

void WebGLRenderer::renderTransmissionPass(const std::vector<RenderItem*>& opaque, Object3D& scene, Camera& camera,
                                           uint64_t listCallbacks) {
  // Made once at 1 x 1 with trilinear mipmapped sampling and 4 samples when antialias is on. It
  // uses half floats when utils.convert gives a non-zero value for that type, and unsigned bytes
  // otherwise.
  if (!transmissionRenderTarget_) {
    auto options = std::make_shared<WebGLRenderTargetOptions>();
    options->generateMipmaps = true;
    options->type = utils.convert(HalfFloatType) ? HalfFloatType : UnsignedByteType;
    options->minFilter = LinearMipmapLinearFilter;
    options->samples = antialias ? 4 : 0;
    transmissionRenderTarget_ = std::make_shared<WebGLRenderTarget>(1, 1, std::move(options));
  }
  getDrawingBufferSize(tempSize_);
  // Sized to the drawing buffer on every pass: 800 x 600 at ratio 2 gives 1600 x 1200. Per
  // RenderTarget, only a new size disposes the GL objects.
  transmissionRenderTarget_->setSize(static_cast<int>(tempSize_.x), static_cast<int>(tempSize_.y));

  std::shared_ptr<RenderTarget> previous = currentRenderTarget_;
  // A warm-up pass draws into a stand-in; the transmissive materials still sample the full-size target.
  const std::shared_ptr<RenderTarget> drawnInto = warmStandIn(transmissionRenderTarget_);
  // The current target is replaced for the pass and made current again at its end.
  setRenderTarget(drawnInto);
  clear();
  // The transmissive materials sample this picture as lit scene colour, which tone mapping would distort.
  const int savedToneMapping = toneMapping;
  toneMapping = NoToneMapping;
  // Only the opaque items are drawn: the transmissive ones sample this picture and are drawn
  // afterwards.
  renderObjects(opaque, scene, camera, listCallbacks);
  toneMapping = savedToneMapping;
  // Resolved and mipmapped at once, because the transmissive materials sample it in this same
  // render call.
  textures.updateMultisampleRenderTarget(*drawnInto);
  textures.updateRenderTargetMipmap(*drawnInto);
  setRenderTarget(std::move(previous));
}

void WebGLRenderer::renderObjects(const std::vector<RenderItem*>& items, Object3D& scene, Camera& camera,
                                  uint64_t listCallbacks) {
  // The draws of this walk may repeat one another; whatever ends the walk (an exception included) ends the run, and
  // a walk nested in a callback hands the flag back as it found it.
  struct WalkGuard {
    WebGLRenderer& renderer;
    bool outer;
    ~WalkGuard() {
      renderer.repeatable_.valid = false;
      renderer.inListWalk_ = outer;
    }
  } guard{*this, inListWalk_};
  // The walk starts with no previous draw to repeat, so its first item always goes through every
  // check.
  repeatable_.valid = false;
  inListWalk_ = true;
  for (const RenderItem* item : items) {
    // Every item passed the layer test when the list was filled; only a callback since can have changed that (and
    // not reading the layers spares a cache miss on each node in draw order).
    if (callbacksRun_ == listCallbacks || item->object->layers.test(camera.layers)) {
      renderObject(*item->object, scene, camera, *item->geometry, *item->material, item->group);
    }
  }
}

void WebGLRenderer::renderObject(Object3D& object, Object3D& scene, Camera& camera, BufferGeometry& geometry,
                                 Material& material, const std::optional<BufferGeometry::DrawGroup>& group) {
  // The callback gets handles to everything the draw uses. callbacksRun_ tells the walks that a
  // callback ran.
  if (object.onBeforeRender) {
    // The callback may change anything (or draw itself), so this draw checks everything again.
    repeatable_.valid = false;
    ++callbacksRun_;
    const std::shared_ptr<Object3D> owner = object.shared_from_this();
    platform::ValueMap values;
    values["renderer"] = platform::Value(unowned(*this));
    values["object"] = platform::Value(owner);
    values["scene"] = platform::Value(scene.shared_from_this());
    values["camera"] = platform::Value(camera.shared_from_this());
    // The object holds its geometry and materials, so handles that share its ownership keep them alive.
    values["geometry"] = platform::Value(std::shared_ptr<BufferGeometry>(owner, &geometry));
    values["material"] = platform::Value(std::shared_ptr<Material>(owner, &material));
    values["group"] =
        group ? platform::Value(platform::ValueMap{
                    {"start", group->start}, {"count", group->count}, {"materialIndex", group->materialIndex}})
              : platform::Value();
    object.onBeforeRender(values);
  }
  // Both matrices are computed per node on every render, after the callback, so changes the
  // callback makes to the world matrix count.
  object.modelViewMatrix.multiplyMatrices(camera.matrixWorldInverse, object.matrixWorld);
  object.normalMatrix.getNormalMatrix(object.modelViewMatrix);
  // Back faces are drawn first and then front faces, so the near side blends over the far side;
  // the side is set back to DoubleSide afterwards.
  if (material.transparent && material.side == DoubleSide) {
    // Two passes that change the material in between: neither repeats nor is repeated.
    material.side = BackSide;
    material.setNeedsUpdate(true);
    drawObject(camera, &scene, geometry, material, object, group, false);
    material.side = FrontSide;
    material.setNeedsUpdate(true);
    drawObject(camera, &scene, geometry, material, object, group, false);
    material.side = DoubleSide;
  } else {
    // Other draws may repeat the previous one only inside a list walk.
    drawObject(camera, &scene, geometry, material, object, group, inListWalk_);
  }
}

// The scene may be null, and setProgram then uses the empty scene.
void WebGLRenderer::renderBufferDirect(Camera& camera, Object3D* scene, BufferGeometry& geometry, Material& material,
                                       Object3D& object, const std::optional<BufferGeometry::DrawGroup>& group) {
  // A draw from outside a list walk: it checks everything, and a walk's next draw does not repeat the one before.
  drawObject(camera, scene, geometry, material, object, group, false);
}

// Identity and version checks only: the same material object and version, the same geometry, scene
// and camera objects, and a node of the same dynamic type. The id check also tells apart a new
// material that sits at a freed material's address.
bool WebGLRenderer::repeats(const Camera& camera, const Object3D* scene, const BufferGeometry& geometry,
                            const Material& material, const Object3D& object) const {
  const RepeatableDraw& last = repeatable_;
  return last.valid && last.material == &material && last.materialId == material.id &&
         last.materialVersion == material.version && last.geometry == &geometry && last.scene == scene &&
         last.camera == &camera && last.objectType == &typeid(object);
}

void WebGLRenderer::sendNodeMatrices(const DrawUniforms& nodes, Object3D& object) {
  // A matrix uniform that is a single leaf takes the direct setMatrix path, a structured node
  // takes setValue with a borrowed value, and a program without the uniform gets nothing.
  const auto setMatrix = [this](WebGLUniformsHelper* node, SingleUniform* leaf, auto& matrix) {
    if (leaf != nullptr) {
      leaf->setMatrix(gl_, matrix, &textures);
    } else if (node != nullptr) {
      node->setValue(gl_, borrowed(matrix), &textures);
    }
  };
  setMatrix(nodes.modelViewMatrix, nodes.modelViewMatrixLeaf, object.modelViewMatrix);
  setMatrix(nodes.normalMatrix, nodes.normalMatrixLeaf, object.normalMatrix);
  setMatrix(nodes.modelMatrix, nodes.modelMatrixLeaf, object.matrixWorld);
}

void WebGLRenderer::repeatDraw(BufferGeometry& geometry, Object3D& object,
                               const std::optional<BufferGeometry::DrawGroup>& group) {
  RepeatableDraw& last = repeatable_;
  // A mirrored mesh needs its front face flipped, which only its own matrix can tell.
  const bool frontFaceCW = last.kinds.mesh && mirrored(object.matrixWorld);
  // Units restart as in a full draw, so anything set below gets units from the same first unit.
  textures.resetTextureUnits();
  MaterialProperties& mp = *last.properties;
  const DrawUniforms& nodes = mp.drawUniforms;
  // Morph weights belong to each node, so they are sent on every repeat.
  if (last.morph) morphtargets.update(object, geometry, *last.program->getUniforms());
  // Without the uniform the switch goes nowhere: the node's field is not even read.
  if (nodes.receiveShadow != nullptr && mp.receiveShadow != object.receiveShadow) {
    mp.receiveShadow = object.receiveShadow;
    nodes.receiveShadow->setValue(gl_, object.receiveShadow, &textures);
  }
  // A sprite's centre belongs to the node as well.
  if (last.spriteCenter && nodes.center != nullptr) {
    nodes.center->setValue(gl_, UniformValue(static_cast<Sprite&>(object).center), &textures);
  }
  sendNodeMatrices(nodes, object);
  // Only the winding can differ from the settings the first draw of the run sent.
  if (frontFaceCW != last.frontFaceCW) {
    state.setMaterial(*last.material, frontFaceCW);
    last.frontFaceCW = frontFaceCW;
  }
  // A grouped draw, or a run whose first draw was grouped, recomputes the span. Otherwise the
  // first draw's span is reused for the same geometry.
  const auto [drawStart, drawCount] = group || last.grouped
                                          ? drawSpan(last.dataCount, geometry.drawRange, last.rangeFactor, group)
                                          : std::pair<double, double>(last.drawStart, last.drawCount);
  // An empty span sends nothing but leaves the run going.
  if (drawCount == 0) return;
  // Counted only for draws that are actually sent.
  ++repeatedDraws_;
  last.bufferRenderer->render(static_cast<int64_t>(drawStart), static_cast<int64_t>(drawCount));
}

void WebGLRenderer::drawObject(Camera& camera, Object3D* scene, BufferGeometry& geometry, Material& material,
                               Object3D& object, const std::optional<BufferGeometry::DrawGroup>& group,
                               bool repeatable) {
  // Warm-up passes never repeat, so that each draw passes through admitDraw.
  if (repeatable && !warming_ && repeats(camera, scene, geometry, material, object)) {
    repeatDraw(geometry, object, group);
    return;
  }
  // From here on the GL state is this draw's; the record is written again only once the draw is complete, with
  // the version the checks saw (code the draw runs, such as a compile hook, may raise it meanwhile). The previous
  // record stays at hand: a draw of the same geometry and program keeps its vertex array.
  const RepeatableDraw previous = repeatable_;
  // The record stays invalid while this draw runs: any early return below leaves no record, so the
  // next draw checks everything.
  repeatable_.valid = false;
  const int64_t materialVersion = material.version;
  const ObjectKinds kinds = objectKinds_.of(object);
  const bool isMesh = kinds.mesh;
  // Only meshes take the flipped winding; lines and points keep the default.
  const bool frontFaceCW = isMesh && mirrored(object.matrixWorld);
  ProgramOutcome outcome;
  WebGLProgram* program = setProgram(camera, scene, geometry, material, object, &outcome);
  // A program that failed to build was reported once; its draws are skipped rather than ending the frame.
  if (program == nullptr || !program->usable()) return;
  // Outside warm-up this only counts first draws. During warm-up it turns away draws already made
  // and those over budget.
  if (!admitDraw(*program, material)) return;
  state.setMaterial(material, frontFaceCW);

  // The vertex array, the index buffer and the buffer renderer depend on the geometry, the program, the wireframe
  // switch and the node's kind only, so a walk's draw that changes nothing of these (the material differs) keeps
  // what the previous draw set up; only the renderer's own code ran since, unless the program was just looked up
  // (a compile hook may have run) or the morph set-up touched the geometry.
  const bool sameBinding = repeatable && previous.valid && outcome.repeatable && !outcome.programLookedUp &&
                           !outcome.morph && previous.program == program && previous.geometry == &geometry &&
                           previous.objectType == &typeid(object) && previous.wireframe == material.wireframe;
  BaseWebGLBufferRenderer* renderer = &bufferRenderer;
  double rangeFactor = 1;
  double dataCount = 0;
  // Example: two items that share one program and geometry but have different materials skip the
  // index lookup and the vertex-array set-up on the second.
  if (sameBinding) {
    renderer = previous.bufferRenderer;
    rangeFactor = previous.rangeFactor;
    dataCount = previous.dataCount;
  } else {
    // A copy of the handle, because the wireframe index may replace it below.
    std::shared_ptr<BaseBufferAttribute> index = geometry.getIndex();
    const BaseBufferAttribute* source = index.get();
    // Without an index the position attribute gives the count, and a geometry with neither draws
    // nothing.
    if (source == nullptr) {
      const auto* position = geometry.attributes.find("position");
      if (position == nullptr || !*position) return;
      source = position->get();
    }
    if (source->count() == 0) return;

    // Ranges and groups count triangle indices, while the line index has two entries per edge, so
    // they are doubled: a group starting at 3 with 6 indices covers line indices 6 to 17.
    if (material.wireframe && isMesh) {
      index = geometries.getWireframeAttribute(geometry);
      rangeFactor = 2;
    }
    // The vertex array is bound for this program and for the index chosen above, including the
    // wireframe one.
    bindingStates.setup(material, program->id, program->getAttributes(), geometry, index);

    if (index) {
      const WebGLAttributes::Entry* entry = attributes.get(*index);
      // An index without an uploaded buffer entry draws nothing.
      if (entry == nullptr) return;
      indexedBufferRenderer.setIndex(entry->type, entry->bytesPerElement);
      renderer = &indexedBufferRenderer;
    }
    // The element count the span is clipped to: index entries when indexed, vertices otherwise.
    dataCount = static_cast<double>(index ? index->count() : source->count());
  }
  const auto [drawStart, drawCount] = drawSpan(dataCount, geometry.drawRange, rangeFactor, group);
  if (drawCount == 0) return;

  // Line widths are multiplied by the pixel ratio only when drawing to the default framebuffer.
  const double targetPixelRatio = currentRenderTarget_ ? 1.0 : pixelRatio_;
  if (isMesh) {
    if (material.wireframe) {
      state.setLineWidth(material.wireframeLinewidth.value_or(1) * targetPixelRatio);
      renderer->setMode(GL::LINES);
    } else {
      renderer->setMode(GL::TRIANGLES);
    }
  } else if (kinds.line) {
    state.setLineWidth(material.linewidth.value_or(1) * targetPixelRatio);
    // The more specific line kinds are checked first, and any other line draws as a strip.
    if (kinds.lineSegments) {
      renderer->setMode(GL::LINES);
    } else if (kinds.lineLoop) {
      renderer->setMode(GL::LINE_LOOP);
    } else {
      renderer->setMode(GL::LINE_STRIP);
    }
  } else if (kinds.points) {
    renderer->setMode(GL::POINTS);
  } else {
    // Any other node kind, a sprite among them, draws triangles.
    renderer->setMode(GL::TRIANGLES);
  }
  renderer->render(static_cast<int64_t>(drawStart), static_cast<int64_t>(drawCount));

  // A record is written only when the caller allows repeats and setProgram found the program
  // settled; it keeps the version read before the draw.
  if (repeatable && outcome.repeatable) {
    repeatable_ = RepeatableDraw{true,
                                 &material,
                                 material.id,
                                 materialVersion,
                                 &geometry,
                                 &typeid(object),
                                 scene,
                                 &camera,
                                 kinds,
                                 outcome.properties,
                                 program,
                                 outcome.morph,
                                 outcome.spriteCenter,
                                 frontFaceCW,
                                 material.wireframe,
                                 renderer,
                                 rangeFactor,
                                 dataCount,
                                 group.has_value(),
                                 drawStart,
                                 drawCount};
  }
}

WebGLRenderer::MaterialProperties& WebGLRenderer::materialProperties(Material& material) {
  // The material's properties, with a default record inserted on first use.
  if (auto* found = materialProperties_.get(material)) return *found;
  materialProperties_.set(material, MaterialProperties{});
  return *materialProperties_.get(material);
}

void WebGLRenderer::uploadMaterialUniforms(MaterialProperties& mp) {
  const UniformsMap& values = *mp.uniforms;
  // The node-to-entry pairs are rebuilt only when the material's map is another object or has a
  // new version; names missing from the map are left out.
  if (mp.boundMap != &values || mp.boundVersion != values.version()) {
    mp.boundUniforms.clear();
    for (const auto& node : mp.uniformsList) {
      const std::string* name = std::get_if<std::string>(&node->id);
      if (name == nullptr) continue;
      if (const std::shared_ptr<UniformEntry> entry = values.get(*name)) {
        mp.boundUniforms.emplace_back(node.get(), entry.get());
      }
    }
    mp.boundMap = &values;
    mp.boundVersion = values.version();
  }
  for (const auto& [node, entry] : mp.boundUniforms) {
    // Entries marked as needing no update are skipped, except samplers: texture units are handed
    // out again for every draw, so a sampler must always be sent.
    if (entry->needsUpdate == false && !node->isSampler()) continue;
    node->setValue(gl_, entry->value(), &textures);
  }
}

WebGLProgram* WebGLRenderer::setProgram(Camera& camera, Object3D* sceneArgument, BufferGeometry& geometry,
                                        Material& material, Object3D& object, ProgramOutcome* outcome) {
  Scene& scene = sceneOrEmpty(sceneArgument);
  // Every draw hands out texture units from the start again.
  textures.resetTextureUnits();
  const std::shared_ptr<Fog>& fog = scene.fog;
  const MaterialKinds materialKinds = materialKinds_.of(material);
  const std::shared_ptr<Texture> materialEnvMap = material.envMap();
  // Standard materials use the env map in its cube-UV form and other materials use it as a cube
  // map, so the same texture can give two converted maps.
  const std::shared_ptr<Texture> envMap =
      materialEnvMap ? (materialKinds.standard ? cubeuvmaps.get(materialEnvMap) : cubemaps.get(materialEnvMap))
                     : nullptr;

  // The name look-ups only where they can succeed: most draws have neither vertex colours nor morph targets.
  bool vertexAlphas = false;
  if (material.vertexColors) {
    const auto* color = geometry.attributes.find("color");
    // Vertex alphas mean a colour attribute of four components per vertex.
    vertexAlphas = color != nullptr && *color && (*color)->itemSize() == 4;
  }
  const bool vertexTangents = material.normalMap != nullptr && geometry.attributes.contains("tangent");
  bool morphTargets = false;
  bool morphNormals = false;
  bool morphColors = false;
  int morphTargetsCount = 0;
  if (!geometry.morphAttributes.empty()) {
    morphTargets = geometry.morphAttributes.contains("position");
    morphNormals = geometry.morphAttributes.contains("normal");
    morphColors = geometry.morphAttributes.contains("color");
    // The count comes from the first of position, normal and color that has morph attributes.
    for (const char* kind : {"position", "normal", "color"}) {
      if (const auto* list = geometry.morphAttributes.find(kind)) {
        morphTargetsCount = static_cast<int>(list->size());
        break;
      }
    }
  }

  MaterialProperties& mp = materialProperties(material);
  WebGLLights& lights = renderState().lights;
  // Clipping state is set per material only when the camera differs from the last draw's.
  if (clippingEnabled_ && &camera != currentCamera_) clipping.setState(material, camera, false);

  const ObjectKinds objectKinds = objectKinds_.of(object);
  const bool isSkinned = objectKinds.skinnedMesh;
  // Whether what the material's program was built for differs from what this draw needs.
  const auto programOutdated = [&] {
    // Each term compares what the program was built with, as stored by getProgram and
    // updateCommonMaterialProperties, against this draw. For example, a lit material whose light
    // state has a new version needs another lookup.
    return (mp.needsLights && mp.lightsStateVersion != lights.state.version) || mp.outputEncoding != 3000 ||
           mp.instancing || (isSkinned && !mp.skinning) || (!isSkinned && mp.skinning) || mp.envMap != envMap ||
           (material.fog && mp.fog.get() != static_cast<const void*>(fog.get())) ||
           (mp.numClippingPlanes &&
            (*mp.numClippingPlanes != clipping.numPlanes || mp.numIntersection != clipping.numIntersection)) ||
           mp.vertexAlphas != vertexAlphas || mp.vertexTangents != vertexTangents || mp.morphTargets != morphTargets ||
           mp.morphNormals != morphNormals || mp.morphColors != morphColors || mp.toneMapping != 0 ||
           mp.morphTargetsCount != morphTargetsCount;
  };
  bool needsProgramChange = false;
  // A material version the properties have not seen, or none at all, as after a deferred warm-up
  // build, always leads to a lookup.
  if (!mp.version || *mp.version != material.version) {
    mp.version = material.version;
    needsProgramChange = true;
  } else if (programOutdated()) {
    needsProgramChange = true;
  }

  // Held by the material's properties (getProgram makes the program it returns the current one), so a plain
  // pointer spares a reference-count update per draw.
  WebGLProgram* program = mp.currentProgram.get();
  const bool lookUp = needsProgramChange || program == nullptr;
  if (lookUp) program = getProgram(material, &scene, object).get();
  if (program == nullptr || !program->usable()) return program;
  if (outcome != nullptr) {
    // A draw with the same inputs may skip the checks only when they would pass now: the program in use is the
    // material's and nothing above would ask for another (which the checks above found already unless the program
    // was just looked up).
    outcome->properties = &mp;
    outcome->morph = morphTargets || morphNormals || morphColors;
    outcome->spriteCenter = materialKinds.sprite && objectKinds.sprite;
    // Skinned draws never repeat, as their bind matrices and bones belong to each node.
    outcome->repeatable = !isSkinned && program == mp.currentProgram.get() && (!lookUp || !programOutdated());
    outcome->programLookedUp = lookUp;
  }

  WebGLUniforms& pUniforms = *program->getUniforms();
  UniformsMap& mUniforms = *mp.uniforms;
  const DrawUniforms& nodes = mp.drawUniforms;
  const auto set = [this](WebGLUniformsHelper* node, const UniformValue& value) {
    if (node != nullptr) node->setValue(gl_, value, &textures);
  };

  // useProgram reports a change of program, and a new program needs camera, material and light
  // uniforms sent again.
  bool refreshProgram = state.useProgram(*program->program);
  bool refreshMaterial = refreshProgram;
  bool refreshLights = refreshProgram;
  // A material other than the last draw's has its uniforms refreshed even when the program stays
  // the same.
  if (material.id != currentMaterialId_) {
    currentMaterialId_ = material.id;
    refreshMaterial = true;
  }

  if (refreshProgram || &camera != currentCamera_) {
    set(nodes.projectionMatrix, borrowed(camera.projectionMatrix));
    if (capabilities.logarithmicDepthBuffer) {
      // Example: a far plane of 1023 gives 2 / log2(1024) = 0.2; a camera without a far value uses
      // 2000.
      const double far = camera.far ? camera.far->toDouble() : 2000;
      set(nodes.logDepthBufFC, 2.0 / (std::log(far + 1.0) / std::log(2.0)));
    }
    if (&camera != currentCamera_) {
      currentCamera_ = &camera;
      refreshMaterial = true;
      refreshLights = true;
    }
    // The camera position goes only to materials whose shaders take it, and to any material with
    // an env map.
    const bool cameraMaterial = materialKinds.shader || materialKinds.standard || materialKinds.phong;
    if (cameraMaterial || materialEnvMap) {
      tempPosition_.setFromMatrixPosition(camera.matrixWorld);
      set(nodes.cameraPosition, borrowed(tempPosition_));
    }
    const bool viewMaterial = cameraMaterial || materialKinds.basic;
    if (viewMaterial) set(nodes.isOrthographic, dynamic_cast<OrthographicCamera*>(&camera) != nullptr);
    if (viewMaterial || isSkinned) set(nodes.viewMatrix, borrowed(camera.matrixWorldInverse));
  }

  // Skinned meshes send their bind matrices on every draw. Bones come from a float texture made on
  // first use, and without float vertex textures only a message is printed.
  if (isSkinned) {
    auto& skinned = static_cast<SkinnedMesh&>(object);
    if (skinned.bindMatrix) pUniforms.setValue("bindMatrix", borrowed(*skinned.bindMatrix));
    pUniforms.setValue("bindMatrixInverse", borrowed(skinned.bindMatrixInverse));
    if (const std::shared_ptr<Skeleton>& skeleton = skinned.skeleton) {
      if (capabilities.floatVertexTextures) {
        if (!skeleton->boneTexture) skeleton->computeBoneTexture();
        pUniforms.setValue("boneTexture", UniformValue(std::static_pointer_cast<Texture>(skeleton->boneTexture)),
                           &textures);
        pUniforms.setValue("boneTextureSize", skeleton->boneTextureSize);
      } else {
        platform::Console::print(
            "ENGINE.WebGLRenderer: SkinnedMesh can only be used with WebGL 2. With WebGL 1 "
            "OES_texture_float and vertex textures support is required.");
      }
    }
  }

  // Morph uniforms follow the flags worked out from the geometry above.
  if (morphTargets || morphNormals || morphColors) morphtargets.update(object, geometry, pUniforms);

  // As in a repeated draw, the node's switch is read only for a program that takes it: another program or another
  // material (refreshMaterial) sends it again anyway.
  if (nodes.receiveShadow != nullptr && (refreshMaterial || mp.receiveShadow != object.receiveShadow)) {
    mp.receiveShadow = object.receiveShadow;
    nodes.receiveShadow->setValue(gl_, object.receiveShadow, &textures);
  }

  // Material uniforms are refreshed and uploaded only when the program, the camera or the material
  // changed since the last draw.
  if (refreshMaterial) {
    set(nodes.toneMappingExposure, 1.0);
    // With refreshLights false, the light entries are marked as needing no update, so a material
    // change alone does not send the light arrays again.
    if (mp.needsLights) {
      for (const std::string& name : lightUniformNames()) {
        if (auto entry = mUniforms.get(name)) entry->needsUpdate = refreshLights;
      }
    }
    if (fog && material.fog) materials.refreshFogUniforms(mUniforms, *fog, &mp.refreshLookups);
    // The refresh also receives the transmission target, which is null until a transmission pass
    // has made it.
    materials.refreshMaterialUniforms(mUniforms, material, pixelRatio_, height_, transmissionRenderTarget_,
                                      &mp.refreshLookups);
    uploadMaterialUniforms(mp);
  }

  // A ShaderMaterial can ask for one extra upload through uniformsNeedUpdate, which is then
  // cleared.
  if (materialKinds.shader && material.uniformsNeedUpdate.value_or(false)) {
    uploadMaterialUniforms(mp);
    material.uniformsNeedUpdate = false;
  }

  if (materialKinds.sprite && objectKinds.sprite) set(nodes.center, UniformValue(static_cast<Sprite&>(object).center));

  // Node matrices go out on every full draw, whatever was refreshed.
  sendNodeMatrices(nodes, object);
  return program;
}

std::shared_ptr<WebGLProgram> WebGLRenderer::getProgram(Material& material, Object3D* sceneArgument, Object3D& object) {
  Scene& scene = sceneOrEmpty(sceneArgument);
  MaterialProperties& mp = materialProperties(material);
  WebGLRenderState& currentState = renderState();
  const LightState& lightState = currentState.lights.state;
  // These counts, along with the number of shadow lights, go into the parameters the cache key is
  // made from.
  const WebGLPrograms::LightCounts counts{
      static_cast<int>(lightState.directional->size()),    static_cast<int>(lightState.point->size()),
      static_cast<int>(lightState.spot->size()),           static_cast<int>(lightState.rectArea->size()),
      static_cast<int>(lightState.hemi->size()),           static_cast<int>(lightState.directionalShadowMap->size()),
      static_cast<int>(lightState.pointShadowMap->size()), static_cast<int>(lightState.spotShadowMap->size())};
  auto parameters = programCache.getParameters(material, counts, currentState.shadowsArray.size(), &scene, object);
  const std::string cacheKey = programCache.getProgramCacheKey(*parameters);
  if (warming_) {
    // A warm-up pass builds a new program only while its budget lasts; the material looks its program up again
    // at its next draw.
    const auto& held = programCache.programs;
    const bool built =
        std::any_of(held.begin(), held.end(), [&](const auto& program) { return program->cacheKey == cacheKey; });
    if (!built) {
      // Over budget: the build is skipped and counted as pending. Clearing mp.version makes
      // setProgram look the program up at the material's next draw.
      if (!warmBudgetLeft(false)) {
        ++warming_->pending;
        mp.version.reset();
        return nullptr;
      }
      ++warming_->built;
    }
  }

  // What the program is built for is stored now, for programOutdated to compare against.
  mp.fog = scene.fog;
  const std::shared_ptr<Texture> materialEnvMap = material.envMap();
  const MaterialKinds materialKinds = materialKinds_.of(material);
  mp.envMap = materialEnvMap ? (materialKinds.standard ? cubeuvmaps.get(materialEnvMap) : cubemaps.get(materialEnvMap))
                             : nullptr;
  // The converted env map is also placed in the material's general properties, or null when there
  // is none.
  properties.get(material).set(
      "envMap", mp.envMap ? platform::Value(std::make_shared<TextureProperty>(mp.envMap)) : platform::Value());

  if (!mp.programs) {
    mp.programs = std::make_shared<std::vector<std::pair<std::string, std::shared_ptr<WebGLProgram>>>>();
    // The listener may outlive the renderer (a material disposed after it); it then does nothing.
    mp.disposeListener =
        material.addEventListener("dispose", [this, alive = std::weak_ptr<const bool>(alive_)](Event& event) {
          // Only events whose target is a material free anything.
          auto* disposed = dynamic_cast<Material*>(event.target);
          if (alive.expired() || disposed == nullptr) return;
          deallocateMaterial(*disposed);
        });
  }

  std::shared_ptr<WebGLProgram> program;
  // A program built earlier for this material under the same key is reused.
  for (const auto& [key, existing] : *mp.programs) {
    if (key == cacheKey) program = existing;
  }
  if (program) {
    // When the program is already current with the same light state, only the stored parameters
    // are renewed and the uniform look-ups stay as they are.
    if (program == mp.currentProgram && mp.lightsStateVersion == lightState.version) {
      updateCommonMaterialProperties(mp, *parameters);
      return program;
    }
  } else {
    parameters->uniforms = programCache.getUniforms(material);
    // The compile hook runs only for a program new to this material, before it is acquired, and
    // may change the parameters it is built from.
    if (material.onBeforeCompile && material.onBeforeCompile->run) material.onBeforeCompile->run(*parameters, *this);
    program = programCache.acquireProgram(parameters, cacheKey);
    mp.programs->emplace_back(cacheKey, program);
    // The material's uniform map becomes the one the new parameters carry.
    mp.uniforms = parameters->uniforms;
  }

  UniformsMap& uniforms = *mp.uniforms;
  // Clipping planes go to every material except a ShaderMaterial that did not ask for clipping.
  if (!materialKinds.shader || material.clipping.value_or(false)) {
    uniforms.set("clippingPlanes", clipping.uniform);
  }
  updateCommonMaterialProperties(mp, *parameters);
  // Standard and Phong materials always take lights; a ShaderMaterial only when its lights switch
  // is on.
  mp.needsLights =
      materialKinds.standard || materialKinds.phong || (materialKinds.shader && material.lights.value_or(false));
  mp.lightsStateVersion = lightState.version;

  if (mp.needsLights) {
    const auto point = [&uniforms](const char* name, UniformValue value) {
      if (auto entry = uniforms.get(name)) entry->setValue(std::move(value));
    };
    // Each light entry the map has takes the light state's value, and names missing from the map
    // are skipped.
    point("ambientLightColor", lightState.ambient);
    point("lightProbe", lightState.probe);
    point("directionalLights", lightState.directional);
    point("directionalLightShadows", lightState.directionalShadow);
    point("spotLights", lightState.spot);
    point("spotLightShadows", lightState.spotShadow);
    point("rectAreaLights", lightState.rectArea);
    point("ltc_1", lightState.rectAreaLTC1);
    point("ltc_2", lightState.rectAreaLTC2);
    point("pointLights", lightState.point);
    point("pointLightShadows", lightState.pointShadow);
    point("hemisphereLights", lightState.hemi);
    point("directionalShadowMap", lightState.directionalShadowMap);
    point("directionalShadowMatrix", lightState.directionalShadowMatrix);
    point("spotShadowMap", lightState.spotShadowMap);
    point("spotShadowMatrix", lightState.spotShadowMatrix);
    point("pointShadowMap", lightState.pointShadowMap);
    point("pointShadowMatrix", lightState.pointShadowMatrix);
  }

  mp.currentProgram = program;
  // The old program's cached look-ups are dropped, and a null boundMap makes the next upload
  // rebuild its pairs.
  mp.uniformsList.clear();
  mp.boundMap = nullptr;
  mp.refreshLookups = WebGLMaterials::LookupCache{};
  mp.drawUniforms = DrawUniforms{};
  // An unusable program keeps empty look-ups; setProgram returns before it would use them.
  if (program->usable()) {
    const WebGLUniforms& programUniforms = *program->getUniforms();
    mp.uniformsList = WebGLUniforms::seqWithValue(programUniforms.seq, uniforms);
    mp.drawUniforms = DrawUniforms{programUniforms.find("projectionMatrix"),    programUniforms.find("logDepthBufFC"),
                                   programUniforms.find("cameraPosition"),      programUniforms.find("isOrthographic"),
                                   programUniforms.find("viewMatrix"),          programUniforms.find("receiveShadow"),
                                   programUniforms.find("toneMappingExposure"), programUniforms.find("center"),
                                   programUniforms.find("modelViewMatrix"),     programUniforms.find("normalMatrix"),
                                   programUniforms.find("modelMatrix")};
    // The leaf forms are kept where the uniform is a single value, for the direct path in
    // sendNodeMatrices.
    mp.drawUniforms.modelViewMatrixLeaf = dynamic_cast<SingleUniform*>(mp.drawUniforms.modelViewMatrix);
    mp.drawUniforms.normalMatrixLeaf = dynamic_cast<SingleUniform*>(mp.drawUniforms.normalMatrix);
    mp.drawUniforms.modelMatrixLeaf = dynamic_cast<SingleUniform*>(mp.drawUniforms.modelMatrix);
  }
  return program;
}

void WebGLRenderer::updateCommonMaterialProperties(MaterialProperties& mp, const WebGLParameters& parameters) {
  mp.outputEncoding = parameters.outputEncoding;
  mp.instancing = parameters.instancing;
  mp.skinning = parameters.skinning;
  mp.morphTargets = parameters.morphTargets;
  mp.morphNormals = parameters.morphNormals;
  mp.morphColors = parameters.morphColors;
  mp.morphTargetsCount = parameters.morphTargetsCount;
  mp.numClippingPlanes = parameters.numClippingPlanes;
  mp.numIntersection = parameters.numClipIntersection;
  mp.vertexAlphas = parameters.vertexAlphas;
  mp.vertexTangents = parameters.vertexTangents;
  mp.toneMapping = parameters.toneMapping;
}

void WebGLRenderer::deallocateMaterial(Material& material) {
  // The record may point at the properties about to go.
  repeatable_.valid = false;
  if (auto* mp = materialProperties_.get(material)) {
    material.removeEventListener("dispose", mp->disposeListener);
    if (mp->programs) {
      // Each program the material used is released in the cache.
      for (const auto& [key, program] : *mp->programs) programCache.releaseProgram(*program);
    }
    if (materialKinds_.of(material).shader) programCache.releaseShaderCache(material);
    materialProperties_.remove(material);
    // Its admitted draws are forgotten, so a later warm-up does not treat them as already made.
    std::erase_if(drawn_, [&](const DrawnKey& key) { return key.material == material.id; });
  }
  properties.remove(material);
}

// Builds programs ahead of drawing. The lights of visible nodes in the camera's layers set up a
// render state at depth 0, then every node's materials get their programs.
void WebGLRenderer::compile(const std::shared_ptr<Object3D>& scene, const Camera& camera) {
  currentRenderState_ = &renderStates.get(*scene, 0);
  currentRenderState_->init();
  renderStateStack_.push_back(currentRenderState_);
  scene->traverseVisible([&](Object3D& node) {
    if (auto* light = dynamic_cast<Light*>(&node); light && node.layers.test(camera.layers)) {
      auto pointer = std::static_pointer_cast<Light>(node.shared_from_this());
      currentRenderState_->pushLight(pointer);
      if (light->castShadow) currentRenderState_->pushShadow(pointer);
    }
  });
  currentRenderState_->setupLights();
  // traverse rather than traverseVisible, so the materials of invisible nodes get programs too.
  scene->traverse([&](Object3D& node) {
    if (node.material.isList()) {
      for (const auto& material : node.material.list()) {
        if (material) getProgram(*material, scene.get(), node);
      }
    } else if (!node.material.isNull()) {
      getProgram(*node.material.single(), scene.get(), node);
    }
  });
  renderStateStack_.pop_back();
  currentRenderState_ = renderStateStack_.empty() ? nullptr : renderStateStack_.back();
}

// Packs what decides a target's GL formats into one key: bit 0 marks a target, bits 1-8 hold the
// sample count, 9 depth, 10 stencil, 11 cube, 12-27 the texture format and 28-43 its type. Without
// the texture fields, 4 samples with depth and no stencil give 1 + 8 + 512 = 521. The default
// framebuffer gives 0.
int64_t WebGLRenderer::formatsOf(const RenderTarget* renderTarget) {
  if (renderTarget == nullptr) return 0;
  const RenderTarget& target = *renderTarget;
  int64_t formats = 1;
  formats |= (target.samples & 0xFF) << 1;
  formats |= int64_t{target.depthBuffer} << 9;
  formats |= int64_t{target.stencilBuffer} << 10;
  formats |= int64_t{target.isWebGLCubeRenderTarget} << 11;
  if (const Texture* texture = target.texture.get()) {
    formats |= (int64_t{texture->format} & 0xFFFF) << 12;
    formats |= (int64_t{texture->type} & 0xFFFF) << 28;
  }
  return formats;
}

bool WebGLRenderer::admitDraw(const WebGLProgram& program, const Material& material) {
  const DrawnKey key{program.id, material.id, targetFormats()};
  if (!warming_) {
    // insert reports a new key, so only the first draw of each program, material and target-format
    // combination is counted.
    if (drawn_.insert(key).second) ++firstDraws_;
    return true;
  }
  // During warm-up a combination already drawn is skipped, since drawing it again readies nothing.
  if (drawn_.contains(key)) return false;
  if (!warmBudgetLeft(true)) {
    ++warming_->pending;
    return false;
  }
  ++warming_->drawn;
  drawn_.insert(key);
  return true;
}

bool WebGLRenderer::warmBudgetLeft(bool forDraw) const {
  // The first new draw of a pass and the program it needs are always made, so that every pass gets on.
  const bool first = warming_->drawn == 0 && (forDraw || warming_->built == 0);
  // After the first, anything new is made only while the deadline lies ahead.
  return first || std::chrono::steady_clock::now() < warmDeadline_;
}

std::shared_ptr<RenderTarget> WebGLRenderer::warmStandIn(const std::shared_ptr<RenderTarget>& target) {
  // Small, as only the formats matter to what gets readied, not the size.
  constexpr int kWarmSize = 16;
  auto* original = dynamic_cast<WebGLRenderTarget*>(target.get());
  // When not warming, for a target that is not a WebGLRenderTarget, and for a cube target, the
  // target itself is drawn into.
  if (!warming_ || original == nullptr || original->isWebGLCubeRenderTarget) return target;
  // A target no pass has drawn into yet gets its GL objects as its first pass would make them: draws that sample
  // its texture then see the texture they will see in the shown frames.
  if (!properties.get(*original).contains("__webglFramebuffer")) textures.setupRenderTarget(*original);
  const int64_t formats = formatsOf(original);
  for (const auto& [kept, standIn] : warmTargets_) {
    if (kept == formats) return standIn;
  }
  // The clone keeps the kind and options, so its GL objects take the same formats; only its size
  // shrinks.
  std::shared_ptr<WebGLRenderTarget> standIn = original->clone();
  standIn->setSize(kWarmSize, kWarmSize);
  warmTargets_.emplace_back(formats, standIn);
  return standIn;
}

WebGLRenderer::WarmUp WebGLRenderer::warmUp(const std::shared_ptr<Object3D>& scene,
                                            const std::shared_ptr<Camera>& camera, double budgetMilliseconds) {
  // Nothing happens, and an empty result is returned, unless a WebGLRenderTarget is current and no
  // warm-up is running.
  if (dynamic_cast<WebGLRenderTarget*>(currentRenderTarget_.get()) == nullptr || warming_) return {};
  // The shown target is current again on every way out, and the next draw checks everything again.
  struct Restore {
    WebGLRenderer& renderer;
    std::shared_ptr<RenderTarget> target;
    int face;
    ~Restore() {
      renderer.warming_.reset();
      renderer.repeatable_.valid = false;
      renderer.setRenderTarget(target, face);
    }
  } restore{*this, currentRenderTarget_, currentActiveCubeFace_};
  warming_ = WarmUp{};
  // Example: a budget of 4.5 ms puts the deadline 4.5 ms from now. The first new draw and its
  // program are still made after that.
  warmDeadline_ = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                         std::chrono::duration<double, std::milli>(budgetMilliseconds));
  setRenderTarget(warmStandIn(currentRenderTarget_));
  // One ordinary render call, with the warm-up flag turning its drawing into readying.
  render(scene, camera);
  // The counters are copied into the result before Restore's destructor clears them.
  return *warming_;
}

void WebGLRenderer::dispose() {
  // Admitted draws are forgotten along with the record of the last draw.
  repeatable_.valid = false;
  drawn_.clear();
  for (const auto& [formats, standIn] : std::exchange(warmTargets_, {})) standIn->dispose();
  renderLists.dispose();
  renderStates.dispose();
  cubemaps.dispose();
  cubeuvmaps.dispose();
  objects.dispose();
  bindingStates.dispose();
  // Programs that materials still hold (every material not disposed, the shadow pass's own) and their vertex arrays
  // go with the renderer: the context may live on for another renderer.
  for (const std::shared_ptr<WebGLProgram>& program : std::exchange(programCache.programs, {})) program->destroy();
  // The cache's own data goes after its programs have been destroyed.
  programCache.dispose();
  // The target is disposed and dropped, so a later transmission pass would make a new one.
  if (transmissionRenderTarget_) {
    transmissionRenderTarget_->dispose();
    transmissionRenderTarget_.reset();
  }
  // The state cache's placeholders for unset samplers; nothing draws through this renderer any more.
  for (const int type : {GL::TEXTURE_2D, GL::TEXTURE_CUBE_MAP}) {
    // A zero name means the state cache made no placeholder of that type.
    if (const uint32_t texture = state.emptyTexture(type)) gl_.deleteTexture(texture);
  }
}

}  // namespace terravox::engine
