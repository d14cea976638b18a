// Bone matrices for skinning. The renderer uploads each bone's offset matrix (bone world matrix times its inverse
// bind matrix) as four consecutive RGBA float texels, one column each, rows of `boneTextureSize` texels. The size is
// a power of two of at least 4, so a bone's four texels never straddle a row.
#ifdef USE_SKINNING
	uniform mat4 bindMatrix;
	uniform mat4 bindMatrixInverse;
	uniform highp sampler2D boneTexture;
	uniform int boneTextureSize;

	mat4 getBoneMatrix( const in float boneIndex ) {
		int first = int( boneIndex + 0.5 ) * 4;
		int row = first / boneTextureSize;
		int column = first - row * boneTextureSize;
		return mat4(
			texelFetch( boneTexture, ivec2( column, row ), 0 ),
			texelFetch( boneTexture, ivec2( column + 1, row ), 0 ),
			texelFetch( boneTexture, ivec2( column + 2, row ), 0 ),
			texelFetch( boneTexture, ivec2( column + 3, row ), 0 )
		);
	}
#endif
