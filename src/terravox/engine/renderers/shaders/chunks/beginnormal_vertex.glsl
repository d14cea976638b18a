// `objectNormal` (and `objectTangent`): the local normal that deformations change.
vec3 objectNormal = vec3( normal );
#ifdef USE_TANGENT
	vec3 objectTangent = vec3( tangent.xyz );
#endif
