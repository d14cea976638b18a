// Image-based light for physically based materials from a prefiltered (cube-UV) environment map, in view space:
// - getIBLIrradiance( normal ): the light arriving from the hemisphere around the normal, taken as pi times the
//   widest-blurred level read along the normal (the blur stands in for the cosine-weighted average);
// - getIBLRadiance( viewDir, normal, roughness ): the light a specular lobe of that roughness reflects, read along
//   the mirror direction bent towards the normal as the lobe widens (rough lobes gather around the normal), at the
//   level whose blur matches the roughness (cube_uv_reflection_fragment).
// The environment's own flip (flipEnvMap) was applied when the map was prefiltered.
#if defined( USE_ENVMAP ) && defined( ENVMAP_TYPE_CUBE_UV )
	#include <cube_uv_reflection_fragment>

	vec3 getIBLIrradiance( const in vec3 normal ) {
		vec3 worldNormal = inverseTransformDirection( normal, viewMatrix );
		vec4 envMapColor = textureCubeUV( envMap, worldNormal, 1.0 );
		return PI * envMapColor.rgb * envMapIntensity;
	}

	vec3 getIBLRadiance( const in vec3 viewDir, const in vec3 normal, const in float roughness ) {
		vec3 reflectVec = reflect( - viewDir, normal );
		reflectVec = normalize( mix( reflectVec, normal, roughness * roughness ) );
		reflectVec = inverseTransformDirection( reflectVec, viewMatrix );
		vec4 envMapColor = textureCubeUV( envMap, reflectVec, roughness );
		return envMapColor.rgb * envMapIntensity;
	}
#endif
