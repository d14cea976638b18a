// Moves `transformed` along the local normal by the map's red channel times displacementScale plus
// displacementBias. Needs `objectNormal` and `vUv` (the program turns uvs on with the map).
#ifdef USE_DISPLACEMENTMAP
	transformed += normalize( objectNormal ) * ( texture2D( displacementMap, vUv ).x * displacementScale + displacementBias );
#endif
