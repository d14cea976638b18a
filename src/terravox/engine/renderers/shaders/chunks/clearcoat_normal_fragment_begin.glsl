// The clear coat starts from the geometric normal (a clear-coat normal map may change it next).
#ifdef PHYSICAL
	vec3 clearcoatNormal = geometryNormal;
#endif
