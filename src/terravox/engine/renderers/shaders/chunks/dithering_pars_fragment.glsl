#ifdef DITHERING
	// Adds up to half a step of 8-bit noise, so that smooth gradients show no bands.
	vec3 dithering( vec3 color ) {
		float noise = fract( sin( dot( gl_FragCoord.xy, vec2( 12.9898, 78.233 ) ) ) * 43758.5453 );
		return color + vec3( ( noise - 0.5 ) / 255.0 );
	}
#endif
