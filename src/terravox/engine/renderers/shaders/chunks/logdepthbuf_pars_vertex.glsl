// Logarithmic depth: the depth written is log2(1 + w) scaled by `logDepthBufFC` (2 / log2(far + 1)), which keeps
// precision over long view distances. Without a writable fragment depth the vertex writes it and the triangle
// interpolates it; with one, the fragment writes it from the interpolated 1 + w. Orthographic cameras keep plain
// depth.
#ifdef USE_LOGDEPTHBUF
	#ifdef USE_LOGDEPTHBUF_EXT
		varying float vFragDepth;
		varying float vIsPerspective;
	#else
		uniform float logDepthBufFC;
	#endif
#endif
