/*
 * Describes every material property once, as a row in a static table, and drives parameter
 * setting, access by property name, copying between materials and JSON export from that table.
 * Each row holds a key, a value kind and optional callbacks; an absent callback means that
 * operation does not apply to the key. fields() builds the table on first use, field() indexes it
 * by key, and copiedFields() keeps the rows every material kind copies. toJSON walks the rows in
 * order and, when it is the root call, gathers collected textures and images into the record. The
 * alphaTest, clearcoat and transmission setters raise the version only when a value crosses zero.
 */
#include "terravox/engine/materials/Material.h"

#include <atomic>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "platform/Console.h"
#include "terravox/engine/core/Event.h"
#include "terravox/engine/core/Object3dMeta.h"
#include "terravox/engine/detail/JsonCopy.h"
#include "terravox/engine/materials/detail/CopyHelpers.h"
#include "terravox/engine/materials/detail/FieldRow.h"
#include "terravox/engine/math/MathUtils.h"
#include "terravox/engine/textures/Texture.h"

namespace terravox::engine {

namespace {

using platform::Value;
using platform::ValueList;
using platform::ValueMap;

// The post-increment hands out the old value, so ids start at 0 and rise by one per material; the
// atomic keeps them distinct across threads.
int64_t nextMaterialId() {
  static std::atomic<int64_t> counter{0};
  return counter++;
}

// ---- when the JSON record carries a field ----

bool always(const Material&) {
  // The predicates below decide whether toJSON writes a row; this one writes the value even when
  // it is the default.
  return true;
}
template <auto Member>
bool isSet(const Material& m) {
  // Writes the row only when the member tests true as a bool: a non-null pointer, or an optional
  // that holds a value.
  return static_cast<bool>(m.*Member);
}
template <auto Member>
bool isTrue(const Material& m) {
  return m.*Member;
}
template <auto Member>
bool isFalse(const Material& m) {
  // Booleans are written only when they differ from the usual setting: transparent only when true,
  // visible only when false.
  return !(m.*Member);
}
template <auto Member>
bool isNonZero(const Material& m) {
  // Example: rotation 0 is left out, 0.3 is written.
  return m.*Member != 0;
}
bool hasName(const Material& m) {
  return !m.name.empty();
}
bool hasAoMap(const Material& m) {
  return m.aoMap != nullptr;
}
bool hasNormalMap(const Material& m) {
  return m.normalMap != nullptr;
}
bool hasEnvMap(const Material& m) {
  // Reads through envMap(), so the texture is looked up in the uniforms, not in a member.
  return m.envMap() != nullptr;
}
template <auto Member>
bool hasEnvMapAndIsSet(const Material& m) {
  return hasEnvMap(m) && m.*Member;
}
bool blendingIsNotNormal(const Material& m) {
  return m.blending != NormalBlending;
}
bool sideIsNotFront(const Material& m) {
  return m.side != FrontSide;
}
bool opacityIsBelowOne(const Material& m) {
  // Full opacity is left out: 1 is skipped, 0.5 is written.
  return m.opacity < 1;
}
bool linewidthIsNotOne(const Material& m) {
  // An unset width or exactly 1 is left out; 2 is written.
  return m.linewidth && *m.linewidth != 1;
}
bool wireframeLinewidthIsAboveOne(const Material& m) {
  // Only widths above one are written; unset, 1 or 0.5 are left out.
  return m.wireframeLinewidth && *m.wireframeLinewidth > 1;
}
// A missing cap or join is written too, as null.
template <auto Member>
bool isNotRound(const Material& m) {
  return m.*Member != "round";
}
bool hasUserData(const Material& m) {
  // Compares the JSON text with "{}", so an empty map is left out and any entry makes the field
  // written.
  return Value(m.userData).toJson() != "{}";
}

// ---- the fields ----

using Field = MaterialField;
using Kind = MaterialField::ValueKind;
using ByName = MaterialField::ByName;
template <auto Member>
using Row = detail::FieldRow<Member>;

// A field reached through accessors rather than a member: a switch that raises the version, a virtual property.
template <double (Material::*Get)() const, void (Material::*Set)(double)>
MaterialField switchRow(std::string_view key) {
  // Copying goes through the setter, so a copied value that crosses zero raises the target's
  // version just as a direct set does. The row has no parameter setter; callers add one where the
  // key should be settable.
  return {
      .key = key,
      .valueKind = Kind::Number,
      .get = [](const Material& m) { return Value((m.*Get)()); },
      .copy = [](Material& target, const Material& source, CopyMode,
                 std::string_view) { (target.*Set)((source.*Get)()); },
      .json = [](const Material& m, std::string_view key, ValueMap& record,
                 Object3dMeta&) { record.set(std::string(key), (m.*Get)()); },
  };
}

// The order of the rows is the order of the JSON record's keys; rows the record leaves out follow it.
std::vector<MaterialField> makeFields() {
  // copiedByEveryKind marks the rows Material::copiedFields collects; byName marks the rows
  // getProperty accepts.
  std::vector<MaterialField> rows{
      Row<&Material::name>("name").settable().json<&hasName>().copiedByEveryKind(),
      Row<&Material::color>("color").settable().json<&always>().byName(ByName::ReadWrite),
      Row<&Material::roughness>("roughness").settable().json<&always>().byName(ByName::ReadWrite),
      Row<&Material::metalness>("metalness").settable().json<&always>().byName(ByName::ReadWrite),
      Row<&Material::sheen>("sheen").json<&always>(),
      Row<&Material::sheenColor>("sheenColor").json<&isSet<&Material::sheenColor>>(),
      Row<&Material::sheenRoughness>("sheenRoughness").json<&always>(),
      Row<&Material::emissive>("emissive")
          .settable()
          .json<&isSet<&Material::emissive>>()
          .byName(ByName::ReadWriteOrNone),
      {
          .key = "specular",
          .valueKind = Kind::Colour,
          .optional = true,
          .set = [](Material& m, const std::string& k,
                    const Value& v) { m.setSpecular(detail::readParameter<std::shared_ptr<Color>>(k, v)); },
          .get = [](const Material& m) { return Value(m.specular()); },
          .copy =
              [](Material& target, const Material& source, CopyMode mode, std::string_view key) {
                // Specular is reached through accessors: IntoOwn copies into the colour the target
                // already holds, while other modes copy into a local pointer that setSpecular then
                // stores.
                if (mode == CopyMode::IntoOwn) {
                  detail::copyIntoOwn(target.specular(), source.specular(), target.type, key);
                } else {
                  std::shared_ptr<Color> own = target.specular();
                  detail::copyValue(own, source.specular(), mode, target.type, key);
                  target.setSpecular(std::move(own));
                }
              },
          .json =
              [](const Material& m, std::string_view key, ValueMap& record, Object3dMeta& meta) {
                // Only a set colour is written, turned into JSON against the shared meta.
                if (m.specular()) record.set(std::string(key), detail::jsonOf(m.specular(), meta));
              },
      },
      Row<&Material::specularIntensity>("specularIntensity").json<&isSet<&Material::specularIntensity>>(),
      Row<&Material::specularColor>("specularColor").json<&isSet<&Material::specularColor>>(),
      Row<&Material::shininess>("shininess").settable().json<&isSet<&Material::shininess>>(),
      [] {
        // Adds a parameter setter that goes through setClearcoat, so a parameter crossing zero
        // raises the version.
        MaterialField row = switchRow<&Material::clearcoat, &Material::setClearcoat>("clearcoat");
        row.set = [](Material& m, const std::string& k, const Value& v) {
          m.setClearcoat(detail::readParameter<double>(k, v));
        };
        return row;
      }(),
      Row<&Material::clearcoatRoughness>("clearcoatRoughness").settable().json<&isSet<&Material::clearcoatRoughness>>(),
      Row<&Material::map>("map").settable().json<&isSet<&Material::map>>(),
      Row<&Material::matcap>("matcap").settable().json<&isSet<&Material::matcap>>(),
      Row<&Material::alphaMap>("alphaMap").settable().json<&isSet<&Material::alphaMap>>(),
      Row<&Material::aoMap>("aoMap").settable().json<&isSet<&Material::aoMap>>(),
      Row<&Material::aoMapIntensity>("aoMapIntensity").json<&hasAoMap>(),
      Row<&Material::normalMap>("normalMap").settable().json<&isSet<&Material::normalMap>>(),
      Row<&Material::normalMapType>("normalMapType").json<&hasNormalMap>(),
      Row<&Material::normalScale>("normalScale").settable().json<&hasNormalMap>(),
      Row<&Material::roughnessMap>("roughnessMap").settable().json<&isSet<&Material::roughnessMap>>(),
      Row<&Material::metalnessMap>("metalnessMap").settable().json<&isSet<&Material::metalnessMap>>(),
      Row<&Material::emissiveMap>("emissiveMap").settable().json<&isSet<&Material::emissiveMap>>(),
      {
          .key = "specularMap",
          .valueKind = Kind::Texture,
          .optional = true,
          .get = [](const Material& m) { return Value(m.specularMap()); },
          .json =
              [](const Material& m, std::string_view key, ValueMap& record, Object3dMeta& meta) {
                // With no set callback, setValue rejects a parameter named specularMap.
                if (m.specularMap()) record.set(std::string(key), detail::jsonOf(m.specularMap(), meta));
              },
      },
      {
          .key = "envMap",
          .valueKind = Kind::Texture,
          .optional = true,
          .get = [](const Material& m) { return Value(m.envMap()); },
          .copy = [](Material& target, const Material& source, CopyMode,
                     std::string_view) { target.setEnvMap(source.envMap()); },
          .json =
              [](const Material& m, std::string_view key, ValueMap& record, Object3dMeta& meta) {
                // The envMap lives in the uniforms map, so its copy stores the source's texture
                // there through setEnvMap.
                if (m.envMap()) record.set(std::string(key), detail::jsonOf(m.envMap(), meta));
              },
      },
      Row<&Material::refractionRatio>("refractionRatio").settable().json<&hasEnvMap>(),
      Row<&Material::combine>("combine").json<&hasEnvMapAndIsSet<&Material::combine>>(),
      Row<&Material::envMapIntensity>("envMapIntensity").json<&hasEnvMapAndIsSet<&Material::envMapIntensity>>(),
      switchRow<&Material::transmission, &Material::setTransmission>("transmission"),
      Row<&Material::thickness>("thickness").json<&isSet<&Material::thickness>>(),
      Row<&Material::attenuationColor>("attenuationColor").json<&isSet<&Material::attenuationColor>>(),
      Row<&Material::attenuationDistance>("attenuationDistance").json<&isSet<&Material::attenuationDistance>>(),
      Row<&Material::size>("size").settable().json<&isSet<&Material::size>>(),
      Row<&Material::shadowSide>("shadowSide").settable().json<&isSet<&Material::shadowSide>>().copiedByEveryKind(),
      Row<&Material::sizeAttenuation>("sizeAttenuation").settable().json<&always>(),
      Row<&Material::blending>("blending")
          .settable()
          .json<&blendingIsNotNormal>()
          .byName(ByName::ReadWrite)
          .copiedByEveryKind(),
      Row<&Material::side>("side").settable().json<&sideIsNotFront>().byName(ByName::ReadWrite).copiedByEveryKind(),
      [] {
        MaterialField row = Row<&Material::vertexColors>("vertexColors")
                                .json<&isTrue<&Material::vertexColors>>()
                                .byName(ByName::ReadWrite)
                                .copiedByEveryKind();
        // Prints each value it receives before storing it.
        row.set = [](Material& m, const std::string& k, const Value& v) {
          platform::Console::print("set vertexColors: " + v.toString() + " ");
          m.vertexColors = detail::readParameter<bool>(k, v);
        };
        return row;
      }(),
      Row<&Material::opacity>("opacity")
          .settable()
          .json<&opacityIsBelowOne>()
          .byName(ByName::ReadWrite)
          .copiedByEveryKind(),
      Row<&Material::transparent>("transparent")
          .settable()
          .json<&isTrue<&Material::transparent>>()
          .byName(ByName::ReadWrite)
          .copiedByEveryKind(),
      Row<&Material::depthFunc>("depthFunc").json<&always>(),
      Row<&Material::depthTest>("depthTest").settable().json<&always>().byName(ByName::ReadWrite).copiedByEveryKind(),
      Row<&Material::depthWrite>("depthWrite").settable().json<&always>().byName(ByName::ReadWrite).copiedByEveryKind(),
      Row<&Material::colorWrite>("colorWrite").settable().json<&always>().copiedByEveryKind(),
      Row<&Material::stencilWrite>("stencilWrite").settable().json<&always>().copiedByEveryKind(),
      Row<&Material::stencilWriteMask>("stencilWriteMask").json<&always>(),
      Row<&Material::stencilFunc>("stencilFunc").settable().json<&always>().copiedByEveryKind(),
      Row<&Material::stencilRef>("stencilRef").settable().json<&always>().copiedByEveryKind(),
      Row<&Material::stencilFuncMask>("stencilFuncMask").json<&always>(),
      Row<&Material::stencilFail>("stencilFail").settable().json<&always>().copiedByEveryKind(),
      Row<&Material::stencilZFail>("stencilZFail").settable().json<&always>().copiedByEveryKind(),
      Row<&Material::stencilZPass>("stencilZPass").settable().json<&always>().copiedByEveryKind(),
      Row<&Material::rotation>("rotation").json<&isNonZero<&Material::rotation>>(),
      Row<&Material::polygonOffset>("polygonOffset")
          .settable()
          .json<&isTrue<&Material::polygonOffset>>()
          .copiedByEveryKind(),
      Row<&Material::polygonOffsetFactor>("polygonOffsetFactor")
          .settable()
          .json<&isNonZero<&Material::polygonOffsetFactor>>()
          .copiedByEveryKind(),
      Row<&Material::polygonOffsetUnits>("polygonOffsetUnits")
          .settable()
          .json<&isNonZero<&Material::polygonOffsetUnits>>()
          .copiedByEveryKind(),
      Row<&Material::linewidth>("linewidth").settable().json<&linewidthIsNotOne>(),
      Row<&Material::dashSize>("dashSize").settable().json<&isSet<&Material::dashSize>>(),
      Row<&Material::gapSize>("gapSize").settable().json<&isSet<&Material::gapSize>>(),
      Row<&Material::scale>("scale").settable().json<&isSet<&Material::scale>>(),
      Row<&Material::dithering>("dithering").settable().json<&isTrue<&Material::dithering>>().copiedByEveryKind(),
      [] {
        // alphaTest is copied by every kind, always through setAlphaTest, so the zero-crossing
        // version rule also holds for copies.
        MaterialField row = switchRow<&Material::alphaTest, &Material::setAlphaTest>("alphaTest");
        row.copiedByEveryKind = true;
        row.set = [](Material& m, const std::string& k, const Value& v) {
          m.setAlphaTest(detail::readParameter<double>(k, v));
        };
        row.json = [](const Material& m, std::string_view key, ValueMap& record, Object3dMeta&) {
          // Written only when above zero: 0.5 is written, 0 is left out.
          if (m.alphaTest() > 0) record.set(std::string(key), m.alphaTest());
        };
        return row;
      }(),
      Row<&Material::premultipliedAlpha>("premultipliedAlpha")
          .settable()
          .json<&isTrue<&Material::premultipliedAlpha>>()
          .copiedByEveryKind(),
      Row<&Material::wireframe>("wireframe").settable().json<&isTrue<&Material::wireframe>>().byName(ByName::ReadWrite),
      Row<&Material::wireframeLinewidth>("wireframeLinewidth").settable().json<&wireframeLinewidthIsAboveOne>(),
      Row<&Material::wireframeLinecap>("wireframeLinecap").json<&isNotRound<&Material::wireframeLinecap>>(),
      Row<&Material::wireframeLinejoin>("wireframeLinejoin").json<&isNotRound<&Material::wireframeLinejoin>>(),
      Row<&Material::visible>("visible")
          .settable()
          .json<&isFalse<&Material::visible>>()
          .byName(ByName::ReadWrite)
          .copiedByEveryKind(),
      Row<&Material::toneMapped>("toneMapped").settable().json<&isFalse<&Material::toneMapped>>().copiedByEveryKind(),
      Row<&Material::fog>("fog").settable().json<&isFalse<&Material::fog>>(),
      // Copied by Material::copy itself: its deep copy may fail, and must fail before anything changes.
      Row<&Material::userData>("userData").json<&hasUserData>(),

      // Fields the JSON record leaves out.
      Row<&Material::flatShading>("flatShading").settable().byName(ByName::ReadWrite),
      {
          .key = "vertexParameters",
          .valueKind = Kind::Colour,
          .byName = ByName::ReadOnly,
          .get = [](const Material& m) { return Value(m.color); },
      },
      Row<&Material::bumpScale>("bumpScale").settable(),
      Row<&Material::blendSrc>("blendSrc").settable().copiedByEveryKind(),
      Row<&Material::blendDst>("blendDst").settable().copiedByEveryKind(),
      Row<&Material::blendEquation>("blendEquation").settable().copiedByEveryKind(),
      Row<&Material::blendSrcAlpha>("blendSrcAlpha").settable().copiedByEveryKind(),
      Row<&Material::blendDstAlpha>("blendDstAlpha").settable().copiedByEveryKind(),
      Row<&Material::clipIntersection>("clipIntersection").settable().copiedByEveryKind(),
      Row<&Material::clipShadows>("clipShadows").settable().copiedByEveryKind(),
      {
          .key = "clippingPlanes",
          .valueKind = Kind::Planes,
          .optional = true,
          .copiedByEveryKind = true,
          // A parameter map cannot carry planes: only none is taken here; code sets the field itself.
          .set =
              [](Material& m, const std::string& k, const Value& v) {
                // setValues skips null parameters before reaching here, so through it every value
                // for this key throws; only a direct setValue with null clears the planes.
                if (!v.isNull()) detail::typeError(k, v, "null");
                m.clippingPlanes.reset();
              },
          .copy = [](Material& target, const Material& source, CopyMode,
                     std::string_view) { target.clippingPlanes = source.clippingPlanes; },
      },
      Row<&Material::clipping>("clipping").settable(),
      Row<&Material::lights>("lights").settable(),
      Row<&Material::defines>("defines").settable(),
      Row<&Material::extensions>("extensions"),
      Row<&Material::depthPacking>("depthPacking").settable(),
      Row<&Material::vertexShader>("vertexShader").settable(),
      Row<&Material::fragmentShader>("fragmentShader").settable(),
      Row<&Material::uniforms>("uniforms").settable(),
      Row<&Material::linecap>("linecap").settable(),
      Row<&Material::linejoin>("linejoin").settable(),
      Row<&Material::lightMapIntensity>("lightMapIntensity"),
      Row<&Material::displacementScale>("displacementScale"),
      Row<&Material::displacementBias>("displacementBias"),
      Row<&Material::clearcoatNormalScale>("clearcoatNormalScale"),
      Row<&Material::ior>("ior"),
      {
          .key = "reflectivity",
          .valueKind = Kind::Number,
          .optional = true,
          .set = [](Material& m, const std::string& k,
                    const Value& v) { m.setReflectivity(detail::readParameter<double>(k, v)); },
          .get = [](const Material& m) { return detail::valueOf(m.reflectivity()); },
          .copy = [](Material& target, const Material& source, CopyMode,
                     std::string_view) { target.setReflectivity(source.reflectivity()); },
      },
      // Parameter keys that name no field.
      {
          .key = "instanced",
          .set = [](Material&, const std::string& k, const Value& v) { detail::readParameter<bool>(k, v); },
      },
      {
          .key = "shading",
          .set =
              [](Material& m, const std::string&, const Value&) {
                // Throws whatever the value, naming the boolean flag to use instead.
                throw std::invalid_argument("ENGINE." + m.type +
                                            ": .shading has been removed. Use the boolean .flatShading instead.");
              },
      },
  };
  return rows;
}

}  // namespace

namespace detail {

// The message names the parameter key, the given value and the expected type.
void typeError(const std::string& key, const Value& value, const char* expected) {
  throw std::invalid_argument("Material.setValues key: " + key + " newValue: " + value.toString() + " is not " +
                              expected);
}

void propertyTypeError(const Material& material, const std::string& key, const Value& value) {
  throw std::invalid_argument("Material.setProperty type: " + material.type + " propertyName: " + key +
                              " newValue: " + value.toString() + " has the wrong type");
}

}  // namespace detail

namespace {

// Reached both for names with no row and for rows that do not open the field to this operation.
[[noreturn]] void propertyError(const char* operation, const Material& material, const std::string& name) {
  throw std::invalid_argument(std::string("Material.") + operation + " type: " + material.type +
                              " propertyName: " + name + " is not support ");
}

// Turns a uuid-keyed map of records into a list in the map's iteration order, dropping each
// record's "metadata" entry; the map keys themselves are not kept.
ValueList withoutMetadata(const ValueMap& record) {
  ValueList list;
  for (const auto& [uuid, description] : record) {
    ValueMap entry = description.asMap();
    entry.erase("metadata");
    list.push_back(Value(std::move(entry)));
  }
  return list;
}

}  // namespace

// Each material gets the next id and a fresh UUID; copy leaves both untouched, since neither is a
// table row.
Material::Material() : id(nextMaterialId()), uuid(MathUtils::generateUUID()) {}

std::optional<std::string> Material::customProgramCacheKey() const {
  // Without an onBeforeCompile hook there is no custom key; with one, its key is returned as it
  // is.
  if (!onBeforeCompile) return std::nullopt;
  return onBeforeCompile->key;
}

void Material::setAlphaTest(double value) {
  // Example: 0 to 0.5 raises version, 0.5 to 0.8 does not, 0.8 to 0 does.
  if ((alphaTest_ > 0) != (value > 0)) ++version;
  alphaTest_ = value;
}

void Material::setClearcoat(double value) {
  // Same zero-crossing rule as setAlphaTest.
  if ((clearcoat_ > 0) != (value > 0)) ++version;
  clearcoat_ = value;
}

void Material::setTransmission(double value) {
  // Same zero-crossing rule as setAlphaTest.
  if ((transmission_ > 0) != (value > 0)) ++version;
  transmission_ = value;
}

std::shared_ptr<Texture> Material::envMap() const {
  // Most materials hold no uniforms at all: no need to look the name up.
  if (uniforms->empty()) return nullptr;
  // A missing envMap entry gives null.
  const auto entry = uniforms->get("envMap");
  return entry ? entry->value().texture() : nullptr;
}

void Material::setEnvMap(std::shared_ptr<Texture> texture) {
  // Stored under the envMap uniform, where envMap() reads it back.
  uniforms->setNewEntry("envMap", std::move(texture));
}

void Material::setValues(const ValueMap& parameters) {
  for (const auto& [key, value] : parameters) {
    // Null parameters are logged and skipped, so no setter sees a null through this path.
    if (value.isNull()) {
      platform::Console::print("ENGINE.Material setValues: " + key + " parameter is null.");
      continue;
    }
    // Parameters apply in the map's iteration order; an unknown key throws and leaves the keys
    // already applied in place.
    setValue(key, value);
  }
}

void Material::setValues(const Value& parameters) {
  // A null value means no parameters: nothing is set.
  if (parameters.isNull()) return;
  if (!parameters.isMap()) {
    throw std::invalid_argument("Material.setValues: parameters " + parameters.toString() + " is not a Map");
  }
  setValues(parameters.asMap());
}

const std::vector<MaterialField>& Material::fields() {
  // Built on the first call; C++ runs the initialization of a function-local static only once,
  // even across threads.
  static const std::vector<MaterialField> rows = makeFields();
  return rows;
}

const MaterialField* Material::field(std::string_view key) {
  // The index holds views of the rows' keys and pointers into the static table, which never
  // changes after it is built.
  static const std::unordered_map<std::string_view, const MaterialField*> byKey = [] {
    std::unordered_map<std::string_view, const MaterialField*> index;
    // When two rows share a key, emplace keeps the first one.
    for (const MaterialField& row : fields()) index.emplace(row.key, &row);
    return index;
  }();
  const auto found = byKey.find(key);
  return found == byKey.end() ? nullptr : found->second;
}

const std::vector<CopiedField>& Material::copiedFields() {
  static const std::vector<CopiedField> rows = [] {
    std::vector<CopiedField> copied;
    for (const MaterialField& row : fields()) {
      // Every shared row is copied with CopyMode::Share; a kind lists its own rows with their own
      // modes.
      if (row.copiedByEveryKind) copied.push_back({&row, CopyMode::Share});
    }
    return copied;
  }();
  return rows;
}

void Material::setValue(const std::string& key, const Value& value) {
  const MaterialField* row = field(key);
  // A key with no row and a row without a parameter setter are both reported as not supported.
  if (row == nullptr || row->set == nullptr) {
    throw std::invalid_argument("Material.setValues key: " + key + " newValue: " + value.toString() +
                                " is not support");
  }
  row->set(*this, key, value);
}

Value Material::getProperty(const std::string& name) const {
  const MaterialField* row = field(name);
  // Any byName value other than No allows reading, so read-only rows such as vertexParameters,
  // which returns the colour, can be read here.
  if (row == nullptr || row->byName == MaterialField::ByName::No) propertyError("getProperty", *this, name);
  return row->get(*this);
}

void Material::setProperty(const std::string& name, const Value& value) {
  const MaterialField* row = field(name);
  // Writing by name needs the row's setProperty callback, which is separate from the parameter
  // setter setValues uses.
  if (row == nullptr || row->setProperty == nullptr) propertyError("setProperty", *this, name);
  row->setProperty(*this, name, value);
}

ScalarStorage Material::scalarStorage(const std::string& name) {
  const MaterialField* row = field(name);
  // A name with no row or no storage callback yields an empty ScalarStorage rather than an error.
  if (row == nullptr || row->storage == nullptr) return {};
  return row->storage(*this);
}

Material& Material::copy(const Material& source) {
  ValueMap copiedUserData = detail::jsonDeepCopy(source.userData, "Material.copy userData");
  detail::copyFields(*this, source, copiedFields());
  // The deep-copied user data is moved in only after the fields have been copied.
  userData = std::move(copiedUserData);
  return *this;
}

std::shared_ptr<Material> Material::clone() const {
  // The base kind always throws; each kind that can be cloned overrides this, as LineBasicMaterial
  // does.
  throw std::runtime_error("Material.clone " + type + " need implement.... ");
}

void Material::dispose() {
  // Only dispatches a "dispose" event to the material's listeners; it releases nothing itself.
  dispatchEvent(Event("dispose"));
}

ValueMap Material::toJSON(Object3dMeta* meta) const {
  Object3dMeta own;
  const bool isRoot = meta == nullptr;
  // With no meta given, this call is the root and collects into its own meta; with one, textures
  // and images go into the caller's meta and are not listed here.
  if (isRoot) meta = &own;

  ValueMap data{
      {"metadata", ValueMap{{"version", 4.5}, {"type", "Material"}, {"generator", "Material.toJSON"}}},
      {"uuid", uuid},
      {"type", type},
  };
  for (const MaterialField& row : fields()) {
    // Each json callback decides itself whether to write; rows without one, those after userData,
    // are never written.
    if (row.json) row.json(*this, row.key, data, *meta);
  }

  if (isRoot) {
    // Only the root lists the gathered textures and images, without their metadata, adding each
    // key only when its list is not empty.
    ValueList textures = withoutMetadata(own.textures);
    ValueList images = withoutMetadata(own.images);
    if (!textures.empty()) data.set("textures", std::move(textures));
    if (!images.empty()) data.set("images", std::move(images));
  }
  return data;
}

}  // namespace terravox::engine
