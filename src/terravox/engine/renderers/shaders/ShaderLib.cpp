/*
 * Builds the table of built-in shader kinds once, on first use. Each kind's uniform defaults are
 * the merge of named UniformsLib groups followed by the kind's own entries, paired with vertex and
 * fragment text names derived from one shader name. The standard kind is built first because the
 * "standard" id shares its very object and "physical" extends its uniforms. Every lookup reads the
 * same static Library, so returned pointers and references stay valid for the rest of the program.
 */
#include "terravox/engine/renderers/shaders/ShaderLib.h"

#include <map>
#include <utility>

#include "terravox/engine/renderers/shaders/UniformsLib.h"
#include "terravox/engine/renderers/shaders/UniformsUtils.h"

namespace terravox::engine {

namespace {

using Own = std::initializer_list<std::pair<std::string, UniformEntry>>;

// Integer literals make Int values and floating ones Double (envMapIntensity 1 versus roughness
// 1.0); asDouble gives the same number from both.
std::pair<std::string, UniformEntry> entry(const std::string& name, UniformValue value) {
  return {name, UniformEntry(std::move(value))};
}

// Unlike entry(name, nullptr), which holds a Null value, a slot has no value at all: hasValue is
// false, though value() still reads null.
std::pair<std::string, UniformEntry> slot(const std::string& name) {
  return {name, UniformEntry()};
}

// The merge of the named library groups followed by the kind's own entries.
std::shared_ptr<const UniformsMap> merged(std::initializer_list<const char*> groups, Own own) {
  std::vector<const UniformsMap*> maps;
  for (const char* group : groups) maps.push_back(UniformsLib::get(group));
  // ownMap lives only for this call, so mergeUniforms must be done reading it before merged
  // returns.
  const UniformsMap ownMap(own);
  maps.push_back(&ownMap);
  return mergeUniforms(maps);
}

std::shared_ptr<const ShaderLibEntry> shader(std::shared_ptr<const UniformsMap> uniforms, const std::string& name) {
  // For example, shader(u, "meshbasic") names the chunk texts "meshbasic_vert" and
  // "meshbasic_frag".
  return std::make_shared<const ShaderLibEntry>(ShaderLibEntry{std::move(uniforms), name + "_vert", name + "_frag"});
}

// ids keeps the listing order for ShaderLib::ids, entries answers lookups by id, and standard is
// held apart so standard() needs no lookup.
struct Library {
  std::vector<std::string> ids;
  std::map<std::string, std::shared_ptr<const ShaderLibEntry>> entries;
  std::shared_ptr<const ShaderLibEntry> standard;

  void add(const std::string& id, std::shared_ptr<const ShaderLibEntry> entry) {
    ids.push_back(id);
    entries.emplace(id, std::move(entry));
  }
};

Library build() {
  Library library;
  // Built before any add because "standard" and "physical" both reuse it; it names the
  // meshphysical texts, so standard and physical differ only in their uniforms.
  library.standard = shader(merged({"common", "envmap", "aomap", "lightmap", "emissivemap", "bumpmap", "normalmap",
                                    "displacementmap", "roughnessmap", "metalnessmap", "fog", "lights"},
                                   {entry("emissive", Color(0.0, 0.0, 0.0)), entry("roughness", 1.0),
                                    entry("metalness", 0.0), entry("envMapIntensity", 1)}),
                            "meshphysical");

  library.add("basic",
              shader(merged({"common", "specularmap", "envmap", "aomap", "lightmap", "fog"}, {}), "meshbasic"));
  library.add("lambert",
              shader(merged({"common", "specularmap", "envmap", "aomap", "lightmap", "emissivemap", "fog", "lights"},
                            {entry("emissive", Color(0x000000))}),
                     "meshlambert"));
  library.add(
      "phong",
      shader(merged({"common", "specularmap", "envmap", "aomap", "lightmap", "emissivemap", "bumpmap", "normalmap",
                     "displacementmap", "fog", "lights"},
                    {entry("emissive", Color(0x000000)), entry("specular", Color(0x111111)), entry("shininess", 30)}),
             "meshphong"));
  // The same shared object, not a copy, so get("standard") and standard() reach one entry.
  library.add("standard", library.standard);
  library.add("toon", shader(merged({"common", "aomap", "lightmap", "emissivemap", "bumpmap", "normalmap",
                                     "displacementmap", "gradientmap", "fog", "lights"},
                                    {entry("emissive", Color(0x000000))}),
                             "meshtoon"));
  library.add("matcap",
              shader(merged({"common", "bumpmap", "normalmap", "displacementmap", "fog"}, {entry("matcap", nullptr)}),
                     "meshmatcap"));
  library.add("points", shader(merged({"points", "fog"}, {}), "points"));
  library.add("dashed",
              shader(merged({"common", "fog"}, {entry("scale", 1), entry("dashSize", 1), entry("totalSize", 2)}),
                     "linedashed"));
  library.add("depth", shader(merged({"common", "displacementmap"}, {}), "depth"));
  library.add("normal", shader(merged({"common", "bumpmap", "normalmap", "displacementmap"}, {entry("opacity", 1.0)}),
                               "meshnormal"));
  library.add("sprite", shader(merged({"sprite", "fog"}, {}), "sprite"));
  // No groups here: the background and equirect defaults are only their own entries.
  library.add("background", shader(merged({}, {entry("uvTransform", Matrix3()), entry("t2D", nullptr)}), "background"));
  library.add("cube", shader(merged({"envmap"}, {entry("opacity", 1.0)}), "cube"));
  library.add("equirect", shader(merged({}, {entry("tEquirect", nullptr)}), "equirect"));
  library.add("distanceRGBA",
              shader(merged({"common", "displacementmap"}, {entry("referencePosition", Vector3(0, 0, 0)),
                                                            entry("nearDistance", 1), entry("farDistance", 1000)}),
                     "distanceRGBA"));
  library.add("shadow",
              shader(merged({"lights", "fog"}, {entry("color", Color(0x000000)), entry("opacity", 1.0)}), "shadow"));

  // Physical-only defaults; the two slot entries have no value key, while the texture entries
  // given nullptr hold a Null value, and both read as null.
  const UniformsMap physicalOwn{
      entry("clearcoat", 0),
      entry("clearcoatMap", nullptr),
      entry("clearcoatRoughness", 0),
      entry("clearcoatRoughnessMap", nullptr),
      entry("clearcoatNormalScale", Vector2(1.0, 1.0)),
      entry("clearcoatNormalMap", nullptr),
      entry("sheenColor", Color(0x000000)),
      slot("sheenColorMap"),
      entry("sheenRoughness", 1.0),
      slot("sheenRoughnessMap"),
      entry("transmission", 0),
      entry("transmissionMap", nullptr),
      entry("transmissionSamplerSize", Vector2(0, 0)),
      entry("transmissionSamplerMap", nullptr),
      entry("thickness", 0),
      entry("thicknessMap", nullptr),
      entry("attenuationDistance", 0),
      entry("attenuationColor", Color(0x000000)),
      entry("specularIntensity", 1.0),
      entry("specularIntensityMap", nullptr),
      entry("specularColor", Color(1.0, 1.0, 1.0)),
      entry("specularColorMap", nullptr),
  };
  // Merges the standard kind's finished uniforms with physicalOwn instead of re-listing groups;
  // physical is the seventeenth and last id.
  library.add("physical", shader(mergeUniforms({library.standard->uniforms.get(), &physicalOwn}), "meshphysical"));
  return library;
}

const Library& library() {
  // Built once even if several threads make the first call together, and never rebuilt.
  static const Library built = build();
  return built;
}

}  // namespace

const ShaderLibEntry* ShaderLib::get(const std::string& id) {
  const auto& entries = library().entries;
  const auto found = entries.find(id);
  // Null for an unknown id; the raw pointer stays valid because the static library keeps owning
  // the entry.
  return found == entries.end() ? nullptr : found->second.get();
}

const std::vector<std::string>& ShaderLib::ids() {
  return library().ids;
}

const ShaderLibEntry& ShaderLib::standard() {
  return *library().standard;
}

}  // namespace terravox::engine
