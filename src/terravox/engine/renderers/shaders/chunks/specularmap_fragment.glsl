// `specularStrength`: the red channel of the specular map (grey maps give the same value in every channel), or 1.
float specularStrength = 1.0;
#ifdef USE_SPECULARMAP
	specularStrength = texture2D( specularMap, vUv ).r;
#endif
