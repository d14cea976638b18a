#pragma once

#include <EGL/egl.h>

#include <memory>

#include "terravox_gl_plugin/GlBackend.h"

namespace terravox_gl_plugin {

// A desktop GL 4.1 core context on Mesa's surfaceless EGL platform: no window and no display server, so tests
// and CI can run the plug-in anywhere. Frames are only kept in the shared texture.
class HeadlessBackend : public GlBackend {
 public:
  // Throws std::runtime_error naming the EGL step that failed.
  static std::unique_ptr<HeadlessBackend> create();
  ~HeadlessBackend() override;

  Kind kind() const override { return Kind::Headless; }
  bool makeCurrent() override;
  std::function<void()> borrowContext() override;
  GlFunctions::ProcLookup procLookup() const override;
  void present(const GlFunctions&, GLuint, int, int, TerravoxGlOverlay, void*) override {}

 private:
  HeadlessBackend(EGLDisplay display, EGLContext context) : display_(display), context_(context) {}

  EGLDisplay display_;
  EGLContext context_;
};

}  // namespace terravox_gl_plugin
