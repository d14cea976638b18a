#pragma once

#include "terravox/engine/extra/Blob.h"

namespace terravox::engine {

// One image decoding request for the background worker: the whole file's bytes and whether to flip the picture
// top to bottom. The bytes are a Blob, which keeps its buffer alive while the worker reads it.
struct DecodeParam {
  Blob data;
  bool flipY = false;
};

}  // namespace terravox::engine
