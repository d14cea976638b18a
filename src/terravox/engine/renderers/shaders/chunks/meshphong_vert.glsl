#define PHONG
// Not written yet: places the vertex and does nothing else.
void main() {
	gl_Position = projectionMatrix * modelViewMatrix * vec4( position, 1.0 );
}
