// Which source folder may include which: the table below, checked against every #include line under src/.
//
// Each layer may include itself and the layers below it (the `below` column, followed down to the bottom), never
// a layer above. A layer is a list of paths from src/: a folder ("terravox/engine/math/"), the files directly in
// a folder ("terravox/engine/*"), one file ("terravox_gl_plugin/PluginExports.h") or a file's name without
// extension, which covers its header and its source ("terravox/engine/renderers/shaders/UniformsMap"). The most
// specific path names a file's layer; a folder that gets no layer has to be added to the table before its code passes.
//
// A method whose signature takes a higher layer's type is declared with its class but defined in a source file
// of that higher layer, with a note beside the declaration saying where (Vector3::unproject in cameras/Camera.cpp).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace terravox_test {
namespace {

struct Layer {
  std::string_view name;
  std::vector<std::string_view> paths;
  std::vector<std::string_view> below;
};

const std::vector<Layer>& layers() {
  static const std::vector<Layer> table = {
      {"platform", {"platform/"}, {}},
      // PluginExports.h is the plug-in's exported C interface, read by the side that opens the plug-in.
      {"terravox_gl",
       {"terravox_gl/", "terravox_gl_platform_interface/", "terravox_gl_plugin/PluginExports.h"},
       {"platform"}},
      {"terravox_gl_plugin", {"terravox_gl_plugin/"}, {"terravox_gl"}},
      // The engine's own small utilities: constants, weak maps, JSON helpers.
      {"engine base", {"terravox/engine/*", "terravox/engine/detail/", "terravox/engine/extensions/"}, {"terravox_gl"}},
      {"engine/math", {"terravox/engine/math/"}, {"engine base"}},
      {"engine/core", {"terravox/engine/core/"}, {"engine/math"}},
      // The uniform values and maps that materials carry sit here, beside materials, though their folder is the
      // renderer's.
      {"engine scene",
       {"terravox/engine/objects/", "terravox/engine/lights/", "terravox/engine/cameras/", "terravox/engine/materials/",
        "terravox/engine/textures/", "terravox/engine/geometries/", "terravox/engine/scenes/", "terravox/engine/extra/",
        "terravox/engine/renderers/shaders/UniformValue", "terravox/engine/renderers/shaders/UniformEntry",
        "terravox/engine/renderers/shaders/UniformRecord", "terravox/engine/renderers/shaders/UniformsMap",
        "terravox/engine/renderers/shaders/UniformsUtils"},
       {"engine/core"}},
      {"engine/loaders and animation", {"terravox/engine/loaders/", "terravox/engine/animation/"}, {"engine scene"}},
      // The environment-map generator draws through the renderer.
      {"engine/renderers", {"terravox/engine/renderers/", "terravox/engine/extras/"}, {"engine/loaders and animation"}},
      {"addons", {"terravox/addons/"}, {"engine/renderers"}},
      // Everything under terravox/ outside the engine and its add-ons.
      {"game layer", {"terravox/"}, {"addons"}},
      {"game", {"kelvara3d/"}, {"game layer"}},
  };
  return table;
}

// Paths that belong to no layer by themselves: a new engine folder needs its own row rather than falling into
// the game layer through "terravox/".
constexpr std::string_view unassigned[] = {"terravox/engine/"};

const Layer* layerNamed(std::string_view name) {
  for (const Layer& layer : layers()) {
    if (layer.name == name) return &layer;
  }
  return nullptr;
}

// How closely `entry` names `path` (a path from src/): 0 when it does not, more for a more specific entry.
size_t matchLength(std::string_view entry, std::string_view path) {
  if (entry.ends_with("/*")) {
    const std::string_view folder = entry.substr(0, entry.size() - 1);
    const bool direct = path.starts_with(folder) && path.find('/', folder.size()) == std::string_view::npos;
    return direct ? entry.size() : 0;
  }
  if (entry.ends_with('/')) return path.starts_with(entry) ? entry.size() : 0;
  const size_t dot = path.rfind('.');
  const std::string_view stem = dot == std::string_view::npos ? path : path.substr(0, dot);
  // A file entry beats every folder entry.
  return path == entry || stem == entry ? entry.size() + path.size() + 1 : 0;
}

// The layer of a file (path from src/), or null when the table has none for it.
const Layer* layerOf(std::string_view path) {
  const Layer* best = nullptr;
  size_t bestLength = 0;
  for (std::string_view entry : unassigned) {
    bestLength = std::max(bestLength, matchLength(entry, path));
  }
  for (const Layer& layer : layers()) {
    for (std::string_view entry : layer.paths) {
      const size_t length = matchLength(entry, path);
      if (length > bestLength) {
        best = &layer;
        bestLength = length;
      }
    }
  }
  return best;
}

// The layer itself and every layer below it, nearest first.
std::vector<std::string_view> reachable(const Layer& layer) {
  std::vector<std::string_view> names{layer.name};
  for (size_t i = 0; i < names.size(); ++i) {
    const Layer* current = layerNamed(names[i]);
    if (current == nullptr) continue;
    for (std::string_view lower : current->below) {
      if (std::find(names.begin(), names.end(), lower) == names.end()) names.push_back(lower);
    }
  }
  return names;
}

std::string joined(const std::vector<std::string_view>& names) {
  std::string text;
  for (std::string_view name : names) {
    if (!text.empty()) text += ", ";
    text += name;
  }
  return text;
}

// What is wrong with `file` (path from src/) including `included` (path from src/) at `line`, or nothing.
std::optional<std::string> breach(std::string_view file, int line, std::string_view included) {
  const std::string where =
      "src/" + std::string(file) + ":" + std::to_string(line) + ": #include \"" + std::string(included) + "\": ";
  const Layer* from = layerOf(file);
  if (from == nullptr) return where + "src/" + std::string(file) + " is in no layer of the table";
  const Layer* to = layerOf(included);
  if (to == nullptr) return where + "src/" + std::string(included) + " is in no layer of the table";
  const std::vector<std::string_view> allowed = reachable(*from);
  if (std::find(allowed.begin(), allowed.end(), to->name) != allowed.end()) return std::nullopt;
  return where + std::string(from->name) + " may include only " + joined(allowed) + ", not " + std::string(to->name);
}

// The table itself: every `below` names a layer, and no layer reaches itself through the layers below it.
TEST(LayeringTest, TheTableIsALayering) {
  for (const Layer& layer : layers()) {
    SCOPED_TRACE(std::string(layer.name));
    for (std::string_view lower : layer.below) {
      const Layer* found = layerNamed(lower);
      ASSERT_NE(found, nullptr) << lower;
      const std::vector<std::string_view> underneath = reachable(*found);
      EXPECT_EQ(std::find(underneath.begin(), underneath.end(), layer.name), underneath.end())
          << layer.name << " lies below itself through " << lower;
    }
  }
}

TEST(LayeringTest, TheTableJudgesIncludes) {
  struct Case {
    std::string_view file;
    std::string_view included;
    // Empty: the include is allowed. Otherwise the rule the message must state.
    std::string_view rule;
  };
  const Case cases[] = {
      {"terravox/engine/math/Vector3.cpp", "terravox/engine/math/Matrix4.h", ""},
      {"terravox/engine/math/Vector3.cpp", "terravox/engine/core/BaseBufferAttribute.h",
       "engine/math may include only engine/math, engine base, terravox_gl, platform, not engine/core"},
      {"terravox/engine/math/Vector3.cpp", "terravox/engine/constants.h", ""},
      {"terravox/engine/WeakMap.h", "terravox/engine/math/Vector3.h",
       "engine base may include only engine base, terravox_gl, platform, not engine/math"},
      {"terravox/engine/core/Object3D.cpp", "terravox/engine/materials/Material.h",
       "engine/core may include only engine/core, engine/math, engine base, terravox_gl, platform, not engine scene"},
      {"terravox/engine/objects/Mesh.cpp", "terravox/engine/materials/Material.h", ""},
      {"terravox/engine/materials/Material.h", "terravox/engine/renderers/shaders/UniformsMap.h", ""},
      {"terravox/engine/materials/ShaderMaterial.cpp", "terravox/engine/renderers/shaders/UniformsUtils.h", ""},
      {"terravox/engine/materials/Material.h", "terravox/engine/renderers/shaders/ShaderLib.h", "not engine/renderers"},
      {"terravox/engine/lights/LightShadow.cpp", "terravox/engine/renderers/RenderTarget.h", "not engine/renderers"},
      {"terravox/engine/animation/PropertyBinding.cpp", "terravox/engine/materials/Material.h", ""},
      {"terravox/engine/loaders/TextureLoader.cpp", "terravox/engine/animation/AnimationClip.h", ""},
      {"terravox/engine/renderers/webgl/WebGLState.cpp", "terravox/engine/renderers/shaders/chunks/Chunks.h", ""},
      {"terravox/engine/renderers/webgl/WebGLTextures.cpp", "terravox/engine/loaders/ImageLoader.h", ""},
      {"terravox/engine/renderers/WebGLRenderer.cpp", "terravox/addons/loaders/gltf/GLTFLoader.h", "not addons"},
      {"terravox/addons/loaders/gltf/GLTFParser.cpp", "terravox/addons/loaders/detail/ModelUri.h", ""},
      {"terravox/addons/controls/PointerLockControls.cpp", "terravox/addons/extra/DomLikeListenable.h", ""},
      {"terravox/addons/extra/WebPointerEvent.h", "terravox/Game.h", "not game layer"},
      {"terravox/Game.cpp", "terravox/addons/controls/PointerLockControls.h", ""},
      {"terravox/world/Town.cpp", "terravox/engine/renderers/WebGLRenderer.h", ""},
      {"terravox/Game.cpp", "kelvara3d/App.h", "not game"},
      {"kelvara3d/App.cpp", "terravox/Game.h", ""},
      {"platform/Value.h", "terravox_gl/native_array/NativeArray.h",
       "platform may include only platform, not terravox_gl"},
      {"terravox_gl/openGL/OpenGLLibrary.cpp", "terravox_gl_platform_interface/OpenGL.h", ""},
      {"terravox_gl_platform_interface/LibEGL.h", "terravox_gl_plugin/PluginExports.h", ""},
      {"terravox_gl_platform_interface/LibEGL.h", "terravox_gl_plugin/GlBackend.h", "not terravox_gl_plugin"},
      {"terravox_gl_plugin/WindowBackend.cpp", "terravox_gl/openGL/OpenGLContextDesktop.h", ""},
      {"terravox_gl_plugin/PluginExports.cpp", "terravox_gl_plugin/NativeGlPlugin.h", ""},
      {"terravox_gl_plugin/WindowBackend.cpp", "terravox/engine/math/Vector3.h", "not engine/math"},
      {"terravox/engine/newfolder/Thing.h", "platform/Value.h", "src/terravox/engine/newfolder/Thing.h is in no layer"},
      {"terravox/engine/core/Object3D.h", "terravox/engine/newfolder/Thing.h",
       "src/terravox/engine/newfolder/Thing.h is in no layer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " -> " + std::string(c.included));
    const std::optional<std::string> message = breach(c.file, 7, c.included);
    if (c.rule.empty()) {
      EXPECT_EQ(message, std::nullopt);
      continue;
    }
    ASSERT_TRUE(message.has_value());
    EXPECT_NE(message->find("src/" + std::string(c.file) + ":7"), std::string::npos) << *message;
    EXPECT_NE(message->find("#include \"" + std::string(c.included) + "\""), std::string::npos) << *message;
    EXPECT_NE(message->find(c.rule), std::string::npos) << *message;
  }
}

// An include as the compiler finds it: beside the including file first (quoted form only), then from src/.
// Nothing for a header outside src/ (the system's and the libraries').
std::optional<std::string> resolve(const std::filesystem::path& source, const std::filesystem::path& file,
                                   const std::string& spelled, bool quoted) {
  namespace fs = std::filesystem;
  std::vector<fs::path> candidates;
  if (quoted) candidates.push_back(file.parent_path() / spelled);
  candidates.push_back(source / spelled);
  for (const fs::path& candidate : candidates) {
    std::error_code error;
    if (!fs::is_regular_file(candidate, error)) continue;
    const std::string relative = fs::weakly_canonical(candidate).lexically_relative(source).generic_string();
    if (!relative.empty() && !relative.starts_with("..")) return relative;
  }
  return std::nullopt;
}

TEST(LayeringTest, EveryIncludeInSrcLooksDown) {
  namespace fs = std::filesystem;
  const fs::path source = fs::weakly_canonical(TV_SOURCE_DIR);
  ASSERT_TRUE(fs::is_directory(source)) << source;
  const std::set<std::string> extensions = {".h", ".hpp", ".cpp", ".cc", ".inl"};
  const std::regex includeLine(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");

  std::vector<fs::path> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(source)) {
    if (entry.is_regular_file() && extensions.contains(entry.path().extension().string())) {
      files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());

  size_t checked = 0;
  for (const fs::path& file : files) {
    const std::string path = file.lexically_relative(source).generic_string();
    std::ifstream in(file);
    ASSERT_TRUE(in) << file;
    std::string text;
    int line = 0;
    while (std::getline(in, text)) {
      ++line;
      std::smatch match;
      if (!std::regex_search(text, match, includeLine)) continue;
      const std::optional<std::string> included = resolve(source, file, match[2].str(), match[1].str() == "\"");
      if (!included) continue;
      ++checked;
      if (const std::optional<std::string> message = breach(path, line, *included)) ADD_FAILURE() << *message;
    }
  }
  // A wrong source folder or a broken pattern would otherwise pass by checking nothing.
  EXPECT_GT(checked, 500u);
}

}  // namespace
}  // namespace terravox_test
