// Feeds arbitrary active-uniform names (one per line of the input) to the program's uniform tree, through a gl
// object that reports them as float uniforms. Nothing is refused: a crash, a sanitizer report, a hang or a leak
// is a finding. On short ASCII inputs the tree must also equal the one built by walking the matches of std::regex
// on the name-part pattern (\w+)(\])?(\[|\.)? : a part ends the name when nothing opens after it, or when "[" is
// followed by exactly two characters (GL's "name[0]" for an array of a basic type); otherwise it is a structure
// level, made once and reused. An index part is a number (a part that is not, or is too large, ends the walk
// without adding anything), and a level whose id names a plain uniform ends it too.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <variant>
#include <vector>

#include "terravox/engine/renderers/webgl/PureArrayUniform.h"
#include "terravox/engine/renderers/webgl/SingleUniform.h"
#include "terravox/engine/renderers/webgl/StructuredUniform.h"
#include "terravox/engine/renderers/webgl/WebGLUniforms.h"
#include "terravox_gl/openGL/GLSymbolResolver.h"
#include "terravox_gl/openGL/OpenGLContextDesktop.h"
#include "terravox_gl/openGL/OpenGLLibrary.h"

namespace {

using terravox::engine::UniformId;

class NoGLResolver : public terravox_gl::GLSymbolResolver {
 public:
  void openLibrary() override { std::abort(); }
  void* libraryExport(const char*) override { return nullptr; }
  void* procAddress(const char*) override { return nullptr; }
};

// Answers the uniform queries of one program from a list of names; makes no GL call.
class NamesGl : public terravox_gl::OpenGLContextDesktop {
 public:
  explicit NamesGl(std::vector<std::string> names)
      : OpenGLContextDesktop(std::make_shared<terravox_gl::OpenGLLibrary>(std::make_unique<NoGLResolver>())),
        names_(std::move(names)) {}
  int getProgramParameter(uint32_t, int) override { return static_cast<int>(names_.size()); }
  terravox_gl::ActiveInfo getActiveUniform(uint32_t, int index) override {
    return {names_[static_cast<size_t>(index)], 1, 5126};
  }
  int getUniformLocation(uint32_t, const std::string&) override { return 1; }

 private:
  std::vector<std::string> names_;
};

// The tree as text: kind and id of each node in seq order, children in brackets.
std::string describe(const terravox::engine::WebGLUniform& container);

std::string describeNode(const terravox::engine::WebGLUniformsHelper& node) {
  const std::string id = std::holds_alternative<int>(node.id) ? "#" + std::to_string(std::get<int>(node.id))
                                                               : std::get<std::string>(node.id);
  if (const auto* structured = dynamic_cast<const terravox::engine::StructuredUniform*>(&node)) {
    return "S:" + id + "{" + describe(*structured) + "}";
  }
  if (dynamic_cast<const terravox::engine::PureArrayUniform*>(&node)) return "A:" + id;
  return "U:" + id;
}

std::string describe(const terravox::engine::WebGLUniform& container) {
  std::string text;
  for (const auto& node : container.seq) text += describeNode(*node) + ";";
  return text;
}

// The same tree built from std::regex matches, in the same text form.
struct ModelNode {
  char kind = 'U';
  UniformId id;
  std::vector<std::shared_ptr<ModelNode>> seq;
  std::map<UniformId, std::shared_ptr<ModelNode>> map;
};

std::string describeModel(const ModelNode& container) {
  std::string text;
  for (const auto& node : container.seq) {
    const std::string id = std::holds_alternative<int>(node->id) ? "#" + std::to_string(std::get<int>(node->id))
                                                                  : std::get<std::string>(node->id);
    text += std::string(1, node->kind) + ":" + id;
    if (node->kind == 'S') text += "{" + describeModel(*node) + "}";
    text += ";";
  }
  return text;
}

void add(ModelNode& container, const std::shared_ptr<ModelNode>& node) {
  container.seq.push_back(node);
  container.map[node->id] = node;
}

void regexParse(ModelNode& root, const std::string& path) {
  static const std::regex part(R"((\w+)(\])?(\[|\.)?)");
  ModelNode* container = &root;
  for (auto it = std::sregex_iterator(path.begin(), path.end(), part); it != std::sregex_iterator(); ++it) {
    const std::string word = (*it)[1].str();
    const bool index = (*it)[2].matched;
    const std::string subscript = (*it)[3].matched ? (*it)[3].str() : "";
    const size_t end = static_cast<size_t>(it->position(0) + it->length(0));
    UniformId id = word;
    if (index) {
      long value = 0;
      for (const char c : word) {
        if (c < '0' || c > '9' || value > 100000000) return;
        value = value * 10 + (c - '0');
      }
      id = static_cast<int>(value);
    }
    if (subscript.empty() || (subscript == "[" && end + 2 == path.size())) {
      auto node = std::make_shared<ModelNode>();
      node->kind = subscript.empty() ? 'U' : 'A';
      node->id = id;
      add(*container, node);
      return;
    }
    const auto found = container->map.find(id);
    if (found == container->map.end()) {
      auto node = std::make_shared<ModelNode>();
      node->kind = 'S';
      node->id = id;
      add(*container, node);
      container = node.get();
    } else {
      if (found->second->kind != 'S') return;
      container = found->second.get();
    }
  }
}

bool comparable(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    if (name.size() > 64) return false;
    for (const char c : name) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte == 0 || byte >= 0x80) return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> names;
  std::string current;
  for (size_t i = 0; i < size && names.size() < 64; ++i) {
    if (data[i] == '\n') {
      names.push_back(current);
      current.clear();
    } else {
      current += static_cast<char>(data[i]);
    }
  }
  names.push_back(current);
  NamesGl gl(names);
  terravox::engine::WebGLUniforms uniforms(gl, 1);
  if (comparable(names)) {
    ModelNode root;
    for (const std::string& name : names) regexParse(root, name);
    if (describe(uniforms) != describeModel(root)) std::abort();
  }
  return 0;
}
