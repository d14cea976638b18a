/*
 * Maps each distinct shader text to one shared stage with a fresh id and a use count, and each
 * material id to the stages it uses. update registers both texts and counts each stage once per
 * material, remove takes away the material's counts and erases stages no material uses, and the id
 * getters register a missing text without counting it.
 */
#include "terravox/engine/renderers/webgl/WebGLShaderCache.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>

#include "terravox/engine/materials/Material.h"

namespace terravox::engine {

namespace {

// A process-wide atomic counter, so ids start at 0 and rise by one for each new stage, across
// every cache.
int64_t nextStageId() {
  static std::atomic<int64_t> counter{0};
  return counter++;
}

const std::string& textOf(const std::optional<std::string>& text, const Material& material, const char* which) {
  if (!text) {
    throw std::invalid_argument("WebGLShaderCache: material " + material.type + " " + material.name + " has no " +
                                which);
  }
  return *text;
}

}  // namespace

WebGLShaderStage& WebGLShaderCache::getShaderStage(const std::string& code) {
  // operator[] inserts an empty pointer for a new text, which is then filled; an existing stage
  // keeps its id.
  auto& stage = shaderCache_[code];
  if (!stage) stage = std::make_shared<WebGLShaderStage>(WebGLShaderStage{nextStageId(), 0, code});
  return *stage;
}

WebGLShaderCache& WebGLShaderCache::update(const Material& material) {
  const std::string& vertexCode = textOf(material.vertexShader, material, "vertexShader");
  const std::string& fragmentCode = textOf(material.fragmentShader, material, "fragmentShader");
  // Both texts are registered first, so the at() lookups below always find them.
  getShaderStage(vertexCode);
  getShaderStage(fragmentCode);
  auto& stages = materialCache_[material.id];
  for (const std::string* code : {&vertexCode, &fragmentCode}) {
    const auto& stage = shaderCache_.at(*code);
    // A material updated again, or with identical vertex and fragment text, adds no second entry
    // or count: equal texts give one stage with usedTimes 1.
    if (std::find(stages.begin(), stages.end(), stage) == stages.end()) {
      stages.push_back(stage);
      ++stage->usedTimes;
    }
  }
  return *this;
}

int64_t WebGLShaderCache::getVertexShaderID(const Material& material) {
  return getShaderStage(textOf(material.vertexShader, material, "vertexShader")).id;
}

int64_t WebGLShaderCache::getFragmentShaderID(const Material& material) {
  return getShaderStage(textOf(material.fragmentShader, material, "fragmentShader")).id;
}

WebGLShaderCache& WebGLShaderCache::remove(const Material& material) {
  const auto found = materialCache_.find(material.id);
  if (found == materialCache_.end()) {
    throw std::invalid_argument("WebGLShaderCache: material " + std::to_string(material.id) + " was never registered");
  }
  for (const auto& stage : found->second) {
    // Two materials sharing a text give usedTimes 2; removing the first leaves 1, and removing the
    // second reaches 0 and erases the text, so its next registration gets a new id.
    if (--stage->usedTimes == 0) shaderCache_.erase(stage->code);
  }
  materialCache_.erase(found);
  return *this;
}

void WebGLShaderCache::dispose() {
  shaderCache_.clear();
  materialCache_.clear();
}

}  // namespace terravox::engine
