// The same blend applied to directions: the weighted bone matrix between the bind matrix and its inverse turns
// `objectNormal` (and `objectTangent`). Normals are not renormalised here; the view-space normal is normalised where
// it is used.
#ifdef USE_SKINNING
	mat4 skinMatrix = skinWeight.x * boneMatX;
	skinMatrix += skinWeight.y * boneMatY;
	skinMatrix += skinWeight.z * boneMatZ;
	skinMatrix += skinWeight.w * boneMatW;
	skinMatrix = bindMatrixInverse * skinMatrix * bindMatrix;
	objectNormal = ( skinMatrix * vec4( objectNormal, 0.0 ) ).xyz;
	#ifdef USE_TANGENT
		objectTangent = ( skinMatrix * vec4( objectTangent, 0.0 ) ).xyz;
	#endif
#endif
