uniform float size;
uniform float scale;

#include <common>
#include <color_pars_vertex>
#include <fog_pars_vertex>
#include <morphtarget_pars_vertex>
#include <logdepthbuf_pars_vertex>
#include <clipping_planes_pars_vertex>

void main() {
	#include <color_vertex>
	#include <morphcolor_vertex>
	#include <begin_vertex>
	#include <morphtarget_vertex>
	#include <project_vertex>
	// Size in pixels; with attenuation it shrinks with distance, `scale` being half the view height.
	gl_PointSize = size;
	#ifdef USE_SIZEATTENUATION
		if ( isPerspectiveMatrix( projectionMatrix ) ) gl_PointSize *= scale / - mvPosition.z;
	#endif
	#include <logdepthbuf_vertex>
	#include <clipping_planes_vertex>
	#include <worldpos_vertex>
	#include <fog_vertex>
}
