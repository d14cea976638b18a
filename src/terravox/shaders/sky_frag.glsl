// A daylight sky from Rayleigh and Mie scattering of the sun's light, with a sun disc and a fade as the sun
// sinks below the horizon, brought into range by a filmic curve. The result's alpha is "opacity", so that fog
// can fade the whole sky out.

uniform sampler2D skySampler;
uniform vec3 sunPosition;
uniform float reileigh;
uniform float turbidity;
uniform float luminance;
uniform float mieCoefficient;
uniform float mieDirectionalG;
uniform float opacity;

varying vec3 vWorldPosition;

const float eulerE = 2.718281828459045;
const float skyPi = 3.141592653589793;

// Air and its molecules; the three wavelengths stand for red, green and blue.
const vec3 wavelengths = vec3( 680e-9, 550e-9, 450e-9 );
// Mie scattering's K per wavelength and the Junge exponent of the haze particles.
const vec3 mieK = vec3( 0.686, 0.678, 0.666 );
const float jungeExponent = 4.0;

// Distances through the atmosphere at the zenith for the two kinds of scattering.
const float rayleighZenithLength = 8.4e3;
const float mieZenithLength = 1.25e3;
const vec3 up = vec3( 0.0, 1.0, 0.0 );

// The sun's strength, the cosine of its disc's angular size (about 0.53 degrees) and how its light dies away
// once it is below the horizon.
const float sunIntensityScale = 1000.0;
const float sunAngularDiameterCos = 0.999956676946448443553574619906976478926848692873900859324;
const float cutoffAngle = skyPi / 1.95;
const float steepness = 1.5;

// Filmic curve constants and its white point.
const float curveA = 0.15;
const float curveB = 0.50;
const float curveC = 0.10;
const float curveD = 0.20;
const float curveE = 0.02;
const float curveF = 0.30;
const float whitePoint = 1000.0;

vec3 rayleighCoefficients() {
	return 0.0005 / vec3( 94.0, 40.0, 18.0 );
}

float rayleighPhase( float cosTheta ) {
	return ( 3.0 / ( 16.0 * skyPi ) ) * ( 1.0 + cosTheta * cosTheta );
}

vec3 totalMie( vec3 lambda, vec3 k, float t ) {
	float concentration = ( 0.2 * t ) * 1e-17;
	return 0.434 * concentration * skyPi * pow( ( 2.0 * skyPi ) / lambda, vec3( jungeExponent - 2.0 ) ) * k;
}

float henyeyGreensteinPhase( float cosTheta, float g ) {
	float g2 = g * g;
	return ( 1.0 / ( 4.0 * skyPi ) ) * ( ( 1.0 - g2 ) / pow( 1.0 - 2.0 * g * cosTheta + g2, 1.5 ) );
}

float sunIntensity( float zenithAngleCos ) {
	return sunIntensityScale * max( 0.0, 1.0 - pow( eulerE, -( ( cutoffAngle - acos( zenithAngleCos ) ) / steepness ) ) );
}

vec3 filmicCurve( vec3 x ) {
	return ( ( x * ( curveA * x + curveC * curveB ) + curveD * curveE ) / ( x * ( curveA * x + curveB ) + curveD * curveF ) ) - curveE / curveF;
}

void main() {
	// Below the horizon the sky dims by the sun's depth.
	float sunfade = 1.0 - clamp( 1.0 - exp( sunPosition.y / 450000.0 ), 0.0, 1.0 );
	float rayleighStrength = reileigh - ( 1.0 - sunfade );

	vec3 sunDirection = normalize( sunPosition );
	float sunE = sunIntensity( dot( sunDirection, up ) );

	vec3 betaR = rayleighCoefficients() * rayleighStrength;
	vec3 betaM = totalMie( wavelengths, mieK, turbidity ) * mieCoefficient;

	// Optical length of the air along this view direction, never below the horizon.
	vec3 direction = normalize( vWorldPosition );
	float zenithAngle = acos( max( 0.0, dot( up, direction ) ) );
	float opticalDenominator = cos( zenithAngle ) + 0.15 * pow( 93.885 - ( ( zenithAngle * 180.0 ) / skyPi ), -1.253 );
	float rayleighLength = rayleighZenithLength / opticalDenominator;
	float mieLength = mieZenithLength / opticalDenominator;

	vec3 extinction = exp( -( betaR * rayleighLength + betaM * mieLength ) );

	// Light scattered towards the eye.
	float cosTheta = dot( direction, sunDirection );
	vec3 betaRTheta = betaR * rayleighPhase( cosTheta * 0.5 + 0.5 );
	vec3 betaMTheta = betaM * henyeyGreensteinPhase( cosTheta, mieDirectionalG );
	vec3 scatterRatio = ( betaRTheta + betaMTheta ) / ( betaR + betaM );
	vec3 inScattered = pow( sunE * scatterRatio * ( 1.0 - extinction ), vec3( 1.5 ) );
	float lowSun = clamp( pow( 1.0 - dot( up, sunDirection ), 5.0 ), 0.0, 1.0 );
	inScattered *= mix( vec3( 1.0 ), pow( sunE * scatterRatio * extinction, vec3( 0.5 ) ), lowSun );

	// The faint light of the night sky, and the sun's disc.
	vec3 base = 0.1 * extinction;
	float sundisk = smoothstep( sunAngularDiameterCos, sunAngularDiameterCos + 0.00002, cosTheta );
	base += sunE * 19000.0 * extinction * sundisk;

	vec3 texColor = ( inScattered + base ) * 0.04 + vec3( 0.0, 0.001, 0.0025 ) * 0.3;

	vec3 current = filmicCurve( ( log2( 2.0 / pow( luminance, 4.0 ) ) ) * texColor );
	vec3 color = current * ( 1.0 / filmicCurve( vec3( whitePoint ) ) );

	vec3 skyColor = pow( color, vec3( 1.0 / ( 1.2 + ( 1.2 * sunfade ) ) ) );
	gl_FragColor = vec4( skyColor, opacity );
}
