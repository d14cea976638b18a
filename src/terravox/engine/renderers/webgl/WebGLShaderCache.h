#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace terravox::engine {

class Material;

// One registered shader text of the shader materials: its id (never given twice in the process), the number of
// materials using it, and the text.
struct WebGLShaderStage {
  int64_t id = 0;
  int usedTimes = 0;
  std::string code;
};

// Gives the shader texts of materials without a built-in shader small ids, so that their program key holds two
// numbers instead of two texts. Two materials with the same text share a stage; a stage is dropped when its last
// material is removed, and the text gets a new id when registered again. Owned by WebGLPrograms; UI thread only.
//
// `update` and the id getters throw std::invalid_argument for a material lacking a shader text; `remove` throws
// std::invalid_argument for a material that was never registered.
class WebGLShaderCache {
 public:
  WebGLShaderCache& update(const Material& material);
  int64_t getVertexShaderID(const Material& material);
  int64_t getFragmentShaderID(const Material& material);
  WebGLShaderCache& remove(const Material& material);
  void dispose();

  // The registered stage of a text, made (with usedTimes 0) when missing.
  WebGLShaderStage& getShaderStage(const std::string& code);
  size_t stageCount() const { return shaderCache_.size(); }

 private:
  std::map<std::string, std::shared_ptr<WebGLShaderStage>> shaderCache_;
  // Material id to the stages that material uses, each at most once. Ids are never reused, unlike addresses.
  std::map<int64_t, std::vector<std::shared_ptr<WebGLShaderStage>>> materialCache_;
};

}  // namespace terravox::engine
