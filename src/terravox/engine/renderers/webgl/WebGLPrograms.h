#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "terravox/engine/renderers/webgl/WebGLParameters.h"
#include "terravox/engine/renderers/webgl/WebGLShaderCache.h"

namespace terravox::engine {

class Material;
class Object3D;
class ProgramRenderer;
class UniformsMap;
class WebGLBindingStates;
class WebGLCapabilities;
class WebGLClipping;
class WebGLCubeMaps;
class WebGLCubeUVMaps;
class WebGLProgram;

// The renderer's program cache. For each draw it condenses material, object, lights and scene into a
// WebGLParameters record (`getParameters`), turns the record into a text key (`getProgramCacheKey`), and hands
// out the one program built for that key (`acquireProgram`), counting its users; the last `releaseProgram`
// destroys it. Shader materials' texts are registered in its WebGLShaderCache so that their keys hold two ids.
//
// Owned by the renderer; the managers it is given must outlive it. UI thread only (key building uses shared
// scratch space). A program whose build failed is cached too, marked not usable, so the same key is not built
// (and reported) again. `getParameters` throws std::invalid_argument for an object without geometry or a material
// without a built-in shader that lacks a shader text.
class WebGLPrograms {
 public:
  // The light set-up of the current render state, as counts per kind (lists of the light state).
  struct LightCounts {
    int directional = 0;
    int point = 0;
    int spot = 0;
    int rectArea = 0;
    int hemi = 0;
    int directionalShadowMap = 0;
    int pointShadowMap = 0;
    int spotShadowMap = 0;
  };

  WebGLPrograms(ProgramRenderer& renderer, WebGLCubeMaps& cubemaps, WebGLCubeUVMaps& cubeuvmaps,
                WebGLCapabilities& capabilities, WebGLBindingStates* bindingStates, WebGLClipping& clipping);
  WebGLPrograms(const WebGLPrograms&) = delete;
  WebGLPrograms& operator=(const WebGLPrograms&) = delete;
  ~WebGLPrograms();

  // `shadowCount` is the number of shadow-casting lights collected for this render call; `scene` may be null.
  std::shared_ptr<WebGLParameters> getParameters(Material& material, const LightCounts& lights, size_t shadowCount,
                                                 const Object3D* scene, const Object3D& object);
  std::string getProgramCacheKey(const WebGLParameters& parameters) const;
  // The cached program of the key (one more user), or a new one built from `parameters`.
  std::shared_ptr<WebGLProgram> acquireProgram(std::shared_ptr<const WebGLParameters> parameters,
                                               const std::string& cacheKey);
  // One user fewer; at none the program is destroyed and leaves the cache.
  void releaseProgram(WebGLProgram& program);
  // A fresh clone of the built-in kind's uniforms, or a shader material's own map itself.
  std::shared_ptr<UniformsMap> getUniforms(const Material& material) const;
  void releaseShaderCache(const Material& material);
  void dispose();

  // Material type to built-in shader id.
  const std::map<std::string, std::string> shaderIDs;
  std::vector<std::shared_ptr<WebGLProgram>> programs;
  const bool isWebGL2 = true;
  const bool logarithmicDepthBuffer;
  const bool vertexTextures;
  const std::string precision;

 private:
  ProgramRenderer& renderer_;
  WebGLCubeMaps& cubemaps_;
  WebGLCubeUVMaps& cubeuvmaps_;
  WebGLBindingStates* bindingStates_;
  WebGLClipping& clipping_;
  WebGLShaderCache shaderCache_;
};

}  // namespace terravox::engine
