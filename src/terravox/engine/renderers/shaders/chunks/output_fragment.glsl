// Reads `outgoingLight` and `diffuseColor`; a transmissive surface also scales alpha by `transmissionAlpha`,
// which its transmission chunk provides.
#ifdef OPAQUE
	diffuseColor.a = 1.0;
#endif
#ifdef USE_TRANSMISSION
	diffuseColor.a *= transmissionAlpha;
#endif
gl_FragColor = vec4( outgoingLight, diffuseColor.a );
