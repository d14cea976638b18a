// Reader of the prefiltered environment layout (cube UV): every blur level of the six cube faces packed into one
// 2D texture. Needs CUBEUV_TEXEL_WIDTH, CUBEUV_TEXEL_HEIGHT (one texel of the texture) and CUBEUV_MAX_MIP (log2 of
// the face size of the sharpest level).
//
// Layout, in texels with y up:
// - A level is addressed by its mip number m = CUBEUV_MAX_MIP - level. Its face size is 2^max(m, 4).
// - Levels with m >= 4 stack upward from the bottom-left corner: the level of face size s starts at
//   (0, 4 * (2^CUBEUV_MAX_MIP - s)).
// - The six extra levels (m = 3 down to -2) all have face size 16 and sit in one row of 48-texel-wide tiles to
//   the right of the smallest regular level: tile k = 4 - m starts at (48 * k, 4 * (2^CUBEUV_MAX_MIP - 16)).
// - Inside a level the faces +X, +Y, +Z lie left to right in the lower row and -X, -Y, -Z in the upper row.
// - A face of size s keeps a one-texel margin: face coordinates 0..1 map to texels 1..s-1, so hardware bilinear
//   filtering never mixes in a neighbouring face.
//
// Roughness to level: a rough surface's reflection lobe is taken as a Gaussian on the sphere of standard deviation
// sigma = 0.582 * roughness^2 radians (roughness squared is the usual GGX alpha; 0.582 is the widest blur the
// layout holds). The levels were blurred to known sigmas: 1/s for the regular levels (so m = -log2(sigma)) and
// 0.125, 0.215, 0.35, 0.446, 0.526, 0.582 for the extra levels m = 3 .. -2. The level for a sigma inverts that list,
// linearly between neighbouring extra levels, and two levels are blended by the fractional part.
#ifdef ENVMAP_TYPE_CUBE_UV

	#define cubeUV_minMipLevel 4.0
	#define cubeUV_minTileSize 16.0

	// Which face a direction leaves the cube through: 0..2 for +X, +Y, +Z, 3..5 for -X, -Y, -Z.
	float getFace( vec3 direction ) {
		vec3 absDirection = abs( direction );
		float face = - 1.0;
		if ( absDirection.x > absDirection.z ) {
			if ( absDirection.x > absDirection.y ) {
				face = direction.x > 0.0 ? 0.0 : 3.0;
			} else {
				face = direction.y > 0.0 ? 1.0 : 4.0;
			}
		} else {
			if ( absDirection.z > absDirection.y ) {
				face = direction.z > 0.0 ? 2.0 : 5.0;
			} else {
				face = direction.y > 0.0 ? 1.0 : 4.0;
			}
		}
		return face;
	}

	// Face coordinates 0..1 of a direction on its face: the inverse of the faces the generator draws, where
	// u' = 2u - 1 and v' = 2v - 1 give +X (1, v', u'), +Y (-u', 1, -v'), +Z (-u', v', 1), -X (-1, v', -u'),
	// -Y (-u', -1, v') and -Z (u', v', -1).
	vec2 getUV( vec3 direction, float face ) {
		vec2 uv;
		if ( face == 0.0 ) {
			uv = vec2( direction.z, direction.y ) / abs( direction.x );
		} else if ( face == 1.0 ) {
			uv = vec2( - direction.x, - direction.z ) / abs( direction.y );
		} else if ( face == 2.0 ) {
			uv = vec2( - direction.x, direction.y ) / abs( direction.z );
		} else if ( face == 3.0 ) {
			uv = vec2( - direction.z, direction.y ) / abs( direction.x );
		} else if ( face == 4.0 ) {
			uv = vec2( - direction.x, direction.z ) / abs( direction.y );
		} else {
			uv = vec2( direction.x, direction.y ) / abs( direction.z );
		}
		return 0.5 * ( uv + 1.0 );
	}

	// The colour of one level (mip number mipInt, a whole number) in a direction, filtered by the hardware
	// between the four nearest texels of its face.
	vec3 bilinearCubeUV( sampler2D envMap, vec3 direction, float mipInt ) {
		float face = getFace( direction );
		vec2 uv = getUV( direction, face );
		float faceSize = exp2( max( mipInt, cubeUV_minMipLevel ) );
		float cubeSize = exp2( CUBEUV_MAX_MIP );
		vec2 origin;
		if ( mipInt >= cubeUV_minMipLevel ) {
			origin = vec2( 0.0, 4.0 * ( cubeSize - faceSize ) );
		} else {
			origin = vec2( 3.0 * cubeUV_minTileSize * ( cubeUV_minMipLevel - mipInt ), 4.0 * ( cubeSize - cubeUV_minTileSize ) );
		}
		vec2 faceCell = vec2( mod( face, 3.0 ), floor( face / 3.0 ) );
		vec2 texel = origin + faceCell * faceSize + 1.0 + uv * ( faceSize - 2.0 );
		return texture2D( envMap, texel * vec2( CUBEUV_TEXEL_WIDTH, CUBEUV_TEXEL_HEIGHT ) ).rgb;
	}

	// Blur sigmas of the extra levels m = 3 .. -2.
	#define cubeUV_r0 0.125
	#define cubeUV_r1 0.215
	#define cubeUV_r2 0.35
	#define cubeUV_r3 0.446
	#define cubeUV_r4 0.526
	#define cubeUV_r5 0.582

	// The (fractional) mip number whose blur matches the roughness.
	float roughnessToMip( float roughness ) {
		float sigma = cubeUV_r5 * roughness * roughness;
		float mip;
		if ( sigma <= cubeUV_r0 ) {
			mip = - log2( max( sigma, 1e-6 ) );
		} else if ( sigma <= cubeUV_r1 ) {
			mip = 3.0 - ( sigma - cubeUV_r0 ) / ( cubeUV_r1 - cubeUV_r0 );
		} else if ( sigma <= cubeUV_r2 ) {
			mip = 2.0 - ( sigma - cubeUV_r1 ) / ( cubeUV_r2 - cubeUV_r1 );
		} else if ( sigma <= cubeUV_r3 ) {
			mip = 1.0 - ( sigma - cubeUV_r2 ) / ( cubeUV_r3 - cubeUV_r2 );
		} else if ( sigma <= cubeUV_r4 ) {
			mip = 0.0 - ( sigma - cubeUV_r3 ) / ( cubeUV_r4 - cubeUV_r3 );
		} else {
			mip = - 1.0 - ( sigma - cubeUV_r4 ) / ( cubeUV_r5 - cubeUV_r4 );
		}
		return clamp( mip, - 2.0, CUBEUV_MAX_MIP );
	}

	// The prefiltered environment in a direction for a roughness, blended between the two nearest levels.
	vec4 textureCubeUV( sampler2D envMap, vec3 sampleDir, float roughness ) {
		float mip = roughnessToMip( roughness );
		float mipF = fract( mip );
		float mipInt = floor( mip );
		vec3 color0 = bilinearCubeUV( envMap, sampleDir, mipInt );
		if ( mipF == 0.0 ) {
			return vec4( color0, 1.0 );
		}
		vec3 color1 = bilinearCubeUV( envMap, sampleDir, mipInt + 1.0 );
		return vec4( mix( color0, color1, mipF ), 1.0 );
	}

#endif
