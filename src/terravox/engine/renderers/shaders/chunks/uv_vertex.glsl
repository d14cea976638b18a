#ifdef USE_UV
	vUv = ( uvTransform * vec3( uv, 1.0 ) ).xy;
#endif
