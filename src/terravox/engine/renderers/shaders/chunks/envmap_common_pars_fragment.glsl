// The environment map: a cube texture, or the 2D cube-UV layout of prefiltered maps. `flipEnvMap` (-1 or 1)
// mirrors x for cube textures whose faces were made for the other handedness.
#ifdef USE_ENVMAP
	uniform float envMapIntensity;
	uniform float flipEnvMap;
	#ifdef ENVMAP_TYPE_CUBE
		uniform samplerCube envMap;
	#else
		uniform sampler2D envMap;
	#endif
#endif
