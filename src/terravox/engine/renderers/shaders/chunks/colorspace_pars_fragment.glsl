// Colour-space functions under the newer names, for effect shaders written for them: linear sRGB to and from
// linear Display P3 (D65 white; matrices from the two spaces' primaries), and the sRGB transfer function in both
// directions. It also defines LinearToLinear and LinearTosRGB, as encodings_pars_fragment does, so the two cannot
// meet in one shader: the program prefix always carries encodings_pars_fragment, and no library shader includes
// this chunk.
const mat3 LINEAR_SRGB_TO_LINEAR_DISPLAY_P3 = mat3(
	vec3( 0.8224621, 0.0331941, 0.0170827 ),
	vec3( 0.1775380, 0.9668058, 0.0723974 ),
	vec3( 0.0000000, 0.0000000, 0.9105199 ) );

const mat3 LINEAR_DISPLAY_P3_TO_LINEAR_SRGB = mat3(
	vec3( 1.2249401, - 0.0420569, - 0.0196376 ),
	vec3( - 0.2249404, 1.0420571, - 0.0786361 ),
	vec3( 0.0000000, 0.0000000, 1.0982735 ) );

vec4 LinearSRGBToLinearDisplayP3( in vec4 value ) {
	return vec4( LINEAR_SRGB_TO_LINEAR_DISPLAY_P3 * value.rgb, value.a );
}

vec4 LinearDisplayP3ToLinearSRGB( in vec4 value ) {
	return vec4( LINEAR_DISPLAY_P3_TO_LINEAR_SRGB * value.rgb, value.a );
}

// Linear to sRGB-encoded: a linear toe below 0.0031308, the 1/2.4 power above.
vec4 sRGBTransferOETF( in vec4 value ) {
	vec3 low = value.rgb * 12.92;
	vec3 high = pow( value.rgb, vec3( 1.0 / 2.4 ) ) * 1.055 - vec3( 0.055 );
	return vec4( mix( high, low, vec3( lessThanEqual( value.rgb, vec3( 0.0031308 ) ) ) ), value.a );
}

// sRGB-encoded to linear: the inverse curve, toe below 0.04045.
vec4 sRGBTransferEOTF( in vec4 value ) {
	vec3 low = value.rgb / 12.92;
	vec3 high = pow( ( value.rgb + vec3( 0.055 ) ) / 1.055, vec3( 2.4 ) );
	return vec4( mix( high, low, vec3( lessThanEqual( value.rgb, vec3( 0.04045 ) ) ) ), value.a );
}

vec4 LinearToLinear( in vec4 value ) {
	return value;
}

vec4 LinearTosRGB( in vec4 value ) {
	return sRGBTransferOETF( value );
}
