// The second texture coordinates feed the ambient-occlusion and light maps; the prefix does not declare them.
#if defined( USE_LIGHTMAP ) || defined( USE_AOMAP )
	attribute vec2 uv2;
	varying vec2 vUv2;
	uniform mat3 uv2Transform;
#endif
