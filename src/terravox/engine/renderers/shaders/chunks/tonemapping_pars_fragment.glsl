// Tone-mapping curves from scene light to displayable [0, 1], each after scaling by `toneMappingExposure`.
// - Linear: the exposure only.
// - Reinhard: c / (1 + c), the simple global operator.
// - OptimizedCineon: Hejl and Burgess-Dawson's filmic fit, which includes a 1/2.2 display gamma; raised to 2.2
//   here so that its result is linear like the others' (the output encoding follows).
// - ACESFilmic: Stephen Hill's fit of the ACES reference rendering and output transforms, between the sRGB and
//   ACES working-space primaries.
// - Custom: an exponential shoulder, 1 - exp(-c): linear with slope 1 for dark values, reaching 1 only at infinity.
#ifndef saturate
#define saturate( a ) clamp( a, 0.0, 1.0 )
#endif

uniform float toneMappingExposure;

vec3 LinearToneMapping( vec3 color ) {
	return toneMappingExposure * color;
}

vec3 ReinhardToneMapping( vec3 color ) {
	color *= toneMappingExposure;
	return saturate( color / ( vec3( 1.0 ) + color ) );
}

vec3 OptimizedCineonToneMapping( vec3 color ) {
	color *= toneMappingExposure;
	color = max( vec3( 0.0 ), color - 0.004 );
	vec3 display = ( color * ( 6.2 * color + 0.5 ) ) / ( color * ( 6.2 * color + 1.7 ) + 0.06 );
	return pow( display, vec3( 2.2 ) );
}

// The rational fit of the reference rendering and output transforms, per channel.
vec3 RRTAndODTFit( vec3 v ) {
	vec3 a = v * ( v + 0.0245786 ) - 0.000090537;
	vec3 b = v * ( 0.983729 * v + 0.4329510 ) + 0.238081;
	return a / b;
}

vec3 ACESFilmicToneMapping( vec3 color ) {
	// sRGB to the fit's working space, and back (columns as GLSL stores them).
	const mat3 ACESInputMat = mat3(
		vec3( 0.59719, 0.07600, 0.02840 ),
		vec3( 0.35458, 0.90834, 0.13383 ),
		vec3( 0.04823, 0.01566, 0.83777 ) );
	const mat3 ACESOutputMat = mat3(
		vec3( 1.60475, -0.10208, -0.00327 ),
		vec3( -0.53108, 1.10813, -0.07276 ),
		vec3( -0.07367, -0.00605, 1.07602 ) );
	color *= toneMappingExposure;
	color = ACESInputMat * color;
	color = RRTAndODTFit( color );
	color = ACESOutputMat * color;
	return saturate( color );
}

vec3 CustomToneMapping( vec3 color ) {
	return vec3( 1.0 ) - exp( - toneMappingExposure * color );
}
