#pragma once

#include <cstdint>

namespace terravox_gl {

// The gl object's handle of a GL buffer: the GL buffer name. Made by createBuffer; bindBuffer and deleteBuffer
// read its bufferId. A Buffer with bufferId 0 stands for no buffer.
struct Buffer {
  uint32_t bufferId = 0;

  friend bool operator==(const Buffer&, const Buffer&) = default;
};

}  // namespace terravox_gl
