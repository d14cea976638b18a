#pragma once

#include <string>
#include <unordered_set>

#include "terravox_gl/openGL/OpenGLContextDesktop.h"

namespace terravox::engine {

class WebGLCapabilities;

// The renderer's extension registry: answers whether the GL driver lists an extension. The driver's list is read
// from the gl object at the first query (while it is still empty) and looked up in a hash set afterwards. A few
// WebGL names are looked up under their desktop "GL_" names; every other name is looked up unchanged, so WebGL-only
// names (such as "WEBGL_multisampled_render_to_texture") are never found on a desktop driver, which is what makes
// render targets take the renderbuffer-and-blit multisampling path.
//
// Made first by the renderer and shared by reference with its managers; UI thread only. Throws nothing of its own.
class WebGLExtensions {
 public:
  explicit WebGLExtensions(terravox_gl::OpenGLContextDesktop& gl) : gl_(gl) {}
  WebGLExtensions(const WebGLExtensions&) = delete;
  WebGLExtensions& operator=(const WebGLExtensions&) = delete;

  // Whether the driver lists the extension (after the alias table).
  bool hasForApp(const std::string& name);
  // The same question with the same answer; the registry hands out no extension objects.
  bool getExtension(const std::string& name) { return hasForApp(name); }
  // Fills the name set at start-up by asking for the float colour-buffer extensions; the answers are not used.
  void init(const WebGLCapabilities& capabilities);

  // The driver's extension names read so far.
  const std::unordered_set<std::string>& extensionNames() const { return extensionNames_; }

 private:
  terravox_gl::OpenGLContextDesktop& gl_;
  std::unordered_set<std::string> extensionNames_;
};

}  // namespace terravox::engine
