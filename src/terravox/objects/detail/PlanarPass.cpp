/*
 * Stateless helpers for the planar reflection and refraction passes. They build the matrix that
 * projects a surface into a camera's image and rewrite a projection's near plane to lie on that
 * surface. They also unpack before-render arguments and render into an off-screen target with the
 * renderer's switches restored afterwards. Finally, they turn an option map into a render target
 * and a shader material. Each function works only on its arguments.
 */
#include "terravox/objects/detail/PlanarPass.h"

#include <stdexcept>
#include <string>

#include "terravox/engine/cameras/Camera.h"
#include "terravox/engine/constants.h"
#include "terravox/engine/core/Object3D.h"
#include "terravox/engine/materials/ShaderMaterial.h"
#include "terravox/engine/math/Matrix4.h"
#include "terravox/engine/math/Plane.h"
#include "terravox/engine/math/Vector4.h"
#include "terravox/engine/renderers/RenderTarget.h"
#include "terravox/engine/renderers/WebGLRenderTarget.h"
#include "terravox/engine/renderers/WebGLRenderTargetOptions.h"
#include "terravox/engine/renderers/WebGLRenderer.h"
#include "terravox/engine/renderers/shaders/UniformsMap.h"
#include "terravox/engine/renderers/shaders/UniformsUtils.h"

namespace terravox::detail {

namespace {

// -1, 0 or 1; a zero component leaves the corner of the frustum on the axis.
double sign(double value) {
  // Bool subtraction gives -1, 0 or 1; NaN compares false both ways and yields 0.
  return static_cast<double>((value > 0) - (value < 0));
}

}  // namespace

void setTextureMatrix(engine::Matrix4& target, const engine::Matrix4& projection, const engine::Matrix4& viewInverse,
                      const engine::Matrix4& world) {
  // Read as rows, this is B: x becomes 0.5x + 0.5w, so after the divide clip x = -1 lands on 0 and
  // x = 1 on 1, and likewise for y and z.
  target.set(0.5, 0.0, 0.0, 0.5, 0.0, 0.5, 0.0, 0.5, 0.0, 0.0, 0.5, 0.5, 0.0, 0.0, 0.0, 1.0);
  // Each multiply appends on the right, giving B x projection x view x world: vertices go to
  // world, then view, then clip, then texture space.
  target.multiply(projection);
  target.multiply(viewInverse);
  target.multiply(world);
}

void makeNearPlaneOblique(engine::Matrix4& projection, const engine::Plane& viewPlane, double clipBias,
                          engine::Vector4& clip, engine::Vector4& q) {
  // Indexed as column-major elements: p[0] and p[5] scale x and y, p[8] and p[9] are the
  // off-centre terms, and p[10] and p[14] map view z to clip z.
  const auto& p = projection.elements;
  // The corner of the view frustum opposite the plane, in clip space turned back into view space.
  const double qx = (sign(viewPlane.normal.x) + p[8]) / p[0];
  const double qy = (sign(viewPlane.normal.y) + p[9]) / p[5];
  const double qz = -1.0;
  // The w of the clip-space corner (sx, sy, 1, 1) turned back into view space through the
  // projection's z terms.
  const double qw = (1.0 + p[10]) / p[14];
  q.set(qx, qy, qz, qw);
  // Scales the plane so that its dot product with the corner q is 2. The new z row then maps q
  // onto the far plane, and the frustum stays closed at the far end.
  const double scale =
      2.0 / (viewPlane.normal.x * qx + viewPlane.normal.y * qy + viewPlane.normal.z * qz + viewPlane.constant * qw);
  clip.set(viewPlane.normal.x * scale, viewPlane.normal.y * scale, viewPlane.normal.z * scale,
           viewPlane.constant * scale);
  auto& elements = projection.elements;
  // Elements 2, 6, 10 and 14 form the z row of the column-major matrix; only that row changes.
  elements[2] = static_cast<float>(clip.x.toDouble());
  elements[6] = static_cast<float>(clip.y.toDouble());
  // Adding 1 cancels the -1 that a perspective w row carries in z. Subtracting clipBias moves the
  // clipping plane slightly off the surface.
  elements[10] = static_cast<float>(clip.z.toDouble() + 1.0 - clipBias);
  elements[14] = static_cast<float>(clip.w.toDouble());
}

// Each entry stays null when the key is absent or holds another type, since asObject then yields
// null.
BeforeRenderArguments beforeRenderArguments(const platform::ValueMap& values) {
  BeforeRenderArguments arguments;
  if (const platform::Value* renderer = values.find("renderer")) {
    arguments.renderer = renderer->asObject<engine::WebGLRenderer>();
  }
  if (const platform::Value* scene = values.find("scene")) arguments.scene = scene->asObject<engine::Object3D>();
  if (const platform::Value* camera = values.find("camera")) arguments.camera = camera->asObject<engine::Camera>();
  return arguments;
}

void renderIntoTarget(engine::WebGLRenderer& renderer, const std::shared_ptr<engine::Object3D>& scene,
                      const std::shared_ptr<engine::Camera>& camera,
                      const std::shared_ptr<engine::RenderTarget>& target, bool writableDepth) {
  // Restores what the pass changed on every way out, so a failing nested render leaves the frame's target intact.
  struct Saved {
    // Declared before `target`, so the reference is bound before the default initialisers below
    // read the renderer's current state.
    engine::WebGLRenderer& renderer;
    std::shared_ptr<engine::RenderTarget> target = renderer.getRenderTarget();
    bool xrEnabled = renderer.xr.enabled;
    bool shadowAutoUpdate = renderer.shadowMap.autoUpdate;
    ~Saved() {
      renderer.xr.enabled = xrEnabled;
      renderer.shadowMap.autoUpdate = shadowAutoUpdate;
      // Making the previous target current again also sets its own viewport (the renderer's, for none).
      renderer.setRenderTarget(target);
    }
  } saved{renderer};
  // Changed only after `saved` has captured the old values, so the destructor can put them back.
  renderer.xr.enabled = false;
  renderer.shadowMap.autoUpdate = false;
  // During a warm-up pass, into a small stand-in: `target` keeps the image the shown frame drew.
  renderer.setRenderTarget(renderer.warmStandIn(target));
  // Depth writes are turned on so that both the clear and the render can write depth, whatever
  // mask an earlier draw left.
  if (writableDepth) renderer.state.buffers().depth.setMask(true);
  // With autoClear on, render clears by itself; otherwise the old image is cleared here.
  if (!renderer.autoClear()) renderer.clear();
  renderer.render(scene, camera);
}

PlanarOptions readPlanarOptions(const platform::ValueMap& options, const platform::ValueMap& defaultShader) {
  PlanarOptions read;
  const platform::Value* color = options.find("color");
  // A missing or null colour gives 0x7F7F7F; any other value is kept as given, unconverted.
  read.color = color != nullptr && !color->isNull() ? *color : platform::Value(0x7F7F7F);
  if (const platform::Value* width = options.find("textureWidth"); width && !width->isNull()) {
    read.textureWidth = static_cast<int>(width->asInt());
  }
  if (const platform::Value* height = options.find("textureHeight"); height && !height->isNull()) {
    read.textureHeight = static_cast<int>(height->asInt());
  }
  if (const platform::Value* bias = options.find("clipBias"); bias && !bias->isNull()) read.clipBias = bias->asDouble();
  const platform::Value* shader = options.find("shader");
  // Copies either the caller's definition or `defaultShader`.
  read.shader = shader != nullptr && !shader->isNull() ? shader->asMap() : defaultShader;
  if (const platform::Value* samples = options.find("multisample"); samples && !samples->isNull()) {
    read.multisample = samples->asInt();
  }
  return read;
}

std::shared_ptr<engine::WebGLRenderTarget> makePlanarTarget(const PlanarOptions& options) {
  // A half-float colour buffer with the requested sample count; with the defaults, 512 x 512 and 4
  // samples.
  auto targetOptions = std::make_shared<engine::WebGLRenderTargetOptions>(
      platform::ValueMap{{"samples", options.multisample}, {"type", engine::HalfFloatType}});
  return std::make_shared<engine::WebGLRenderTarget>(options.textureWidth, options.textureHeight,
                                                     std::move(targetOptions));
}

std::shared_ptr<engine::ShaderMaterial> makeEffectMaterial(const platform::ValueMap& shader) {
  // Unlike the other keys, each shader text must be present and a string, or std::invalid_argument
  // names the key.
  const auto text = [&](const std::string& key) {
    const platform::Value* value = shader.find(key);
    if (value == nullptr || !value->isString()) {
      throw std::invalid_argument("The shader definition has no \"" + key + "\" text");
    }
    return value->asString();
  };
  auto material = std::make_shared<engine::ShaderMaterial>();
  const platform::Value* name = shader.find("name");
  // A missing or non-string name becomes "unspecified".
  material->name = name != nullptr && name->isString() ? name->asString() : "unspecified";
  if (const platform::Value* uniforms = shader.find("uniforms")) {
    // Cloned so each material owns its uniform values and never writes into the shared definition.
    // A missing or mistyped "uniforms" leaves the material's own uniforms as they are.
    if (auto map = uniforms->asObject<engine::UniformsMap>()) material->uniforms = engine::cloneUniforms(*map);
  }
  material->vertexShader = text("vertexShader");
  material->fragmentShader = text("fragmentShader");
  return material;
}

}  // namespace terravox::detail
