/*
 * Instantiates the unsigned byte kind's template here once, matching the header's extern
 * declaration.
 */
#include "terravox_gl/native_array/Uint8Array.h"

namespace terravox_gl {

template class NativeTypedArray<uint8_t, Uint8Array>;

}  // namespace terravox_gl
