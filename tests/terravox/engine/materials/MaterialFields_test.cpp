// Walks the field tables: every row of Material::fields() and every row of each kind's copy table must agree on
// the field's value whether it is set by parameter key, read back, read by name, copied or written to JSON.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/Console.h"
#include "platform/Value.h"
#include "terravox/engine/materials/LineBasicMaterial.h"
#include "terravox/engine/materials/Material.h"
#include "terravox/engine/materials/MaterialField.h"
#include "terravox/engine/materials/MeshBasicMaterial.h"
#include "terravox/engine/materials/MeshDepthMaterial.h"
#include "terravox/engine/materials/MeshDistanceMaterial.h"
#include "terravox/engine/materials/MeshPhongMaterial.h"
#include "terravox/engine/materials/MeshPhysicalMaterial.h"
#include "terravox/engine/materials/MeshStandardMaterial.h"
#include "terravox/engine/materials/PointsMaterial.h"
#include "terravox/engine/materials/ShaderMaterial.h"
#include "terravox/engine/materials/SpriteMaterial.h"
#include "terravox/engine/math/Color.h"
#include "terravox/engine/math/Vector2.h"
#include "terravox/engine/renderers/shaders/UniformsMap.h"
#include "terravox/engine/textures/Texture.h"

namespace terravox::engine {
namespace {

using platform::Value;
using platform::ValueList;
using platform::ValueMap;
using Kind = MaterialField::ValueKind;

// Describes one material kind for the table walks: its type name and a factory that gives a fresh
// default instance on each call.
struct KindTables {
  const char* type;
  std::function<std::shared_ptr<Material>()> make;
  // The copy tables the kind's copy walks, base kinds first.
  std::vector<const std::vector<CopiedField>*> tables;
};

template <typename K>
std::shared_ptr<Material> make() {
  return std::make_shared<K>();
}

// Every kind lists the common Material table first; MeshPhysicalMaterial also lists
// MeshStandardMaterial's table before its own, and SpriteMaterial has only the common one.
std::vector<KindTables> kinds() {
  const auto* common = &Material::copiedFields();
  return {
      {"LineBasicMaterial", make<LineBasicMaterial>, {common, &LineBasicMaterial::copiedFields()}},
      {"MeshBasicMaterial", make<MeshBasicMaterial>, {common, &MeshBasicMaterial::copiedFields()}},
      {"MeshDepthMaterial", make<MeshDepthMaterial>, {common, &MeshDepthMaterial::copiedFields()}},
      {"MeshDistanceMaterial", make<MeshDistanceMaterial>, {common, &MeshDistanceMaterial::copiedFields()}},
      {"MeshPhongMaterial", make<MeshPhongMaterial>, {common, &MeshPhongMaterial::copiedFields()}},
      {"MeshStandardMaterial", make<MeshStandardMaterial>, {common, &MeshStandardMaterial::copiedFields()}},
      {"MeshPhysicalMaterial",
       make<MeshPhysicalMaterial>,
       {common, &MeshStandardMaterial::copiedFields(), &MeshPhysicalMaterial::copiedFields()}},
      {"PointsMaterial", make<PointsMaterial>, {common, &PointsMaterial::copiedFields()}},
      {"ShaderMaterial", make<ShaderMaterial>, {common, &ShaderMaterial::copiedFields()}},
      {"SpriteMaterial", make<SpriteMaterial>, {common}},
  };
}

// A parameter value for the row that differs from the material's current one; null for rows no sample fits.
Value sampleFor(const MaterialField& row, const Material& material) {
  // The current value is read only where the row has a getter. A flag at true gives false, an
  // integer at 3 gives 10 and a non-int gives 7, a number at 0.5 gives 0.25 and any other value
  // gives 0.5. Object kinds always get a newly made object.
  const Value current = row.get ? row.get(material) : Value();
  switch (row.valueKind) {
    case Kind::Flag:
      return current.isBool() ? !current.asBool() : true;
    case Kind::Integer:
      return current.isInt() ? current.asInt() + 7 : 7;
    case Kind::Number:
      return current.isNumber() && current.asDouble() == 0.5 ? 0.25 : 0.5;
    case Kind::Text:
      return "sample text";
    case Kind::Texture:
      return Value(std::make_shared<Texture>());
    case Kind::Colour:
      return Value(std::make_shared<Color>(0.25, 0.5, 0.75));
    case Kind::Vector2:
      return Value(std::make_shared<Vector2>(2, 3));
    case Kind::Map:
      return ValueMap{{"SAMPLE", "1"}};
    case Kind::Uniforms:
      return Value(std::make_shared<UniformsMap>());
    case Kind::Planes:
    case Kind::Special:
      return Value();
  }
  return Value();
}

// How the JSON record writes a value the row's getter hands out.
Value asJson(const Value& value) {
  // Colours become their hex value, textures their uuid and 2D vectors an [x, y] list; anything
  // else is written as it is.
  if (const auto color = value.asObject<Color>()) return color->getHex();
  if (const auto texture = value.asObject<Texture>()) return texture->uuid;
  if (const auto vector = value.asObject<Vector2>()) return ValueList{vector->x, vector->y};
  return value;
}

// Equal numbers (to rounding: reflectivity is derived from the index of refraction), otherwise equal values.
void expectSameValue(const Value& actual, const Value& expected) {
  // The 1e-12 tolerance applies only when both sides are numbers; any other pair compares with
  // Value's own equality.
  if (actual.isNumber() && expected.isNumber()) {
    EXPECT_NEAR(actual.asDouble(), expected.asDouble(), 1e-12);
  } else {
    EXPECT_EQ(actual, expected) << actual.toString() << " vs " << expected.toString();
  }
}

TEST(MaterialFields, KeysAreUniqueAndEveryRowCanBeRead) {
  std::set<std::string_view> keys;
  for (const MaterialField& row : Material::fields()) {
    SCOPED_TRACE(std::string(row.key));
    // insert reports false in .second when the key has already been seen.
    EXPECT_TRUE(keys.insert(row.key).second) << "duplicate key";
    EXPECT_EQ(Material::field(row.key), &row);
    const bool namesAField = row.valueKind != Kind::Special && row.valueKind != Kind::Planes;
    EXPECT_EQ(row.get != nullptr, namesAField) << "a field row reads its value, a key without field does not";
    // Rows readable by name must also have a getter, because getProperty is compared against it.
    if (row.byName != MaterialField::ByName::No) {
      EXPECT_NE(row.get, nullptr);
    }
  }
  EXPECT_EQ(Material::field("no such key"), nullptr);
}

TEST(MaterialFields, SetByNameGetAndJsonAgreeOnEveryRow) {
  platform::Console::Capture console;
  // Keys that the JSON record writes only together with another field (a normal map, an environment map) or
  // above a threshold the sample does not reach.
  const std::set<std::string_view> conditional{"normalScale", "refractionRatio", "wireframeLinewidth"};
  for (const KindTables& kind : kinds()) {
    for (const MaterialField& row : Material::fields()) {
      // Rows without a setter cannot be driven by parameter key, so they are skipped.
      if (row.set == nullptr) continue;
      // A flag is written only where it departs from the record's usual value: try both.
      std::vector<Value> samples{sampleFor(row, *kind.make())};
      // The second flag sample is the opposite of the first, so one of the two departs from the
      // record's usual value.
      if (row.valueKind == Kind::Flag) samples.push_back(!samples.front().asBool());
      // Planes and Special rows get a null sample and are skipped for every kind.
      if (samples.front().isNull()) continue;
      bool written = false;
      for (const Value& sample : samples) {
        SCOPED_TRACE(std::string(kind.type) + " " + std::string(row.key) + " = " + sample.toString());
        // A new material for each sample keeps the previous sample's value out of this one.
        const std::shared_ptr<Material> material = kind.make();
        // Sets the field only through its parameter key, then reads it back through the row's
        // getter.
        material->setValues(ValueMap{{std::string(row.key), sample}});
        const Value value = row.get(*material);
        expectSameValue(value, sample);
        if (row.byName != MaterialField::ByName::No) {
          expectSameValue(material->getProperty(std::string(row.key)), value);
        }
        if (row.json == nullptr) continue;
        const ValueMap json = material->toJSON();
        // written records whether any sample reached the JSON; the entry must match the getter's
        // value in its JSON form.
        if (const Value* entry = json.find(std::string(row.key))) {
          written = true;
          expectSameValue(*entry, asJson(value));
        }
      }
      // Every other row with a JSON writer must appear for at least one sample, or it is reported
      // as never written.
      if (row.json != nullptr && !conditional.contains(row.key)) {
        EXPECT_TRUE(written) << kind.type << " " << row.key << " set but never written";
      }
    }
  }
}

TEST(MaterialFields, CopyAndJsonAgreeOnEveryCopiedRowOfEveryKind) {
  platform::Console::Capture console;
  for (const KindTables& kind : kinds()) {
    // Keys are gathered across all of this kind's tables, so a field listed in both a base table
    // and a derived table fails.
    std::set<std::string_view> copiedKeys;
    for (const std::vector<CopiedField>* table : kind.tables) {
      for (const CopiedField& copied : *table) {
        const MaterialField& row = *copied.field;
        SCOPED_TRACE(std::string(kind.type) + " " + std::string(row.key));
        ASSERT_NE(row.copy, nullptr);
        EXPECT_TRUE(copiedKeys.insert(row.key).second) << "copied twice";

        // The source gets a sample value where one fits and the target stays at its defaults, so
        // copy must carry the difference across.
        const std::shared_ptr<Material> source = kind.make();
        if (row.set != nullptr) {
          const Value sample = sampleFor(row, *source);
          if (!sample.isNull()) source->setValue(std::string(row.key), sample);
        }
        const std::shared_ptr<Material> target = kind.make();
        target->copy(*source);

        if (row.get != nullptr) {
          const Value copiedValue = row.get(*target);
          const Value sourceValue = row.get(*source);
          // Share rows hand the same value to the target; other modes give the target an object of
          // its own, equal in JSON form but at a different address.
          if (copied.mode == CopyMode::Share) {
            expectSameValue(copiedValue, sourceValue);
          } else {
            // A colour or vector of the target's own, equal to the source's.
            expectSameValue(asJson(copiedValue), asJson(sourceValue));
            if (!sourceValue.isNull()) {
              EXPECT_NE(copiedValue.asObject(), sourceValue.asObject());
            }
          }
        }
        if (row.json != nullptr) {
          const ValueMap sourceJson = source->toJSON();
          const ValueMap targetJson = target->toJSON();
          const Value* fromSource = sourceJson.find(std::string(row.key));
          const Value* fromTarget = targetJson.find(std::string(row.key));
          // The field must appear in both records or in neither, and when present, with equal
          // values.
          ASSERT_EQ(fromSource != nullptr, fromTarget != nullptr);
          if (fromSource != nullptr) expectSameValue(*fromTarget, *fromSource);
        }
      }
    }
  }
}

TEST(MaterialFields, ByNameRowsReadWriteAndHandOutTheirStorage) {
  // One MeshStandardMaterial serves every byName row in turn.
  MeshStandardMaterial material;
  for (const MaterialField& row : Material::fields()) {
    if (row.byName == MaterialField::ByName::No) continue;
    const std::string key(row.key);
    SCOPED_TRACE(key);
    expectSameValue(material.getProperty(key), row.get(material));
    if (row.byName == MaterialField::ByName::ReadOnly) {
      // A read-only row rejects even writing back its own current value.
      EXPECT_THROW(material.setProperty(key, row.get(material)), std::invalid_argument);
      continue;
    }
    const Value sample = sampleFor(row, material);
    material.setProperty(key, sample);
    expectSameValue(material.getProperty(key), sample);

    // scalarStorage hands out a typed pointer into the field for numbers, flags and integers, and
    // a write through it must show in getProperty; other kinds give std::monostate.
    const ScalarStorage storage = material.scalarStorage(key);
    switch (row.valueKind) {
      case Kind::Number:
        ASSERT_TRUE(std::holds_alternative<double*>(storage));
        *std::get<double*>(storage) = 0.125;
        expectSameValue(material.getProperty(key), 0.125);
        break;
      case Kind::Flag:
        ASSERT_TRUE(std::holds_alternative<bool*>(storage));
        *std::get<bool*>(storage) = !sample.asBool();
        expectSameValue(material.getProperty(key), !sample.asBool());
        break;
      case Kind::Integer:
        ASSERT_TRUE(std::holds_alternative<int*>(storage));
        *std::get<int*>(storage) = 3;
        expectSameValue(material.getProperty(key), 3);
        break;
      default:
        EXPECT_TRUE(std::holds_alternative<std::monostate>(storage));
    }
  }
  // Neither "sheen" nor an unknown key gives storage on this material.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(material.scalarStorage("sheen")));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(material.scalarStorage("unknown")));
}

}  // namespace
}  // namespace terravox::engine
