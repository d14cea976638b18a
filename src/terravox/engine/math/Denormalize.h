#pragma once

namespace terravox::engine {

class BaseBufferAttribute;
class Vector4;

// Scales a vector read from a normalised integer attribute back to its real range: all four components are
// divided by 127 for 8-bit, 32767 for 16-bit and 2147483647 for 32-bit signed data (an interleaved attribute is
// judged by its buffer's array). Any other array kind prints "ENGINE.WebGLMorphtargets: Unsupported morph attribute
// data type: " and the array's class name, and leaves the vector as it is, so unsigned normalised data keeps its
// raw values. The morph-target packing calls it for every vertex of a normalised morph attribute.
// Defined in core/Denormalize.cpp.
Vector4& denormalize(Vector4& morph, const BaseBufferAttribute& attribute);

}  // namespace terravox::engine
