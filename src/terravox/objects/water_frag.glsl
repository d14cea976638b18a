// Two normal maps scroll along the flow and cross-fade over the flow cycle; their normal bends the lookups into
// the reflection and refraction images, which a Fresnel term mixes before the water's colour tints them.
#include <common>
#include <fog_pars_fragment>
#include <logdepthbuf_pars_fragment>

uniform sampler2D tReflectionMap;
uniform sampler2D tRefractionMap;
uniform sampler2D tNormalMap0;
uniform sampler2D tNormalMap1;

#ifdef USE_FLOWMAP
	uniform sampler2D tFlowMap;
#else
	uniform vec2 flowDirection;
#endif

uniform vec3 color;
uniform float reflectivity;
// x: offset of the first map, y: offset of the second, z: half the flow cycle, w: scale of the maps.
uniform vec4 config;

varying vec4 vCoord;
varying vec2 vUv;
varying vec3 vToEye;

void main() {
	#include <logdepthbuf_fragment>

	float flowMapOffset0 = config.x;
	float flowMapOffset1 = config.y;
	float halfCycle = config.z;
	float scale = config.w;

	vec3 toEye = normalize( vToEye );

	vec2 flow;
	#ifdef USE_FLOWMAP
		flow = texture2D( tFlowMap, vUv ).rg * 2.0 - 1.0;
	#else
		flow = flowDirection;
	#endif
	flow.x *= - 1.0;

	vec4 normalColor0 = texture2D( tNormalMap0, ( vUv * scale ) + flow * flowMapOffset0 );
	vec4 normalColor1 = texture2D( tNormalMap1, ( vUv * scale ) + flow * flowMapOffset1 );

	// Each map weighs nothing at the moment its offset jumps back, so the jump does not show.
	float flowLerp = abs( halfCycle - flowMapOffset0 ) / halfCycle;
	vec4 normalColor = mix( normalColor0, normalColor1, flowLerp );

	// The maps' blue channel is the surface's up axis.
	vec3 normal = normalize( vec3( normalColor.r * 2.0 - 1.0, normalColor.b, normalColor.g * 2.0 - 1.0 ) );

	// Schlick's approximation of the Fresnel term.
	float theta = max( dot( toEye, normal ), 0.0 );
	float reflectance = reflectivity + ( 1.0 - reflectivity ) * pow( ( 1.0 - theta ), 5.0 );

	vec3 coord = vCoord.xyz / vCoord.w;
	vec2 uv = coord.xy + coord.z * normal.xz * 0.05;

	vec4 reflectColor = texture2D( tReflectionMap, vec2( 1.0 - uv.x, uv.y ) );
	vec4 refractColor = texture2D( tRefractionMap, uv );

	vec4 mixed = mix( refractColor, reflectColor, reflectance );
	if ( reflectivity > 0.0 ) {
		gl_FragColor = vec4( color, 1.0 ) * mixed;
	} else {
		gl_FragColor = vec4( color, 0.0 ) + vec4( color, 1.0 ) * mixed;
	}

	#include <tonemapping_fragment>
	#include <colorspace_fragment>
	#include <fog_fragment>
}
