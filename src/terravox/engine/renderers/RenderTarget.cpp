/*
 * Holds a render target's size, viewport and scissor and releases its texture on dispose. It also
 * defines the shadow's dispose on top of that.
 */
#include "terravox/engine/renderers/RenderTarget.h"

#include "terravox/engine/core/Event.h"
#include "terravox/engine/lights/LightShadow.h"
#include "terravox/engine/textures/Texture.h"

namespace terravox::engine {

RenderTarget::RenderTarget(int width, int height)
    : width(width), height(height), viewport(0, 0, width, height), scissor(0, 0, width, height) {}

void RenderTarget::setSize(int newWidth, int newHeight) {
  // Only a real change resizes the images and disposes. The viewport and scissor are reset to the
  // full new size on every call.
  if (newWidth != width || newHeight != height) {
    width = newWidth;
    height = newHeight;
    depth = 1;
    if (texture) {
      const auto resize = [&](const std::shared_ptr<ImageElement>& image) {
        if (!image) return;
        image->width = newWidth;
        image->height = newHeight;
        image->depth = 1;
      };
      // A texture may have one image, a list of images, or both; each present image is resized to
      // the new size with depth 1.
      if (const std::shared_ptr<ImageElement> image = texture->source()->image()) resize(image);
      if (const ImageList* images = texture->source()->images()) {
        for (const std::shared_ptr<ImageElement>& image : *images) resize(image);
      }
    }
    // Fires the "dispose" event and disposes the texture, so anything built for the old size is
    // let go.
    dispose();
  }
  viewport.set(0, 0, newWidth, newHeight);
  scissor.set(0, 0, newWidth, newHeight);
}

void RenderTarget::dispose() {
  dispatchEvent(Event("dispose"));
  if (texture) texture->dispose();
}

// Declared with LightShadow, defined here so that the lights need nothing from the renderer's layer.
void LightShadow::dispose() {
  // Either target may be absent; each present one goes through its own dispose, event included.
  if (map) map->dispose();
  if (mapPass) mapPass->dispose();
}

}  // namespace terravox::engine
