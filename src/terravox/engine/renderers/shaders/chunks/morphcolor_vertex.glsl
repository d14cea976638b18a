// The vertex colour blended as the position is, from texel 2 of each vertex. Without vertex colours on the material
// there is no colour to blend.
#if defined( USE_MORPHCOLORS ) && defined( MORPHTARGETS_TEXTURE ) && ( defined( USE_COLOR ) || defined( USE_COLOR_ALPHA ) )
	vColor *= morphTargetBaseInfluence;
	for ( int target = 0; target < MORPHTARGETS_COUNT; target ++ ) {
		if ( morphTargetInfluences[ target ] != 0.0 ) {
			#if defined( USE_COLOR_ALPHA )
				vColor += getMorph( gl_VertexID, target, 2 ) * morphTargetInfluences[ target ];
			#else
				vColor += getMorph( gl_VertexID, target, 2 ).rgb * morphTargetInfluences[ target ];
			#endif
		}
	}
#endif
