// `metalnessFactor`: the material's metalness times the metalness map's blue channel (glTF metal-rough textures).
float metalnessFactor = metalness;
#ifdef USE_METALNESSMAP
	metalnessFactor *= texture2D( metalnessMap, vUv ).b;
#endif
