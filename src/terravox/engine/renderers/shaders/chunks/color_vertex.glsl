#if defined( USE_COLOR_ALPHA )
	vColor = color;
#elif defined( USE_COLOR )
	vColor = color;
#endif
