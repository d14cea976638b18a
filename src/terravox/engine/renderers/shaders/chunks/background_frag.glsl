uniform sampler2D t2D;
varying vec2 vUv;

void main() {
	gl_FragColor = texture2D( t2D, vUv );
	#include <tonemapping_fragment>
	#include <encodings_fragment>
}
