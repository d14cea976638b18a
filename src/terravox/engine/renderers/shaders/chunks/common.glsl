// Constants and small helpers shared by every shader.
// There is no transformDirection here: the equirectangular conversion shader declares its own.
#define PI 3.141592653589793
#define PI2 6.283185307179586
#define PI_HALF 1.5707963267948966
#define RECIPROCAL_PI 0.3183098861837907
#define RECIPROCAL_PI2 0.15915494309189535
#define EPSILON 1e-6
#ifndef saturate
#define saturate( a ) clamp( a, 0.0, 1.0 )
#endif
#define whiteComplement( a ) ( 1.0 - saturate( a ) )

float pow2( const in float x ) {
	return x * x;
}

float pow3( const in float x ) {
	return x * x * x;
}

float pow4( const in float x ) {
	float x2 = x * x;
	return x2 * x2;
}

float max3( const in vec3 v ) {
	return max( max( v.x, v.y ), v.z );
}

float average( const in vec3 v ) {
	return ( v.x + v.y + v.z ) / 3.0;
}

// A cheap hash of a 2D point into [0, 1).
highp float rand( const in vec2 uv ) {
	highp float h = dot( uv, vec2( 12.9898, 78.233 ) );
	return fract( sin( mod( h, PI ) ) * 43758.5453 );
}

// Rotates a direction by the transpose of the matrix's upper 3x3: world to view directions back to world.
vec3 inverseTransformDirection( in vec3 direction, in mat4 matrix ) {
	return normalize( ( vec4( direction, 0.0 ) * matrix ).xyz );
}

float luminance( const in vec3 rgb ) {
	return dot( rgb, vec3( 0.2126, 0.7152, 0.0722 ) );
}

// A perspective projection has -1 in the w row of the z column.
bool isPerspectiveMatrix( mat4 m ) {
	return m[ 2 ][ 3 ] == - 1.0;
}

// Direction to equirectangular texture coordinates: u from the angle about +y (u = 0.5 looks along +x),
// v from the elevation (v = 1 straight up).
vec2 equirectUv( in vec3 direction ) {
	float u = atan( direction.z, direction.x ) * RECIPROCAL_PI2 + 0.5;
	float v = asin( clamp( direction.y, - 1.0, 1.0 ) ) * RECIPROCAL_PI + 0.5;
	return vec2( u, v );
}
