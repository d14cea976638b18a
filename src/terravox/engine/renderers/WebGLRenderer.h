#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <unordered_set>
#include <vector>

#include "platform/Value.h"
#include "terravox/engine/WeakMap.h"
#include "terravox/engine/WeakMapKey.h"
#include "terravox/engine/math/Frustum.h"
#include "terravox/engine/math/Matrix4.h"
#include "terravox/engine/math/Plane.h"
#include "terravox/engine/math/Vector2.h"
#include "terravox/engine/math/Vector3.h"
#include "terravox/engine/math/Vector4.h"
#include "terravox/engine/renderers/Renderer.h"
#include "terravox/engine/renderers/detail/KindTable.h"
#include "terravox/engine/renderers/webgl/ProgramRenderer.h"
#include "terravox/engine/renderers/webgl/WebGLAttributes.h"
#include "terravox/engine/renderers/webgl/WebGLBackground.h"
#include "terravox/engine/renderers/webgl/WebGLBindingStates.h"
#include "terravox/engine/renderers/webgl/WebGLBufferRenderer.h"
#include "terravox/engine/renderers/webgl/WebGLCapabilities.h"
#include "terravox/engine/renderers/webgl/WebGLClipping.h"
#include "terravox/engine/renderers/webgl/WebGLCubeMaps.h"
#include "terravox/engine/renderers/webgl/WebGLCubeUVMaps.h"
#include "terravox/engine/renderers/webgl/WebGLExtensions.h"
#include "terravox/engine/renderers/webgl/WebGLGeometries.h"
#include "terravox/engine/renderers/webgl/WebGLIndexedBufferRenderer.h"
#include "terravox/engine/renderers/webgl/WebGLInfo.h"
#include "terravox/engine/renderers/webgl/WebGLMaterials.h"
#include "terravox/engine/renderers/webgl/WebGLMorphtargets.h"
#include "terravox/engine/renderers/webgl/WebGLObjects.h"
#include "terravox/engine/renderers/webgl/WebGLPrograms.h"
#include "terravox/engine/renderers/webgl/WebGLProperties.h"
#include "terravox/engine/renderers/webgl/WebGLRenderLists.h"
#include "terravox/engine/renderers/webgl/WebGLRenderStates.h"
#include "terravox/engine/renderers/webgl/WebGLShadowMap.h"
#include "terravox/engine/renderers/webgl/WebGLState.h"
#include "terravox/engine/renderers/webgl/WebGLTextures.h"
#include "terravox/engine/renderers/webgl/WebGLUtils.h"

namespace terravox_gl {
class OpenGLContextDesktop;
}

namespace terravox::engine {

class BufferGeometry;
class Camera;
class Material;
class Object3D;
class RenderTarget;
class Scene;
class UniformEntry;
class UniformsMap;
class WebGLProgram;
class WebGLRenderTarget;
class SingleUniform;
class WebGLUniformsHelper;

// The one object everything is drawn through. The game page makes it once on the context the plug-in made current
// (with "width", "height", "gl" and "antialias"), sets the pixel ratio and size, switches shadows on, makes its
// multisampled target current and calls `render` every frame; the effects render their own views into their own
// targets from inside a frame. It owns every GL manager, made in a fixed order at construction, and keeps what it
// knows of materials, textures, targets and geometries in side tables that empty on the objects' "dispose".
//
// A render call culls the tree into a render list and its lights into a render state (per scene and nesting depth),
// sorts, runs the shadow pass, clears through the background, sets up the lights and draws the opaque, the
// transmissive and the transparent items; when there are transmissive items, the opaque ones are first drawn into a
// transmission target of the drawing-buffer size, whose texture the transmissive materials sample. A draw picks or
// builds the material's program (running the material's compile hook before a new one is built) and uploads only
// the uniforms that changed. A scene's `onBeforeRender` runs at the start of its render call with "renderer",
// "scene", "camera" and "renderTarget"; a node's before each of its draws with "renderer", "object", "scene",
// "camera", "geometry", "material" and "group" (null without one). A program that failed to build is skipped at
// draw time. Construction throws std::invalid_argument for a missing
// or mistyped option; getRenderTargetGLTexture throws std::logic_error for a target that was never made current;
// a light of an unknown kind makes `render` throw std::runtime_error. UI thread only.
class WebGLRenderer : public Renderer,
                      public ProgramRenderer,
                      public WebGLBackground::Clearing,
                      public platform::DynamicObject {
 private:
  // A share of the gl object when a shared pointer owns it (as OpenGLContextES::getContext's does), so that a
  // renderer made from a temporary keeps it; destroyed after every manager that uses it. A gl object owned
  // otherwise (the tests' recording ones) must outlive the renderer.
  std::shared_ptr<terravox_gl::OpenGLContextDesktop> glOwner_;
  terravox_gl::OpenGLContextDesktop& gl_;

 public:
  platform::ValueMap parameters;
  // The gl object comes beside the options map, which holds plain values only.
  WebGLRenderer(terravox_gl::OpenGLContextDesktop& gl, const platform::ValueMap& parameters);
  WebGLRenderer(const WebGLRenderer&) = delete;
  WebGLRenderer& operator=(const WebGLRenderer&) = delete;
  ~WebGLRenderer() override;

  // Renderer
  std::shared_ptr<RenderTarget> getRenderTarget() const override { return currentRenderTarget_; }
  void setRenderTarget(std::shared_ptr<RenderTarget> target, int activeCubeFace = 0,
                       int activeMipmapLevel = 0) override;
  void render(const std::shared_ptr<Object3D>& scene, const std::shared_ptr<Camera>& camera) override;

  // ProgramRenderer
  terravox_gl::OpenGLContextDesktop& programGl() override { return gl_; }
  bool checkShaderErrors() const override { return true; }
  int outputEncoding() const override { return outputEncodingValue; }
  bool hasCurrentRenderTarget() const override { return currentRenderTarget_ != nullptr; }
  int programToneMapping() const override { return toneMapping; }
  bool shadowMapEnabled() const override { return shadowMap.enabled; }
  int shadowMapType() const override { return shadowMap.type; }
  bool physicallyCorrectLights() const override { return false; }

  // WebGLBackground::Clearing (and Renderer)
  bool autoClear() const override { return autoClearValue; }
  void setAutoClear(bool value) override { autoClearValue = value; }
  void clearAll() override { clear(true); }

  void setPixelRatio(double value);
  double getPixelRatio() const { return pixelRatio_; }
  void setSize(double width, double height);
  void setViewport(double width, double height);
  double width() const { return width_; }
  double height() const { return height_; }
  Vector2& getDrawingBufferSize(Vector2& target) const;

  int getActiveCubeFace() const { return currentActiveCubeFace_; }
  int getActiveMipmapLevel() const { return 0; }
  // The GL texture name of the target's colour texture, for the plug-in.
  uint32_t getRenderTargetGLTexture(const RenderTarget& renderTarget);

  // Clears depth and stencil, and colour when `color`, of the bound framebuffer.
  void clear(bool color = true);

  // Builds the programs of every material in the tree without drawing.
  void compile(const std::shared_ptr<Object3D>& scene, const Camera& camera);
  // Draws one object with one material (and one group of a multi-material geometry); `scene` may be null.
  void renderBufferDirect(Camera& camera, Object3D* scene, BufferGeometry& geometry, Material& material,
                          Object3D& object, const std::optional<BufferGeometry::DrawGroup>& group);

  void dispose();

  // What a warm-up pass found: the draws it made of combinations never drawn before, and how many more it left for
  // a later pass once its budget was spent.
  struct WarmUp {
    int drawn = 0;
    int built = 0;
    int pending = 0;
  };
  // Readies what drawing `scene` from `camera` will first need, without showing anything: the scene (its nested
  // passes included) is drawn into a small stand-in of the current render target, with the same formats and
  // samples. Of its draws only those whose combination of program, material and target formats no draw has used
  // yet are made, and the programs they need built, while `budgetMilliseconds` from the start of the pass last
  // (the first such draw and its program always go ahead); the rest count as pending. A driver finishes a program for
  // the state of its first draw (llvmpipe generates the machine code then), which is the slow step; made here a
  // few at a time, it spares the shown frames that stall. Without a current render target, or during another
  // warm-up, it does nothing.
  WarmUp warmUp(const std::shared_ptr<Object3D>& scene, const std::shared_ptr<Camera>& camera,
                double budgetMilliseconds);
  // Whether a warm-up pass is under way.
  bool warming() const { return warming_.has_value(); }
  // The target a pass meant for `target` draws into: during a warm-up pass, a small stand-in with the same formats
  // and samples (one per kind of target, kept), so that the pass readies the same combinations without clearing,
  // drawing or resolving the full-size target, which keeps what the shown frames drew into it; outside a warm-up
  // pass, and for a cube target, `target` itself. A target no pass has drawn into yet gets its GL objects first, so
  // that draws sampling its texture see the texture they will see in the shown frames. The transmission pass, the
  // shadow pass and the planar reflection and refraction draw through it.
  std::shared_ptr<RenderTarget> warmStandIn(const std::shared_ptr<RenderTarget>& target);
  // How many draws outside warm-up passes used a combination of program, material and target formats that no draw
  // had used before; for tests and profiling.
  int64_t firstDraws() const { return firstDraws_; }

  // How many draws of the last render call (or of the one under way) repeated the draw before them and so skipped
  // the program, vertex-array and material-settings checks; for tests and profiling.
  int64_t repeatedDraws() const { return repeatedDraws_; }

  // The target the opaque items are drawn into for transmissive materials to sample; null until a frame first has
  // a transmissive item.
  const std::shared_ptr<WebGLRenderTarget>& transmissionRenderTarget() const { return transmissionRenderTarget_; }

  bool alpha = false;
  bool antialias = false;
  bool premultipliedAlpha = true;
  bool autoClearValue = true;
  int outputEncodingValue = 3000;
  std::vector<Plane> clippingPlanes;

  // The managers, in the order they are made.
  WebGLExtensions extensions;
  WebGLCapabilities capabilities;
  WebGLUtils utils;
  WebGLState state;
  WebGLInfo info;
  WebGLProperties properties;
  WebGLTextures textures;
  WebGLCubeMaps cubemaps;
  WebGLCubeUVMaps cubeuvmaps;
  WebGLAttributes attributes;
  WebGLBindingStates bindingStates;
  WebGLGeometries geometries;
  WebGLObjects objects;
  WebGLMorphtargets morphtargets;
  WebGLClipping clipping;
  WebGLPrograms programCache;
  WebGLMaterials materials;
  WebGLRenderLists renderLists;
  WebGLRenderStates renderStates;
  WebGLBackground background;
  WebGLBufferRenderer bufferRenderer;
  WebGLIndexedBufferRenderer indexedBufferRenderer;
  WebGLShadowMap shadowMap;

 private:
  // A program's per-draw uniforms, found by name once when a material takes the program; null where it has none.
  struct DrawUniforms {
    WebGLUniformsHelper* projectionMatrix = nullptr;
    WebGLUniformsHelper* logDepthBufFC = nullptr;
    WebGLUniformsHelper* cameraPosition = nullptr;
    WebGLUniformsHelper* isOrthographic = nullptr;
    WebGLUniformsHelper* viewMatrix = nullptr;
    WebGLUniformsHelper* receiveShadow = nullptr;
    WebGLUniformsHelper* toneMappingExposure = nullptr;
    WebGLUniformsHelper* center = nullptr;
    WebGLUniformsHelper* modelViewMatrix = nullptr;
    WebGLUniformsHelper* normalMatrix = nullptr;
    WebGLUniformsHelper* modelMatrix = nullptr;
    // The same three when they are plain matrix leaves, which take a matrix without a value around it.
    SingleUniform* modelViewMatrixLeaf = nullptr;
    SingleUniform* normalMatrixLeaf = nullptr;
    SingleUniform* modelMatrixLeaf = nullptr;
  };

  // The kinds of node and material that a frame and a draw tell apart.
  struct ObjectKinds {
    bool scene = false;
    bool light = false;
    bool mesh = false;
    bool skinnedMesh = false;
    bool line = false;
    bool lineSegments = false;
    bool lineLoop = false;
    bool points = false;
    bool sprite = false;
  };
  struct MaterialKinds {
    bool shader = false;
    bool standard = false;
    bool phong = false;
    bool basic = false;
    bool sprite = false;
  };
  static ObjectKinds classifyObject(const Object3D& object);
  static MaterialKinds classifyMaterial(const Material& material);

  // What the renderer keeps for one material: the programs built for it by cache key, the one in use, its uniform
  // map and what the program was built for.
  struct MaterialProperties {
    // What every draw that does not repeat the one before reads, kept together: the checks of what the program was
    // built for, the program, the uniform map and its bound entries, the per-draw uniforms and the refresh's
    // look-ups. A material switch then touches a few cache lines of this record rather than most of them.
    std::optional<int64_t> version;
    std::shared_ptr<WebGLProgram> currentProgram;
    std::shared_ptr<UniformsMap> uniforms;
    std::shared_ptr<const void> fog;
    std::shared_ptr<Texture> envMap;
    int64_t lightsStateVersion = -1;
    std::optional<int> numClippingPlanes;
    int numIntersection = 0;
    int outputEncoding = 3000;
    int morphTargetsCount = 0;
    int toneMapping = 0;
    std::optional<bool> receiveShadow;
    bool needsLights = false;
    bool instancing = false;
    bool skinning = false;
    bool morphTargets = false;
    bool morphNormals = false;
    bool morphColors = false;
    bool vertexAlphas = false;
    bool vertexTangents = false;
    // The entries of `uniforms` that `uniformsList` uploads, in its order, found by name once: valid while
    // `boundMap` is the uniform map and its version is `boundVersion` (getProgram clears `boundMap` when it makes
    // a new list).
    const UniformsMap* boundMap = nullptr;
    uint64_t boundVersion = 0;
    std::vector<std::pair<WebGLUniformsHelper*, UniformEntry*>> boundUniforms;
    DrawUniforms drawUniforms;
    // The entries the material refresh found by name in `uniforms` (getProgram clears it with a new map).
    WebGLMaterials::LookupCache refreshLookups;
    // Read only when a program is chosen or the material goes away.
    std::shared_ptr<std::vector<std::pair<std::string, std::shared_ptr<WebGLProgram>>>> programs;
    std::vector<std::shared_ptr<class WebGLUniformsHelper>> uniformsList;
    EventDispatcher::ListenerId disposeListener = 0;
  };

  // What a list walk's draw leaves for the next draw to repeat. The next draw repeats it when it draws the same
  // geometry with the same material (same version) on a node of the same type, within the same walk: between two
  // draws of one walk only the renderer's own code runs (a node's before-render callback, the one way in for other
  // code, ends the run), so the program, the vertex array, the index buffer and the material's GL settings the
  // first draw settled are still in place, and only what belongs to the node is sent: its matrices, its shadow
  // switch, its morph weights, a sprite's centre and the face winding of a mirrored node.
  struct RepeatableDraw {
    bool valid = false;
    const Material* material = nullptr;
    int64_t materialId = 0;
    int64_t materialVersion = 0;
    const BufferGeometry* geometry = nullptr;
    const std::type_info* objectType = nullptr;
    const Object3D* scene = nullptr;
    const Camera* camera = nullptr;
    ObjectKinds kinds;
    MaterialProperties* properties = nullptr;
    WebGLProgram* program = nullptr;
    bool morph = false;
    bool spriteCenter = false;
    bool frontFaceCW = false;
    bool wireframe = false;
    BaseWebGLBufferRenderer* bufferRenderer = nullptr;
    double rangeFactor = 1;
    double dataCount = 0;
    // The span the draw covered when it had no group: the next ungrouped draw covers the same.
    bool grouped = true;
    double drawStart = 0;
    double drawCount = 0;
  };
  // What setProgram tells the draw about the program it settled, for the draw to be repeated.
  struct ProgramOutcome {
    MaterialProperties* properties = nullptr;
    bool morph = false;
    bool spriteCenter = false;
    // False when the next draw must run the program checks again even with the same inputs (a skinned node, whose
    // bone uniforms are its own, or a program that asks for a check on every draw).
    bool repeatable = false;
    // True when the program was looked up (and perhaps built, running the material's compile hook).
    bool programLookedUp = false;
  };

  // A draw's combination of program, material and target formats (see warmUp).
  struct DrawnKey {
    int64_t program;
    int64_t material;
    int64_t targetFormats;
    bool operator==(const DrawnKey&) const = default;
  };
  struct DrawnKeyHash {
    size_t operator()(const DrawnKey& key) const {
      const std::hash<int64_t> hash;
      return hash(key.program) ^ (hash(key.material) * 0x9E3779B97F4A7C15ULL) ^ (hash(key.targetFormats) << 1);
    }
  };

  // The current render target's formats, samples and buffers in one number; 0 for none.
  int64_t targetFormats() const { return formatsOf(currentRenderTarget_.get()); }
  static int64_t formatsOf(const RenderTarget* target);
  // Whether a draw with the program and material goes ahead: always outside a warm-up pass (counting a first
  // draw); in one, only a combination not drawn before, while the budget lasts.
  bool admitDraw(const WebGLProgram& program, const Material& material);
  // During a warm-up pass: whether it may still make a new draw (`forDraw`) or build a new program.
  bool warmBudgetLeft(bool forDraw) const;
  void projectObject(const std::shared_ptr<Object3D>& object, const Camera& camera);
  // `listCallbacks` is the callback count when the list was filled (see callbacksRun_).
  void renderScene(WebGLRenderList& renderList, Object3D& scene, Camera& camera, uint64_t listCallbacks);
  void renderTransmissionPass(const std::vector<RenderItem*>& opaque, Object3D& scene, Camera& camera,
                              uint64_t listCallbacks);
  void renderObjects(const std::vector<RenderItem*>& items, Object3D& scene, Camera& camera, uint64_t listCallbacks);
  void renderObject(Object3D& object, Object3D& scene, Camera& camera, BufferGeometry& geometry, Material& material,
                    const std::optional<BufferGeometry::DrawGroup>& group);
  // The draw behind renderBufferDirect; `repeatable` lets it repeat the previous draw of the walk and leave its own
  // for the next.
  void drawObject(Camera& camera, Object3D* scene, BufferGeometry& geometry, Material& material, Object3D& object,
                  const std::optional<BufferGeometry::DrawGroup>& group, bool repeatable);
  bool repeats(const Camera& camera, const Object3D* scene, const BufferGeometry& geometry, const Material& material,
               const Object3D& object) const;
  void repeatDraw(BufferGeometry& geometry, Object3D& object, const std::optional<BufferGeometry::DrawGroup>& group);
  // The node's model-view, normal and model matrices, each sent only when it differs from what its uniform holds.
  void sendNodeMatrices(const DrawUniforms& nodes, Object3D& object);
  WebGLProgram* setProgram(Camera& camera, Object3D* scene, BufferGeometry& geometry, Material& material,
                           Object3D& object, ProgramOutcome* outcome = nullptr);
  std::shared_ptr<WebGLProgram> getProgram(Material& material, Object3D* scene, Object3D& object);
  void updateCommonMaterialProperties(MaterialProperties& properties, const WebGLParameters& parameters);
  MaterialProperties& materialProperties(Material& material);
  // Sends the material's uniform entries that ask for it (and every sampler) to the program, as
  // WebGLUniforms::upload does, through the entries bound once per list and map version.
  void uploadMaterialUniforms(MaterialProperties& properties);
  void deallocateMaterial(Material& material);
  Scene& sceneOrEmpty(Object3D* scene);
  WebGLRenderState& renderState();

  double width_;
  double height_;
  double pixelRatio_ = 1;
  Vector4 viewport_;
  Vector4 scissor_;
  bool scissorTest_ = false;
  Vector4 currentViewport_{0, 0, 0, 1};
  Vector4 currentScissor_{0, 0, 0, 1};
  bool currentScissorTest_ = false;
  std::shared_ptr<RenderTarget> currentRenderTarget_;
  int currentActiveCubeFace_ = 0;
  int64_t currentMaterialId_ = -1;
  const Camera* currentCamera_ = nullptr;
  Frustum frustum_;
  Matrix4 projScreenMatrix_;
  bool clippingEnabled_ = false;
  Vector3 tempPosition_;
  Vector2 tempSize_;
  std::shared_ptr<WebGLRenderTarget> transmissionRenderTarget_;
  std::shared_ptr<Scene> emptyScene_;
  std::vector<WebGLRenderList*> renderListStack_;
  std::vector<WebGLRenderState*> renderStateStack_;
  WebGLRenderList* currentRenderList_ = nullptr;
  WebGLRenderState* currentRenderState_ = nullptr;
  WeakMap<WeakMapKey, MaterialProperties> materialProperties_;
  RepeatableDraw repeatable_;
  // How many node callbacks (before-render hooks) have run: the only way for other code to run between filling a
  // list and drawing it. A list walk that sees the count unchanged since the list was filled knows every item still
  // passes the camera's layer test it passed then.
  uint64_t callbacksRun_ = 0;
  // True while renderObjects walks a list: only its draws may repeat one another.
  bool inListWalk_ = false;
  int64_t repeatedDraws_ = 0;
  std::unordered_set<DrawnKey, DrawnKeyHash> drawn_;
  int64_t firstDraws_ = 0;
  // Set while a warm-up pass runs: what it found so far, and how many new draws it may still make.
  std::optional<WarmUp> warming_;
  std::chrono::steady_clock::time_point warmDeadline_;
  // The warm-up stand-ins by the formats they stand in for.
  std::vector<std::pair<int64_t, std::shared_ptr<WebGLRenderTarget>>> warmTargets_;
  detail::KindTable<Object3D, ObjectKinds> objectKinds_{&classifyObject};
  // The same answers for the scene argument of a draw, asked beside every node's: a table of its own keeps both
  // tables' previous answer right.
  detail::KindTable<Object3D, ObjectKinds> sceneKinds_{&classifyObject};
  detail::KindTable<Material, MaterialKinds> materialKinds_{&classifyMaterial};
  // Expires with the renderer, so that material listeners left behind know it is gone.
  std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

}  // namespace terravox::engine
