/*
 * Instantiates the signed 32-bit kind's template here once, matching the header's extern
 * declaration.
 */
#include "terravox_gl/native_array/Int32Array.h"

namespace terravox_gl {

template class NativeTypedArray<int32_t, Int32Array>;

}  // namespace terravox_gl
