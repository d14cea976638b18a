// Ambient occlusion from the red channel of the aoMap at the second uv set (glTF packs occlusion in red), scaled
// towards 1 by aoMapIntensity. It dims indirect light only; unlit materials dim their whole colour. Physically
// based materials also dim indirect specular light, less on smooth surfaces seen face on.
#ifdef USE_AOMAP
	float ambientOcclusion = ( texture2D( aoMap, vUv2 ).r - 1.0 ) * aoMapIntensity + 1.0;
	#if defined( PHONG ) || defined( STANDARD )
		reflectedLight.indirectDiffuse *= ambientOcclusion;
		#ifdef STANDARD
			float occlusionDotNV = saturate( dot( geometry.normal, geometry.viewDir ) );
			reflectedLight.indirectSpecular *= computeSpecularOcclusion( occlusionDotNV, ambientOcclusion, material.roughness );
		#endif
	#else
		outgoingLight *= ambientOcclusion;
	#endif
#endif
