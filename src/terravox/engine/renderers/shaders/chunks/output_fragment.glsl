// Reads `outgoingLight` and `diffuseColor`; a transmissive surface also scales alpha by `transmissionAlpha`,
// which its transmission chunk provides. Only the physically based shader has that chunk, so other shaders ignore
// a transmission define.
#ifdef OPAQUE
	diffuseColor.a = 1.0;
#endif
#if defined( USE_TRANSMISSION ) && defined( STANDARD )
	diffuseColor.a *= transmissionAlpha;
#endif
gl_FragColor = vec4( outgoingLight, diffuseColor.a );
