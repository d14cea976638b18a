// Not written yet: draws white.
void main() {
	gl_FragColor = vec4( 1.0 );
}
