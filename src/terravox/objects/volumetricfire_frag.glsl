// The flame's colour: a turbulence of hashed noise, scrolling upwards with time, bends a lookup into the flame
// profile (radial distance across, height up); added to the frame by additive blending.
precision highp float;

uniform sampler2D nzw;
uniform sampler2D fireProfile;
uniform float time;
uniform vec3 flamingcolor;

varying vec3 texOut;

// The period of the pre-generated noise texture, in texels.
const float modulus = 61.0;

// A modified Blum Blum Shub step: a cheap hash that repeats with the noise texture.
vec2 mBBS( vec2 val, float modulo ) {
	val = mod( val, modulo );
	return mod( val * val, modulo );
}

float cnoise( vec3 p ) {
	float fi = floor( p.z );
	float f = fract( p.z );
	vec2 hash = mBBS( fi * 3.0 + vec2( 0.0, 3.0 ), modulus );
	vec4 g = vec4(
		texture2D( nzw, vec2( p.x, p.y + hash.x ) / modulus ).rg,
		texture2D( nzw, vec2( p.x, p.y + hash.y ) / modulus ).rg ) * 2.0 - 1.0;
	return mix( g.x + g.y * f, g.z + g.w * ( f - 1.0 ), smoothstep( 0.0, 1.0, f ) );
}

float turbulence( vec3 p ) {
	float sum = 0.0;
	float freq = 1.0;
	float amp = 1.0;
	for ( int i = 0; i < 4; i++ ) {
		sum += abs( cnoise( p * freq ) ) * amp;
		freq *= 2.0;
		amp *= 0.5;
	}
	return sum;
}

vec4 samplerFire( vec3 loc, vec4 scale ) {
	loc.xz = loc.xz * 2.0 - 1.0;
	vec2 st = vec2( length( loc.xz ), loc.y );
	loc.y -= time * scale.w;
	loc *= scale.xyz;
	st.y += sqrt( st.y ) * 1.3 * turbulence( loc );
	if ( st.y > 1.0 ) return vec4( 0.0, 0.0, 0.0, 1.0 );
	vec4 result = texture2D( fireProfile, st );
	// The base fades in, so the box's lower slices leave no visible edge.
	if ( st.y < 0.1 ) result *= st.y / 0.1;
	return result;
}

void main() {
	vec3 color = samplerFire( texOut, vec4( 1.0, 2.0, 1.0, 0.5 ) ).rgb;
	color.r *= flamingcolor.x;
	color.b *= flamingcolor.y;
	color.g *= flamingcolor.z;
	gl_FragColor = vec4( color * 1.5, 1.0 );
}
