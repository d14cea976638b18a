#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "terravox/engine/math/Vector3.h"

namespace terravox::engine {

class BufferGeometry;
class OrthographicCamera;
class Renderer;
class RenderTarget;
class ShaderMaterial;
class Texture;
class WebGLRenderTarget;

// Prefilters environment maps for rough reflections: turns an equirectangular or cube texture into one 2D render
// target in the cube-UV layout (mapping 306), which holds the six cube faces at every level of a chain in which each
// level is the one before it blurred with a wider Gaussian on the sphere. Standard and physical materials read it
// through the cube_uv_reflection_fragment chunk, which knows the same layout.
//
// Level 0 has faces of 2^lodMax texels; the regular levels halve down to 16 texels with a blur sigma of one texel
// (1/size radians), and six extra levels of 16 texels carry the wider sigmas of kExtraLodSigma. Level i occupies the
// rectangle (3s * k, 4 * (cubeSize - s), 3s, 2s) of the target, s its face size, k = i - lodMax + 4 for the extra
// levels and 0 otherwise; inside it +X, +Y, +Z fill the lower row and -X, -Y, -Z the upper row.
//
// Made and owned by WebGLCubeUVMaps on the first conversion; it draws through the renderer with nested render calls,
// so a conversion may start in the middle of another draw. It owns its ping-pong target, level planes and
// materials (freed by `dispose`); the cube-UV targets it returns belong to the caller. UI thread only; throws
// nothing of its own.
class PMREMGenerator {
 public:
  static constexpr int kMaxSamples = 20;
  static constexpr std::array<double, 6> kExtraLodSigma = {0.125, 0.215, 0.35, 0.446, 0.526, 0.582};

  explicit PMREMGenerator(Renderer& renderer);
  PMREMGenerator(const PMREMGenerator&) = delete;
  PMREMGenerator& operator=(const PMREMGenerator&) = delete;
  ~PMREMGenerator();

  // Converts an equirectangular (mapping 303, 304) or cube (301, 302) texture into a cube-UV target, drawing into
  // `renderTarget` when one is given (resized to the texture's chain when it has another size), else into a new
  // one. Leaves the renderer's render target as it found it.
  std::shared_ptr<WebGLRenderTarget> fromTexture(const std::shared_ptr<Texture>& texture,
                                                 std::shared_ptr<WebGLRenderTarget> renderTarget = nullptr);

  // Frees the blur material, the ping-pong target, the level planes and the two conversion materials.
  void dispose();

  int lodMax() const { return lodMax_; }
  int cubeSize() const { return cubeSize_; }
  // Per level: face size and total blur sigma in radians.
  const std::vector<int>& sizeLods() const { return sizeLods_; }
  const std::vector<double>& sigmas() const { return sigmas_; }
  const std::shared_ptr<WebGLRenderTarget>& pingPongRenderTarget() const { return pingPongRenderTarget_; }

  // The weights of a half blur: sample j of kMaxSamples at j texels from the centre gets exp(-x^2/2), x its
  // distance in units of sigma; normalised so that the centre plus both sides of the first `samples` sum to 1.
  static std::array<float, kMaxSamples> blurWeights(double sigmaRadians, double radiansPerPixel, int samples);

 private:
  void setSize(double size);
  std::shared_ptr<WebGLRenderTarget> allocateTargets();
  // Makes the ping-pong target, the level planes and the blur material for a target of that size, unless they are
  // made for it already.
  void preparePingPong(int width, int height);
  std::shared_ptr<WebGLRenderTarget> createRenderTarget(int width, int height) const;
  void createPlanes();
  void textureToCubeUV(const std::shared_ptr<Texture>& texture, const std::shared_ptr<WebGLRenderTarget>& target);
  void applyPMREM(const std::shared_ptr<WebGLRenderTarget>& target);
  void blur(const std::shared_ptr<WebGLRenderTarget>& target, int lodIn, int lodOut, double sigma,
            const Vector3& poleAxis);
  void halfBlur(const std::shared_ptr<WebGLRenderTarget>& targetIn, const std::shared_ptr<WebGLRenderTarget>& targetOut,
                int lodIn, int lodOut, double sigmaRadians, const std::string& direction, const Vector3& poleAxis);
  void cleanup(const std::shared_ptr<WebGLRenderTarget>& target);
  // Draws one level plane with a material into `target`'s rectangle (x, y, w, h).
  void drawPlane(const std::shared_ptr<WebGLRenderTarget>& target, int lod,
                 const std::shared_ptr<ShaderMaterial>& material, int x, int y, int w, int h);

  Renderer& renderer_;
  std::shared_ptr<OrthographicCamera> flatCamera_;
  std::array<Vector3, 10> axisDirections_;
  std::shared_ptr<WebGLRenderTarget> pingPongRenderTarget_;
  int lodMax_ = 0;
  int cubeSize_ = 0;
  std::vector<std::shared_ptr<BufferGeometry>> lodPlanes_;
  std::vector<int> sizeLods_;
  std::vector<double> sigmas_;
  std::shared_ptr<ShaderMaterial> blurMaterial_;
  std::shared_ptr<ShaderMaterial> cubemapMaterial_;
  std::shared_ptr<ShaderMaterial> equirectMaterial_;
  std::shared_ptr<RenderTarget> oldTarget_;
};

}  // namespace terravox::engine
