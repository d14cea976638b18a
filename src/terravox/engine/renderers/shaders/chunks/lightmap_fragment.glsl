// Adds the light map's irradiance to `reflectedLight.indirectDiffuse`, for shaders that gather their indirect light
// themselves (per-vertex Lambert); the light loops add it in lights_fragment_maps instead. As with light colours,
// a map value of 1 is the irradiance pi of a unit light.
#ifdef USE_LIGHTMAP
	vec3 lightMapIrradiance = texture2D( lightMap, vUv2 ).rgb * lightMapIntensity;
	#ifndef PHYSICALLY_CORRECT_LIGHTS
		lightMapIrradiance *= PI;
	#endif
	reflectedLight.indirectDiffuse += lightMapIrradiance;
#endif
