#pragma once

#include "platform/Value.h"

namespace terravox {

// The shader definition of the sky dome: a map with "uniforms" (an engine::UniformsMap of the defaults below),
// "vertexShader" and "fragmentShader", which the world assembly hands to the ShaderMaterial of the inverted sphere
// around the world. The sky is an analytic daylight sky: Rayleigh and Mie scattering of the sun's light with a
// sun disc and a fade as the sun sinks, brought into range by a filmic curve; its alpha is "opacity", so that fog
// can fade it out. The time of day moves "sunPosition"; the weather sets "opacity".
//
// Uniforms and defaults: "luminance" 1, "turbidity" 2, "reileigh" 1 (spelt so), "mieCoefficient" 0.005,
// "mieDirectionalG" 0.8, "sunPosition" (0, 0, 0), "opacity" 1. The fragment shader also declares a sampler
// "skySampler" that it never reads, so nothing binds it.
//
// The map is built on first use and shared: every call returns the same map, whose uniforms map is the same object
// too (a material built straight from it shares those entries). UI thread only; throws nothing.
class SkyShader {
 public:
  SkyShader() = delete;

  static const platform::ValueMap& get();
};

}  // namespace terravox
