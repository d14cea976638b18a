uniform float opacity;
varying vec2 vHighPrecisionZW;

#include <common>
#include <packing>
#include <uv_pars_fragment>
#include <map_pars_fragment>
#include <alphamap_pars_fragment>
#include <alphatest_pars_fragment>
#include <logdepthbuf_pars_fragment>
#include <clipping_planes_pars_fragment>

void main() {
	#include <clipping_planes_fragment>
	vec4 diffuseColor = vec4( 1.0, 1.0, 1.0, opacity );
	#include <logdepthbuf_fragment>
	#include <map_fragment>
	#include <alphamap_fragment>
	#include <alphatest_fragment>
	float fragmentDepth = 0.5 * vHighPrecisionZW.x / vHighPrecisionZW.y + 0.5;
	// 3200: grey, white near; 3201: the depth as RGBA digits.
	#if DEPTH_PACKING == 3201
		gl_FragColor = packDepthToRGBA( fragmentDepth );
	#else
		gl_FragColor = vec4( vec3( 1.0 - fragmentDepth ), opacity );
	#endif
}
