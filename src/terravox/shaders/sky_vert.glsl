varying vec3 vWorldPosition;

void main() {
	// The eye stands at the world's origin, so the world position alone gives the direction of view.
	vWorldPosition = ( modelMatrix * vec4( position, 1.0 ) ).xyz;
	gl_Position = projectionMatrix * modelViewMatrix * vec4( position, 1.0 );
}
