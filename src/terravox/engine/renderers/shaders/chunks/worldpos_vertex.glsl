// World position, for the features that need it.
#if defined( USE_ENVMAP ) || defined( DISTANCE ) || defined( USE_SHADOWMAP ) || defined( USE_TRANSMISSION )
	vec4 worldPosition = modelMatrix * vec4( transformed, 1.0 );
#endif
