/*
 * Maps engine texel-type and pixel-format codes to GL enums in one switch, then handles compressed
 * codes by range and sRGB-alpha by value, each gated on extensions_.hasForApp reporting its
 * extension. A compressed code that passes its gate comes back unchanged unless the encoding is
 * sRGB, in which case the matching sRGB enum is picked by offset or by name. A code that reaches
 * no case yields nothing, and so does a compressed code whose extension is absent.
 */
#include "terravox/engine/renderers/webgl/WebGLUtils.h"

#include "platform/Console.h"
#include "terravox/engine/constants.h"
#include "terravox/engine/renderers/webgl/WebGLExtensions.h"

namespace terravox::engine {

namespace {

// Enum values of the compressed-texture extensions (the GL headers' values); each compressed-format code equals
// its linear enum.
constexpr int COMPRESSED_SRGB_S3TC_DXT1_EXT = 35916;
constexpr int COMPRESSED_SRGB_ALPHA_S3TC_DXT1_EXT = 35917;
constexpr int COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT = 35918;
constexpr int COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT = 35919;
constexpr int COMPRESSED_RGB8_ETC2 = 37492;
constexpr int COMPRESSED_SRGB8_ETC2 = 37493;
constexpr int COMPRESSED_RGBA8_ETC2_EAC = 37496;
constexpr int COMPRESSED_SRGB8_ALPHA8_ETC2_EAC = 37497;
constexpr int COMPRESSED_RGBA_ASTC_4x4_KHR = 37808;
constexpr int COMPRESSED_RGBA_ASTC_12x12_KHR = 37821;
constexpr int COMPRESSED_SRGB8_ALPHA8_ASTC_4x4_KHR = 37840;
constexpr int COMPRESSED_RGBA_BPTC_UNORM_EXT = 36492;
constexpr int COMPRESSED_SRGB_ALPHA_BPTC_UNORM_EXT = 36493;
constexpr int COMPRESSED_RGB_ETC1_WEBGL = 36196;
constexpr int COMPRESSED_RGB_PVRTC_4BPPV1_IMG = 35840;
constexpr int COMPRESSED_RGBA_PVRTC_2BPPV1_IMG = 35843;
constexpr int COMPRESSED_RGB_S3TC_DXT1_EXT = 33776;
constexpr int COMPRESSED_RGBA_S3TC_DXT5_EXT = 33779;
constexpr int SRGB_ALPHA_EXT = 35906;

}  // namespace

std::optional<int> WebGLUtils::convert(int code, std::optional<int> encoding) {
  using GL = terravox_gl::OpenGLContextDesktop;
  switch (code) {
    case UnsignedByteType: return GL::UNSIGNED_BYTE;
    case ByteType: return GL::BYTE;
    case ShortType: return GL::SHORT;
    case UnsignedShortType: return GL::UNSIGNED_SHORT;
    case IntType: return GL::INT;
    case UnsignedIntType: return GL::UNSIGNED_INT;
    case FloatType: return GL::FLOAT;
    case HalfFloatType: return GL::HALF_FLOAT;
    case UnsignedShort4444Type: return GL::UNSIGNED_SHORT_4_4_4_4;
    case UnsignedShort5551Type: return GL::UNSIGNED_SHORT_5_5_5_1;
    case UnsignedInt248Type: return GL::UNSIGNED_INT_24_8;
    case AlphaFormat: return GL::ALPHA;
    case RGBFormat:
      platform::Console::print("ENGINE.WebGLRenderer: ENGINE.RGBFormat has been removed. Use ENGINE.RGBAFormat instead.");
      return GL::RGBA;
    case RGBAFormat: return GL::RGBA;
    case LuminanceFormat: return GL::LUMINANCE;
    case LuminanceAlphaFormat: return GL::LUMINANCE_ALPHA;
    case DepthFormat: return GL::DEPTH_COMPONENT;
    case DepthStencilFormat: return GL::DEPTH_STENCIL;
    case RedFormat: return GL::RED;
    case RedIntegerFormat: return GL::RED_INTEGER;
    case RGFormat: return GL::RG;
    case RGIntegerFormat: return GL::RG_INTEGER;
    case RGBAIntegerFormat: return GL::RGBA_INTEGER;
    default: break;
  }
  // An absent encoding compares unequal to sRGBEncoding, so a call without an encoding always gets
  // the linear enum.
  const bool srgb = encoding == sRGBEncoding;
  // The four S3TC codes are contiguous, so the sRGB table below is indexed by offset:
  // COMPRESSED_RGBA_S3TC_DXT5_EXT (33779) gives index 3, which is
  // COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT.
  if (code >= COMPRESSED_RGB_S3TC_DXT1_EXT && code <= COMPRESSED_RGBA_S3TC_DXT5_EXT) {
    if (srgb) {
      // sRGB S3TC needs its own extension, and the linear one alone does not satisfy it; when it
      // is missing the result is nothing, not a linear fallback.
      if (!extensions_.hasForApp("WEBGL_compressed_texture_s3tc_srgb")) return std::nullopt;
      constexpr int srgbVariants[] = {COMPRESSED_SRGB_S3TC_DXT1_EXT, COMPRESSED_SRGB_ALPHA_S3TC_DXT1_EXT,
                                      COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT, COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT};
      return srgbVariants[code - COMPRESSED_RGB_S3TC_DXT1_EXT];
    }
    if (!extensions_.hasForApp("WEBGL_compressed_texture_s3tc")) return std::nullopt;
    return code;
  }
  if (code >= COMPRESSED_RGB_PVRTC_4BPPV1_IMG && code <= COMPRESSED_RGBA_PVRTC_2BPPV1_IMG) {
    if (!extensions_.hasForApp("WEBGL_compressed_texture_pvrtc")) return std::nullopt;
    return code;
  }
  if (code == COMPRESSED_RGB_ETC1_WEBGL) {
    if (!extensions_.hasForApp("WEBGL_compressed_texture_etc1")) return std::nullopt;
    return code;
  }
  // Only the RGB8 and RGBA8 ETC2 codes are accepted here; any other ETC2 code falls through to
  // nothing.
  if (code == COMPRESSED_RGB8_ETC2 || code == COMPRESSED_RGBA8_ETC2_EAC) {
    if (!extensions_.hasForApp("WEBGL_compressed_texture_etc")) return std::nullopt;
    if (!srgb) return code;
    return code == COMPRESSED_RGB8_ETC2 ? COMPRESSED_SRGB8_ETC2 : COMPRESSED_SRGB8_ALPHA8_ETC2_EAC;
  }
  if (code >= COMPRESSED_RGBA_ASTC_4x4_KHR && code <= COMPRESSED_RGBA_ASTC_12x12_KHR) {
    if (!extensions_.hasForApp("WEBGL_compressed_texture_astc")) return std::nullopt;
    // The sRGB ASTC block sizes keep the same order as the linear ones, so the offset carries
    // over: 37809, one past 4x4, becomes 37841.
    return srgb ? COMPRESSED_SRGB8_ALPHA8_ASTC_4x4_KHR + (code - COMPRESSED_RGBA_ASTC_4x4_KHR) : code;
  }
  if (code == COMPRESSED_RGBA_BPTC_UNORM_EXT) {
    if (!extensions_.hasForApp("EXT_texture_compression_bptc")) return std::nullopt;
    return srgb ? COMPRESSED_SRGB_ALPHA_BPTC_UNORM_EXT : code;
  }
  // SRGBAFormat is an engine code, so it is tested only after every compressed range has missed.
  if (code == SRGBAFormat) {
    if (!extensions_.hasForApp("EXT_sRGB")) return std::nullopt;
    return SRGB_ALPHA_EXT;
  }
  return std::nullopt;
}

}  // namespace terravox::engine
