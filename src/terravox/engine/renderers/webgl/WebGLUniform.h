#pragma once

#include <map>
#include <memory>
#include <vector>

#include "terravox/engine/renderers/webgl/WebGLUniformsHelper.h"

namespace terravox::engine {

// The container part of the uniform tree (the root and every structure level): children in the order they first
// appear among the program's active uniforms, which is the order uploads set them, and by id.
class WebGLUniform {
 public:
  std::vector<std::shared_ptr<WebGLUniformsHelper>> seq;
  std::map<UniformId, std::shared_ptr<WebGLUniformsHelper>> map;

  // Appends the node to `seq` and stores it under its id.
  void addUniform(std::shared_ptr<WebGLUniformsHelper> node);
};

}  // namespace terravox::engine
