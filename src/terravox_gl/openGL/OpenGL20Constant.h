/*
 * Defines the ES 2.0 enum values as constexpr ints on top of the extension names. OpenGL30Constant
 * inherits this class, and the gl object inherits that. Callers therefore write gl.NAME, and the
 * gl object's own methods use the bare names, even as case labels in getParameter's switch.
 */
#pragma once

#include "terravox_gl/openGL/OpenGLEXTConstant.h"

namespace terravox_gl {

// GL enum names of OpenGL ES 2.0 that the renderer reads from the gl object (gl.TEXTURE_2D, gl.FLOAT, ...),
// with the values of the GL headers. Names such as ZERO and POINTS share a value, as in the headers.
class OpenGL20Constant : public OpenGLEXTConstant {
 public:
  // These are getProgramParameter names. The counts they return bound the indices passed to
  // getActiveAttrib and getActiveUniform.
  static constexpr int ACTIVE_ATTRIBUTES = 35721;
  static constexpr int ACTIVE_UNIFORMS = 35718;
  static constexpr int ALPHA = 6406;
  static constexpr int ALWAYS = 519;
  static constexpr int ARRAY_BUFFER = 34962;
  static constexpr int BACK = 1029;
  static constexpr int BLEND = 3042;
  // BYTE, UNSIGNED_BYTE, SHORT, UNSIGNED_SHORT, INT, UNSIGNED_INT and FLOAT run from 5120 to 5126
  // in that order. They are the type arguments of vertexAttribPointer, drawElements and the
  // texture uploads.
  static constexpr int BYTE = 5120;
  static constexpr int CCW = 2305;
  static constexpr int CLAMP_TO_EDGE = 33071;
  static constexpr int COLOR_ATTACHMENT0 = 36064;
  // The three *_BUFFER_BIT names are single bits that are ORed into clear's mask. Colour and depth
  // together give 16384 | 256 = 16640.
  static constexpr int COLOR_BUFFER_BIT = 16384;
  // getShaderParameter and getProgramParameter answer COMPILE_STATUS and LINK_STATUS with 1 or 0.
  static constexpr int COMPILE_STATUS = 35713;
  static constexpr int CULL_FACE = 2884;
  static constexpr int CW = 2304;
  static constexpr int DEPTH_ATTACHMENT = 36096;
  static constexpr int DEPTH_BUFFER_BIT = 256;
  static constexpr int DEPTH_COMPONENT = 6402;
  static constexpr int DEPTH_COMPONENT16 = 33189;
  static constexpr int DEPTH_TEST = 2929;
  static constexpr int DST_ALPHA = 772;
  static constexpr int DST_COLOR = 774;
  static constexpr int ELEMENT_ARRAY_BUFFER = 34963;
  static constexpr int EQUAL = 514;
  static constexpr int EXTENSIONS = 7939;
  static constexpr int FLOAT = 5126;
  static constexpr int FLOAT_MAT2 = 35674;
  static constexpr int FLOAT_MAT3 = 35675;
  static constexpr int FLOAT_MAT4 = 35676;
  static constexpr int FRAGMENT_SHADER = 35632;
  static constexpr int FRAMEBUFFER = 36160;
  static constexpr int FRONT = 1028;
  static constexpr int FRONT_AND_BACK = 1032;
  static constexpr int FUNC_ADD = 32774;
  static constexpr int FUNC_REVERSE_SUBTRACT = 32779;
  static constexpr int FUNC_SUBTRACT = 32778;
  static constexpr int GEQUAL = 518;
  static constexpr int GREATER = 516;
  static constexpr int INFO_LOG_LENGTH = 35716;
  static constexpr int INT = 5124;
  static constexpr int KEEP = 7680;
  static constexpr int LEQUAL = 515;
  static constexpr int LESS = 513;
  static constexpr int LINEAR = 9729;
  static constexpr int LINEAR_MIPMAP_LINEAR = 9987;
  static constexpr int LINEAR_MIPMAP_NEAREST = 9985;
  static constexpr int LINES = 1;
  static constexpr int LINE_LOOP = 2;
  static constexpr int LINE_STRIP = 3;
  static constexpr int LINK_STATUS = 35714;
  static constexpr int LUMINANCE = 6409;
  static constexpr int LUMINANCE_ALPHA = 6410;
  // These MAX_ limits are among the names that getParameter answers with a single integer.
  static constexpr int MAX_COMBINED_TEXTURE_IMAGE_UNITS = 35661;
  static constexpr int MAX_CUBE_MAP_TEXTURE_SIZE = 34076;
  static constexpr int MAX_FRAGMENT_UNIFORM_VECTORS = 36349;
  static constexpr int MAX_TEXTURE_IMAGE_UNITS = 34930;
  static constexpr int MAX_TEXTURE_SIZE = 3379;
  static constexpr int MAX_VARYING_VECTORS = 36348;
  static constexpr int MAX_VERTEX_ATTRIBS = 34921;
  static constexpr int MAX_VERTEX_TEXTURE_IMAGE_UNITS = 35660;
  static constexpr int MAX_VERTEX_UNIFORM_VECTORS = 36347;
  static constexpr int MIRRORED_REPEAT = 33648;
  static constexpr int NEAREST = 9728;
  static constexpr int NEAREST_MIPMAP_LINEAR = 9986;
  static constexpr int NEAREST_MIPMAP_NEAREST = 9984;
  static constexpr int NEVER = 512;
  static constexpr int NOTEQUAL = 517;
  static constexpr int ONE = 1;
  static constexpr int ONE_MINUS_DST_ALPHA = 773;
  static constexpr int ONE_MINUS_DST_COLOR = 775;
  static constexpr int ONE_MINUS_SRC_ALPHA = 771;
  static constexpr int ONE_MINUS_SRC_COLOR = 769;
  static constexpr int POINTS = 0;
  static constexpr int POLYGON_OFFSET_FILL = 32823;
  static constexpr int RENDERBUFFER = 36161;
  static constexpr int REPEAT = 10497;
  static constexpr int RGB = 6407;
  static constexpr int RGB5_A1 = 32855;
  static constexpr int RGBA = 6408;
  static constexpr int RGBA4 = 32854;
  static constexpr int SAMPLE_ALPHA_TO_COVERAGE = 32926;
  // getParameter returns SCISSOR_BOX and VIEWPORT as four integers in x, y, width, height order.
  static constexpr int SCISSOR_BOX = 3088;
  static constexpr int SCISSOR_TEST = 3089;
  static constexpr int SHORT = 5122;
  static constexpr int SRC_ALPHA = 770;
  static constexpr int SRC_ALPHA_SATURATE = 776;
  static constexpr int SRC_COLOR = 768;
  static constexpr int STENCIL_BUFFER_BIT = 1024;
  static constexpr int STENCIL_TEST = 2960;
  // activeTexture takes TEXTURE0 plus the unit number, so unit 3 is 33984 + 3 = 33987.
  static constexpr int TEXTURE0 = 33984;
  static constexpr int TEXTURE_2D = 3553;
  static constexpr int TEXTURE_CUBE_MAP = 34067;
  // The six cube faces follow POSITIVE_X in consecutive order, so face i is the texImage2D target
  // 34069 + i.
  static constexpr int TEXTURE_CUBE_MAP_POSITIVE_X = 34069;
  static constexpr int TEXTURE_MAG_FILTER = 10240;
  static constexpr int TEXTURE_MIN_FILTER = 10241;
  static constexpr int TEXTURE_WRAP_S = 10242;
  static constexpr int TEXTURE_WRAP_T = 10243;
  static constexpr int TRIANGLES = 4;
  // This is a pixelStorei name. As unpack state it sets the row padding, and the texture uploads
  // count that padding into the bytes they check against the pixel array.
  static constexpr int UNPACK_ALIGNMENT = 3317;
  static constexpr int UNSIGNED_BYTE = 5121;
  static constexpr int UNSIGNED_INT = 5125;
  static constexpr int UNSIGNED_SHORT = 5123;
  static constexpr int UNSIGNED_SHORT_4_4_4_4 = 32819;
  static constexpr int UNSIGNED_SHORT_5_5_5_1 = 32820;
  static constexpr int VALIDATE_STATUS = 35715;
  static constexpr int VERTEX_SHADER = 35633;
  static constexpr int VIEWPORT = 2978;
  static constexpr int ZERO = 0;
};

}  // namespace terravox_gl
