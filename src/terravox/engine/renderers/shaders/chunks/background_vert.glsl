// A screen-filling plane at the far plane for a 2D background texture, its uv through `uvTransform`.
varying vec2 vUv;
uniform mat3 uvTransform;

void main() {
	vUv = ( uvTransform * vec3( uv, 1.0 ) ).xy;
	gl_Position = vec4( position.xy, 1.0, 1.0 );
}
