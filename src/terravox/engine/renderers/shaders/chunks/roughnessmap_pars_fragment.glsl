#ifdef USE_ROUGHNESSMAP
	uniform sampler2D roughnessMap;
#endif
