/*
 * Checks cloneUniforms, mergeUniforms, UniformsMap and UniformValue. A clone copies each entry and
 * its needsUpdate flag, but only some values are deep-copied: colours, vectors, matrices and plain
 * textures are; data, cube and render-target textures, records and list elements are shared.
 * Merging keeps each name at its first position with the last map's value. A map holds entries by
 * pointer, so a map can share entries with another map. The map's version rises only when a name's
 * entry changes. An entry with no value reads as null.
 */
#include "terravox/engine/renderers/shaders/UniformsUtils.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "terravox/engine/renderers/shaders/UniformRecord.h"
#include "terravox/engine/renderers/shaders/UniformsLib.h"
#include "terravox/engine/textures/CubeTexture.h"
#include "terravox/engine/textures/DataTexture.h"
#include "terravox/engine/textures/Texture.h"

namespace terravox::engine {
namespace {

// A map holding one entry of every kind of value a uniform can have.
std::shared_ptr<UniformsMap> everyKind() {
  auto map = std::make_shared<UniformsMap>();
  map->setNewEntry("flag", true);
  map->setNewEntry("count", 3);
  map->setNewEntry("ratio", 0.5);
  map->setNewEntry("tint", Color(0.1, 0.2, 0.3));
  map->setNewEntry("scale", Vector2(1, 2));
  map->setNewEntry("position", Vector3(1, 2, 3));
  map->setNewEntry("rect", Vector4(1, 2, 3, 4));
  map->setNewEntry("uvMatrix", Matrix3());
  map->setNewEntry("world", Matrix4());
  map->setNewEntry("nothing", nullptr);
  // The "slot" entry is stored with no value, unlike "nothing", which holds a null value.
  map->set("slot", std::make_shared<UniformEntry>());
  return map;
}

TEST(CloneUniforms, ClonesColoursVectorsAndMatricesAndKeepsPlainValues) {
  const auto source = everyKind();
  // needsUpdate is cleared on one entry to show the clone copies the flag rather than resetting
  // it.
  source->at("ratio").needsUpdate = false;
  const auto clone = cloneUniforms(*source);

  EXPECT_EQ(clone->keys(), source->keys());
  for (const auto& [name, entry] : *source) {
    SCOPED_TRACE(name);
    const auto copy = clone->get(name);
    EXPECT_NE(copy, entry);  // every entry is a new object
    EXPECT_EQ(copy->hasValue(), entry->hasValue());
    EXPECT_EQ(copy->value().kind(), entry->value().kind());
    EXPECT_EQ(copy->needsUpdate, entry->needsUpdate);
  }
  // The difference between no value and a null value survives cloning.
  EXPECT_FALSE(clone->at("slot").hasValue());
  EXPECT_TRUE(clone->at("nothing").hasValue());
  EXPECT_EQ(clone->at("count").value().asInt(), 3);
  EXPECT_TRUE(clone->at("flag").value().asBool());

  // Objects are equal but separate.
  EXPECT_NE(clone->at("tint").value().color(), source->at("tint").value().color());
  EXPECT_EQ(clone->at("tint").value().color()->g, 0.2);
  EXPECT_NE(clone->at("scale").value().vector2(), source->at("scale").value().vector2());
  EXPECT_NE(clone->at("position").value().vector3(), source->at("position").value().vector3());
  EXPECT_NE(clone->at("rect").value().vector4(), source->at("rect").value().vector4());
  EXPECT_NE(clone->at("uvMatrix").value().matrix3(), source->at("uvMatrix").value().matrix3());
  EXPECT_NE(clone->at("world").value().matrix4(), source->at("world").value().matrix4());
  clone->at("position").value().vector3()->z = 9;
  EXPECT_EQ(source->at("position").value().vector3()->z, 3);
}

TEST(CloneUniforms, SharesDataTexturesAndCopiesPlainTextures) {
  auto plain = std::make_shared<Texture>();
  plain->name = "plain";
  auto data = std::make_shared<DataTexture>();
  auto cube = std::make_shared<CubeTexture>();
  auto target = std::make_shared<Texture>();
  target->isRenderTargetTexture = true;
  UniformsMap source;
  source.setNewEntry("plain", plain);
  source.setNewEntry("data", data);
  source.setNewEntry("cube", cube);
  source.setNewEntry("target", target);

  const auto clone = cloneUniforms(source);
  const auto copied = clone->at("plain").value().texture();
  // A plain texture becomes a new object of exactly type Texture. It keeps the name and shares the
  // source.
  EXPECT_NE(copied, plain);
  const Texture& copiedTexture = *copied;
  EXPECT_EQ(typeid(copiedTexture), typeid(Texture));
  EXPECT_EQ(copied->name, "plain");
  EXPECT_EQ(copied->source(), plain->source());
  // Data and cube textures are shared by the clone, not copied.
  EXPECT_EQ(clone->at("data").value().texture(), data);
  EXPECT_EQ(clone->at("cube").value().texture(), cube);
  // A render target's texture stays the one its target renders into.
  EXPECT_EQ(clone->at("target").value().texture(), target);
}

TEST(CloneUniforms, CopiesListsShallowlyAndSharesRecords) {
  auto matrix = std::make_shared<Matrix4>();
  auto shadowMap = std::make_shared<Texture>();
  auto record = std::make_shared<UniformRecord>(UniformRecord{{"color", Color(1, 0, 0)}, {"distance", 4.0}});
  auto matrices = std::make_shared<UniformList>(UniformList{matrix, shadowMap, record, 2.5});
  UniformsMap source;
  source.setNewEntry("list", matrices);
  source.setNewEntry("record", record);
  source.at("list").properties = std::vector<std::string>{"a", "b"};

  const auto clone = cloneUniforms(source);
  const auto list = clone->at("list").value().list();
  ASSERT_TRUE(list);
  // The list itself is new, but every element is shared: the matrix, the texture and the record.
  EXPECT_NE(list, matrices);
  ASSERT_EQ(list->size(), 4u);
  EXPECT_EQ((*list)[0].matrix4(), matrix);
  EXPECT_EQ((*list)[1].texture(), shadowMap);
  EXPECT_EQ((*list)[2].record(), record);
  EXPECT_EQ((*list)[3].asDouble(), 2.5);
  EXPECT_EQ(clone->at("record").value().record(), record);
  // The per-element property names are copied along with the list.
  EXPECT_EQ(clone->at("list").properties, source.at("list").properties);

  // Growing the clone's list leaves the source's alone.
  list->push_back(1);
  EXPECT_EQ(matrices->size(), 4u);
}

TEST(MergeUniforms, ALaterEntryWinsAtTheEarlierPosition) {
  const UniformsMap own{{"opacity", UniformEntry(0.25)}, {"extra", UniformEntry(7)}};
  // The common group's keys come first in its order. The own map replaces "opacity" in place and
  // appends "extra".
  const auto merged = mergeUniforms({UniformsLib::get("common"), &own});
  const std::vector<std::string> keys{"diffuse",      "opacity",  "map",       "uvTransform",
                                      "uv2Transform", "alphaMap", "alphaTest", "extra"};
  EXPECT_EQ(merged->keys(), keys);
  EXPECT_EQ(merged->at("opacity").value().asDouble(), 0.25);
  EXPECT_EQ(merged->at("extra").value().asInt(), 7);
  // Merged entries are clones: the library keeps its own objects.
  EXPECT_NE(merged->at("diffuse").value().color(), UniformsLib::get("common")->at("diffuse").value().color());
  // Even the entry taken from the last map is a clone, not the caller's object.
  EXPECT_NE(merged->get("opacity"), own.get("opacity"));

  // A null map in the list throws invalid_argument.
  EXPECT_THROW(mergeUniforms({nullptr}), std::invalid_argument);
}

TEST(UniformsMap, SetReplacesInPlaceAndEntriesAreShared) {
  UniformsMap map{{"a", UniformEntry(1)}, {"b", UniformEntry(2)}, {"c", UniformEntry(3)}};
  auto entry = std::make_shared<UniformEntry>(UniformValue(20));
  // Replacing "b" keeps it between "a" and "c", and the map now holds the caller's entry object.
  map.set("b", entry);
  EXPECT_EQ(map.keys(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(map.get("b"), entry);

  UniformsMap other;
  other.set("shared", entry);
  // Both maps hold the same entry, so a value set through one map shows in the other.
  other.at("shared").setValue(21);
  EXPECT_EQ(map.at("b").value().asInt(), 21);

  // erase reports true only while the name is present.
  EXPECT_TRUE(map.erase("a"));
  EXPECT_FALSE(map.erase("a"));
  EXPECT_EQ(map.keys(), (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(map.at("c").value().asInt(), 3);
  EXPECT_EQ(map.get("a"), nullptr);
  // at throws for a missing name, while get returned nullptr. set refuses a null entry.
  EXPECT_THROW(map.at("a"), std::out_of_range);
  EXPECT_THROW(map.set("x", nullptr), std::invalid_argument);
}

TEST(UniformsMap, TheVersionRisesWhenANameGetsAnotherEntryOnly) {
  // Holders of entries found by name look them up again when the version moved; a value changed inside an entry
  // must not cost them that, and every change of which entry a name holds must.
  UniformsMap map{{"a", UniformEntry(1)}};
  struct Case {
    const char* name;
    std::function<void()> change;
    bool rises;
  };
  // The cases run in order on one map, each on the state the previous one left. The second erase
  // of "b" therefore finds nothing to erase.
  const Case cases[] = {
      {"value changed in place", [&] { map.at("a").setValue(2); }, false},
      {"lookups", [&] { (void)map.get("a"), (void)map.contains("b"), (void)map.keys(); }, false},
      {"entry replaced", [&] { map.set("a", std::make_shared<UniformEntry>(UniformValue(3))); }, true},
      {"new entry under an old name", [&] { map.setNewEntry("a", UniformValue(4)); }, true},
      {"name added", [&] { map.setNewEntry("b", UniformValue(5)); }, true},
      {"name erased", [&] { map.erase("b"); }, true},
      {"missing name erased", [&] { map.erase("b"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint64_t before = map.version();
    c.change();
    EXPECT_EQ(map.version() != before, c.rises);
  }
}

TEST(UniformsMap, FindsEveryNameAfterGrowthAndErasures) {
  // Enough names to make the index grow several times, with names that share prefixes and lengths; every third
  // erased, then new ones added: each name finds its own entry, and erased or never-added names none.
  UniformsMap map;
  // The names look like "u1_15" for i = 15, so many names share a prefix and a length.
  const auto nameOf = [](int i) { return "u" + std::to_string(i % 7) + "_" + std::to_string(i); };
  for (int i = 0; i < 200; ++i) map.setNewEntry(nameOf(i), UniformValue(i));
  // The multiples of 3 from 0 to 198 are erased, which is 67 names.
  for (int i = 0; i < 200; i += 3) EXPECT_TRUE(map.erase(nameOf(i)));
  for (int i = 200; i < 260; ++i) map.setNewEntry(nameOf(i), UniformValue(i));
  for (int i = 0; i < 260; ++i) {
    SCOPED_TRACE(nameOf(i));
    const bool present = i >= 200 || i % 3 != 0;
    EXPECT_EQ(map.contains(nameOf(i)), present);
    if (present) {
      EXPECT_EQ(map.at(nameOf(i)).value().asInt(), i);
    }
  }
  // Neither an empty name nor a bare prefix such as "u1_" matches any entry.
  EXPECT_FALSE(map.contains(""));
  EXPECT_FALSE(map.contains("u1_"));
  // 200 added, 67 erased and 60 more added leaves 193 entries, which is 260 - 67.
  EXPECT_EQ(map.size(), 260u - 67u);
}

TEST(UniformValue, NullHandlesAreNullAndKindsFollowTheValue) {
  EXPECT_TRUE(UniformValue(std::shared_ptr<Texture>()).isNull());
  EXPECT_TRUE(UniformValue(std::shared_ptr<Color>()).isNull());
  EXPECT_EQ(UniformValue(std::make_shared<DataTexture>()).kind(), UniformValue::Kind::Texture);
  EXPECT_EQ(UniformValue(2).kind(), UniformValue::Kind::Int);
  // An Int value reads as a double: 2 gives 2.0.
  EXPECT_EQ(UniformValue(2).asDouble(), 2.0);
  EXPECT_EQ(UniformValue(2.5).kind(), UniformValue::Kind::Double);
  EXPECT_EQ(UniformValue(false).kind(), UniformValue::Kind::Bool);
  EXPECT_EQ(UniformValue(UniformList{}).kind(), UniformValue::Kind::List);

  // A shared object is the very object; a value makes a new one.
  auto position = std::make_shared<Vector3>(1, 2, 3);
  // Built from a shared_ptr, the value holds that very vector, so a later change to it shows
  // through.
  UniformValue shared(position);
  position->y = 5;
  EXPECT_EQ(shared.vector3()->y, 5);
  Color colour(0.5, 0.5, 0.5);
  // Built from a Color value, the uniform owns a copy, so changing the original afterwards has no
  // effect.
  UniformValue owned(colour);
  colour.r = 1;
  EXPECT_EQ(owned.color()->r, 0.5);

  // An entry without a value reads as null; setting one creates the key.
  UniformEntry entry;
  EXPECT_FALSE(entry.hasValue());
  // Reading an entry with no value gives null and does not create the value; the next check still
  // finds none.
  EXPECT_TRUE(entry.value().isNull());
  EXPECT_FALSE(entry.hasValue());
  entry.setValue(4.0);
  EXPECT_TRUE(entry.hasValue());
  entry.removeValue();
  EXPECT_FALSE(entry.hasValue());
}

}  // namespace
}  // namespace terravox::engine
