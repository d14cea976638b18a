// Blends the light seen through the surface into `totalDiffuse` by the transmission factor (times the red channel
// of the transmission map) and gives `transmissionAlpha`, which output_fragment applies. Thickness scales by the
// thickness map's green channel. Reads `material`, `normal` and `totalDiffuse`.
#ifdef USE_TRANSMISSION
	float transmissionFactor = transmission;
	float thicknessFactor = thickness;
	#ifdef USE_TRANSMISSIONMAP
		transmissionFactor *= texture2D( transmissionMap, vUv ).r;
	#endif
	#ifdef USE_THICKNESSMAP
		thicknessFactor *= texture2D( thicknessMap, vUv ).g;
	#endif
	#ifdef PHYSICAL
		float transmissionIor = ior;
	#else
		float transmissionIor = 1.5;
	#endif
	vec3 transmissionView = normalize( cameraPosition - vWorldPosition );
	vec3 transmissionNormal = inverseTransformDirection( normal, viewMatrix );
	vec4 transmitted = getIBLVolumeRefraction( transmissionNormal, transmissionView, material.roughness,
		material.diffuseColor, material.specularColor, physicalSpecularF90( material ), vWorldPosition, modelMatrix,
		viewMatrix, projectionMatrix, transmissionIor, thicknessFactor, attenuationColor, attenuationDistance );
	totalDiffuse = mix( totalDiffuse, transmitted.rgb, transmissionFactor );
	float transmissionAlpha = mix( 1.0, transmitted.a, transmissionFactor );
#endif
