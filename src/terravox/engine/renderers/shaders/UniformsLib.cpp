/*
 * Builds the named groups of uniform defaults once, on first use, and serves them by name to the
 * shader library's merges. Each group is an ordered list of entries: valued entries, value-less
 * texture slots, and empty lists for the per-light arrays that the light set-up fills later, the
 * struct ones labelled with their member names. The static Library owns every group map, so
 * pointers handed out by get stay valid for the rest of the program.
 */
#include "terravox/engine/renderers/shaders/UniformsLib.h"

#include <map>
#include <memory>
#include <utility>

namespace terravox::engine {

namespace {

// An entry with a value.
std::pair<std::string, UniformEntry> entry(const std::string& name, UniformValue value) {
  return {name, UniformEntry(std::move(value))};
}

// An entry without a value key (the library's texture slots).
std::pair<std::string, UniformEntry> slot(const std::string& name) {
  return {name, UniformEntry()};
}

// An empty list placeholder of a light struct array, naming the struct's members.
std::pair<std::string, UniformEntry> lightList(const std::string& name, std::vector<std::string> members) {
  // Each call builds a new empty list, so no two entries share one.
  UniformEntry entry{UniformValue(UniformList{})};
  entry.properties = std::move(members);
  return {name, std::move(entry)};
}

// For arrays of plain values (ambient colour, shadow maps and matrices), which carry no member
// names.
std::pair<std::string, UniformEntry> emptyList(const std::string& name) {
  return {name, UniformEntry(UniformValue(UniformList{}))};
}

// names keeps the order groups were added in for groupNames; groups answers lookups by name and
// owns each map.
struct Library {
  std::vector<std::string> names;
  std::map<std::string, std::unique_ptr<UniformsMap>> groups;

  void add(const std::string& name, std::initializer_list<std::pair<std::string, UniformEntry>> entries) {
    names.push_back(name);
    groups.emplace(name, std::make_unique<UniformsMap>(entries));
  }
};

Library build() {
  // Point shadows take the four shared shadow members plus camera near and far, six in all.
  const std::vector<std::string> shadowMembers{"shadowBias", "shadowNormalBias", "shadowRadius", "shadowMapSize"};
  std::vector<std::string> pointShadowMembers = shadowMembers;
  pointShadowMembers.push_back("shadowCameraNear");
  pointShadowMembers.push_back("shadowCameraFar");

  Library library;
  // map and alphaMap start as slots, so value() reads null until a texture is set.
  library.add("common",
              {entry("diffuse", Color(0xffffff)), entry("opacity", 1.0), slot("map"), entry("uvTransform", Matrix3()),
               entry("uv2Transform", Matrix3()), slot("alphaMap"), entry("alphaTest", 0.0)});
  library.add("specularmap", {slot("specularMap")});
  library.add("envmap", {slot("envMap"), entry("flipEnvMap", -1), entry("reflectivity", 1.0), entry("ior", 1.5),
                         entry("refractionRatio", 0.98)});
  library.add("aomap", {slot("aoMap"), entry("aoMapIntensity", 1)});
  library.add("lightmap", {slot("lightMap"), entry("lightMapIntensity", 1)});
  library.add("emissivemap", {slot("emissiveMap")});
  library.add("bumpmap", {slot("bumpMap"), entry("bumpScale", 1)});
  library.add("normalmap", {slot("normalMap"), entry("normalScale", Vector2(1.0, 1.0))});
  library.add("displacementmap",
              {slot("displacementMap"), entry("displacementScale", 1), entry("displacementBias", 0)});
  library.add("roughnessmap", {slot("roughnessMap")});
  library.add("metalnessmap", {slot("metalnessMap")});
  library.add("gradientmap", {slot("gradientMap")});
  // fogDensity is a Double while fogNear and fogFar are Int values; asDouble reads both as
  // numbers.
  library.add("fog", {entry("fogDensity", 0.00025), entry("fogNear", 1), entry("fogFar", 2000),
                      entry("fogColor", Color(0.0, 0.0, 0.0))});
  // Every light array starts empty; ltc_1 and ltc_2 are value-less slots.
  library.add(
      "lights",
      {emptyList("ambientLightColor"), emptyList("lightProbe"), lightList("directionalLights", {"direction", "color"}),
       lightList("directionalLightShadows", shadowMembers), emptyList("directionalShadowMap"),
       emptyList("directionalShadowMatrix"),
       lightList("spotLights", {"color", "position", "direction", "distance", "coneCos", "penumbraCos", "decay"}),
       lightList("spotLightShadows", shadowMembers), emptyList("spotShadowMap"), emptyList("spotShadowMatrix"),
       lightList("pointLights", {"color", "position", "decay", "distance"}),
       lightList("pointLightShadows", pointShadowMembers), emptyList("pointShadowMap"), emptyList("pointShadowMatrix"),
       lightList("hemisphereLights", {"direction", "skyColor", "groundColor"}),
       lightList("rectAreaLights", {"color", "position", "width", "height"}), slot("ltc_1"), slot("ltc_2")});
  // points and sprite repeat common's colour, opacity, map, alpha and uvTransform entries
  // themselves, since the shader library merges them without the common group.
  library.add("points",
              {entry("diffuse", Color(0xffffff)), entry("opacity", 1.0), entry("size", 1.0), entry("scale", 1.0),
               slot("map"), slot("alphaMap"), entry("alphaTest", 0.0), entry("uvTransform", Matrix3())});
  library.add("sprite", {entry("diffuse", Color(0xffffff)), entry("opacity", 1.0), entry("center", Vector2(0.5, 0.5)),
                         entry("rotation", 0.0), slot("map"), slot("alphaMap"), entry("alphaTest", 0.0),
                         entry("uvTransform", Matrix3())});
  return library;
}

const Library& library() {
  // Built once, even with concurrent first callers, and never changed afterwards.
  static const Library built = build();
  return built;
}

}  // namespace

const UniformsMap* UniformsLib::get(const std::string& group) {
  const auto& groups = library().groups;
  const auto found = groups.find(group);
  // Null for an unknown group name.
  return found == groups.end() ? nullptr : found->second.get();
}

const std::vector<std::string>& UniformsLib::groupNames() {
  // Sixteen names, in the order build adds them.
  return library().names;
}

}  // namespace terravox::engine
