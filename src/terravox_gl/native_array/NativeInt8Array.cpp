/*
 * Instantiates the signed byte template with itself as the clone result, so cloning a clone stays
 * a NativeInt8Array.
 */
#include "terravox_gl/native_array/NativeInt8Array.h"

namespace terravox_gl {

template class NativeTypedArray<int8_t, NativeInt8Array>;

}  // namespace terravox_gl
