/*
 * Builds a flowing water mesh. The constructor starts an asynchronous set-up coroutine that reads
 * the option map with defaults and loads any missing normal map. The set-up then creates the
 * refractor, and a reflector when reflectivity is positive, builds a fog-aware shader material and
 * installs a before-render callback. That callback calls renderPasses each frame, which rewrites
 * the texture matrix, advances the two normal-map offsets held in the "config" uniform, and
 * renders the mirror and refraction images with the water hidden. A shared alive flag, cleared by
 * the destructor, lets the set-up stop after an await once the water is gone.
 */
#include "terravox/objects/Water.h"

#include <exception>
#include <string>
#include <utility>

#include "platform/Console.h"
#include "terravox/System.h"
#include "terravox/engine/cameras/Camera.h"
#include "terravox/engine/constants.h"
#include "terravox/engine/loaders/TextureLoader.h"
#include "terravox/engine/materials/ShaderMaterial.h"
#include "terravox/engine/math/Color.h"
#include "terravox/engine/math/Vector2.h"
#include "terravox/engine/math/Vector4.h"
#include "terravox/engine/renderers/WebGLRenderTarget.h"
#include "terravox/engine/renderers/WebGLRenderer.h"
#include "terravox/engine/renderers/shaders/UniformEntry.h"
#include "terravox/engine/renderers/shaders/UniformsLib.h"
#include "terravox/engine/renderers/shaders/UniformsMap.h"
#include "terravox/engine/renderers/shaders/UniformsUtils.h"
#include "terravox/engine/textures/Texture.h"
#include "terravox/objects/Reflector.h"
#include "terravox/objects/Refractor.h"
#include "terravox/objects/detail/ObjectShaderTexts.h"
#include "terravox/objects/detail/PlanarPass.h"

namespace terravox {

namespace {

// The option's value, or null when the map lacks it.
const platform::Value& option(const platform::ValueMap& options, const std::string& key) {
  // A function-local static, so the returned reference outlives the call; returning a local would
  // dangle.
  static const platform::Value none;
  const platform::Value* value = options.find(key);
  return value != nullptr ? *value : none;
}

// A missing or null option gives `fallback`; anything else goes through asDouble.
double numberOption(const platform::ValueMap& options, const std::string& key, double fallback) {
  const platform::Value& value = option(options, key);
  return value.isNull() ? fallback : value.asDouble();
}

// Render-target side length: a missing or null option gives 512, otherwise the integer value
// narrowed to int.
int sizeOption(const platform::ValueMap& options, const std::string& key) {
  const platform::Value& value = option(options, key);
  return value.isNull() ? 512 : static_cast<int>(value.asInt());
}

// The texture an option holds; null when absent. Anything else held there throws.
std::shared_ptr<engine::Texture> textureOption(const platform::ValueMap& options, const std::string& key) {
  const platform::Value& value = option(options, key);
  if (value.isNull()) return nullptr;
  // asObject yields null when the value holds something other than a Texture, which turns into the
  // error below.
  auto texture = value.asObject<engine::Texture>();
  if (!texture) throw platform::ValueError("The water's \"" + key + "\" is not a texture");
  return texture;
}

}  // namespace

// The flow clock reads System::currentMilliseconds, so flow timing follows the game's own
// millisecond clock.
Water::Water(std::shared_ptr<engine::BufferGeometry> geometry, const platform::ValueMap& options)
    : engine::Mesh(std::move(geometry)), flowClock([] { return System::currentMilliseconds(); }) {
  type = "Water";
  // The returned future is not kept. The completion handler acts only on failure: get() rethrows
  // the stored error so its message can be printed, and the water then stays without a material.
  init(this, alive_, options).onComplete([](const platform::Future<void>& setUp) {
    if (!setUp.hasError()) return;
    try {
      setUp.get();
    } catch (const std::exception& error) {
      platform::Console::print(error.what());
    }
  });
}

// The set-up coroutine holds its own copy of this shared flag, so after any await it sees false
// and returns without touching the destroyed water.
Water::~Water() {
  *alive_ = false;
}

const platform::ValueMap& Water::waterShader() {
  // Built once, on the first call; every later call returns the same map. objectShaderText throws
  // std::out_of_range if either water text is not embedded.
  static const platform::ValueMap shader{
      {"uniforms", platform::Value(std::make_shared<engine::UniformsMap>(
                       std::initializer_list<std::pair<std::string, engine::UniformEntry>>{
                           {"color", engine::UniformEntry(nullptr)},
                           {"reflectivity", engine::UniformEntry(0.0)},
                           {"tReflectionMap", engine::UniformEntry(nullptr)},
                           {"tRefractionMap", engine::UniformEntry(nullptr)},
                           {"tNormalMap0", engine::UniformEntry(nullptr)},
                           {"tNormalMap1", engine::UniformEntry(nullptr)},
                           {"textureMatrix", engine::UniformEntry(nullptr)},
                           {"config", engine::UniformEntry(engine::Vector4(0, 0, 0, 1))}}))},
      {"vertexShader", std::string(detail::objectShaderText("water_vert"))},
      {"fragmentShader", std::string(detail::objectShaderText("water_frag"))}};
  return shader;
}

// A coroutine. `options` is taken by value, so the map lives in the coroutine frame across the
// awaits below, after the constructor's reference is gone.
platform::Future<void> Water::init(Water* water, std::shared_ptr<bool> alive, platform::ValueMap options) {
  const platform::Value& colorOption = option(options, "color");
  // Defaults to white; any other value is handed to Color's constructor from a Value.
  const engine::Color color = colorOption.isNull() ? engine::Color(0xFFFFFF) : engine::Color(colorOption);
  const int textureWidth = sizeOption(options, "textureWidth");
  const int textureHeight = sizeOption(options, "textureHeight");
  const double clipBias = numberOption(options, "clipBias", 0.0);
  engine::Vector2 flowDirection(1, 0);
  // Defaults to (1, 0). A value that is present but not a Vector2 throws before any texture is
  // loaded.
  if (const platform::Value& given = option(options, "flowDirection"); !given.isNull()) {
    auto direction = given.asObject<engine::Vector2>();
    if (!direction) throw platform::ValueError("The water's \"flowDirection\" is not a Vector2");
    flowDirection.copy(*direction);
  }
  const double flowSpeed = numberOption(options, "flowSpeed", 0.03);
  const double reflectivity = numberOption(options, "reflectivity", 0.02);
  const double scale = numberOption(options, "scale", 1);
  const platform::Value& shaderOption = option(options, "shader");
  // A copy of either the caller's definition map or the built-in water shader.
  const platform::ValueMap shader = shaderOption.isNull() ? waterShader() : shaderOption.asMap();
  const std::shared_ptr<engine::Texture> flowMap = textureOption(options, "flowMap");

  std::shared_ptr<engine::Texture> normalMap0 = textureOption(options, "normalMap0");
  if (!normalMap0) {
    engine::TextureLoader loader;
    // Suspends until the image arrives; the water may be destroyed meanwhile.
    normalMap0 = co_await loader.loadAsync(std::string(normalMap0Path));
    // Stops before `water` is dereferenced if the destructor ran during the load; the same check
    // follows the second load.
    if (!*alive) co_return;
  }
  std::shared_ptr<engine::Texture> normalMap1 = textureOption(options, "normalMap1");
  if (!normalMap1) {
    engine::TextureLoader loader;
    normalMap1 = co_await loader.loadAsync(std::string(normalMap1Path));
    if (!*alive) co_return;
  }

  // Members are written only after both awaits, so a water destroyed mid-load is never touched.
  water->flowSpeed = flowSpeed;
  water->reflectivity = reflectivity;
  // With the default cycle of 0.15 this gives 0.075, the distance by which the two normal-map
  // offsets are kept apart.
  water->halfCycle = water->flowCycle * 0.5;

  // Both passes get the same image size and clip bias; their other options keep the passes' own
  // defaults.
  const platform::ValueMap passOptions{
      {"textureWidth", textureWidth}, {"textureHeight", textureHeight}, {"clipBias", clipBias}};
  if (reflectivity > 0) {
    // With a reflectivity of 0 or below there is no reflector and renderPasses skips the mirror
    // pass.
    water->reflector = std::make_shared<Reflector>(water->geometry, passOptions);
    // Its world matrix is the water's, copied before each pass.
    water->reflector->matrixAutoUpdate = false;
  }
  water->refractor = std::make_shared<Refractor>(water->geometry, passOptions);
  water->refractor->matrixAutoUpdate = false;

  auto material = std::make_shared<engine::ShaderMaterial>();
  // A definition without a usable "uniforms" map falls back to an empty one, so the merge still
  // yields the fog uniforms.
  const auto shaderUniforms = option(shader, "uniforms").asObject<engine::UniformsMap>();
  const engine::UniformsMap empty;
  material->uniforms =
      engine::mergeUniforms({engine::UniformsLib::get("fog"), shaderUniforms ? shaderUniforms.get() : &empty});
  material->vertexShader = option(shader, "vertexShader").asString();
  material->fragmentShader = option(shader, "fragmentShader").asString();
  material->transparent = true;
  material->fog = true;

  // Exactly one of the two added uniforms exists: "tFlowMap" with the USE_FLOWMAP define, or the
  // constant "flowDirection" without it.
  if (flowMap) {
    (*material->defines)["USE_FLOWMAP"] = "";
    material->uniforms->setNewEntry("tFlowMap", flowMap);
  } else {
    material->uniforms->setNewEntry("flowDirection", flowDirection);
  }

  // Repeat wrapping lets the ever-growing offsets tile the normal maps instead of clamping at
  // their edges.
  normalMap0->wrapS = engine::RepeatWrapping;
  normalMap0->wrapT = engine::RepeatWrapping;
  normalMap1->wrapS = engine::RepeatWrapping;
  normalMap1->wrapT = engine::RepeatWrapping;

  // Each name looked up below must exist in the merged map, so a custom "shader" has to declare
  // all of them.
  engine::UniformsMap& uniforms = *material->uniforms;
  // Without a reflector "tReflectionMap" stays unset: the renderer binds its black placeholder to it.
  if (water->reflector) uniforms.at("tReflectionMap").setValue(water->reflector->getRenderTarget()->texture);
  uniforms.at("tRefractionMap").setValue(water->refractor->getRenderTarget()->texture);
  uniforms.at("tNormalMap0").setValue(normalMap0);
  uniforms.at("tNormalMap1").setValue(normalMap1);
  uniforms.at("color").setValue(color);
  uniforms.at("reflectivity").setValue(reflectivity);
  // updateTextureMatrix rewrites this same matrix object each frame and never sets the uniform
  // again.
  uniforms.at("textureMatrix").setValue(water->textureMatrix);
  // Starts the offsets half a cycle apart; with defaults: (0, 0.075, 0.075, 1). updateFlow later
  // reads and writes x and y here.
  uniforms.at("config").setValue(engine::Vector4(0.0, water->halfCycle, water->halfCycle, scale * 1.0));

  // Assigned last, so the mesh only gets a material once every uniform is in place.
  water->material = material;
  // The raw pointer is safe to hold here because the callback is the water's own member and dies
  // with it. The passes run only when both a renderer and a camera are given; the scene may be
  // null and is passed on unchanged.
  water->onBeforeRender = [water](const platform::ValueMap& values) {
    const detail::BeforeRenderArguments arguments = detail::beforeRenderArguments(values);
    if (arguments.renderer && arguments.camera)
      water->renderPasses(*arguments.renderer, arguments.scene, *arguments.camera);
  };
}

void Water::updateTextureMatrix(const engine::Camera& camera) {
  // Uses matrixWorld as it stands, so it reflects the world matrix's last update before this draw.
  detail::setTextureMatrix(*textureMatrix, camera.projectionMatrix, camera.matrixWorldInverse, matrixWorld);
}

void Water::updateFlow() {
  // Does nothing unless the material is a ShaderMaterial.
  const auto material = std::dynamic_pointer_cast<engine::ShaderMaterial>(this->material.single());
  if (!material) return;
  const std::shared_ptr<engine::Vector4> config = material->uniforms->at("config").value().vector4();
  const double delta = flowClock.getDelta();
  // Offset 1 is rebuilt from offset 0 on every call; the stored y is never read back.
  double offset0 = config->x.toDouble() + flowSpeed * delta;
  double offset1 = offset0 + halfCycle;
  // Each offset jumps back only where its map weighs nothing in the blend: the first at the cycle's end, the
  // second when the first passes half the cycle.
  if (offset0 >= flowCycle) {
    // Example with cycle 0.15, speed 0.03: x = 0.14 and delta 0.5 give 0.155, so offsets restart
    // at (0, 0.075).
    offset0 = 0;
    offset1 = halfCycle;
  } else if (offset1 >= flowCycle) {
    // Example: x = 0.08 and delta 0.1 give offset0 0.083 and offset1 0.158, which wraps to 0.008.
    offset1 = offset1 - flowCycle;
  }
  config->x = offset0;
  config->y = offset1;
}

void Water::renderPasses(engine::WebGLRenderer& renderer, const std::shared_ptr<engine::Object3D>& scene,
                         const engine::Camera& camera) {
  // Runs first so the water shader projects into this frame's camera.
  updateTextureMatrix(camera);
  updateFlow();
  // Hidden while the passes render, so it never shows in its own images; shown again on every way out.
  struct Hidden {
    Water& water;
    ~Hidden() { water.visible = true; }
  } hidden{*this};
  // The guard restores true rather than the earlier value; this only runs while the water is being
  // drawn, so it was visible.
  visible = false;
  // Both passes have matrixAutoUpdate off, so they take the water's world matrix here before
  // rendering.
  if (reflector) reflector->matrixWorld.copy(matrixWorld);
  refractor->matrixWorld.copy(matrixWorld);
  // Mirror first, then refraction. Both render the scene with this camera while the water is
  // hidden.
  if (reflector) reflector->renderMirror(renderer, scene, camera);
  refractor->renderRefraction(renderer, scene, camera);
}

}  // namespace terravox
