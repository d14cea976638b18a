/*
 * Instantiates the float kind's template here once, as the header's extern declaration expects.
 */
#include "terravox_gl/native_array/Float32Array.h"

namespace terravox_gl {

template class NativeTypedArray<float, Float32Array>;

}  // namespace terravox_gl
