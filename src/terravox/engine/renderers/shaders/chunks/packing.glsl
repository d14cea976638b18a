// Depth and normal packing. RGBA depth holds a value in [0, 1) as four base-255 digits, the most significant in
// red; the shadow maps (depth packing 3201) are written and read with this pair.
vec3 packNormalToRGB( const in vec3 normal ) {
	return normalize( normal ) * 0.5 + 0.5;
}

vec3 unpackRGBToNormal( const in vec3 rgb ) {
	return 2.0 * rgb - 1.0;
}

vec4 packDepthToRGBA( const in float depth ) {
	float d = clamp( depth, 0.0, 0.9999999 );
	vec4 digits = fract( d * vec4( 1.0, 255.0, 65025.0, 16581375.0 ) );
	digits -= digits.yzww * vec4( 1.0 / 255.0, 1.0 / 255.0, 1.0 / 255.0, 0.0 );
	return digits;
}

float unpackRGBAToDepth( const in vec4 rgba ) {
	return dot( rgba, vec4( 1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0 ) );
}

float viewZToOrthographicDepth( const in float viewZ, const in float near, const in float far ) {
	return ( viewZ + near ) / ( near - far );
}

float orthographicDepthToViewZ( const in float depth, const in float near, const in float far ) {
	return depth * ( near - far ) - near;
}

float viewZToPerspectiveDepth( const in float viewZ, const in float near, const in float far ) {
	return ( ( near + viewZ ) * far ) / ( ( far - near ) * viewZ );
}

float perspectiveDepthToViewZ( const in float depth, const in float near, const in float far ) {
	return ( near * far ) / ( ( far - near ) * depth - far );
}
