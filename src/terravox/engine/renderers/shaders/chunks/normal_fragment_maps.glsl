// Replaces `normal` by the normal map's: an object-space map goes through the normal matrix; a tangent-space map
// through the vertex tangent frame, or the derivative frame without tangents.
#ifdef OBJECTSPACE_NORMALMAP
	normal = texture2D( normalMap, vUv ).xyz * 2.0 - 1.0;
	#ifdef FLIP_SIDED
		normal = - normal;
	#endif
	#ifdef DOUBLE_SIDED
		normal *= faceDirection;
	#endif
	normal = normalize( normalMatrix * normal );
#elif defined( TANGENTSPACE_NORMALMAP )
	vec3 mapNormal = texture2D( normalMap, vUv ).xyz * 2.0 - 1.0;
	mapNormal.xy *= normalScale;
	#if defined( USE_TANGENT ) && ! defined( FLAT_SHADED )
		normal = normalize( vTBN * mapNormal );
	#else
		normal = perturbNormalFromDerivatives( - vViewPosition, normal, mapNormal, faceDirection );
	#endif
#endif
