// Bump mapping: the height in the bump map's red channel, scaled by bumpScale, tilts the normal by its screen-space
// slope (Mikkelsen's surface-gradient form, which needs no tangents). Needs `vUv`.
#ifdef USE_BUMPMAP
	uniform sampler2D bumpMap;
	uniform float bumpScale;

	// The height's change over one pixel to the right and one pixel up.
	vec2 bumpHeightSlope() {
		vec2 dUvdx = dFdx( vUv );
		vec2 dUvdy = dFdy( vUv );
		float height = bumpScale * texture2D( bumpMap, vUv ).x;
		float dHdx = bumpScale * texture2D( bumpMap, vUv + dUvdx ).x - height;
		float dHdy = bumpScale * texture2D( bumpMap, vUv + dUvdy ).x - height;
		return vec2( dHdx, dHdy );
	}

	// The surface normal tilted by the height slope, at a view-space position; faceDirection is -1 on back faces.
	vec3 perturbNormalFromBump( vec3 surfacePosition, vec3 surfaceNormal, vec2 heightSlope, float faceDirection ) {
		vec3 sigmaX = dFdx( surfacePosition );
		vec3 sigmaY = dFdy( surfacePosition );
		vec3 r1 = cross( sigmaY, surfaceNormal );
		vec3 r2 = cross( surfaceNormal, sigmaX );
		float determinant = dot( sigmaX, r1 ) * faceDirection;
		vec3 gradient = sign( determinant ) * ( heightSlope.x * r1 + heightSlope.y * r2 );
		return normalize( abs( determinant ) * surfaceNormal - gradient );
	}
#endif
