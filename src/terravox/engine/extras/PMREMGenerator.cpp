/*
 * Prefilters an environment texture into one cube-UV render target. fromTexture derives lodMax_
 * and cubeSize_ from the texture and takes or makes a target of matching size. preparePingPong
 * rebuilds the ping-pong target, planes, sizes, sigmas and blur material whenever that size
 * changes. Level 0 is then drawn with a conversion material, each later level is blurred from the
 * one before it in two half passes through the ping-pong target, and the renderer's previous
 * target is restored. setSize must run before preparePingPong, because the planes and sigmas are
 * built from lodMax_.
 */
#include "terravox/engine/extras/PMREMGenerator.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "platform/Console.h"
#include "platform/Value.h"
#include "terravox/engine/cameras/OrthographicCamera.h"
#include "terravox/engine/core/BufferGeometry.h"
#include "terravox/engine/core/Float32BufferAttribute.h"
#include "terravox/engine/extras/detail/PMREMShaders.h"
#include "terravox/engine/materials/ShaderMaterial.h"
#include "terravox/engine/objects/Mesh.h"
#include "terravox/engine/renderers/Renderer.h"
#include "terravox/engine/renderers/WebGLRenderTarget.h"
#include "terravox/engine/renderers/WebGLRenderTargetOptions.h"
#include "terravox/engine/renderers/shaders/UniformEntry.h"
#include "terravox/engine/renderers/shaders/UniformsMap.h"
#include "terravox/engine/textures/CubeTexture.h"
#include "terravox/engine/textures/ImageElement.h"
#include "terravox/engine/textures/Texture.h"

namespace terravox::engine {
namespace {

// The smallest face size of a regular level is 2^4.
constexpr int kLodMin = 4;

// Mappings 301 and 302 take the cube path, sized from the first face; every other mapping is
// converted as equirectangular.
bool isCubeTexture(const Texture& texture) { return texture.mapping == 301 || texture.mapping == 302; }

// A conversion or blur material: no blending, no depth.
std::shared_ptr<ShaderMaterial> flatMaterial(const std::string& name, std::string_view fragmentShader,
                                             const platform::ValueMap& defines = {}) {
  auto material = std::make_shared<ShaderMaterial>();
  material->name = name;
  material->vertexShader = std::string(detail::pmremVertexShader());
  material->fragmentShader = std::string(fragmentShader);
  material->defines = defines;
  // With no blending, each draw replaces the texels of its rectangle; depth is neither tested nor
  // written, since the targets made here have no depth buffer.
  material->blending = NoBlending;
  material->depthTest = false;
  material->depthWrite = false;
  return material;
}

void setUniform(ShaderMaterial& material, const std::string& name, UniformValue value) {
  if (auto entry = material.uniforms->get(name)) {
    entry->setValue(std::move(value));
  } else {
    material.uniforms->setNewEntry(name, std::move(value));
  }
}

}  // namespace

PMREMGenerator::PMREMGenerator(Renderer& renderer)
    : renderer_(renderer), flatCamera_(std::make_shared<OrthographicCamera>()) {
  // The ten axes are four of (±1, ±1, ±1) and the cyclic permutations of (0, phi, ±1/phi), one of
  // each opposite pair of a regular dodecahedron's vertices. applyPMREM takes them in turn, so
  // neighbouring levels blur about different poles.
  const double phi = (1 + std::sqrt(5.0)) / 2;
  const double invPhi = 1 / phi;
  axisDirections_ = {Vector3(1, 1, 1),         Vector3(-1, 1, 1),      Vector3(1, 1, -1),        Vector3(-1, 1, -1),
                     Vector3(0, phi, invPhi),  Vector3(0, phi, -invPhi), Vector3(invPhi, 0, phi), Vector3(-invPhi, 0, phi),
                     Vector3(phi, invPhi, 0),  Vector3(-phi, invPhi, 0)};
}

PMREMGenerator::~PMREMGenerator() { dispose(); }

std::shared_ptr<WebGLRenderTarget> PMREMGenerator::fromTexture(const std::shared_ptr<Texture>& texture,
                                                               std::shared_ptr<WebGLRenderTarget> renderTarget) {
  // A cube texture uses its first face's width; an equirectangular one uses a quarter of its
  // width, so 1024 gives 256 and lodMax 8. A texture without a usable image falls back to 16,
  // lodMax 4.
  if (isCubeTexture(*texture)) {
    const ImageList* images = texture->source()->images();
    const bool hasFace = images && !images->empty() && images->front();
    setSize(hasFace ? images->front()->width : 16);
  } else {
    const auto* image = std::get_if<std::shared_ptr<ImageElement>>(&texture->image());
    setSize(image && *image ? (*image)->width / 4.0 : 16);
  }
  oldTarget_ = renderer_.getRenderTarget();
  std::shared_ptr<WebGLRenderTarget> target = renderTarget ? std::move(renderTarget) : allocateTargets();
  // A target handed in was sized for this texture, but the levels and the ping-pong target may have been made for
  // another size since: they must match the target's, or the blurs would read and write the wrong rectangles.
  if (target->width != 3 * std::max(cubeSize_, 112) || target->height != 4 * cubeSize_) {
    // Example: cubeSize 256 gives 768 x 1024; cubeSize 16 gives 336 x 64. 336 is exactly where the
    // sixth extra level's rectangle ends (3 * 16 * 6 + 3 * 16).
    target->setSize(3 * std::max(cubeSize_, 112), 4 * cubeSize_);
  }
  target->scissorTest = true;
  preparePingPong(target->width, target->height);
  // Level 0 must be written before applyPMREM reads it, and cleanup comes last to hand the
  // renderer back its target.
  textureToCubeUV(texture, target);
  applyPMREM(target);
  cleanup(target);
  return target;
}

// Each pointer is reset after its dispose, so a second call (the destructor after an explicit
// dispose) frees nothing twice, and the next fromTexture rebuilds everything.
void PMREMGenerator::dispose() {
  if (blurMaterial_) blurMaterial_->dispose();
  blurMaterial_.reset();
  if (pingPongRenderTarget_) pingPongRenderTarget_->dispose();
  pingPongRenderTarget_.reset();
  for (const auto& plane : lodPlanes_) plane->dispose();
  lodPlanes_.clear();
  sizeLods_.clear();
  sigmas_.clear();
  if (cubemapMaterial_) cubemapMaterial_->dispose();
  cubemapMaterial_.reset();
  if (equirectMaterial_) equirectMaterial_->dispose();
  equirectMaterial_.reset();
}

std::array<float, PMREMGenerator::kMaxSamples> PMREMGenerator::blurWeights(double sigmaRadians, double radiansPerPixel,
                                                                          int samples) {
  std::array<double, kMaxSamples> weights{};
  const double sigmaPixels = sigmaRadians / radiansPerPixel;
  double sum = 0;
  // Weight i counts twice in the sum because the blur shader applies it at both +i and -i steps;
  // weights from `samples` on are computed but left out. Example, sigma of one texel and samples
  // 2: raw weights 1 and 0.607, sum 2.213, normalised 0.452 and 0.274. An infinite sigma makes
  // every raw weight 1.
  for (int i = 0; i < kMaxSamples; ++i) {
    const double x = i / sigmaPixels;
    weights[i] = std::exp(-x * x / 2);
    if (i == 0) {
      sum += weights[i];
    } else if (i < samples) {
      sum += 2 * weights[i];
    }
  }
  std::array<float, kMaxSamples> normalised{};
  for (int i = 0; i < kMaxSamples; ++i) normalised[i] = static_cast<float>(weights[i] / sum);
  return normalised;
}

void PMREMGenerator::setSize(double size) {
  // log2 as the natural logarithm over ln 2, so that sizes land on the same level as the math library's log2.
  lodMax_ = static_cast<int>(std::floor(std::log(size) / 0.6931471805599453));
  // A size that is not a power of two rounds down: 300 gives lodMax 8 and cubeSize 256. The clamp
  // keeps the shift non-negative for sizes below 1.
  cubeSize_ = 1 << std::max(lodMax_, 0);
}

std::shared_ptr<WebGLRenderTarget> PMREMGenerator::createRenderTarget(int width, int height) const {
  auto options = std::make_shared<WebGLRenderTargetOptions>();
  options->magFilter = 1006;
  options->minFilter = 1006;
  options->generateMipmaps = false;
  options->type = 1016;
  options->format = 1023;
  options->encoding = 3000;
  options->depthBuffer = false;
  auto target = std::make_shared<WebGLRenderTarget>(width, height, options);
  // Mapping 306 marks the texture as cube-UV, the layout that the materials'
  // cube_uv_reflection_fragment chunk reads.
  target->texture->mapping = 306;
  target->texture->name = "PMREM.cubeUv";
  target->scissorTest = true;
  return target;
}

std::shared_ptr<WebGLRenderTarget> PMREMGenerator::allocateTargets() {
  auto target = createRenderTarget(3 * std::max(cubeSize_, 112), 4 * cubeSize_);
  preparePingPong(target->width, target->height);
  return target;
}

void PMREMGenerator::preparePingPong(int width, int height) {
  // The target size is the cache key. The texel defines depend on it directly, and the planes,
  // sizes and sigmas depend on it through lodMax_, so all of them are remade together.
  if (pingPongRenderTarget_ && pingPongRenderTarget_->width == width && pingPongRenderTarget_->height == height) {
    return;
  }
  if (pingPongRenderTarget_) {
    if (blurMaterial_) blurMaterial_->dispose();
    pingPongRenderTarget_->dispose();
    for (const auto& plane : lodPlanes_) plane->dispose();
  }
  pingPongRenderTarget_ = createRenderTarget(width, height);
  createPlanes();
  // The texel sizes go in as numbers, written by the same formatter as the program prefix's own copies of these
  // defines: GL rejects a macro defined twice with different text.
  blurMaterial_ = flatMaterial("SphericalGaussianBlur", detail::sphericalGaussianBlurFragmentShader(),
                               {{"n", kMaxSamples},
                                {"CUBEUV_TEXEL_WIDTH", 1.0 / width},
                                {"CUBEUV_TEXEL_HEIGHT", 1.0 / height}});
  // Each uniform the blur shader declares gets an entry here, so halfBlur only updates values
  // later; weights has kMaxSamples entries to match the shader's array size n.
  setUniform(*blurMaterial_, "envMap", nullptr);
  setUniform(*blurMaterial_, "samples", 1);
  setUniform(*blurMaterial_, "weights", UniformList(kMaxSamples, UniformValue(0.0)));
  setUniform(*blurMaterial_, "latitudinal", false);
  setUniform(*blurMaterial_, "dTheta", 0.0);
  setUniform(*blurMaterial_, "mipInt", 0.0);
  setUniform(*blurMaterial_, "poleAxis", Vector3(0, 1, 0));
}

void PMREMGenerator::createPlanes() {
  lodPlanes_.clear();
  sizeLods_.clear();
  sigmas_.clear();
  // Example with lodMax 8: 8 - 4 + 1 + 6 = 11 levels, with face sizes 256, 128, 64, 32, 16 and
  // then six more of 16.
  const int totalLods = lodMax_ - kLodMin + 1 + static_cast<int>(kExtraLodSigma.size());
  for (int i = 0; i < totalLods; ++i) {
    const int size = 1 << std::max(lodMax_ - i, kLodMin);
    sizeLods_.push_back(size);
    double sigma = 1.0 / size;
    // Level 0 is the unblurred conversion. Regular levels get one texel, 1/size, and later levels
    // take kExtraLodSigma in order: with lodMax 8, level 5 reads index 5 - 8 + 4 - 1 = 0, sigma
    // 0.125.
    if (i == 0) {
      sigma = 0;
    } else if (i > lodMax_ - kLodMin) {
      sigma = kExtraLodSigma[static_cast<size_t>(i - lodMax_ + kLodMin - 1)];
    }
    sigmas_.push_back(sigma);

    // Each face reaches one texel beyond its edges, so that bilinear reads at a face's border stay on that face.
    const double texelSize = 1.0 / (size - 2);
    const double min = -texelSize;
    const double max = 1 + texelSize;
    const double faceUv[12] = {min, min, max, min, max, max, min, min, max, max, min, max};
    std::vector<double> positions;
    std::vector<double> uvs;
    std::vector<double> faceIndices;
    for (int face = 0; face < 6; ++face) {
      // x is the face's left edge in clip space: -1, -1/3 or 1/3 for face % 3 = 0, 1, 2. Faces 0
      // to 2 take the lower half and faces 3 to 5 the upper half. Each face spans 2/3 by 1 in clip
      // space, so in drawPlane's 3s x 2s viewport it covers s x s texels.
      const double x = (face % 3) * 2.0 / 3 - 1;
      const double y = face > 2 ? 0 : -1;
      const double corners[18] = {x, y, 0, x + 2.0 / 3, y, 0, x + 2.0 / 3, y + 1, 0,
                                  x, y, 0, x + 2.0 / 3, y + 1, 0, x, y + 1, 0};
      positions.insert(positions.end(), std::begin(corners), std::end(corners));
      uvs.insert(uvs.end(), std::begin(faceUv), std::end(faceUv));
      faceIndices.insert(faceIndices.end(), 6, face);
    }
    auto plane = std::make_shared<BufferGeometry>();
    plane->setAttribute("position",
                        std::make_shared<Float32BufferAttribute>(terravox_gl::Float32Array::from(positions), 3));
    plane->setAttribute("uv", std::make_shared<Float32BufferAttribute>(terravox_gl::Float32Array::from(uvs), 2));
    plane->setAttribute("faceIndex",
                        std::make_shared<Float32BufferAttribute>(terravox_gl::Float32Array::from(faceIndices), 1));
    lodPlanes_.push_back(std::move(plane));
  }
}

void PMREMGenerator::textureToCubeUV(const std::shared_ptr<Texture>& texture,
                                     const std::shared_ptr<WebGLRenderTarget>& target) {
  std::shared_ptr<ShaderMaterial> material;
  if (isCubeTexture(*texture)) {
    if (!cubemapMaterial_) {
      cubemapMaterial_ = flatMaterial("CubemapToCubeUV", detail::cubemapToCubeUVFragmentShader());
      setUniform(*cubemapMaterial_, "envMap", nullptr);
      setUniform(*cubemapMaterial_, "flipEnvMap", -1.0);
    }
    // Set on every call because one material serves both kinds of cube texture: 1 for a render
    // target's texture, -1 otherwise.
    setUniform(*cubemapMaterial_, "flipEnvMap", texture->isRenderTargetTexture ? 1.0 : -1.0);
    material = cubemapMaterial_;
  } else {
    if (!equirectMaterial_) {
      equirectMaterial_ = flatMaterial("EquirectangularToCubeUV", detail::equirectangularToCubeUVFragmentShader());
      setUniform(*equirectMaterial_, "envMap", nullptr);
    }
    material = equirectMaterial_;
  }
  setUniform(*material, "envMap", texture);
  drawPlane(target, 0, material, 0, 0, 3 * cubeSize_, 2 * cubeSize_);
}

void PMREMGenerator::applyPMREM(const std::shared_ptr<WebGLRenderTarget>& target) {
  const bool autoClear = renderer_.autoClear();
  renderer_.setAutoClear(false);
  for (size_t i = 1; i < lodPlanes_.size(); ++i) {
    // Gaussian variances add, so each level blurs only by the difference from the previous total.
    // With lodMax 8, level 1 gets 1/128 and level 5 gets sqrt(0.125^2 - (1/16)^2) ≈ 0.108.
    const double sigma = std::sqrt(sigmas_[i] * sigmas_[i] - sigmas_[i - 1] * sigmas_[i - 1]);
    const Vector3& poleAxis = axisDirections_[(i - 1) % axisDirections_.size()];
    blur(target, static_cast<int>(i) - 1, static_cast<int>(i), sigma, poleAxis);
  }
  renderer_.setAutoClear(autoClear);
}

void PMREMGenerator::blur(const std::shared_ptr<WebGLRenderTarget>& target, int lodIn, int lodOut, double sigma,
                          const Vector3& poleAxis) {
  // The two targets share a size, so the output level's rectangle is the same in both: the
  // latitudinal pass writes it in the ping-pong target, and the longitudinal pass writes it back
  // into the target.
  halfBlur(target, pingPongRenderTarget_, lodIn, lodOut, sigma, "latitudinal", poleAxis);
  halfBlur(pingPongRenderTarget_, target, lodOut, lodOut, sigma, "longitudinal", poleAxis);
}

void PMREMGenerator::halfBlur(const std::shared_ptr<WebGLRenderTarget>& targetIn,
                              const std::shared_ptr<WebGLRenderTarget>& targetOut, int lodIn, int lodOut,
                              double sigmaRadians, const std::string& direction, const Vector3& poleAxis) {
  if (direction != "latitudinal" && direction != "longitudinal") {
    platform::Console::print("blur direction must be either latitudinal or longitudinal!");
  }
  // Example with lodMax 8, level 2 reading level 1 (128 texels): pixels 127, radiansPerPixel
  // pi/254 ≈ 0.0124, sigma ≈ 0.0135, samples 1 + floor(3.28) = 4.
  const int pixels = sizeLods_[static_cast<size_t>(lodIn)] - 1;
  double radiansPerPixel;
  int samples;
  if (std::isfinite(sigmaRadians)) {
    radiansPerPixel = std::numbers::pi / (2 * pixels);
    samples = 1 + static_cast<int>(std::floor(3 * sigmaRadians / radiansPerPixel));
  } else {
    // For a non-finite sigma, steps of 2pi/39 put the 19th step just short of half a turn each
    // way.
    radiansPerPixel = 2 * std::numbers::pi / (2 * kMaxSamples - 1);
    samples = kMaxSamples;
  }
  if (samples > kMaxSamples) {
    platform::Console::print("sigmaRadians, " + platform::formatDouble(sigmaRadians) +
                             ", is too large and will clip, as it requested " + std::to_string(samples) +
                             " samples when the maximum is set to " + std::to_string(kMaxSamples));
  }
  const std::array<float, kMaxSamples> weights = blurWeights(sigmaRadians, radiansPerPixel, samples);
  UniformList weightList;
  for (const float weight : weights) weightList.emplace_back(static_cast<double>(weight));

  ShaderMaterial& material = *blurMaterial_;
  setUniform(material, "envMap", targetIn->texture);
  setUniform(material, "samples", samples);
  setUniform(material, "weights", std::move(weightList));
  setUniform(material, "latitudinal", direction == "latitudinal");
  setUniform(material, "poleAxis", poleAxis);
  setUniform(material, "dTheta", radiansPerPixel);
  setUniform(material, "mipInt", static_cast<double>(lodMax_ - lodIn));

  const int s = sizeLods_[static_cast<size_t>(lodOut)];
  // Example with cubeSize 256: level 2 (s 64, k 0) goes to (0, 768, 192, 128); level 6 (s 16, k 2)
  // goes to (96, 960, 48, 32).
  const int k = lodOut > lodMax_ - kLodMin ? lodOut - lodMax_ + kLodMin : 0;
  drawPlane(targetOut, lodOut, blurMaterial_, 3 * s * k, 4 * (cubeSize_ - s), 3 * s, 2 * s);
}

void PMREMGenerator::drawPlane(const std::shared_ptr<WebGLRenderTarget>& target, int lod,
                               const std::shared_ptr<ShaderMaterial>& material, int x, int y, int w, int h) {
  // The plane fills the viewport in clip space, and the scissor keeps its writes inside the
  // rectangle.
  target->viewport.set(x, y, w, h);
  target->scissor.set(x, y, w, h);
  renderer_.setRenderTarget(target);
  auto mesh = std::make_shared<Mesh>(lodPlanes_[static_cast<size_t>(lod)], material);
  renderer_.render(mesh, flatCamera_);
}

void PMREMGenerator::cleanup(const std::shared_ptr<WebGLRenderTarget>& target) {
  renderer_.setRenderTarget(oldTarget_);
  oldTarget_.reset();
  // Scissor off and a full-size viewport, so later use of the returned target is not confined to
  // the last level's rectangle.
  target->scissorTest = false;
  target->viewport.set(0, 0, target->width, target->height);
  target->scissor.set(0, 0, target->width, target->height);
}

}  // namespace terravox::engine
