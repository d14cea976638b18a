/*
 * Instantiates the unsigned 32-bit kind's template here once, matching the header's extern
 * declaration.
 */
#include "terravox_gl/native_array/Uint32Array.h"

namespace terravox_gl {

template class NativeTypedArray<uint32_t, Uint32Array>;

}  // namespace terravox_gl
