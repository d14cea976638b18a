// transformed = base influence * original + sum of influence * delta. For relative targets the base is 1; for
// absolute ones it is 1 minus the summed influences, so the blend of full shapes comes out the same way.
#if defined( USE_MORPHTARGETS ) && defined( MORPHTARGETS_TEXTURE )
	transformed *= morphTargetBaseInfluence;
	for ( int target = 0; target < MORPHTARGETS_COUNT; target ++ ) {
		if ( morphTargetInfluences[ target ] != 0.0 ) {
			transformed += getMorph( gl_VertexID, target, 0 ).xyz * morphTargetInfluences[ target ];
		}
	}
#endif
