// The product of every shadow-casting light's shadow factor at this fragment (1 when the object receives no
// shadows), for the shadow-only material. Needs `packing`, `shadowmap_pars_fragment` and `receiveShadow`.
float getShadowMask() {
	float shadow = 1.0;
	#ifdef USE_SHADOWMAP
		#if NUM_DIR_LIGHT_SHADOWS > 0
			DirectionalLightShadow directionalShadow;
			#pragma unroll_loop_start
			for ( int i = 0; i < NUM_DIR_LIGHT_SHADOWS; i ++ ) {
				directionalShadow = directionalLightShadows[ i ];
				shadow *= receiveShadow ? getShadow( directionalShadowMap[ i ], directionalShadow.shadowMapSize, directionalShadow.shadowBias, directionalShadow.shadowRadius, vDirectionalShadowCoord[ i ] ) : 1.0;
			}
			#pragma unroll_loop_end
		#endif
		#if NUM_SPOT_LIGHT_SHADOWS > 0
			SpotLightShadow spotShadow;
			#pragma unroll_loop_start
			for ( int i = 0; i < NUM_SPOT_LIGHT_SHADOWS; i ++ ) {
				spotShadow = spotLightShadows[ i ];
				shadow *= receiveShadow ? getShadow( spotShadowMap[ i ], spotShadow.shadowMapSize, spotShadow.shadowBias, spotShadow.shadowRadius, vSpotShadowCoord[ i ] ) : 1.0;
			}
			#pragma unroll_loop_end
		#endif
		#if NUM_POINT_LIGHT_SHADOWS > 0
			PointLightShadow pointShadow;
			#pragma unroll_loop_start
			for ( int i = 0; i < NUM_POINT_LIGHT_SHADOWS; i ++ ) {
				pointShadow = pointLightShadows[ i ];
				shadow *= receiveShadow ? getPointShadow( pointShadowMap[ i ], pointShadow.shadowMapSize, pointShadow.shadowBias, pointShadow.shadowRadius, vPointShadowCoord[ i ], pointShadow.shadowCameraNear, pointShadow.shadowCameraFar ) : 1.0;
			}
			#pragma unroll_loop_end
		#endif
	#endif
	return shadow;
}
