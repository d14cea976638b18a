// The toon ramp: how much of a light reaches the surface, by the cosine between normal and light mapped to
// u = 0.5 * cos + 0.5 and looked up in the gradient map's red channel. Without a map, two bands: 0.3 on the side
// turned away from the light and 1.0 on the lit side, with an edge one pixel wide.
#ifdef USE_GRADIENTMAP
	uniform sampler2D gradientMap;
#endif

vec3 getGradientIrradiance( vec3 normal, vec3 lightDirection ) {
	float u = 0.5 * dot( normal, lightDirection ) + 0.5;
	#ifdef USE_GRADIENTMAP
		return vec3( texture2D( gradientMap, vec2( u, 0.0 ) ).r );
	#else
		float edge = 0.5 * fwidth( u );
		return vec3( mix( 0.3, 1.0, smoothstep( 0.5 - edge, 0.5 + edge, u ) ) );
	#endif
}
