// `roughnessFactor`: the material's roughness times the roughness map's green channel (glTF metal-rough textures
// keep roughness in green and metalness in blue).
float roughnessFactor = roughness;
#ifdef USE_ROUGHNESSMAP
	roughnessFactor *= texture2D( roughnessMap, vUv ).g;
#endif
