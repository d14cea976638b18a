/*
 * Instantiates the signed byte kind's template once, with NativeInt8Array as its clone result.
 */
#include "terravox_gl/native_array/Int8Array.h"

namespace terravox_gl {

template class NativeTypedArray<int8_t, Int8Array, NativeInt8Array>;

}  // namespace terravox_gl
