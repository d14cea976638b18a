#pragma once

#include <cstdint>

#include "terravox_gl/openGL/OpenGLContextDesktop.h"

namespace terravox::engine {

class WebGLCapabilities;
class WebGLInfo;

// The draw issuer behind drawing one object: it remembers the GL primitive of the next draws, issues the draw call
// on the gl object and reports it to the statistics. Drawing picks the non-indexed or the indexed kind for each
// object, sets its mode (and, for the indexed kind, the index type) and calls `render`.
//
// Owned by the renderer; UI thread only. Holds references to the gl object, the statistics and the capabilities,
// which must outlive it.
class BaseWebGLBufferRenderer {
 public:
  BaseWebGLBufferRenderer(terravox_gl::OpenGLContextDesktop& gl, WebGLInfo& info, WebGLCapabilities& capabilities)
      : gl_(gl), info_(info), capabilities_(capabilities) {}
  BaseWebGLBufferRenderer(const BaseWebGLBufferRenderer&) = delete;
  BaseWebGLBufferRenderer& operator=(const BaseWebGLBufferRenderer&) = delete;
  virtual ~BaseWebGLBufferRenderer() = default;

  // The GL primitive of the next draws: POINTS, LINES, LINE_LOOP, LINE_STRIP or TRIANGLES.
  void setMode(int mode) { mode_ = mode; }
  int mode() const { return mode_; }

  // The index type (UNSIGNED_BYTE, UNSIGNED_SHORT or UNSIGNED_INT) and its size in bytes. Only the indexed kind
  // takes an index: this one throws std::logic_error(" BaseWebGLBufferRenderer.setIndex value: <type>  ").
  virtual void setIndex(int type, int bytesPerElement);
  // The same from an index attribute's buffer entry (anything with `type` and `bytesPerElement`).
  template <typename Entry>
  void setIndex(const Entry& entry) {
    setIndex(static_cast<int>(entry.type), static_cast<int>(entry.bytesPerElement));
  }

  // Draws `count` vertices or indices beginning at `start` and reports the draw to the statistics.
  virtual void render(int64_t start, int64_t count) = 0;

 protected:
  terravox_gl::OpenGLContextDesktop& gl_;
  WebGLInfo& info_;
  // Kept for the kinds that would consult it; no draw path does.
  [[maybe_unused]] WebGLCapabilities& capabilities_;
  int mode_ = terravox_gl::OpenGLContextDesktop::TRIANGLES;
};

}  // namespace terravox::engine
