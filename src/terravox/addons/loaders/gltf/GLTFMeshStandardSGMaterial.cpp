/*
 * Implements the specular-glossiness material on top of the standard physical material. The
 * constructor creates four entries in the material's own uniform map, gives the three
 * specular-glossiness keys to their setters and the other keys to setValues, and installs a
 * compile hook. At compile time the hook puts those same entry objects into the program's map and
 * rewrites the fragment shader by anchor replacement, so the accessors and the shader read one
 * shared set of values. The cache key, copy and clone keep the glossiness-map variant and the four
 * values in step across programs and copies.
 */
#include "terravox/addons/loaders/gltf/GLTFMeshStandardSGMaterial.h"

#include "terravox/engine/renderers/webgl/WebGLParameters.h"

#include <stdexcept>
#include <utility>

#include "terravox/engine/textures/Texture.h"

namespace terravox::addons {

namespace {

// Each GLSL snippet below stands in for one include of the physical fragment shader in
// patchProgram. The map samplers are declared only when their USE_ define is present.
const char* const kSpecularMapDeclaration = R"(#ifdef USE_SPECULARMAP
	uniform sampler2D specularMap;
#endif
)";

const char* const kGlossinessMapDeclaration = R"(#ifdef USE_GLOSSINESSMAP
	uniform sampler2D glossinessMap;
#endif
)";

// glTF keeps specular in a specular-glossiness texture's RGB and glossiness in its alpha.
const char* const kSpecularFactor = R"(vec3 specularFactor = specular;
#ifdef USE_SPECULARMAP
	vec4 texelSpecular = texture2D( specularMap, vUv );
	specularFactor *= texelSpecular.rgb;
#endif
)";

// Glossiness is scaled by the texel's alpha. For example, glossiness 0.8 and alpha 0.5 give 0.4,
// which kLightsSetup turns into roughness max(1 - 0.4, 0.0525) = 0.6 before the geometry term is
// added.
const char* const kGlossinessFactor = R"(float glossinessFactor = glossiness;
#ifdef USE_GLOSSINESSMAP
	vec4 texelGlossiness = texture2D( glossinessMap, vUv );
	glossinessFactor *= texelGlossiness.a;
#endif
)";

// 0.0525 is the roughness of the base mip level of a 256-pixel cube map: smoother surfaces would sample finer
// detail than the prefiltered environment has.
const char* const kLightsSetup = R"(PhysicalMaterial material;
material.diffuseColor = diffuseColor.rgb * ( 1. - max( specularFactor.r, max( specularFactor.g, specularFactor.b ) ) );
vec3 dxy = max( abs( dFdx( geometryNormal ) ), abs( dFdy( geometryNormal ) ) );
float geometryRoughness = max( max( dxy.x, dxy.y ), dxy.z );
material.roughness = max( 1.0 - glossinessFactor, 0.0525 );
material.roughness += geometryRoughness;
material.roughness = min( material.roughness, 1.0 );
material.specularColor = specularFactor;
)";

// Replaces only the first occurrence of the anchor.
void replaceFirst(std::string& text, const std::string& anchor, const std::string& replacement) {
  const size_t at = text.find(anchor);
  if (at != std::string::npos) text.replace(at, anchor.size(), replacement);
}

// The parameter keys this kind takes itself, before the rest go to setValues.
bool takeOwnParameter(GLTFMeshStandardSGMaterial& material, const std::string& key, const platform::Value& value) {
  // A null value clears the map slot. Any other value that does not hold a Texture fails with
  // invalid_argument naming the key.
  auto texture = [&]() -> std::shared_ptr<engine::Texture> {
    if (value.isNull()) return nullptr;
    auto held = value.asObject<engine::Texture>();
    if (!held) throw std::invalid_argument("GLTFMeshStandardSGMaterial: " + key + " must be a Texture.");
    return held;
  };
  // Returns true when the key was taken here. False hands the pair back to the constructor for
  // setValues.
  if (key == "glossiness") {
    if (!value.isNumber()) throw std::invalid_argument("GLTFMeshStandardSGMaterial: glossiness must be a number.");
    material.setGlossiness(value.asDouble());
  } else if (key == "specularMap") {
    material.setSpecularMap(texture());
  } else if (key == "glossinessMap") {
    material.setGlossinessMap(texture());
  } else {
    return false;
  }
  return true;
}

}  // namespace

// The four entries must exist before the parameters are applied, because every setter reaches its
// entry through `at`.
GLTFMeshStandardSGMaterial::GLTFMeshStandardSGMaterial(const platform::ValueMap& parameters) {
  uniforms = std::make_shared<engine::UniformsMap>();
  // The defaults are white specular and glossiness 1, which the shader clamps to the minimum
  // roughness.
  uniforms->set("specular", std::make_shared<engine::UniformEntry>(std::make_shared<engine::Color>(1.0, 1.0, 1.0)));
  uniforms->set("glossiness", std::make_shared<engine::UniformEntry>(1.0));
  uniforms->set("specularMap", std::make_shared<engine::UniformEntry>(nullptr));
  uniforms->set("glossinessMap", std::make_shared<engine::UniformEntry>(nullptr));

  // The program builder hands over its parameter record: the patch swaps the metal-rough lines of the physical
  // fragment shader for specular-glossiness ones and shares this material's uniform entries with the program.
  // The hook lives in this material and is never copied into another, so it may hold `this`.
  onBeforeCompile =
      CompileHook{"GLTFMeshStandardSGMaterial", [this](engine::WebGLParameters& params, engine::WebGLRenderer&) {
                    // Without a program uniform map nothing is patched, neither the uniforms nor
                    // the shader text.
                    if (params.uniforms) patchProgram(*params.uniforms, params.fragmentShader);
                  }};

  platform::ValueMap rest;
  for (const auto& [key, value] : parameters) {
    if (!takeOwnParameter(*this, key, value)) rest.set(key, value);
  }
  // setValues only sees the keys takeOwnParameter refused, so it never gets the three
  // specular-glossiness keys.
  setValues(rest);
}

std::shared_ptr<engine::Color> GLTFMeshStandardSGMaterial::specular() const {
  return uniforms->at("specular").value().color();
}

void GLTFMeshStandardSGMaterial::setSpecular(std::shared_ptr<engine::Color> value) {
  uniforms->at("specular").setValue(std::move(value));
}

std::shared_ptr<engine::Texture> GLTFMeshStandardSGMaterial::specularMap() const {
  return uniforms->at("specularMap").value().texture();
}

void GLTFMeshStandardSGMaterial::setSpecularMap(std::shared_ptr<engine::Texture> texture) {
  uniforms->at("specularMap").setValue(std::move(texture));
}

double GLTFMeshStandardSGMaterial::glossiness() const {
  return uniforms->at("glossiness").value().asDouble();
}

void GLTFMeshStandardSGMaterial::setGlossiness(double value) {
  uniforms->at("glossiness").setValue(value);
}

std::shared_ptr<engine::Texture> GLTFMeshStandardSGMaterial::glossinessMap() const {
  return uniforms->at("glossinessMap").value().texture();
}

void GLTFMeshStandardSGMaterial::setGlossinessMap(std::shared_ptr<engine::Texture> texture) {
  uniforms->at("glossinessMap").setValue(std::move(texture));
}

// The program receives the same entry objects, not copies, so a later setter call changes what a
// compiled program reads.
void GLTFMeshStandardSGMaterial::patchProgram(engine::UniformsMap& programUniforms, std::string& fragmentShader) const {
  for (const auto& [name, entry] : *uniforms) programUniforms.set(name, entry);

  // The define is prepended only when a glossiness map is set, which is why customProgramCacheKey
  // marks this case.
  if (glossinessMap()) fragmentShader = "#define USE_GLOSSINESSMAP\n" + fragmentShader;
  replaceFirst(fragmentShader, "uniform float roughness;", "uniform vec3 specular;");
  replaceFirst(fragmentShader, "uniform float metalness;", "uniform float glossiness;");
  replaceFirst(fragmentShader, "#include <roughnessmap_pars_fragment>", kSpecularMapDeclaration);
  replaceFirst(fragmentShader, "#include <metalnessmap_pars_fragment>", kGlossinessMapDeclaration);
  replaceFirst(fragmentShader, "#include <roughnessmap_fragment>", kSpecularFactor);
  replaceFirst(fragmentShader, "#include <metalnessmap_fragment>", kGlossinessFactor);
  replaceFirst(fragmentShader, "#include <lights_physical_fragment>", kLightsSetup);
}

// When the base key is absent, nothing is added.
std::optional<std::string> GLTFMeshStandardSGMaterial::customProgramCacheKey() const {
  auto key = MeshStandardMaterial::customProgramCacheKey();
  if (key && glossinessMap()) *key += "+glossinessMap";
  return key;
}

// The specular colour is copied into a new Color so the two materials do not share one colour
// object. The textures are shared. A source of another material kind only contributes the base
// fields.
GLTFMeshStandardSGMaterial& GLTFMeshStandardSGMaterial::copy(const engine::Material& source) {
  MeshStandardMaterial::copy(source);
  if (const auto* other = dynamic_cast<const GLTFMeshStandardSGMaterial*>(&source)) {
    setSpecular(std::make_shared<engine::Color>(*other->specular()));
    setGlossiness(other->glossiness());
    setSpecularMap(other->specularMap());
    setGlossinessMap(other->glossinessMap());
  }
  return *this;
}

// The default constructor installs a hook bound to the new object, so the clone never runs the
// source's hook.
std::shared_ptr<engine::Material> GLTFMeshStandardSGMaterial::clone() const {
  auto made = std::make_shared<GLTFMeshStandardSGMaterial>();
  made->copy(*this);
  return made;
}

}  // namespace terravox::addons
