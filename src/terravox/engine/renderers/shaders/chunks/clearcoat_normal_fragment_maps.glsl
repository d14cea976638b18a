// Replaces `clearcoatNormal` by the clear-coat normal map's, through the vertex tangent frame when there is one,
// else through the screen-space derivative frame. Only the physical shader has a clear coat.
#if defined( USE_CLEARCOAT_NORMALMAP ) && defined( PHYSICAL )
	vec3 clearcoatMapNormal = texture2D( clearcoatNormalMap, vUv ).xyz * 2.0 - 1.0;
	clearcoatMapNormal.xy *= clearcoatNormalScale;
	#if defined( USE_TANGENT ) && ! defined( FLAT_SHADED )
		clearcoatNormal = normalize( vTBN * clearcoatMapNormal );
	#else
		clearcoatNormal = perturbNormalFromDerivatives( - vViewPosition, clearcoatNormal, clearcoatMapNormal, faceDirection );
	#endif
#endif
