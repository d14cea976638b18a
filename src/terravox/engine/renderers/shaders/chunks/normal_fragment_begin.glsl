// `normal`: the view-space shading normal, turned towards the viewer on the back faces of double-sided surfaces;
// `geometryNormal`: the same before any normal map. Flat shading takes the face normal from the screen-space
// derivatives of the view position, which always faces the viewer. Reads `vViewPosition`.
float faceDirection = gl_FrontFacing ? 1.0 : - 1.0;
#ifdef FLAT_SHADED
	vec3 normal = normalize( cross( dFdx( vViewPosition ), dFdy( vViewPosition ) ) );
#else
	vec3 normal = normalize( vNormal );
	#ifdef DOUBLE_SIDED
		normal *= faceDirection;
	#endif
	#ifdef USE_TANGENT
		vec3 surfaceTangent = normalize( vTangent );
		vec3 surfaceBitangent = normalize( vBitangent );
		#ifdef DOUBLE_SIDED
			surfaceTangent *= faceDirection;
			surfaceBitangent *= faceDirection;
		#endif
		mat3 vTBN = mat3( surfaceTangent, surfaceBitangent, normal );
	#endif
#endif
vec3 geometryNormal = normal;
