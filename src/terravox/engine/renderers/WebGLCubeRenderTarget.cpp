/*
 * Builds the six-face cube render target and fills it from an equirectangular picture. The
 * constructor makes the target without a texture, then gives it a cube texture whose six image
 * slots all hold one pixel-less image record of the face size, with the sampling settings of the
 * options. fromEquirectangularTexture draws a box with a back-faced shader material that samples
 * the source, through a cube camera aimed at this target. It then frees the box's geometry and
 * material, and puts the source's filter back, whether the draw succeeded or threw.
 */
#include "terravox/engine/renderers/WebGLCubeRenderTarget.h"

#include <string>
#include <utility>

#include "terravox/engine/cameras/CubeCamera.h"
#include "terravox/engine/constants.h"
#include "terravox/engine/geometries/BoxGeometry.h"
#include "terravox/engine/materials/ShaderMaterial.h"
#include "terravox/engine/objects/Mesh.h"
#include "terravox/engine/renderers/detail/CubemapFromEquirectShaders.h"
#include "terravox/engine/renderers/shaders/UniformEntry.h"
#include "terravox/engine/renderers/shaders/UniformsMap.h"
#include "terravox/engine/renderers/shaders/UniformsUtils.h"
#include "terravox/engine/textures/CubeTexture.h"
#include "terravox/engine/textures/ImageElement.h"

namespace terravox::engine {

WebGLCubeRenderTarget::WebGLCubeRenderTarget(int size, std::shared_ptr<WebGLRenderTargetOptions> options)
    : WebGLRenderTarget(size, size, std::move(options), WithoutTexture{}) {
  // The renderer reads this flag in setRenderTarget to pick one framebuffer per face and attach
  // the chosen face of the cube texture.
  isWebGLCubeRenderTarget = true;
  const WebGLRenderTargetOptions& settings = *this->options;
  // One record fills all six slots: only its size counts, as the faces get their pixels from
  // rendering.
  const auto face = std::make_shared<ImageElement>(nullptr, size, size, 1, false);
  useColorTexture(std::make_shared<CubeTexture>(ImageList(6, face), settings.mapping, settings.wrapS, settings.wrapT,
                                                settings.magFilter, settings.minFilter, settings.format, settings.type,
                                                settings.anisotropy, settings.encoding));
}

std::shared_ptr<CubeTexture> WebGLCubeRenderTarget::cubeTexture() const {
  return std::static_pointer_cast<CubeTexture>(texture);
}

WebGLCubeRenderTarget& WebGLCubeRenderTarget::fromEquirectangularTexture(Renderer& renderer,
                                                                        const std::shared_ptr<Texture>& source) {
  // The cube's sampling follows the source before anything is drawn into it.
  Texture& cube = *texture;
  cube.type = source->type;
  cube.encoding = source->encoding;
  cube.generateMipmaps = source->generateMipmaps;
  cube.minFilter = source->minFilter;
  cube.magFilter = source->magFilter;

  UniformsMap shaderUniforms;
  // The entry starts empty. The material gets a clone of this map, and the source is stored only
  // in the clone's entry, further down.
  shaderUniforms.set("tEquirect", std::make_shared<UniformEntry>());
  auto material = std::make_shared<ShaderMaterial>();
  material->name = "CubemapFromEquirect";
  material->uniforms = cloneUniforms(shaderUniforms);
  material->vertexShader = std::string(detail::cubemapFromEquirectVertexShader());
  material->fragmentShader = std::string(detail::cubemapFromEquirectFragmentShader());
  // The camera sits inside the box, so only the box's inner faces face it.
  material->side = BackSide;
  material->blending = NoBlending;
  material->uniforms->get("tEquirect")->setValue(source);

  // A box of side 5 centred on the camera: its farthest corners are 2.5 times the square root of
  // 3, about 4.33, away from it.
  auto geometry = std::make_shared<BoxGeometry>(5, 5, 5);
  auto mesh = std::make_shared<Mesh>(geometry, material);

  const int minFilter = source->minFilter;
  // The saved filter is restored on the normal path and on the throwing path alike.
  if (minFilter == LinearMipmapLinearFilter) source->minFilter = LinearFilter;
  // The camera lives only for this call; it refers to this target without owning it.
  CubeCamera camera(1, 10, std::shared_ptr<RenderTarget>(std::shared_ptr<RenderTarget>(), this));
  // The catch frees the box and restores the source's filter before passing the exception on. A
  // successful draw takes the same three steps after it.
  try {
    camera.update(renderer, mesh);
  } catch (...) {
    source->minFilter = minFilter;
    geometry->dispose();
    material->dispose();
    throw;
  }
  source->minFilter = minFilter;
  geometry->dispose();
  material->dispose();
  return *this;
}

}  // namespace terravox::engine
