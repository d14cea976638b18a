// Reflectance functions shared by the lit materials. Light colours arrive multiplied by pi, so every term here is
// a BRDF in the usual units (1/sr) and the callers multiply it by the irradiance dot( N, L ) * lightColour:
// - Lambert diffuse: albedo / pi. A white light of intensity 1 on a white surface facing it gives exactly 1.0.
// - Fresnel: Schlick's approximation F = F0 + ( F90 - F0 ) * ( 1 - dot( V, H ) )^5.
// - Blinn-Phong: the energy-normalised lobe D = ( shininess + 2 ) / ( 2 pi ) * dot( N, H )^shininess, with the
//   visibility term taken as the constant 1/4 and Schlick Fresnel on the specular colour.
// - GGX (Trowbridge-Reitz) distribution with alpha = roughness^2, D = alpha^2 / ( pi ( dot( N, H )^2 ( alpha^2 - 1 )
//   + 1 )^2 ), and the height-correlated Smith visibility V = G / ( 4 dot( N, L ) dot( N, V ) ).
// - The environment (split-sum) term: an analytic fit of the specular lobe's directional albedo as a scale and a
//   bias on F0, after Karis's mobile approximation.

vec3 BRDF_Lambert( const in vec3 diffuseColor ) {
	return RECIPROCAL_PI * diffuseColor;
}

vec3 F_Schlick( const in vec3 f0, const in float f90, const in float dotVH ) {
	float k = pow( 1.0 - dotVH, 5.0 );
	return f0 * ( 1.0 - k ) + f90 * k;
}

float F_Schlick( const in float f0, const in float f90, const in float dotVH ) {
	float k = pow( 1.0 - dotVH, 5.0 );
	return f0 * ( 1.0 - k ) + f90 * k;
}

float D_BlinnPhong( const in float shininess, const in float dotNH ) {
	return RECIPROCAL_PI * ( shininess * 0.5 + 1.0 ) * pow( dotNH, shininess );
}

vec3 BRDF_BlinnPhong( const in vec3 lightDir, const in vec3 viewDir, const in vec3 normal, const in vec3 specularColor,
		const in float shininess ) {
	vec3 halfDir = normalize( lightDir + viewDir );
	float dotNH = saturate( dot( normal, halfDir ) );
	float dotVH = saturate( dot( viewDir, halfDir ) );
	vec3 F = F_Schlick( specularColor, 1.0, dotVH );
	return F * ( 0.25 * D_BlinnPhong( shininess, dotNH ) );
}

float D_GGX( const in float alpha, const in float dotNH ) {
	float a2 = pow2( alpha );
	float denom = pow2( dotNH ) * ( a2 - 1.0 ) + 1.0;
	return RECIPROCAL_PI * a2 / pow2( denom );
}

float V_GGX_SmithCorrelated( const in float alpha, const in float dotNL, const in float dotNV ) {
	float a2 = pow2( alpha );
	float viewTerm = dotNL * sqrt( a2 + ( 1.0 - a2 ) * pow2( dotNV ) );
	float lightTerm = dotNV * sqrt( a2 + ( 1.0 - a2 ) * pow2( dotNL ) );
	return 0.5 / max( viewTerm + lightTerm, EPSILON );
}

vec3 BRDF_GGX( const in vec3 lightDir, const in vec3 viewDir, const in vec3 normal, const in vec3 f0,
		const in float f90, const in float roughness ) {
	float alpha = pow2( roughness );
	vec3 halfDir = normalize( lightDir + viewDir );
	float dotNL = saturate( dot( normal, lightDir ) );
	float dotNV = saturate( dot( normal, viewDir ) );
	float dotNH = saturate( dot( normal, halfDir ) );
	float dotVH = saturate( dot( viewDir, halfDir ) );
	vec3 F = F_Schlick( f0, f90, dotVH );
	return F * ( V_GGX_SmithCorrelated( alpha, dotNL, dotNV ) * D_GGX( alpha, dotNH ) );
}

// The specular lobe's directional albedo for F0 = 0 and F0 = 1 folded into ( scale, bias ): albedo = F0 * x + F90 * y.
vec2 DFGApprox( const in vec3 normal, const in vec3 viewDir, const in float roughness ) {
	float dotNV = saturate( dot( normal, viewDir ) );
	const vec4 c0 = vec4( - 1.0, - 0.0275, - 0.572, 0.022 );
	const vec4 c1 = vec4( 1.0, 0.0425, 1.04, - 0.04 );
	vec4 r = roughness * c0 + c1;
	float a004 = min( r.x * r.x, exp2( - 9.28 * dotNV ) ) * r.x + r.y;
	return vec2( - 1.04, 1.04 ) * a004 + r.zw;
}

vec3 EnvironmentBRDF( const in vec3 normal, const in vec3 viewDir, const in vec3 specularColor,
		const in float specularF90, const in float roughness ) {
	vec2 fab = DFGApprox( normal, viewDir, roughness );
	return specularColor * fab.x + specularF90 * fab.y;
}
