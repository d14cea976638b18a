/*
 * Supplies the GLSL bodies of the equirect-to-cube material as views over static literals, so
 * callers may keep them; the vertex stage passes each vertex's world direction and the fragment
 * stage samples tEquirect along it.
 */
#include "terravox/engine/renderers/detail/CubemapFromEquirectShaders.h"

namespace terravox::engine::detail {

std::string_view cubemapFromEquirectVertexShader() {
  // A w of 0 drops the model matrix's translation, so only its rotation and scale turn the
  // direction before normalize.
  return R"glsl(varying vec3 vWorldDirection;

vec3 transformDirection( in vec3 direction, in mat4 matrix ) {
	return normalize( ( matrix * vec4( direction, 0.0 ) ).xyz );
}

void main() {
	// The box is centred on the camera, so a vertex's world position is also its direction from the centre.
	vWorldDirection = transformDirection( position, modelMatrix );
	#include <begin_vertex>
	#include <project_vertex>
}
)glsl";
}

std::string_view cubemapFromEquirectFragmentShader() {
  return R"glsl(uniform sampler2D tEquirect;
varying vec3 vWorldDirection;

#include <common>

void main() {
	vec3 direction = normalize( vWorldDirection );
	gl_FragColor = texture2D( tEquirect, equirectUv( direction ) );
}
)glsl";
}

}  // namespace terravox::engine::detail
