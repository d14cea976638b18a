/*
 * Builds the plain render target and its copies. Every constructor goes through the textureless
 * one, which resolves the options record (a default one when none is given) into the depth,
 * stencil and sample fields. The texture-making constructor then hands a fresh pixel-less texture
 * to useColorTexture, which applies the render-target settings. copy and clone share
 * copyTargetFields. It gives the copy a cloned texture over a new image record, so that the two
 * targets never share a texture source.
 */
#include "terravox/engine/renderers/WebGLRenderTarget.h"

#include <memory>
#include <utility>
#include <variant>

#include "platform/Console.h"
#include "terravox/engine/constants.h"
#include "terravox/engine/textures/ImageElement.h"
#include "terravox/engine/textures/Texture.h"

namespace terravox::engine {

namespace {

// A record of the same size over the same pixel memory (if any), disposable on its own: disposing the source
// target's texture must not take the pixels from the copy's texture.
SourceData imageRecordLike(const SourceData& data) {
  const auto copyImage = [](const std::shared_ptr<ImageElement>& image) -> std::shared_ptr<ImageElement> {
    if (!image) return nullptr;
    std::shared_ptr<terravox_gl::NativeArray> pixels;
    // A disposed pixel store is not viewed: the copy's record then has no pixels but keeps the
    // size.
    if (image->data && !image->data->disposed()) pixels = image->data->viewArray();
    return std::make_shared<ImageElement>(std::move(pixels), image->width, image->height, image->depth,
                                          image->complete);
  };
  if (const auto* image = std::get_if<std::shared_ptr<ImageElement>>(&data)) return copyImage(*image);
  // For a list, each image gets its own record, and null entries stay null.
  if (const auto* images = std::get_if<ImageList>(&data)) {
    ImageList copies;
    for (const auto& image : *images) copies.push_back(copyImage(image));
    return copies;
  }
  // A source that is neither one image nor a list becomes an empty source.
  return std::monostate();
}

}  // namespace

WebGLRenderTarget::WebGLRenderTarget(int width, int height, std::shared_ptr<WebGLRenderTargetOptions> options)
    : WebGLRenderTarget(width, height, std::move(options), WithoutTexture{}) {
  const WebGLRenderTargetOptions& settings = *this->options;
  useColorTexture(std::make_shared<Texture>(std::make_shared<ImageElement>(nullptr, width, height, 1, false),
                                            settings.mapping, settings.wrapS, settings.wrapT, settings.magFilter,
                                            settings.minFilter, settings.format, settings.type, settings.anisotropy,
                                            settings.encoding));
}

WebGLRenderTarget::WebGLRenderTarget(int width, int height, std::shared_ptr<WebGLRenderTargetOptions> options,
                                     WithoutTexture)
    : RenderTarget(width, height),
      options(options ? std::move(options) : std::make_shared<WebGLRenderTargetOptions>()) {
  depthBuffer = this->options->depthBuffer.value_or(true);
  // Always off, whatever the options' stencilBuffer holds.
  stencilBuffer = false;
  // An empty sample count gives 0, which is not multisampled.
  samples = this->options->samples.value_or(0);
}

void WebGLRenderTarget::useColorTexture(std::shared_ptr<Texture> colorTexture) {
  texture = std::move(colorTexture);
  // The texture is set up for rendering into and keeps its rows as drawn.
  texture->isRenderTargetTexture = true;
  texture->flipY = false;
  texture->generateMipmaps = options->generateMipmaps;
  texture->minFilter = options->minFilter.value_or(LinearFilter);
}

WebGLRenderTarget& WebGLRenderTarget::copy(const WebGLRenderTarget& source) {
  copyTargetFields(source);
  // Printed on every copy of a plain target, including the copy that clone makes.
  platform::Console::print("Important warn: make sure set samples before setRenderTarget  ");
  samples = source.samples;
  return *this;
}

std::shared_ptr<WebGLRenderTarget> WebGLRenderTarget::clone() const {
  // Made with the same shared options record, then copy overwrites the texture made here with a
  // clone of this target's texture.
  auto target = std::make_shared<WebGLRenderTarget>(width, height, options);
  target->copy(*this);
  return target;
}

void WebGLRenderTarget::copyTargetFields(const WebGLRenderTarget& source) {
  width = source.width;
  height = source.height;
  // The depth is set to 1, not copied.
  depth = 1;
  viewport.copy(source.viewport);
  scissor.copy(source.scissor);
  // A source without a texture leaves this target's own texture in place.
  if (source.texture) {
    std::shared_ptr<Texture> copied = source.texture->clone();
    copied->isRenderTargetTexture = true;
    // Without a new source the clone would share the original's image. The fresh record of the
    // same size lets each texture get its own GL objects.
    copied->useNewSource(imageRecordLike(source.texture->image()));
    texture = std::move(copied);
  }
  // The scissor test and samples are not copied here: copy and the multisample kind set samples
  // themselves.
  depthBuffer = source.depthBuffer;
  stencilBuffer = source.stencilBuffer;
}

}  // namespace terravox::engine
