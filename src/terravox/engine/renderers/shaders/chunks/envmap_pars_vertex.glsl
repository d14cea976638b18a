// Phong surfaces reflect per fragment from the world position (their normal may change per fragment); other
// unlit surfaces reflect or refract per vertex into `vReflect`.
#ifdef USE_ENVMAP
	#ifdef PHONG
		#define ENV_WORLDPOS
	#endif
	#ifdef ENV_WORLDPOS
		varying vec3 vWorldPosition;
	#else
		varying vec3 vReflect;
		uniform float refractionRatio;
	#endif
#endif
