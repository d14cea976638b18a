#include "terravox/engine/renderers/WebGLCubeRenderTarget.h"

#include <utility>

#include "terravox/engine/textures/CubeTexture.h"
#include "terravox/engine/textures/ImageElement.h"

namespace terravox::engine {

WebGLCubeRenderTarget::WebGLCubeRenderTarget(int size, std::shared_ptr<WebGLRenderTargetOptions> options)
    : WebGLRenderTarget(size, size, std::move(options), WithoutTexture{}) {
  isWebGLCubeRenderTarget = true;
  const WebGLRenderTargetOptions& settings = *this->options;
  const auto face = std::make_shared<ImageElement>(nullptr, size, size, 1, false);
  useColorTexture(std::make_shared<CubeTexture>(ImageList(6, face), settings.mapping, settings.wrapS, settings.wrapT,
                                                settings.magFilter, settings.minFilter, settings.format, settings.type,
                                                settings.anisotropy, settings.encoding));
}

std::shared_ptr<CubeTexture> WebGLCubeRenderTarget::cubeTexture() const {
  return std::static_pointer_cast<CubeTexture>(texture);
}

}  // namespace terravox::engine
