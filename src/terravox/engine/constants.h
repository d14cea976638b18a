#pragma once

// The engine's numeric constant codes for materials, textures and animation. They are the engine's own codes, not
// GL enums: the renderer's managers convert each family to GL in one place (formats and texel types, wraps and
// filters, blending, faces and depth functions). Stencil functions and operations are the exception: they are kept
// as GL enums and passed to GL unchanged.

namespace terravox::engine {

// Texture mapping.
inline constexpr int UVMapping = 300;
inline constexpr int CubeReflectionMapping = 301;
inline constexpr int CubeRefractionMapping = 302;
inline constexpr int EquirectangularReflectionMapping = 303;
inline constexpr int EquirectangularRefractionMapping = 304;
inline constexpr int CubeUVReflectionMapping = 306;

// Wrapping.
inline constexpr int RepeatWrapping = 1000;
inline constexpr int ClampToEdgeWrapping = 1001;
inline constexpr int MirroredRepeatWrapping = 1002;

// Filters.
inline constexpr int NearestFilter = 1003;
inline constexpr int NearestMipmapNearestFilter = 1004;
inline constexpr int NearestMipmapLinearFilter = 1005;
inline constexpr int LinearFilter = 1006;
inline constexpr int LinearMipmapNearestFilter = 1007;
inline constexpr int LinearMipmapLinearFilter = 1008;

// Texel types.
inline constexpr int UnsignedByteType = 1009;
inline constexpr int ByteType = 1010;
inline constexpr int ShortType = 1011;
inline constexpr int UnsignedShortType = 1012;
inline constexpr int IntType = 1013;
inline constexpr int UnsignedIntType = 1014;
inline constexpr int FloatType = 1015;
inline constexpr int HalfFloatType = 1016;
inline constexpr int UnsignedShort4444Type = 1017;
inline constexpr int UnsignedShort5551Type = 1018;
inline constexpr int UnsignedInt248Type = 1020;

// Pixel formats. Compressed formats carry the value of their GL enum.
inline constexpr int AlphaFormat = 1021;
inline constexpr int RGBFormat = 1022;  // converted to RGBA with a warning
inline constexpr int RGBAFormat = 1023;
inline constexpr int LuminanceFormat = 1024;
inline constexpr int LuminanceAlphaFormat = 1025;
inline constexpr int DepthFormat = 1026;
inline constexpr int DepthStencilFormat = 1027;
inline constexpr int RedFormat = 1028;
inline constexpr int RedIntegerFormat = 1029;
inline constexpr int RGFormat = 1030;
inline constexpr int RGIntegerFormat = 1031;
inline constexpr int RGBAIntegerFormat = 1033;
inline constexpr int SRGBAFormat = 1035;

// Colour encodings.
inline constexpr int LinearEncoding = 3000;
inline constexpr int sRGBEncoding = 3001;
inline constexpr int RGBEEncoding = 3002;
inline constexpr int LogLuvEncoding = 3003;
inline constexpr int RGBM7Encoding = 3004;
inline constexpr int RGBM16Encoding = 3005;
inline constexpr int RGBDEncoding = 3006;
inline constexpr int GammaEncoding = 3007;

// Depth packing.
inline constexpr int BasicDepthPacking = 3200;
inline constexpr int RGBADepthPacking = 3201;

// Blending modes.
inline constexpr int NoBlending = 0;
inline constexpr int NormalBlending = 1;
inline constexpr int AdditiveBlending = 2;
inline constexpr int SubtractiveBlending = 3;
inline constexpr int MultiplyBlending = 4;
inline constexpr int CustomBlending = 5;

// Blend equations.
inline constexpr int AddEquation = 100;
inline constexpr int SubtractEquation = 101;
inline constexpr int ReverseSubtractEquation = 102;
inline constexpr int MinEquation = 103;
inline constexpr int MaxEquation = 104;

// Blend factors.
inline constexpr int ZeroFactor = 200;
inline constexpr int OneFactor = 201;
inline constexpr int SrcColorFactor = 202;
inline constexpr int OneMinusSrcColorFactor = 203;
inline constexpr int SrcAlphaFactor = 204;
inline constexpr int OneMinusSrcAlphaFactor = 205;
inline constexpr int DstAlphaFactor = 206;
inline constexpr int OneMinusDstAlphaFactor = 207;
inline constexpr int DstColorFactor = 208;
inline constexpr int OneMinusDstColorFactor = 209;
inline constexpr int SrcAlphaSaturateFactor = 210;

// Sides.
inline constexpr int FrontSide = 0;
inline constexpr int BackSide = 1;
inline constexpr int DoubleSide = 2;

// Cull face and depth function: the only values in use.
inline constexpr int CullFaceBack = 1;
inline constexpr int LessEqualDepth = 3;

// Stencil function and operation, as GL enums.
inline constexpr int AlwaysStencilFunc = 519;
inline constexpr int KeepStencilOp = 7680;

// Environment combine.
inline constexpr int MultiplyOperation = 0;
inline constexpr int MixOperation = 1;
inline constexpr int AddOperation = 2;

// Normal map type.
inline constexpr int TangentSpaceNormalMap = 0;
inline constexpr int ObjectSpaceNormalMap = 1;

// Tone mapping.
inline constexpr int NoToneMapping = 0;
inline constexpr int LinearToneMapping = 1;
inline constexpr int ReinhardToneMapping = 2;
inline constexpr int CineonToneMapping = 3;
inline constexpr int ACESFilmicToneMapping = 4;
inline constexpr int CustomToneMapping = 5;

// Shadow map type.
inline constexpr int BasicShadowMap = 0;
inline constexpr int PCFShadowMap = 1;
inline constexpr int PCFSoftShadowMap = 2;
inline constexpr int VSMShadowMap = 3;

// Animation loop.
inline constexpr int LoopOnce = 2200;
inline constexpr int LoopRepeat = 2201;
inline constexpr int LoopPingPong = 2202;

// Interpolation.
inline constexpr int InterpolateDiscrete = 2300;
inline constexpr int InterpolateLinear = 2301;
inline constexpr int InterpolateSmooth = 2302;

// Interpolation endings.
inline constexpr int ZeroCurvatureEnding = 2400;
inline constexpr int ZeroSlopeEnding = 2401;
inline constexpr int WrapAroundEnding = 2402;

// Animation blend mode.
inline constexpr int NormalAnimationBlendMode = 2500;
inline constexpr int AdditiveAnimationBlendMode = 2501;

}  // namespace terravox::engine
