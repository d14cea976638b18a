// Hands the gathered indirect light to the material. Light from ambient, probe and hemisphere lights arrives from
// all around, so a specular lobe sees it as the even radiance irradiance / pi; the environment adds its own.
#if defined( RE_IndirectDiffuse )
	RE_IndirectDiffuse( irradiance + iblIrradiance, geometry, material, reflectedLight );
#endif

#if defined( RE_IndirectSpecular )
	RE_IndirectSpecular( radiance + irradiance * RECIPROCAL_PI, irradiance + iblIrradiance,
		clearcoatRadiance + irradiance * RECIPROCAL_PI, geometry, material, reflectedLight );
#endif
