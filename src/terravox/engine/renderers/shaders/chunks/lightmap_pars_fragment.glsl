// The light map: baked irradiance in the second uv set, scaled by lightMapIntensity.
#ifdef USE_LIGHTMAP
	uniform sampler2D lightMap;
	uniform float lightMapIntensity;
#endif
