// Per-vertex Lambert lighting: the irradiance each light gives the vertex's front side (and, for double-sided
// surfaces, its back side), and the irradiance from all around (ambient, probe, hemisphere). The fragment stage
// multiplies both by the diffuse BRDF and the shadow mask. Reads `mvPosition` and `transformedNormal`; needs
// lights_pars_begin.
GeometricContext geometry;
geometry.position = mvPosition.xyz;
geometry.normal = normalize( transformedNormal );
geometry.viewDir = ( isOrthographic ) ? vec3( 0.0, 0.0, 1.0 ) : normalize( - mvPosition.xyz );

vLightFront = vec3( 0.0 );
vIndirectFront = getAmbientLightIrradiance( ambientLightColor ) + getLightProbeIrradiance( lightProbe, geometry.normal );
#ifdef DOUBLE_SIDED
	vLightBack = vec3( 0.0 );
	vIndirectBack = getAmbientLightIrradiance( ambientLightColor ) + getLightProbeIrradiance( lightProbe, - geometry.normal );
#endif

IncidentLight directLight;
float dotNL;

#if NUM_POINT_LIGHTS > 0
	#pragma unroll_loop_start
	for ( int i = 0; i < NUM_POINT_LIGHTS; i ++ ) {
		getPointLightInfo( pointLights[ i ], geometry, directLight );
		dotNL = dot( geometry.normal, directLight.direction );
		vLightFront += saturate( dotNL ) * directLight.color;
		#ifdef DOUBLE_SIDED
			vLightBack += saturate( - dotNL ) * directLight.color;
		#endif
	}
	#pragma unroll_loop_end
#endif

#if NUM_SPOT_LIGHTS > 0
	#pragma unroll_loop_start
	for ( int i = 0; i < NUM_SPOT_LIGHTS; i ++ ) {
		getSpotLightInfo( spotLights[ i ], geometry, directLight );
		dotNL = dot( geometry.normal, directLight.direction );
		vLightFront += saturate( dotNL ) * directLight.color;
		#ifdef DOUBLE_SIDED
			vLightBack += saturate( - dotNL ) * directLight.color;
		#endif
	}
	#pragma unroll_loop_end
#endif

#if NUM_DIR_LIGHTS > 0
	#pragma unroll_loop_start
	for ( int i = 0; i < NUM_DIR_LIGHTS; i ++ ) {
		getDirectionalLightInfo( directionalLights[ i ], geometry, directLight );
		dotNL = dot( geometry.normal, directLight.direction );
		vLightFront += saturate( dotNL ) * directLight.color;
		#ifdef DOUBLE_SIDED
			vLightBack += saturate( - dotNL ) * directLight.color;
		#endif
	}
	#pragma unroll_loop_end
#endif

#if NUM_HEMI_LIGHTS > 0
	#pragma unroll_loop_start
	for ( int i = 0; i < NUM_HEMI_LIGHTS; i ++ ) {
		vIndirectFront += getHemisphereLightIrradiance( hemisphereLights[ i ], geometry.normal );
		#ifdef DOUBLE_SIDED
			vIndirectBack += getHemisphereLightIrradiance( hemisphereLights[ i ], - geometry.normal );
		#endif
	}
	#pragma unroll_loop_end
#endif
