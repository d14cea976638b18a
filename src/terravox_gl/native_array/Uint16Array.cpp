/*
 * Instantiates the unsigned 16-bit kind's template here once, matching the header's extern
 * declaration.
 */
#include "terravox_gl/native_array/Uint16Array.h"

namespace terravox_gl {

template class NativeTypedArray<uint16_t, Uint16Array>;

}  // namespace terravox_gl
