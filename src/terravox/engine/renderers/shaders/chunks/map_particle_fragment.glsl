#if defined( USE_MAP ) || defined( USE_ALPHAMAP )
	vec2 particleUv = ( uvTransform * vec3( gl_PointCoord.x, 1.0 - gl_PointCoord.y, 1.0 ) ).xy;
#endif
#ifdef USE_MAP
	diffuseColor *= texture2D( map, particleUv );
#endif
#ifdef USE_ALPHAMAP
	diffuseColor.a *= texture2D( alphaMap, particleUv ).g;
#endif
