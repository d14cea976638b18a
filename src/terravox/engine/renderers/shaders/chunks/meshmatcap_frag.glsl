#define MATCAP
// A material capture: the view-space normal, seen in a frame that turns with the view direction, picks a texel
// of the matcap image (a lit sphere); without an image, a grey that brightens towards the top of the sphere.
uniform vec3 diffuse;
uniform float opacity;
#ifdef USE_MATCAP
	uniform sampler2D matcap;
#endif
varying vec3 vViewPosition;

#include <common>
#include <dithering_pars_fragment>
#include <color_pars_fragment>
#include <uv_pars_fragment>
#include <map_pars_fragment>
#include <alphamap_pars_fragment>
#include <alphatest_pars_fragment>
#include <fog_pars_fragment>
#include <bumpmap_pars_fragment>
#include <normal_pars_fragment>
#include <normalmap_pars_fragment>
#include <logdepthbuf_pars_fragment>
#include <clipping_planes_pars_fragment>

void main() {
	#include <clipping_planes_fragment>
	vec4 diffuseColor = vec4( diffuse, opacity );
	#include <logdepthbuf_fragment>
	#include <map_fragment>
	#include <color_fragment>
	#include <alphamap_fragment>
	#include <alphatest_fragment>
	#include <normal_fragment_begin>
	#include <normal_fragment_maps>
	vec3 viewDir = normalize( vViewPosition );
	vec3 frameX = normalize( vec3( viewDir.z, 0.0, - viewDir.x ) );
	vec3 frameY = cross( viewDir, frameX );
	// Slightly inside the unit disc, so that the image's rim is never sampled.
	vec2 matcapUv = vec2( dot( frameX, normal ), dot( frameY, normal ) ) * 0.495 + 0.5;
	#ifdef USE_MATCAP
		vec4 matcapColor = texture2D( matcap, matcapUv );
	#else
		vec4 matcapColor = vec4( vec3( mix( 0.2, 0.8, matcapUv.y ) ), 1.0 );
	#endif
	vec3 outgoingLight = diffuseColor.rgb * matcapColor.rgb;
	#include <output_fragment>
	#include <tonemapping_fragment>
	#include <encodings_fragment>
	#include <fog_fragment>
	#include <premultiplied_alpha_fragment>
	#include <dithering_fragment>
}
