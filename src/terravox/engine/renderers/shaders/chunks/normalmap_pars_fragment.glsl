// Normal maps: `normalMap` with `normalScale` on the tangent-space x and y. Without vertex tangents the tangent
// frame comes from the screen-space derivatives of position and uv (Schuler's cotangent frame).
#ifdef USE_NORMALMAP
	uniform sampler2D normalMap;
	uniform vec2 normalScale;
#endif

#ifdef OBJECTSPACE_NORMALMAP
	uniform mat3 normalMatrix;
#endif

#if defined( TANGENTSPACE_NORMALMAP ) || defined( USE_CLEARCOAT_NORMALMAP )
	vec3 perturbNormalFromDerivatives( const in vec3 viewPosition, const in vec3 surfaceNormal, const in vec3 mapNormal,
			const in float faceDirection ) {
		vec3 dpdx = dFdx( viewPosition );
		vec3 dpdy = dFdy( viewPosition );
		vec2 duvdx = dFdx( vUv );
		vec2 duvdy = dFdy( vUv );
		vec3 dpdyPerp = cross( dpdy, surfaceNormal );
		vec3 dpdxPerp = cross( surfaceNormal, dpdx );
		vec3 T = dpdyPerp * duvdx.x + dpdxPerp * duvdy.x;
		vec3 B = dpdyPerp * duvdx.y + dpdxPerp * duvdy.y;
		float det = max( dot( T, T ), dot( B, B ) );
		float scale = ( det == 0.0 ) ? 0.0 : faceDirection * inversesqrt( det );
		return normalize( T * ( mapNormal.x * scale ) + B * ( mapNormal.y * scale ) + surfaceNormal * mapNormal.z );
	}
#endif
