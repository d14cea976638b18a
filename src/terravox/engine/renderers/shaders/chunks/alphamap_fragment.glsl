// The alpha map's green channel scales alpha (grey maps give the same value in every channel).
#ifdef USE_ALPHAMAP
	diffuseColor.a *= texture2D( alphaMap, vUv ).g;
#endif
