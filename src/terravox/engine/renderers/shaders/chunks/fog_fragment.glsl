// Range fog towards fogColor: a smooth step from none at fogNear to full at fogFar by the view depth. GLSL leaves
// smoothstep undefined when fogFar <= fogNear, so there the fog is a plain step: none before fogNear, full from it.
#ifdef USE_FOG
	#ifdef FOG_EXP2
		float fogFactor = 1.0 - exp( - fogDensity * fogDensity * vFogDepth * vFogDepth );
	#else
		float fogFactor = fogFar > fogNear ? smoothstep( fogNear, fogFar, vFogDepth ) : step( fogNear, vFogDepth );
	#endif
	gl_FragColor.rgb = mix( gl_FragColor.rgb, fogColor, fogFactor );
#endif
