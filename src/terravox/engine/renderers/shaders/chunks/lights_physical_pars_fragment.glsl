// The metal-rough material: Lambert diffuse and the GGX lobe of bsdfs for direct light; for indirect light the
// split-sum environment term with multiple-scattering energy compensation (Fdez-Aguera): the lobe's single
// scattering FssEss = F0 * A + F90 * B, its multiple scattering FmsEms = Ems * FssEss * Favg / ( 1 - Ems * Favg ) with
// Ems = 1 - ( A + B ) and Favg = F0 + ( 1 - F0 ) / 21, and the diffuse layer keeps 1 - ( FssEss + FmsEms ) of the
// indirect light, so a white dielectric under even light reflects all of it.
// Physical materials add a clear-coat layer (a second GGX lobe with F0 0.04 over the base, which it dims by its
// Fresnel) and, with USE_SHEEN, a sheen lobe (Charlie distribution with Neubelt's visibility).
// The record `material` is filled by lights_physical_fragment; its roughness member is `roughness`.

struct PhysicalMaterial {
	vec3 diffuseColor;
	float roughness;
	vec3 specularColor;
	#ifdef PHYSICAL
		float specularF90;
		float clearcoat;
		float clearcoatRoughness;
		vec3 clearcoatF0;
		float clearcoatF90;
	#endif
	#ifdef USE_SHEEN
		vec3 sheenColor;
		float sheenRoughness;
	#endif
};

// Light reflected by the clear-coat and sheen layers, added over the base in the shader's main.
vec3 clearcoatSpecular = vec3( 0.0 );
vec3 sheenSpecular = vec3( 0.0 );

// Reflectance at grazing angles: set by the specular intensity on physical materials, 1 otherwise.
float physicalSpecularF90( const in PhysicalMaterial material ) {
	#ifdef PHYSICAL
		return material.specularF90;
	#else
		return 1.0;
	#endif
}

#ifdef USE_SHEEN
	float D_Charlie( const in float roughness, const in float dotNH ) {
		float alpha = pow2( roughness );
		float invAlpha = 1.0 / alpha;
		float sin2h = max( 1.0 - dotNH * dotNH, 0.0078125 );
		return ( 2.0 + invAlpha ) * pow( sin2h, invAlpha * 0.5 ) / ( 2.0 * PI );
	}

	float V_Neubelt( const in float dotNV, const in float dotNL ) {
		return saturate( 1.0 / ( 4.0 * ( dotNL + dotNV - dotNL * dotNV ) ) );
	}

	vec3 BRDF_Sheen( const in vec3 lightDir, const in vec3 viewDir, const in vec3 normal, const in vec3 sheenColor,
			const in float sheenRoughness ) {
		vec3 halfDir = normalize( lightDir + viewDir );
		float dotNL = saturate( dot( normal, lightDir ) );
		float dotNV = saturate( dot( normal, viewDir ) );
		float dotNH = saturate( dot( normal, halfDir ) );
		return sheenColor * ( D_Charlie( sheenRoughness, dotNH ) * V_Neubelt( dotNV, dotNL ) );
	}

	// A coarse fit of the sheen lobe's directional albedo: it grows with roughness and towards grazing views.
	float sheenAlbedo( const in vec3 normal, const in vec3 viewDir, const in float sheenRoughness ) {
		float dotNV = saturate( dot( normal, viewDir ) );
		return saturate( sheenRoughness * ( 0.35 - 0.2 * dotNV ) );
	}
#endif

void computeMultiscattering( const in vec3 normal, const in vec3 viewDir, const in vec3 specularColor,
		const in float specularF90, const in float roughness, inout vec3 singleScatter, inout vec3 multiScatter ) {
	vec2 fab = DFGApprox( normal, viewDir, roughness );
	vec3 FssEss = specularColor * fab.x + specularF90 * fab.y;
	float Ess = fab.x + fab.y;
	float Ems = 1.0 - Ess;
	vec3 Favg = specularColor + ( 1.0 - specularColor ) * 0.047619;
	vec3 Fms = FssEss * Favg / ( 1.0 - Ems * Favg );
	singleScatter += FssEss;
	multiScatter += Fms * Ems;
}

void RE_Direct_Physical( const in IncidentLight directLight, const in GeometricContext geometry,
		const in PhysicalMaterial material, inout ReflectedLight reflectedLight ) {
	float dotNL = saturate( dot( geometry.normal, directLight.direction ) );
	vec3 irradiance = dotNL * directLight.color;
	#ifdef PHYSICAL
		float dotNLcc = saturate( dot( geometry.clearcoatNormal, directLight.direction ) );
		clearcoatSpecular += dotNLcc * directLight.color * BRDF_GGX( directLight.direction, geometry.viewDir,
			geometry.clearcoatNormal, material.clearcoatF0, material.clearcoatF90, material.clearcoatRoughness );
	#endif
	#ifdef USE_SHEEN
		sheenSpecular += irradiance * BRDF_Sheen( directLight.direction, geometry.viewDir, geometry.normal,
			material.sheenColor, material.sheenRoughness );
	#endif
	reflectedLight.directSpecular += irradiance * BRDF_GGX( directLight.direction, geometry.viewDir, geometry.normal,
		material.specularColor, physicalSpecularF90( material ), material.roughness );
	reflectedLight.directDiffuse += irradiance * BRDF_Lambert( material.diffuseColor );
}

void RE_IndirectDiffuse_Physical( const in vec3 irradiance, const in GeometricContext geometry,
		const in PhysicalMaterial material, inout ReflectedLight reflectedLight ) {
	vec3 singleScatter = vec3( 0.0 );
	vec3 multiScatter = vec3( 0.0 );
	computeMultiscattering( geometry.normal, geometry.viewDir, material.specularColor, physicalSpecularF90( material ),
		material.roughness, singleScatter, multiScatter );
	vec3 diffuse = material.diffuseColor * ( 1.0 - ( singleScatter + multiScatter ) );
	reflectedLight.indirectDiffuse += irradiance * BRDF_Lambert( diffuse );
}

void RE_IndirectSpecular_Physical( const in vec3 radiance, const in vec3 irradiance, const in vec3 clearcoatRadiance,
		const in GeometricContext geometry, const in PhysicalMaterial material, inout ReflectedLight reflectedLight ) {
	#ifdef PHYSICAL
		clearcoatSpecular += clearcoatRadiance * EnvironmentBRDF( geometry.clearcoatNormal, geometry.viewDir,
			material.clearcoatF0, material.clearcoatF90, material.clearcoatRoughness );
	#endif
	#ifdef USE_SHEEN
		sheenSpecular += irradiance * RECIPROCAL_PI * material.sheenColor
			* sheenAlbedo( geometry.normal, geometry.viewDir, material.sheenRoughness );
	#endif
	vec3 singleScatter = vec3( 0.0 );
	vec3 multiScatter = vec3( 0.0 );
	computeMultiscattering( geometry.normal, geometry.viewDir, material.specularColor, physicalSpecularF90( material ),
		material.roughness, singleScatter, multiScatter );
	reflectedLight.indirectSpecular += radiance * singleScatter;
	reflectedLight.indirectSpecular += multiScatter * irradiance * RECIPROCAL_PI;
}

#define RE_Direct RE_Direct_Physical
#define RE_IndirectDiffuse RE_IndirectDiffuse_Physical
#define RE_IndirectSpecular RE_IndirectSpecular_Physical

// Occlusion of indirect specular light by the ambient-occlusion value (Lagarde's approximation).
float computeSpecularOcclusion( const in float dotNV, const in float ambientOcclusion, const in float roughness ) {
	return saturate( pow( dotNV + ambientOcclusion, exp2( - 16.0 * roughness - 1.0 ) ) - 1.0 + ambientOcclusion );
}
