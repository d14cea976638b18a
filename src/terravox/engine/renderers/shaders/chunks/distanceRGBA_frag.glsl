#define DISTANCE

uniform vec3 referencePosition;
uniform float nearDistance;
uniform float farDistance;
varying vec3 vWorldPosition;

#include <common>
#include <packing>
#include <uv_pars_fragment>
#include <map_pars_fragment>
#include <alphamap_pars_fragment>
#include <alphatest_pars_fragment>
#include <clipping_planes_pars_fragment>

void main() {
	#include <clipping_planes_fragment>
	vec4 diffuseColor = vec4( 1.0 );
	#include <map_fragment>
	#include <alphamap_fragment>
	#include <alphatest_fragment>
	// The distance from the reference point (a point light), 0 at nearDistance and 1 at farDistance.
	float distanceToReference = length( vWorldPosition - referencePosition );
	distanceToReference = saturate( ( distanceToReference - nearDistance ) / ( farDistance - nearDistance ) );
	gl_FragColor = packDepthToRGBA( distanceToReference );
}
