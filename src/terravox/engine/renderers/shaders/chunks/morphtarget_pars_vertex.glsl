// Blend shapes. All targets of a geometry sit in one float RGBA 2D-array texture, one layer per target; vertex v of
// a layer has its position delta at texel v * MORPHTARGETS_TEXTURE_STRIDE, its normal at the next texel and its
// colour at the one after (as many as the geometry has), laid out row by row in rows of
// morphTargetsTextureSize.x texels. The vertex number is gl_VertexID, which for indexed draws is the index value.
#ifdef MORPHTARGETS_TEXTURE
	uniform float morphTargetBaseInfluence;
	uniform float morphTargetInfluences[ MORPHTARGETS_COUNT ];
	uniform sampler2DArray morphTargetsTexture;
	uniform ivec2 morphTargetsTextureSize;

	// Texel `slot` (0 position, 1 normal, 2 colour) of `vertexIndex` in target `targetIndex`.
	vec4 getMorph( const in int vertexIndex, const in int targetIndex, const in int slot ) {
		int texel = vertexIndex * MORPHTARGETS_TEXTURE_STRIDE + slot;
		int row = texel / morphTargetsTextureSize.x;
		int column = texel - row * morphTargetsTextureSize.x;
		return texelFetch( morphTargetsTexture, ivec3( column, row, targetIndex ), 0 );
	}
#endif
