// The program's tone mapping, when it has one (the prefix defines TONE_MAPPING and toneMapping()).
#if defined( TONE_MAPPING )
	gl_FragColor.rgb = toneMapping( gl_FragColor.rgb );
#endif
