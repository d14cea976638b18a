#pragma once

#include <GL/glcorearb.h>

#include <array>

#include "terravox_gl_plugin/detail/GlFunctions.h"

namespace terravox_gl_plugin {

// Saves the GL state the plug-in's own work touches, sets it to what that work expects, and puts the
// application's values back when it goes. The game's renderer caches bindings and switches, so the plug-in
// must leave every one of them as it found it.
class SavedGlState {
 public:
  explicit SavedGlState(const GlFunctions& gl);
  ~SavedGlState();
  SavedGlState(const SavedGlState&) = delete;
  SavedGlState& operator=(const SavedGlState&) = delete;

 private:
  static constexpr std::array<GLenum, 3> kSwitches{GL_SCISSOR_TEST, GL_FRAMEBUFFER_SRGB, GL_RASTERIZER_DISCARD};
  static constexpr std::array<GLenum, 8> kPixelStore{GL_PACK_ALIGNMENT,   GL_PACK_ROW_LENGTH,   GL_PACK_SKIP_ROWS,
                                                     GL_PACK_SKIP_PIXELS, GL_UNPACK_ALIGNMENT,  GL_UNPACK_ROW_LENGTH,
                                                     GL_UNPACK_SKIP_ROWS, GL_UNPACK_SKIP_PIXELS};

  const GlFunctions& gl_;
  GLint readFramebuffer_ = 0;
  GLint drawFramebuffer_ = 0;
  GLint texture2D_ = 0;
  GLint packBuffer_ = 0;
  GLint unpackBuffer_ = 0;
  std::array<GLboolean, kSwitches.size()> switches_{};
  std::array<GLint, kPixelStore.size()> pixelStore_{};
};

}  // namespace terravox_gl_plugin
