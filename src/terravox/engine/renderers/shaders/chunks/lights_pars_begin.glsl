// The light records of the scene and the incident light each one gives a surface point, all in view space.
// Colours arrive multiplied by pi (see bsdfs).
// - Distance falloff: 1 / distance^decay (decay 0: none; the inverse power is clamped near the light), and, when
//   the light has a range (`distance` > 0), the window ( 1 - ( d / distance )^4 )^2 that reaches 0 at the range.
//   A `distance` of 0 means no cut-off: the light still fades with its decay.
// - Spot edge: 0 outside coneCos, 1 inside penumbraCos, a smoothstep between the two; a penumbra of 0 gives a hard
//   edge at the cone.
// - Ambient, probe (nine spherical-harmonic coefficients) and hemisphere lights give irradiance.
// `receiveShadow` is declared here for the shadow tests of the light loops.

uniform bool receiveShadow;
uniform vec3 ambientLightColor;
uniform vec3 lightProbe[ 9 ];

struct IncidentLight {
	vec3 color;
	vec3 direction;
	bool visible;
};

struct ReflectedLight {
	vec3 directDiffuse;
	vec3 directSpecular;
	vec3 indirectDiffuse;
	vec3 indirectSpecular;
};

struct GeometricContext {
	vec3 position;
	vec3 normal;
	vec3 viewDir;
	#ifdef PHYSICAL
		vec3 clearcoatNormal;
	#endif
};

// Irradiance of an order-2 spherical-harmonic environment (Ramamoorthi and Hanrahan's constants), world normal.
vec3 shGetIrradianceAt( in vec3 normal, in vec3 shCoefficients[ 9 ] ) {
	float x = normal.x;
	float y = normal.y;
	float z = normal.z;
	vec3 result = shCoefficients[ 0 ] * 0.886227;
	result += shCoefficients[ 1 ] * 1.023328 * y;
	result += shCoefficients[ 2 ] * 1.023328 * z;
	result += shCoefficients[ 3 ] * 1.023328 * x;
	result += shCoefficients[ 4 ] * 0.858086 * x * y;
	result += shCoefficients[ 5 ] * 0.858086 * y * z;
	result += shCoefficients[ 6 ] * ( 0.743125 * z * z - 0.247708 );
	result += shCoefficients[ 7 ] * 0.858086 * x * z;
	result += shCoefficients[ 8 ] * 0.429043 * ( x * x - y * y );
	return result;
}

vec3 getLightProbeIrradiance( const in vec3 probe[ 9 ], const in vec3 normal ) {
	vec3 worldNormal = inverseTransformDirection( normal, viewMatrix );
	return shGetIrradianceAt( worldNormal, probe );
}

vec3 getAmbientLightIrradiance( const in vec3 ambientColor ) {
	return ambientColor;
}

float getDistanceAttenuation( const in float lightDistance, const in float cutoffDistance, const in float decayExponent ) {
	float falloff = 1.0 / max( pow( max( lightDistance, 1e-4 ), decayExponent ), 0.01 );
	if ( cutoffDistance > 0.0 ) {
		falloff *= pow2( saturate( 1.0 - pow4( lightDistance / cutoffDistance ) ) );
	}
	return falloff;
}

float getSpotAttenuation( const in float coneCosine, const in float penumbraCosine, const in float angleCosine ) {
	float t = saturate( ( angleCosine - coneCosine ) / max( penumbraCosine - coneCosine, 1e-4 ) );
	return t * t * ( 3.0 - 2.0 * t );
}

#if NUM_DIR_LIGHTS > 0
	struct DirectionalLight {
		vec3 direction;
		vec3 color;
	};

	uniform DirectionalLight directionalLights[ NUM_DIR_LIGHTS ];

	void getDirectionalLightInfo( const in DirectionalLight directionalLight, const in GeometricContext geometry,
			out IncidentLight light ) {
		light.color = directionalLight.color;
		light.direction = directionalLight.direction;
		light.visible = true;
	}
#endif

#if NUM_POINT_LIGHTS > 0
	struct PointLight {
		vec3 position;
		vec3 color;
		float distance;
		float decay;
	};

	uniform PointLight pointLights[ NUM_POINT_LIGHTS ];

	void getPointLightInfo( const in PointLight pointLight, const in GeometricContext geometry,
			out IncidentLight light ) {
		vec3 toLight = pointLight.position - geometry.position;
		float lightDistance = length( toLight );
		light.direction = toLight / max( lightDistance, EPSILON );
		light.color = pointLight.color * getDistanceAttenuation( lightDistance, pointLight.distance, pointLight.decay );
		light.visible = ( light.color != vec3( 0.0 ) );
	}
#endif

#if NUM_SPOT_LIGHTS > 0
	struct SpotLight {
		vec3 position;
		vec3 direction;
		vec3 color;
		float distance;
		float decay;
		float coneCos;
		float penumbraCos;
	};

	uniform SpotLight spotLights[ NUM_SPOT_LIGHTS ];

	// The spot's `direction` points from its target back to the light, like the surface's light direction.
	void getSpotLightInfo( const in SpotLight spotLight, const in GeometricContext geometry, out IncidentLight light ) {
		vec3 toLight = spotLight.position - geometry.position;
		float lightDistance = length( toLight );
		light.direction = toLight / max( lightDistance, EPSILON );
		float cone = getSpotAttenuation( spotLight.coneCos, spotLight.penumbraCos, dot( light.direction, spotLight.direction ) );
		light.color = spotLight.color * cone * getDistanceAttenuation( lightDistance, spotLight.distance, spotLight.decay );
		light.visible = ( light.color != vec3( 0.0 ) );
	}
#endif

#if NUM_RECT_AREA_LIGHTS > 0
	// Declared for the uniform group; nothing makes area lights, so they light nothing.
	struct RectAreaLight {
		vec3 color;
		vec3 position;
		vec3 width;
		vec3 height;
	};

	uniform sampler2D ltc_1;
	uniform sampler2D ltc_2;
	uniform RectAreaLight rectAreaLights[ NUM_RECT_AREA_LIGHTS ];
#endif

#if NUM_HEMI_LIGHTS > 0
	struct HemisphereLight {
		vec3 direction;
		vec3 skyColor;
		vec3 groundColor;
	};

	uniform HemisphereLight hemisphereLights[ NUM_HEMI_LIGHTS ];

	vec3 getHemisphereLightIrradiance( const in HemisphereLight hemiLight, const in vec3 normal ) {
		float weight = 0.5 * dot( normal, hemiLight.direction ) + 0.5;
		return mix( hemiLight.groundColor, hemiLight.skyColor, weight );
	}
#endif
