#define STANDARD
#ifdef PHYSICAL
	uniform float ior;
	uniform float specularIntensity;
	uniform vec3 specularColor;
	uniform float clearcoat;
	uniform float clearcoatRoughness;
	#ifdef USE_SPECULARINTENSITYMAP
		uniform sampler2D specularIntensityMap;
	#endif
	#ifdef USE_SPECULARCOLORMAP
		uniform sampler2D specularColorMap;
	#endif
#endif
#ifdef USE_SHEEN
	uniform vec3 sheenColor;
	uniform float sheenRoughness;
	#ifdef USE_SHEENCOLORMAP
		uniform sampler2D sheenColorMap;
	#endif
	#ifdef USE_SHEENROUGHNESSMAP
		uniform sampler2D sheenRoughnessMap;
	#endif
#endif
uniform vec3 diffuse;
uniform vec3 emissive;
// The specular-glossiness material of glTF models replaces the next two lines and the roughness, metalness and
// lights_physical includes with its own; no other line reads these uniforms or their factors.
uniform float roughness;
uniform float metalness;
uniform float opacity;
varying vec3 vViewPosition;

#include <common>
#include <packing>
#include <dithering_pars_fragment>
#include <color_pars_fragment>
#include <uv_pars_fragment>
#include <uv2_pars_fragment>
#include <map_pars_fragment>
#include <alphamap_pars_fragment>
#include <alphatest_pars_fragment>
#include <aomap_pars_fragment>
#include <lightmap_pars_fragment>
#include <emissivemap_pars_fragment>
#include <bsdfs>
#include <envmap_common_pars_fragment>
#include <fog_pars_fragment>
#include <bumpmap_pars_fragment>
#include <normal_pars_fragment>
#include <normalmap_pars_fragment>
#include <clearcoat_pars_fragment>
#include <roughnessmap_pars_fragment>
#include <metalnessmap_pars_fragment>
#include <transmission_pars_fragment>
#include <logdepthbuf_pars_fragment>
#include <clipping_planes_pars_fragment>
// Light and shadow samplers come after every material sampler, so that materials sharing this program keep their
// texture units.
#include <lights_pars_begin>
#include <envmap_physical_pars_fragment>
#include <lights_physical_pars_fragment>
#include <shadowmap_pars_fragment>

void main() {
	#include <clipping_planes_fragment>
	vec4 diffuseColor = vec4( diffuse, opacity );
	ReflectedLight reflectedLight = ReflectedLight( vec3( 0.0 ), vec3( 0.0 ), vec3( 0.0 ), vec3( 0.0 ) );
	vec3 totalEmissiveRadiance = emissive;
	#include <logdepthbuf_fragment>
	#include <map_fragment>
	#include <color_fragment>
	#include <alphamap_fragment>
	#include <alphatest_fragment>
	#include <roughnessmap_fragment>
	#include <metalnessmap_fragment>
	#include <normal_fragment_begin>
	#include <normal_fragment_maps>
	#include <clearcoat_normal_fragment_begin>
	#include <clearcoat_normal_fragment_maps>
	#include <emissivemap_fragment>
	#include <lights_physical_fragment>
	#include <lights_fragment_begin>
	#include <lights_fragment_maps>
	#include <lights_fragment_end>
	#include <aomap_fragment>
	vec3 totalDiffuse = reflectedLight.directDiffuse + reflectedLight.indirectDiffuse;
	vec3 totalSpecular = reflectedLight.directSpecular + reflectedLight.indirectSpecular;
	#include <transmission_fragment>
	vec3 outgoingLight = totalDiffuse + totalSpecular + totalEmissiveRadiance;
	#ifdef USE_SHEEN
		// The sheen lobe takes its share of the light from the layers below it.
		float sheenScale = 1.0 - max3( material.sheenColor ) * sheenAlbedo( geometry.normal, geometry.viewDir,
			material.sheenRoughness );
		outgoingLight = outgoingLight * sheenScale + sheenSpecular;
	#endif
	#ifdef PHYSICAL
		// The clear coat dims what lies under it by the light its own surface reflects.
		float clearcoatDotNV = saturate( dot( geometry.clearcoatNormal, geometry.viewDir ) );
		vec3 clearcoatFresnel = F_Schlick( material.clearcoatF0, material.clearcoatF90, clearcoatDotNV );
		outgoingLight = outgoingLight * ( 1.0 - material.clearcoat * clearcoatFresnel )
			+ clearcoatSpecular * material.clearcoat;
	#endif
	#include <output_fragment>
	#include <tonemapping_fragment>
	#include <encodings_fragment>
	#include <fog_fragment>
	#include <premultiplied_alpha_fragment>
	#include <dithering_fragment>
}
