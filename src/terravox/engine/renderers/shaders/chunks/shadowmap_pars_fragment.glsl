// Shadow lookups. Needs `packing` before it.
//
// Every shadow map holds depth (directional and spot lights) or distance (point lights) in [0, 1) packed into
// RGBA8 digits, cleared to white (farther than anything). A fragment is lit by a tap when its own depth is not
// beyond the stored one. The filters, by shadow map type:
// - SHADOWMAP_TYPE_BASIC: one tap.
// - SHADOWMAP_TYPE_PCF (the one in use): a 3 x 3 box of taps `shadowRadius` texels apart, weighted equally.
// - SHADOWMAP_TYPE_PCF_SOFT: four bilinearly weighted 2 x 2 compares at the corners of a square half a texel (times
//   `shadowRadius`) around the coordinate, averaged.
// - SHADOWMAP_TYPE_VSM: Chebyshev's bound on two stored moments (mean and mean square, each as two 8-bit digits),
//   with the lowest 30 % cut away against light bleeding. Point lights use the PCF box instead.
//
// Point lights keep their six cube faces in one map of 4 x 2 cells of shadowMapSize texels. A face's cell and the
// orientation inside it are those of the camera that drew it: +X at (2, 1), -X (0, 1), +Z (3, 1), -Z (1, 1),
// +Y (3, 0), -Y (1, 0), each looking along its axis with +Y up (the Y faces with +Z and -Z up), so that for a
// direction d with major component m the cell's (s, t) in -1..1 is
//   +X (d.z, d.y) / m, -X (-d.z, d.y) / m, +Z (-d.x, d.y) / m, -Z (d.x, d.y) / m, +Y (d.x, d.z) / m, -Y (d.x, -d.z) / m.
// Taps of a point shadow move the direction itself, so a tap past a face's edge reads the neighbouring face.
#ifdef USE_SHADOWMAP
	#if NUM_DIR_LIGHT_SHADOWS > 0
		uniform sampler2D directionalShadowMap[ NUM_DIR_LIGHT_SHADOWS ];
		varying vec4 vDirectionalShadowCoord[ NUM_DIR_LIGHT_SHADOWS ];
		struct DirectionalLightShadow {
			float shadowBias;
			float shadowNormalBias;
			float shadowRadius;
			vec2 shadowMapSize;
		};
		uniform DirectionalLightShadow directionalLightShadows[ NUM_DIR_LIGHT_SHADOWS ];
	#endif
	#if NUM_SPOT_LIGHT_SHADOWS > 0
		uniform sampler2D spotShadowMap[ NUM_SPOT_LIGHT_SHADOWS ];
		varying vec4 vSpotShadowCoord[ NUM_SPOT_LIGHT_SHADOWS ];
		struct SpotLightShadow {
			float shadowBias;
			float shadowNormalBias;
			float shadowRadius;
			vec2 shadowMapSize;
		};
		uniform SpotLightShadow spotLightShadows[ NUM_SPOT_LIGHT_SHADOWS ];
	#endif
	#if NUM_POINT_LIGHT_SHADOWS > 0
		uniform sampler2D pointShadowMap[ NUM_POINT_LIGHT_SHADOWS ];
		varying vec4 vPointShadowCoord[ NUM_POINT_LIGHT_SHADOWS ];
		struct PointLightShadow {
			float shadowBias;
			float shadowNormalBias;
			float shadowRadius;
			vec2 shadowMapSize;
			float shadowCameraNear;
			float shadowCameraFar;
		};
		uniform PointLightShadow pointLightShadows[ NUM_POINT_LIGHT_SHADOWS ];
	#endif

	// 1 where `compare` is not beyond the depth stored at `uv`, else 0.
	float shadowTap( sampler2D depths, vec2 uv, float compare ) {
		return step( compare, unpackRGBAToDepth( texture2D( depths, uv ) ) );
	}

	// Four neighbouring taps weighted by where `uv` falls between their texel centres.
	float shadowTapBilinear( sampler2D depths, vec2 size, vec2 uv, float compare ) {
		vec2 texel = 1.0 / size;
		vec2 position = uv * size - 0.5;
		vec2 base = floor( position );
		vec2 weight = position - base;
		vec2 centre = ( base + 0.5 ) * texel;
		float a = shadowTap( depths, centre, compare );
		float b = shadowTap( depths, centre + vec2( texel.x, 0.0 ), compare );
		float c = shadowTap( depths, centre + vec2( 0.0, texel.y ), compare );
		float d = shadowTap( depths, centre + texel, compare );
		return mix( mix( a, b, weight.x ), mix( c, d, weight.x ), weight.y );
	}

	// Mean and mean square, each stored as a high and a low 8-bit digit.
	vec2 unpackShadowMoments( const in vec4 v ) {
		return vec2( v.x + v.y / 255.0, v.z + v.w / 255.0 );
	}

	float varianceShadow( sampler2D moments, vec2 uv, float compare ) {
		vec2 m = unpackShadowMoments( texture2D( moments, uv ) );
		if ( compare <= m.x ) return 1.0;
		float variance = max( m.y - m.x * m.x, 0.00002 );
		float d = compare - m.x;
		float bound = variance / ( variance + d * d );
		return clamp( ( bound - 0.3 ) / 0.7, 0.0, 1.0 );
	}

	// The shadow factor (0 shadowed, 1 lit) of a directional or spot light's map at a projected coordinate;
	// coordinates outside the map, or beyond its far plane, are lit.
	float getShadow( sampler2D shadowMap, vec2 shadowMapSize, float shadowBias, float shadowRadius, vec4 shadowCoord ) {
		vec3 coord = shadowCoord.xyz / shadowCoord.w;
		coord.z += shadowBias;
		bool inside = coord.x >= 0.0 && coord.x <= 1.0 && coord.y >= 0.0 && coord.y <= 1.0 && coord.z <= 1.0;
		if ( ! inside ) return 1.0;
		#if defined( SHADOWMAP_TYPE_PCF )
			vec2 spacing = shadowRadius / shadowMapSize;
			float sum = 0.0;
			for ( int y = - 1; y <= 1; y ++ ) {
				for ( int x = - 1; x <= 1; x ++ ) {
					sum += shadowTap( shadowMap, coord.xy + vec2( float( x ), float( y ) ) * spacing, coord.z );
				}
			}
			return sum / 9.0;
		#elif defined( SHADOWMAP_TYPE_PCF_SOFT )
			vec2 spacing = 0.5 * shadowRadius / shadowMapSize;
			return 0.25 * (
				shadowTapBilinear( shadowMap, shadowMapSize, coord.xy + vec2( - spacing.x, - spacing.y ), coord.z ) +
				shadowTapBilinear( shadowMap, shadowMapSize, coord.xy + vec2( spacing.x, - spacing.y ), coord.z ) +
				shadowTapBilinear( shadowMap, shadowMapSize, coord.xy + vec2( - spacing.x, spacing.y ), coord.z ) +
				shadowTapBilinear( shadowMap, shadowMapSize, coord.xy + vec2( spacing.x, spacing.y ), coord.z ) );
		#elif defined( SHADOWMAP_TYPE_VSM )
			return varianceShadow( shadowMap, coord.xy, coord.z );
		#else
			return shadowTap( shadowMap, coord.xy, coord.z );
		#endif
	}

	// Where a direction from a point light lands in its 4 x 2 map, in texture coordinates; `cellSize` is the size
	// of one face in texels (a clamped map may have cells that are not square). The position inside the cell is kept half a texel off its edges, so a tap never reads
	// the neighbouring cell of the map.
	vec2 cubeToShadowAtlas( vec3 direction, vec2 cellSize ) {
		vec3 a = abs( direction );
		vec2 cell;
		vec2 st;
		if ( a.x >= a.y && a.x >= a.z ) {
			cell = direction.x > 0.0 ? vec2( 2.0, 1.0 ) : vec2( 0.0, 1.0 );
			st = vec2( direction.x > 0.0 ? direction.z : - direction.z, direction.y ) / a.x;
		} else if ( a.z >= a.y ) {
			cell = direction.z > 0.0 ? vec2( 3.0, 1.0 ) : vec2( 1.0, 1.0 );
			st = vec2( direction.z > 0.0 ? - direction.x : direction.x, direction.y ) / a.z;
		} else {
			cell = direction.y > 0.0 ? vec2( 3.0, 0.0 ) : vec2( 1.0, 0.0 );
			st = vec2( direction.x, direction.y > 0.0 ? direction.z : - direction.z ) / a.y;
		}
		vec2 margin = 0.5 / cellSize;
		vec2 local = clamp( st * 0.5 + 0.5, margin, 1.0 - margin );
		return ( cell + local ) * vec2( 0.25, 0.5 );
	}

	// The shadow factor of a point light at `shadowCoord`, the fragment's position relative to the light. The
	// stored value is the distance from the light mapped from [near, far] to [0, 1].
	float getPointShadow( sampler2D shadowMap, vec2 shadowMapSize, float shadowBias, float shadowRadius, vec4 shadowCoord, float shadowCameraNear, float shadowCameraFar ) {
		vec3 toFragment = shadowCoord.xyz;
		float compare = ( length( toFragment ) - shadowCameraNear ) / ( shadowCameraFar - shadowCameraNear );
		compare += shadowBias;
		vec3 a = abs( toFragment );
		float major = max( a.x, max( a.y, a.z ) );
		if ( major <= 0.0 ) return 1.0;
		// The direction scaled to the unit cube, so one texel of the face is 2 / size along the other two axes.
		vec3 onCube = toFragment / major;
		#if defined( SHADOWMAP_TYPE_PCF ) || defined( SHADOWMAP_TYPE_PCF_SOFT ) || defined( SHADOWMAP_TYPE_VSM )
			vec3 tangent = a.x >= a.y && a.x >= a.z ? vec3( 0.0, 1.0, 0.0 ) : vec3( 1.0, 0.0, 0.0 );
			vec3 bitangent = a.z >= a.y && a.z >= a.x ? vec3( 0.0, 1.0, 0.0 ) : vec3( 0.0, 0.0, 1.0 );
			float spacing = 2.0 * shadowRadius / max( shadowMapSize.x, shadowMapSize.y );
			float sum = 0.0;
			for ( int y = - 1; y <= 1; y ++ ) {
				for ( int x = - 1; x <= 1; x ++ ) {
					vec3 direction = onCube + ( float( x ) * tangent + float( y ) * bitangent ) * spacing;
					sum += shadowTap( shadowMap, cubeToShadowAtlas( direction, shadowMapSize ), compare );
				}
			}
			return sum / 9.0;
		#else
			return shadowTap( shadowMap, cubeToShadowAtlas( onCube, shadowMapSize ), compare );
		#endif
	}
#endif
