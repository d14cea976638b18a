#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "terravox/engine/core/NamedMap.h"
#include "terravox/engine/renderers/webgl/ProgramAttribute.h"
#include "terravox/engine/renderers/webgl/WebGLParameters.h"

namespace terravox_gl {
class OpenGLContextDesktop;
}

namespace terravox::engine {

class ProgramRenderer;
class WebGLBindingStates;
class WebGLUniforms;

// One GL program, built for one cache key: its two sources are assembled from the parameter record
// (WebGLProgramExtra), compiled, linked and checked at construction. Made, shared and destroyed by the program
// cache (WebGLPrograms); the renderer draws with `program` and sets uniforms through `getUniforms`, the vertex
// arrays read `getAttributes`.
//
// A program that fails (an include naming no chunk or a cyclic one, a shader that does not compile, a link
// failure) prints one error, deletes the GL objects it made, and stays in the cache marked not `usable`, so that
// its draws are skipped and the same key is not built again; nothing is thrown, since programs are built inside a
// frame. The object owns its GL program until `destroy`, which also releases the vertex arrays made for it.
class WebGLProgram {
 public:
  // `bindingStates` may be null (then `destroy` has no vertex arrays to release).
  WebGLProgram(ProgramRenderer& renderer, std::string cacheKey, std::shared_ptr<const WebGLParameters> parameters,
               WebGLBindingStates* bindingStates);
  WebGLProgram(const WebGLProgram&) = delete;
  WebGLProgram& operator=(const WebGLProgram&) = delete;
  ~WebGLProgram();

  // Built on first call from the linked program's active uniforms, then kept. Null for a program that is not usable.
  WebGLUniforms* getUniforms();
  // Active attributes by name, read on first call, then kept (empty for a program that is not usable).
  const NamedMap<ProgramAttribute>& getAttributes();
  // Releases the program's vertex arrays, deletes the GL program and forgets it.
  void destroy();

  // False when assembly, compiling or linking failed: the renderer skips draws with it.
  bool usable() const { return usable_; }

  const int64_t id;
  const std::string name;
  const std::string cacheKey;
  int usedTimes = 1;
  terravox_gl::OpenGLContextDesktop& gl;
  const std::shared_ptr<const WebGLParameters> parameters;
  // The GL program name; none after `destroy` or a failure.
  std::optional<uint32_t> program;
  // The complete sources that were compiled (the record's bodies when assembly failed).
  std::string vertexShader;
  std::string fragmentShader;

 private:
  void init(ProgramRenderer& renderer);
  // Prints the link report; false when the program did not link.
  bool checkLink(uint32_t vertex, uint32_t fragment, bool reportLog);
  void fail();

  WebGLBindingStates* bindingStates_;
  bool usable_ = false;
  std::unique_ptr<WebGLUniforms> cachedUniforms_;
  std::optional<NamedMap<ProgramAttribute>> cachedAttributes_;
};

}  // namespace terravox::engine
