uniform float rotation;
uniform vec2 center;

#include <common>
#include <uv_pars_vertex>
#include <fog_pars_vertex>
#include <logdepthbuf_pars_vertex>
#include <clipping_planes_pars_vertex>

void main() {
	#include <uv_vertex>
	// A quad facing the camera at the object's origin, scaled by the object's scale and turned by `rotation`
	// about `center` (0.5, 0.5 is the middle of the quad).
	vec4 mvPosition = modelViewMatrix * vec4( 0.0, 0.0, 0.0, 1.0 );
	vec2 spriteScale = vec2( length( modelMatrix[ 0 ].xyz ), length( modelMatrix[ 1 ].xyz ) );
	#ifndef USE_SIZEATTENUATION
		if ( isPerspectiveMatrix( projectionMatrix ) ) spriteScale *= - mvPosition.z;
	#endif
	vec2 aligned = ( position.xy - ( center - vec2( 0.5 ) ) ) * spriteScale;
	float c = cos( rotation );
	float s = sin( rotation );
	mvPosition.xy += vec2( c * aligned.x - s * aligned.y, s * aligned.x + c * aligned.y );
	gl_Position = projectionMatrix * mvPosition;
	#include <logdepthbuf_vertex>
	#include <clipping_planes_vertex>
	#include <fog_vertex>
}
