// Fills `material` from the surface colour and the roughness and metalness factors. Roughness is kept at least
// 0.0525 (the roughness of the base level of a 256-pixel prefiltered cube) and widened by how fast the geometric
// normal turns across the pixel, which keeps highlights from aliasing. Dielectrics reflect F0 = 0.04 (ior 1.5), or
// on physical materials ( ( ior - 1 ) / ( ior + 1 ) )^2 times the specular colour and intensity; metals reflect
// their own colour and have no diffuse layer.
PhysicalMaterial material;
material.diffuseColor = diffuseColor.rgb * ( 1.0 - metalnessFactor );
vec3 normalChange = max( abs( dFdx( geometryNormal ) ), abs( dFdy( geometryNormal ) ) );
float geometryRoughnessTerm = max3( normalChange );
material.roughness = min( max( roughnessFactor, 0.0525 ) + geometryRoughnessTerm, 1.0 );

#ifdef PHYSICAL
	float specularIntensityFactor = specularIntensity;
	vec3 specularColorFactor = specularColor;
	#ifdef USE_SPECULARINTENSITYMAP
		specularIntensityFactor *= texture2D( specularIntensityMap, vUv ).a;
	#endif
	#ifdef USE_SPECULARCOLORMAP
		specularColorFactor *= texture2D( specularColorMap, vUv ).rgb;
	#endif
	material.specularF90 = mix( specularIntensityFactor, 1.0, metalnessFactor );
	float dielectricF0 = pow2( ( ior - 1.0 ) / ( ior + 1.0 ) );
	material.specularColor = mix( min( dielectricF0 * specularColorFactor, vec3( 1.0 ) ) * specularIntensityFactor,
		diffuseColor.rgb, metalnessFactor );

	material.clearcoat = saturate( clearcoat );
	material.clearcoatRoughness = min( max( clearcoatRoughness, 0.0525 ) + geometryRoughnessTerm, 1.0 );
	material.clearcoatF0 = vec3( 0.04 );
	material.clearcoatF90 = 1.0;
#else
	material.specularColor = mix( vec3( 0.04 ), diffuseColor.rgb, metalnessFactor );
#endif

#ifdef USE_SHEEN
	material.sheenColor = sheenColor;
	#ifdef USE_SHEENCOLORMAP
		material.sheenColor *= texture2D( sheenColorMap, vUv ).rgb;
	#endif
	material.sheenRoughness = clamp( sheenRoughness, 0.07, 1.0 );
	#ifdef USE_SHEENROUGHNESSMAP
		material.sheenRoughness *= texture2D( sheenRoughnessMap, vUv ).a;
	#endif
#endif
