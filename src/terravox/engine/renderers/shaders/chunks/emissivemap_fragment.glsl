// The emissive map's colour scales the emissive colour.
#ifdef USE_EMISSIVEMAP
	totalEmissiveRadiance *= texture2D( emissiveMap, vUv ).rgb;
#endif
