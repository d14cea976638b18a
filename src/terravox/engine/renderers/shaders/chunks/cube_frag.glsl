// The environment map in the world direction: a cube texture (x flipped by `flipEnvMap`) or a prefiltered cube-UV
// map at its sharpest level; black without a map.
#include <envmap_common_pars_fragment>
uniform float opacity;
varying vec3 vWorldDirection;

#include <common>
#include <cube_uv_reflection_fragment>

void main() {
	#if defined( USE_ENVMAP ) && defined( ENVMAP_TYPE_CUBE )
		vec4 texColor = textureCube( envMap, vec3( flipEnvMap * vWorldDirection.x, vWorldDirection.yz ) );
	#elif defined( USE_ENVMAP ) && defined( ENVMAP_TYPE_CUBE_UV )
		vec4 texColor = textureCubeUV( envMap, normalize( vWorldDirection ), 0.0 );
	#else
		vec4 texColor = vec4( 0.0, 0.0, 0.0, 1.0 );
	#endif
	gl_FragColor = vec4( texColor.rgb, texColor.a * opacity );
	#include <tonemapping_fragment>
	#include <encodings_fragment>
}
