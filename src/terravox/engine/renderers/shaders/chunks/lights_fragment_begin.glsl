// Direct light: the surface record `geometry`, then one unrolled pass per point, spot and directional light, each
// handing its incident light to the material's RE_Direct; then the irradiance of ambient, probe and hemisphere
// lights for RE_IndirectDiffuse. Reads `normal`, `vViewPosition`, `material` and `reflectedLight` (and
// `clearcoatNormal` for physical materials).
//
// Shadows (declared by shadowmap_pars_fragment): the structs `DirectionalLightShadow`, `SpotLightShadow`,
// `PointLightShadow`, the uniform arrays `directionalLightShadows`, `spotLightShadows`, `pointLightShadows`, the
// samplers `directionalShadowMap`, `spotShadowMap`, `pointShadowMap`, the varyings `vDirectionalShadowCoord`,
// `vSpotShadowCoord`, `vPointShadowCoord`, and the functions
//   float getShadow( sampler2D map, vec2 mapSize, float bias, float radius, vec4 shadowCoord )
//   float getPointShadow( sampler2D map, vec2 mapSize, float bias, float radius, vec4 shadowCoord,
//                         float cameraNear, float cameraFar )
// returning the lit fraction in [0, 1]. Shadow casters come first in each light list, so light i has shadow i.

GeometricContext geometry;
geometry.position = - vViewPosition;
geometry.normal = normal;
geometry.viewDir = ( isOrthographic ) ? vec3( 0.0, 0.0, 1.0 ) : normalize( vViewPosition );
#ifdef PHYSICAL
	geometry.clearcoatNormal = clearcoatNormal;
#endif

IncidentLight directLight;

#if ( NUM_POINT_LIGHTS > 0 ) && defined( RE_Direct )
	PointLight pointLight;
	#if defined( USE_SHADOWMAP ) && NUM_POINT_LIGHT_SHADOWS > 0
		PointLightShadow pointLightShadow;
	#endif
	#pragma unroll_loop_start
	for ( int i = 0; i < NUM_POINT_LIGHTS; i ++ ) {
		pointLight = pointLights[ i ];
		getPointLightInfo( pointLight, geometry, directLight );
		#if defined( USE_SHADOWMAP ) && ( UNROLLED_LOOP_INDEX < NUM_POINT_LIGHT_SHADOWS )
			pointLightShadow = pointLightShadows[ i ];
			directLight.color *= ( directLight.visible && receiveShadow ) ? getPointShadow( pointShadowMap[ i ],
				pointLightShadow.shadowMapSize, pointLightShadow.shadowBias, pointLightShadow.shadowRadius,
				vPointShadowCoord[ i ], pointLightShadow.shadowCameraNear, pointLightShadow.shadowCameraFar ) : 1.0;
		#endif
		RE_Direct( directLight, geometry, material, reflectedLight );
	}
	#pragma unroll_loop_end
#endif

#if ( NUM_SPOT_LIGHTS > 0 ) && defined( RE_Direct )
	SpotLight spotLight;
	#if defined( USE_SHADOWMAP ) && NUM_SPOT_LIGHT_SHADOWS > 0
		SpotLightShadow spotLightShadow;
	#endif
	#pragma unroll_loop_start
	for ( int i = 0; i < NUM_SPOT_LIGHTS; i ++ ) {
		spotLight = spotLights[ i ];
		getSpotLightInfo( spotLight, geometry, directLight );
		#if defined( USE_SHADOWMAP ) && ( UNROLLED_LOOP_INDEX < NUM_SPOT_LIGHT_SHADOWS )
			spotLightShadow = spotLightShadows[ i ];
			directLight.color *= ( directLight.visible && receiveShadow ) ? getShadow( spotShadowMap[ i ],
				spotLightShadow.shadowMapSize, spotLightShadow.shadowBias, spotLightShadow.shadowRadius,
				vSpotShadowCoord[ i ] ) : 1.0;
		#endif
		RE_Direct( directLight, geometry, material, reflectedLight );
	}
	#pragma unroll_loop_end
#endif

#if ( NUM_DIR_LIGHTS > 0 ) && defined( RE_Direct )
	DirectionalLight directionalLight;
	#if defined( USE_SHADOWMAP ) && NUM_DIR_LIGHT_SHADOWS > 0
		DirectionalLightShadow directionalLightShadow;
	#endif
	#pragma unroll_loop_start
	for ( int i = 0; i < NUM_DIR_LIGHTS; i ++ ) {
		directionalLight = directionalLights[ i ];
		getDirectionalLightInfo( directionalLight, geometry, directLight );
		#if defined( USE_SHADOWMAP ) && ( UNROLLED_LOOP_INDEX < NUM_DIR_LIGHT_SHADOWS )
			directionalLightShadow = directionalLightShadows[ i ];
			directLight.color *= ( directLight.visible && receiveShadow ) ? getShadow( directionalShadowMap[ i ],
				directionalLightShadow.shadowMapSize, directionalLightShadow.shadowBias,
				directionalLightShadow.shadowRadius, vDirectionalShadowCoord[ i ] ) : 1.0;
		#endif
		RE_Direct( directLight, geometry, material, reflectedLight );
	}
	#pragma unroll_loop_end
#endif

#if defined( RE_IndirectDiffuse )
	// `irradiance` comes from lights all around; `iblIrradiance` from the environment map (lights_fragment_maps).
	vec3 iblIrradiance = vec3( 0.0 );
	vec3 irradiance = getAmbientLightIrradiance( ambientLightColor );
	irradiance += getLightProbeIrradiance( lightProbe, geometry.normal );
	#if ( NUM_HEMI_LIGHTS > 0 )
		#pragma unroll_loop_start
		for ( int i = 0; i < NUM_HEMI_LIGHTS; i ++ ) {
			irradiance += getHemisphereLightIrradiance( hemisphereLights[ i ], geometry.normal );
		}
		#pragma unroll_loop_end
	#endif
#endif

#if defined( RE_IndirectSpecular )
	vec3 radiance = vec3( 0.0 );
	vec3 clearcoatRadiance = vec3( 0.0 );
#endif
