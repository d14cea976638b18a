// The fog depth is the view-space distance along the view axis; reads `mvPosition`.
#ifdef USE_FOG
	vFogDepth = - mvPosition.z;
#endif
