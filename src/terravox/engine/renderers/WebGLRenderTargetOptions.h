#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/Value.h"

namespace terravox::engine {

class Texture;

// The settings a render target is made with: what its colour texture samples like (wraps, filters, format, type,
// anisotropy, mapping, encoding, mipmaps), whether it has a depth buffer, and its multisample count. Empty fields
// leave the texture's defaults. The target keeps the record it was made with (shared, not copied).
class WebGLRenderTargetOptions {
 public:
  // The record from a parameter map: each known key holding a value of its field's kind is taken; null values and
  // other keys are ignored ("stencilBuffer" is never read). A value of another kind throws std::invalid_argument
  // naming the key.
  explicit WebGLRenderTargetOptions(const platform::ValueMap& map = {});

  std::optional<int> wrapS;
  std::optional<int> wrapT;
  std::optional<int> magFilter;
  // The target's texture uses linear filtering (1006) when this is empty.
  std::optional<int> minFilter;
  std::optional<int> format;
  std::optional<int> type;
  std::optional<int> anisotropy;
  // Empty counts as true.
  std::optional<bool> depthBuffer;
  std::optional<int> mapping;
  bool stencilBuffer = false;
  bool generateMipmaps = false;
  // Kept but without effect: targets never have a depth texture.
  std::shared_ptr<Texture> depthTexture;
  std::optional<int> encoding;
  bool useMultisampleRenderToTexture = false;
  bool ignoreDepth = false;
  bool useRenderToTexture = false;
  // The multisample count of a plain target; empty counts as 0.
  std::optional<int64_t> samples;

  // The seventeen fields in declaration order, null for empty ones.
  platform::ValueMap toJSON() const;
};

}  // namespace terravox::engine
