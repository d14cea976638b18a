// A box around the camera showing an equirectangular image: each fragment's world direction from the centre.
varying vec3 vWorldDirection;

#include <common>

vec3 transformDirection( in vec3 direction, in mat4 matrix ) {
	return normalize( ( matrix * vec4( direction, 0.0 ) ).xyz );
}

void main() {
	vWorldDirection = transformDirection( position, modelMatrix );
	#include <begin_vertex>
	#include <project_vertex>
}
