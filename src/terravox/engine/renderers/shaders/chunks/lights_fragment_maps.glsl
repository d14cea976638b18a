// Indirect light from maps: the light map's irradiance, and the environment map's irradiance and radiance for
// physically based materials (Phong and basic materials combine their environment in envmap_fragment instead).
#if defined( RE_IndirectDiffuse )
	#ifdef USE_LIGHTMAP
		vec3 lightMapIrradiance = texture2D( lightMap, vUv2 ).rgb * lightMapIntensity;
		#ifndef PHYSICALLY_CORRECT_LIGHTS
			lightMapIrradiance *= PI;
		#endif
		irradiance += lightMapIrradiance;
	#endif
#endif

#if defined( USE_ENVMAP ) && defined( STANDARD ) && defined( RE_IndirectSpecular )
	#if defined( ENVMAP_TYPE_CUBE_UV )
		// The prefiltered cube-UV map: getIBLIrradiance( normal ) and getIBLRadiance( viewDir, normal, roughness ),
		// both in view space, come from envmap_physical_pars_fragment.
		iblIrradiance += getIBLIrradiance( geometry.normal );
		radiance += getIBLRadiance( geometry.viewDir, geometry.normal, material.roughness );
		#ifdef PHYSICAL
			clearcoatRadiance += getIBLRadiance( geometry.viewDir, geometry.clearcoatNormal, material.clearcoatRoughness );
		#endif
	#elif defined( ENVMAP_TYPE_CUBE )
		// A plain cube map has no prefiltered levels: the mirror direction is read at a level that grows with the
		// roughness (the cube's own mipmaps, where it has them), and the irradiance is pi times a coarse read along
		// the normal, as if the environment were even around it.
		vec3 envReflectDir = inverseTransformDirection( reflect( - geometry.viewDir, geometry.normal ), viewMatrix );
		vec3 envNormalDir = inverseTransformDirection( geometry.normal, viewMatrix );
		radiance += envMapIntensity * textureLod( envMap, vec3( flipEnvMap * envReflectDir.x, envReflectDir.yz ),
			material.roughness * 8.0 ).rgb;
		iblIrradiance += PI * envMapIntensity * textureLod( envMap, vec3( flipEnvMap * envNormalDir.x, envNormalDir.yz ),
			8.0 ).rgb;
		#ifdef PHYSICAL
			vec3 envClearcoatDir = inverseTransformDirection( reflect( - geometry.viewDir, geometry.clearcoatNormal ),
				viewMatrix );
			clearcoatRadiance += envMapIntensity * textureLod( envMap,
				vec3( flipEnvMap * envClearcoatDir.x, envClearcoatDir.yz ), material.clearcoatRoughness * 8.0 ).rgb;
		#endif
	#endif
#endif
