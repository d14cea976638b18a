#pragma once

#include <memory>

#include "terravox_gl/native_array/NativeArray.h"

namespace terravox::engine {

// A decoded image in native memory, the pixels a texture uploads: the texture loader fills one with 8-bit RGBA
// rows, data textures wrap the caller's array (bone matrices as floats, text rasters as bytes), and cube and render
// targets use images without data that only carry a size. The element type of `data` matches the texture's texel
// type.
//
// The image holds `data` by shared handle: a caller that passes its own array object shares it with the image (and
// a dispose of the image disposes that holder); a caller that wants to keep using its array independently passes a
// view of it (`viewArray`), which shares only the reference-counted memory.
class ImageElement {
 public:
  ImageElement() = default;
  ImageElement(std::shared_ptr<terravox_gl::NativeArray> data, int width, int height, int depth = 1,
               bool complete = true)
      : width(width), height(height), depth(depth), complete(complete), data(std::move(data)) {}

  int width = 0;
  int height = 0;
  // 1 for flat images; the layer count of array and 3D textures.
  int depth = 1;
  // True once the pixel data is in place.
  bool complete = false;
  std::shared_ptr<terravox_gl::NativeArray> data;

  // Drops the image's holder of its pixel memory (the memory goes once no other holder is left). An image without
  // data, or one disposed before, does nothing.
  void dispose() {
    if (data) data->dispose();
  }
};

}  // namespace terravox::engine
