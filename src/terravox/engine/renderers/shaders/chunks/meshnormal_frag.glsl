#define NORMAL
// The view-space shading normal as a colour, each component mapped from [-1, 1] to [0, 1].
uniform float opacity;
varying vec3 vViewPosition;

#include <common>
#include <packing>
#include <uv_pars_fragment>
#include <bumpmap_pars_fragment>
#include <normal_pars_fragment>
#include <normalmap_pars_fragment>
#include <logdepthbuf_pars_fragment>
#include <clipping_planes_pars_fragment>

void main() {
	#include <clipping_planes_fragment>
	#include <logdepthbuf_fragment>
	#include <normal_fragment_begin>
	#include <normal_fragment_maps>
	gl_FragColor = vec4( packNormalToRGB( normal ), opacity );
	#ifdef OPAQUE
		gl_FragColor.a = 1.0;
	#endif
}
