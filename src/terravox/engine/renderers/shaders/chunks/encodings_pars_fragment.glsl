// Conversions from linear colour to the output encoding; the program prefix picks one as linearToOutputTexel.
vec4 LinearToLinear( in vec4 value ) {
	return value;
}

// The sRGB transfer curve: linear toe below 0.0031308, power 1/2.4 above.
vec4 LinearTosRGB( in vec4 value ) {
	vec3 low = value.rgb * 12.92;
	vec3 high = pow( value.rgb, vec3( 0.41666 ) ) * 1.055 - vec3( 0.055 );
	return vec4( mix( high, low, vec3( lessThanEqual( value.rgb, vec3( 0.0031308 ) ) ) ), value.a );
}
