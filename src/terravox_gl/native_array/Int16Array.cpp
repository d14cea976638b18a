/*
 * Instantiates the signed 16-bit kind's template here once, matching the header's extern
 * declaration.
 */
#include "terravox_gl/native_array/Int16Array.h"

namespace terravox_gl {

template class NativeTypedArray<int16_t, Int16Array>;

}  // namespace terravox_gl
