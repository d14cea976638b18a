// The logarithmic depth of the fragment, in [0, 1], when the fragment writes depth itself.
#if defined( USE_LOGDEPTHBUF ) && defined( USE_LOGDEPTHBUF_EXT )
	gl_FragDepthEXT = ( vIsPerspective == 0.0 ) ? gl_FragCoord.z : log2( vFragDepth ) * logDepthBufFC * 0.5;
#endif
