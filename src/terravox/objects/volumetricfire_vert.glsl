// The flame's slices: each vertex carries its place in the flame box as a 3-D texture coordinate.
attribute vec3 tex;

varying vec3 texOut;

void main() {
	texOut = tex;
	gl_Position = projectionMatrix * modelViewMatrix * vec4( position, 1.0 );
}
