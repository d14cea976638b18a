// The normal blended as the position is, from texel 1 of each vertex.
#if defined( USE_MORPHNORMALS ) && defined( MORPHTARGETS_TEXTURE )
	objectNormal *= morphTargetBaseInfluence;
	for ( int target = 0; target < MORPHTARGETS_COUNT; target ++ ) {
		if ( morphTargetInfluences[ target ] != 0.0 ) {
			objectNormal += getMorph( gl_VertexID, target, 1 ).xyz * morphTargetInfluences[ target ];
		}
	}
#endif
