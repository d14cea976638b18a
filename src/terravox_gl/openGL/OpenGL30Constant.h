/*
 * Adds the ES 3.0 names to the ES 2.0 set. OpenGLContextDesktop inherits this class, so it sees
 * both sets as its own members.
 */
#pragma once

#include "terravox_gl/openGL/OpenGL20Constant.h"

namespace terravox_gl {

// GL enum names that OpenGL ES 3.0 added, plus the two WebGL pixel-store names (UNPACK_FLIP_Y_WEBGL and
// UNPACK_PREMULTIPLY_ALPHA_WEBGL), which desktop GL does not know; the gl object accepts and drops them.
class OpenGL30Constant : public OpenGL20Constant {
 public:
  // DEPTH24_STENCIL8 is a combined depth-stencil format. It pairs with the DEPTH_STENCIL format
  // and the UNSIGNED_INT_24_8 type in a texture upload.
  static constexpr int DEPTH24_STENCIL8 = 35056;
  static constexpr int DEPTH_COMPONENT24 = 33190;
  static constexpr int DEPTH_STENCIL = 34041;
  static constexpr int DEPTH_STENCIL_ATTACHMENT = 33306;
  static constexpr int DRAW_FRAMEBUFFER = 36009;
  static constexpr int HALF_FLOAT = 5131;
  // MIN and MAX are blend equations for blendEquation and blendEquationSeparate, alongside
  // FUNC_ADD and the two subtracting modes.
  static constexpr int MAX = 32776;
  static constexpr int MAX_SAMPLES = 36183;
  static constexpr int MIN = 32775;
  // getExtension reads this count first, then fetches each extension string by index under
  // EXTENSIONS.
  static constexpr int NUM_EXTENSIONS = 33309;
  static constexpr int R16F = 33325;
  static constexpr int R32F = 33326;
  static constexpr int R8 = 33321;
  // READ_FRAMEBUFFER and DRAW_FRAMEBUFFER name the source and destination bindings that
  // blitFramebuffer copies between.
  static constexpr int READ_FRAMEBUFFER = 36008;
  static constexpr int RED = 6403;
  static constexpr int RED_INTEGER = 36244;
  static constexpr int RG = 33319;
  static constexpr int RG16F = 33327;
  static constexpr int RG32F = 33328;
  static constexpr int RG8 = 33323;
  static constexpr int RGB16F = 34843;
  static constexpr int RGB32F = 34837;
  static constexpr int RGB8 = 32849;
  static constexpr int RGBA16F = 34842;
  static constexpr int RGBA32F = 34836;
  static constexpr int RGBA8 = 32856;
  static constexpr int RGBA_INTEGER = 36249;
  static constexpr int RG_INTEGER = 33320;
  static constexpr int SRGB8_ALPHA8 = 35907;
  static constexpr int TEXTURE_2D_ARRAY = 35866;
  static constexpr int TEXTURE_3D = 32879;
  static constexpr int TEXTURE_WRAP_R = 32882;
  static constexpr int UNSIGNED_INT_24_8 = 34042;
  static constexpr int UNPACK_FLIP_Y_WEBGL = 37440;
  static constexpr int UNPACK_PREMULTIPLY_ALPHA_WEBGL = 37441;
};

}  // namespace terravox_gl
