/*
 * Holds the GLSL source of the generator's materials as raw strings. The shared vertex shader
 * turns each level plane's face index and uv into an output direction. Each fragment shader reads
 * its envMap in that direction, either to fill level 0 or to blur one level into the next.
 */
#include "terravox/engine/extras/detail/PMREMShaders.h"

namespace terravox::engine::detail {

std::string_view pmremVertexShader() {
  // Faces 0 to 5 are +X, +Y, +Z, -X, -Y, -Z, in the order createPlanes numbers faceIndex, so the
  // layout's lower row holds the positive faces.
  return R"glsl(precision mediump float;
precision mediump int;

attribute float faceIndex;
varying vec3 vOutputDirection;

// The direction of face coordinates (u, v) on a cube face, unnormalised: faces 0..5 are +X, +Y, +Z, -X, -Y, -Z.
vec3 getDirection( vec2 uv, float face ) {
	uv = 2.0 * uv - 1.0;
	vec3 direction = vec3( uv, 1.0 );
	if ( face == 0.0 ) {
		direction = vec3( 1.0, uv.y, uv.x );
	} else if ( face == 1.0 ) {
		direction = vec3( - uv.x, 1.0, - uv.y );
	} else if ( face == 2.0 ) {
		direction = vec3( - uv.x, uv.y, 1.0 );
	} else if ( face == 3.0 ) {
		direction = vec3( - 1.0, uv.y, - uv.x );
	} else if ( face == 4.0 ) {
		direction = vec3( - uv.x, - 1.0, uv.y );
	} else {
		direction = vec3( uv.x, uv.y, - 1.0 );
	}
	return direction;
}

void main() {
	vOutputDirection = getDirection( uv, faceIndex );
	// The level planes are already in clip space.
	gl_Position = vec4( position, 1.0 );
}
)glsl";
}

std::string_view equirectangularToCubeUVFragmentShader() {
  // Alpha is forced to 1 here and in the other fragment shaders; only rgb is taken from envMap.
  return R"glsl(precision mediump float;
precision mediump int;

varying vec3 vOutputDirection;
uniform sampler2D envMap;

#include <common>

void main() {
	vec3 direction = normalize( vOutputDirection );
	gl_FragColor = vec4( texture2D( envMap, equirectUv( direction ) ).rgb, 1.0 );
}
)glsl";
}

std::string_view cubemapToCubeUVFragmentShader() {
  return R"glsl(precision mediump float;
precision mediump int;

varying vec3 vOutputDirection;
uniform samplerCube envMap;
// -1 for cube textures made from images, whose x runs the other way; 1 for rendered cube targets.
uniform float flipEnvMap;

void main() {
	gl_FragColor = vec4( textureCube( envMap, vec3( flipEnvMap * vOutputDirection.x, vOutputDirection.yz ) ).rgb, 1.0 );
}
)glsl";
}

std::string_view sphericalGaussianBlurFragmentShader() {
  // weights[0] is applied once at theta 0 and each later weight twice, at -theta and +theta,
  // matching blurWeights' sum. The loop runs to the constant n and breaks at samples, since GLSL
  // ES loops need a constant bound. In the longitudinal pass the axis cross(poleAxis, direction)
  // is zero at the poles; there (z, 0, -x), which is perpendicular to the direction, stands in.
  return R"glsl(precision mediump float;
precision mediump int;

varying vec3 vOutputDirection;

uniform sampler2D envMap;
uniform int samples;
uniform float weights[ n ];
uniform bool latitudinal;
uniform float dTheta;
uniform float mipInt;
uniform vec3 poleAxis;

#define ENVMAP_TYPE_CUBE_UV
#include <cube_uv_reflection_fragment>

// The level's colour in the output direction turned by theta about the axis (Rodrigues' rotation).
vec3 getSample( float theta, vec3 axis ) {
	float cosTheta = cos( theta );
	vec3 sampleDirection = vOutputDirection * cosTheta
		+ cross( axis, vOutputDirection ) * sin( theta )
		+ axis * dot( axis, vOutputDirection ) * ( 1.0 - cosTheta );
	return bilinearCubeUV( envMap, sampleDirection, mipInt );
}

void main() {
	vec3 axis = latitudinal ? poleAxis : cross( poleAxis, vOutputDirection );
	if ( all( equal( axis, vec3( 0.0 ) ) ) ) {
		axis = vec3( vOutputDirection.z, 0.0, - vOutputDirection.x );
	}
	axis = normalize( axis );

	vec3 color = weights[ 0 ] * getSample( 0.0, axis );
	for ( int i = 1; i < n; i ++ ) {
		if ( i >= samples ) {
			break;
		}
		float theta = dTheta * float( i );
		color += weights[ i ] * ( getSample( - 1.0 * theta, axis ) + getSample( theta, axis ) );
	}
	gl_FragColor = vec4( color, 1.0 );
}
)glsl";
}

}  // namespace terravox::engine::detail
