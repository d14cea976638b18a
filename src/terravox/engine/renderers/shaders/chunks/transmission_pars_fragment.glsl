// Screen-space transmission: the opaque scene drawn behind the surface (`transmissionSamplerMap`, with mipmaps)
// is read where the refracted view ray leaves a slab of the surface's thickness, blurrier for rougher surfaces,
// tinted by Beer-Lambert absorption towards `attenuationColor` over `attenuationDistance` (0: no absorption) and
// dimmed by the light the surface reflects. The alpha of that read becomes the transmission's alpha term.
#ifdef USE_TRANSMISSION
	uniform float transmission;
	uniform float thickness;
	uniform float attenuationDistance;
	uniform vec3 attenuationColor;
	#ifdef USE_TRANSMISSIONMAP
		uniform sampler2D transmissionMap;
	#endif
	#ifdef USE_THICKNESSMAP
		uniform sampler2D thicknessMap;
	#endif
	uniform vec2 transmissionSamplerSize;
	uniform sampler2D transmissionSamplerMap;
	uniform mat4 modelMatrix;
	uniform mat4 projectionMatrix;
	varying vec3 vWorldPosition;

	// The ray through a slab of `slabThickness` in object units, scaled to world units by the model's scale.
	vec3 getVolumeTransmissionRay( const in vec3 n, const in vec3 v, const in float slabThickness,
			const in float indexOfRefraction, const in mat4 objectMatrix ) {
		vec3 refractionVector = refract( - v, normalize( n ), 1.0 / indexOfRefraction );
		vec3 modelScale = vec3( length( objectMatrix[ 0 ].xyz ), length( objectMatrix[ 1 ].xyz ),
			length( objectMatrix[ 2 ].xyz ) );
		return normalize( refractionVector ) * slabThickness * modelScale;
	}

	float applyIorToRoughness( const in float roughness, const in float indexOfRefraction ) {
		return roughness * clamp( indexOfRefraction * 2.0 - 2.0, 0.0, 1.0 );
	}

	vec4 getTransmissionSample( const in vec2 fragCoord, const in float roughness, const in float indexOfRefraction ) {
		float lod = log2( max( transmissionSamplerSize.x, 1.0 ) ) * applyIorToRoughness( roughness, indexOfRefraction );
		return textureLod( transmissionSamplerMap, fragCoord, lod );
	}

	vec3 applyVolumeAttenuation( const in vec3 light, const in float distanceInside, const in vec3 tint,
			const in float tintDistance ) {
		if ( tintDistance <= 0.0 ) return light;
		vec3 coefficient = - log( max( tint, vec3( 1e-4 ) ) ) / tintDistance;
		return exp( - coefficient * distanceInside ) * light;
	}

	vec4 getIBLVolumeRefraction( const in vec3 n, const in vec3 v, const in float roughness, const in vec3 diffuse,
			const in vec3 specularColor, const in float specularF90, const in vec3 position, const in mat4 objectMatrix,
			const in mat4 view, const in mat4 projection, const in float indexOfRefraction, const in float slabThickness,
			const in vec3 tint, const in float tintDistance ) {
		vec3 ray = getVolumeTransmissionRay( n, v, slabThickness, indexOfRefraction, objectMatrix );
		vec4 exitClip = projection * view * vec4( position + ray, 1.0 );
		vec2 exitCoords = exitClip.xy / exitClip.w * 0.5 + 0.5;
		vec4 behind = getTransmissionSample( exitCoords, roughness, indexOfRefraction );
		vec3 absorbed = applyVolumeAttenuation( behind.rgb, length( ray ), tint, tintDistance );
		vec3 reflected = EnvironmentBRDF( n, v, specularColor, specularF90, roughness );
		return vec4( ( 1.0 - reflected ) * absorbed * diffuse, behind.a );
	}
#endif
