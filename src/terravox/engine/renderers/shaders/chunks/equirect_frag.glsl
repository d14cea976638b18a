uniform sampler2D tEquirect;
varying vec3 vWorldDirection;

#include <common>

void main() {
	vec3 direction = normalize( vWorldDirection );
	gl_FragColor = texture2D( tEquirect, equirectUv( direction ) );
	#include <tonemapping_fragment>
	#include <encodings_fragment>
}
