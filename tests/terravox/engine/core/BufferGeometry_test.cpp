/*
 * Checks BufferGeometry through its public fields and calls: construction defaults, draw-range
 * arithmetic, index width selection, attribute ordering, scaling of directional data, building
 * positions from points, deep cloning and additive copying, JSON output and repeated disposal.
 * Each test builds geometries directly. The helper floats wraps number lists in
 * Float32BufferAttribute objects, and attributeNames reads back the attribute map's key order,
 * which several checks rely on because the map keeps insertion order. Attribute contents are
 * compared through fromBufferAttribute, getX/getY or toJSON, while pointer comparisons are kept
 * for asserting that a clone holds new objects.
 */
#include "terravox/engine/core/BufferGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Console.h"
#include "support/MathTestSupport.h"
#include "terravox/engine/core/Event.h"
#include "terravox/engine/core/Float32BufferAttribute.h"
#include "terravox/engine/core/Int16BufferAttribute.h"
#include "terravox/engine/core/Int8BufferAttribute.h"
#include "terravox/engine/core/InterleavedBufferAttribute.h"
#include "terravox/engine/core/Uint16BufferAttribute.h"
#include "terravox/engine/core/Uint32BufferAttribute.h"
#include "terravox/engine/math/Matrix4.h"
#include "terravox/engine/math/Vector2.h"
#include "terravox/engine/math/Vector3.h"

namespace terravox::engine {
namespace {

using terravox_gl::Float32Array;
using terravox_test::expectVectorNear;

// Wraps a list of doubles in a shared Float32BufferAttribute whose items are itemSize numbers
// wide; for example, six values with itemSize 3 make two items.
std::shared_ptr<Float32BufferAttribute> floats(std::initializer_list<double> values, int itemSize) {
  return std::make_shared<Float32BufferAttribute>(Float32Array::from(values), itemSize);
}

// Collects attribute names in the map's iteration order, so tests can assert that replacing an
// attribute keeps its slot and that copy appends new names after existing ones.
std::vector<std::string> attributeNames(const BufferGeometry& geometry) {
  std::vector<std::string> names;
  for (const auto& [name, attribute] : geometry.attributes) names.push_back(name);
  return names;
}

TEST(BufferGeometry, NewGeometry) {
  BufferGeometry first;
  BufferGeometry second;
  // The test expects consecutive geometries' ids to differ by exactly two, so any id drawn
  // elsewhere between these two constructions would break this check.
  EXPECT_EQ(second.id, first.id + 2);
  EXPECT_NE(first.uuid, second.uuid);
  EXPECT_EQ(second.type, "BufferGeometry");
  EXPECT_EQ(second.name, "");
  EXPECT_EQ(second.drawRange.start, 0);
  // The default count is the largest int64_t, so an untouched range covers everything from start
  // onward.
  EXPECT_EQ(second.drawRange.count, 9223372036854775807);
  EXPECT_TRUE(second.attributes.empty());
  EXPECT_TRUE(second.morphAttributes.empty());
  EXPECT_FALSE(second.morphTargetsRelative);
  ASSERT_NE(second.userData, nullptr);
  EXPECT_TRUE(second.userData->empty());
  EXPECT_TRUE(second.groups.empty());
  EXPECT_EQ(second.index, nullptr);
  EXPECT_FALSE(second.parameters.has_value());
}

// end() is start plus count, clamped to the int64_t range: start 6 with the maximum count stays at
// the maximum, 6 plus 3 gives 9, and the minimum plus -1 stays at the minimum instead of wrapping.
TEST(BufferGeometry, DrawRangeEndSaturates) {
  BufferGeometry geometry;
  EXPECT_EQ(geometry.drawRange.end(), std::numeric_limits<int64_t>::max());
  geometry.drawRange.start = 6;
  EXPECT_EQ(geometry.drawRange.end(), std::numeric_limits<int64_t>::max());
  geometry.drawRange.count = 3;
  EXPECT_EQ(geometry.drawRange.end(), 9);
  geometry.drawRange = {std::numeric_limits<int64_t>::min(), -1};
  EXPECT_EQ(geometry.drawRange.end(), std::numeric_limits<int64_t>::min());
}

TEST(BufferGeometry, IndexWidthFollowsTheLargestIndex) {
  struct Case {
    std::vector<double> list;
    std::string type;
    std::vector<int64_t> elements;
  };
  // Each case lists the input indices, the attribute type setIndex should pick and the stored
  // integers. The width moves to 32-bit only once a truncated value exceeds 65535: 65535.9
  // truncates to 65535 and stays 16-bit, 65536 moves to 32-bit, and an empty list defaults to
  // 16-bit. Fractions drop toward zero, so 0.9 and 2.7 store 0 and 2.
  const std::vector<Case> cases = {
      {{0, 1, 2, 0, 2, 3}, "Uint16BufferAttribute", {0, 1, 2, 0, 2, 3}},
      {{0, 65535}, "Uint16BufferAttribute", {0, 65535}},
      {{65535.9, 3}, "Uint16BufferAttribute", {65535, 3}},
      {{0, 65536}, "Uint32BufferAttribute", {0, 65536}},
      {{70000, 1, 4000000000}, "Uint32BufferAttribute", {70000, 1, 4000000000}},
      {{}, "Uint16BufferAttribute", {}},
      {{0.9, 2.7}, "Uint16BufferAttribute", {0, 2}},
  };
  for (const Case& c : cases) {
    // Labels failures with the expected type and list length, since several cases share a type.
    SCOPED_TRACE(c.type + " of " + std::to_string(c.list.size()));
    BufferGeometry geometry;
    geometry.setIndex(c.list);
    ASSERT_NE(geometry.getIndex(), nullptr);
    EXPECT_EQ(geometry.getIndex()->type, c.type);
    EXPECT_EQ(geometry.getIndex()->itemSize(), 1);
    EXPECT_FALSE(geometry.getIndex()->normalized);
    EXPECT_EQ(geometry.getIndex()->count(), c.elements.size());
    for (size_t i = 0; i < c.elements.size(); ++i) EXPECT_EQ(geometry.getIndex()->getX(i)->toInt(), c.elements[i]);
  }

  BufferGeometry geometry;
  // Integer vectors go through the same width rule, so 70000 selects 32-bit here too.
  const std::vector<int64_t> integers{1, 2, 70000};
  geometry.setIndex(integers);
  EXPECT_EQ(geometry.index->type, "Uint32BufferAttribute");
  // Passing nullptr clears the index.
  geometry.setIndex(nullptr);
  EXPECT_EQ(geometry.index, nullptr);
  // A NaN entry cannot become an index and is rejected with invalid_argument.
  EXPECT_THROW(geometry.setIndex(std::vector<double>{1, std::nan("")}), std::invalid_argument);
  const auto attribute = std::make_shared<Uint16BufferAttribute>(terravox_gl::Uint16Array(3), 1);
  // An attribute passed in directly is stored as the same pointer, which the following equality
  // check confirms.
  geometry.setIndex(attribute);
  EXPECT_EQ(geometry.index, attribute);
}

TEST(BufferGeometry, AttributesKeepTheirOrderWhenReplaced) {
  BufferGeometry geometry;
  const auto firstPosition = floats({0, 0, 0}, 3);
  // setAttribute returns the geometry, so calls chain.
  geometry.setAttribute("position", firstPosition).setAttribute("normal", floats({0, 0, 1}, 3));
  const auto secondPosition = floats({1, 1, 1}, 3);
  // Replacing position swaps the stored pointer but leaves the key first in iteration order.
  geometry.setAttribute("position", secondPosition);
  EXPECT_EQ(attributeNames(geometry), (std::vector<std::string>{"position", "normal"}));
  EXPECT_EQ(geometry.getAttribute("position"), secondPosition);
  // An unknown name yields nullptr rather than throwing.
  EXPECT_EQ(geometry.getAttribute("uv"), nullptr);

  // addGroup takes an optional material index; groups are kept in call order.
  geometry.addGroup(0, 3, 1);
  geometry.addGroup(3, 6);
  ASSERT_EQ(geometry.groups.size(), 2u);
  EXPECT_EQ(geometry.groups[0].materialIndex, 1);
  EXPECT_EQ(geometry.groups[1].start, 3);
  EXPECT_EQ(geometry.groups[1].count, 6);
}

TEST(BufferGeometry, ScaleAndTransform) {
  BufferGeometry geometry;
  geometry.setAttribute("position", floats({1, 2, 3, -1, 0, 0.5}, 3));
  geometry.setAttribute("normal", floats({0, 0, 1, 0.6, 0.8, 0}, 3));
  geometry.setAttribute("uv", floats({0.5, 0.5, 1, 1}, 2));
  // Positions are multiplied component-wise and each changed attribute's version goes up by one;
  // normals come back unit length, and uv, which scale leaves alone, stays at version 0.
  geometry.scale(2, 2, 2);
  const auto& position = *geometry.getAttribute("position");
  expectVectorNear(Vector3().fromBufferAttribute(position, 0), 2, 4, 6, 0);
  expectVectorNear(Vector3().fromBufferAttribute(position, 1), -2, 0, 1, 0);
  EXPECT_EQ(position.version, 1);
  // (0.6, 0.8, 0) under a uniform scale, brought back to unit length, returns to itself within
  // 1e-7 for float rounding.
  expectVectorNear(Vector3().fromBufferAttribute(*geometry.getAttribute("normal"), 1), 0.6, 0.8, 0, 1e-7);
  EXPECT_EQ(geometry.getAttribute("normal")->version, 1);
  EXPECT_EQ(geometry.getAttribute("uv")->version, 0);

  // A non-uniform scale keeps normals perpendicular to the surface and unit long; tangents stay directions.
  BufferGeometry slanted;
  slanted.setAttribute("normal", floats({std::sqrt(0.5), std::sqrt(0.5), 0}, 3));
  slanted.setAttribute("tangent", floats({std::sqrt(0.5), -std::sqrt(0.5), 0}, 3));
  // With x scaled by 2 the tangent (√½, −√½, 0) becomes (2√½, −√½, 0), about (0.894, −0.447, 0) at
  // unit length, and the unit normal in the xy plane perpendicular to it is about (0.447, 0.894,
  // 0), which the checks below accept.
  slanted.scale(2, 1, 1);
  const Vector3 normal = Vector3().fromBufferAttribute(*slanted.getAttribute("normal"), 0);
  const Vector3 tangent = Vector3().fromBufferAttribute(*slanted.getAttribute("tangent"), 0);
  EXPECT_NEAR(normal.length(), 1, 1e-6);
  EXPECT_NEAR(tangent.length(), 1, 1e-6);
  EXPECT_NEAR(normal.dot(tangent), 0, 1e-6);
  // The tangent counts as changed, so its version moves to 1 like the normal's.
  EXPECT_EQ(slanted.getAttribute("tangent")->version, 1);
}

TEST(BufferGeometry, SetFromPoints) {
  BufferGeometry geometry;
  geometry.setAttribute("uv", floats({0, 0}, 2));
  const std::vector<Vector3> points{{1, 2, 3}, {4, 5, 6}};
  // setFromPoints writes a new three-wide position attribute and leaves other attributes such as
  // uv in place.
  geometry.setFromPoints(points);
  const auto position = std::dynamic_pointer_cast<Float32BufferAttribute>(geometry.getAttribute("position"));
  ASSERT_NE(position, nullptr);
  EXPECT_EQ(position->itemSize(), 3);
  // sublist(0) reads the whole Float32 array back as doubles, packed x, y, z per point.
  EXPECT_EQ(position->typedArray().sublist(0), (std::vector<double>{1, 2, 3, 4, 5, 6}));
  EXPECT_NE(geometry.getAttribute("uv"), nullptr);

  const std::vector<Vector2> flat{{1, 2}, {3, 4}};
  // Two-dimensional points get z = 0 and replace the previous positions.
  geometry.setFromPoints(flat);
  EXPECT_EQ(
      std::dynamic_pointer_cast<Float32BufferAttribute>(geometry.getAttribute("position"))->typedArray().sublist(0),
      (std::vector<double>{1, 2, 0, 3, 4, 0}));
}

TEST(BufferGeometry, CloneCopiesDataAndSharesUserData) {
  BufferGeometry source;
  source.type = "BoxGeometry";
  source.parameters = platform::ValueMap{{"width", 1}};
  source.name = "box";
  source.setIndex(std::vector<double>{0, 1, 2});
  source.setAttribute("position", floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, 3));
  source.setAttribute("uv", floats({0, 0, 1, 0, 0, 1}, 2));
  source.morphAttributes.set("position", {floats({0, 0, 1, 0, 0, 1, 0, 0, 1}, 3)});
  source.morphTargetsRelative = true;
  source.addGroup(0, 3, 0);
  source.addGroup(3, 3, 1);
  source.drawRange = {1, 2};
  (*source.userData)["k"] = 1;

  // clone yields a plain BufferGeometry: type goes back to the base name and parameters are
  // dropped, while name, index, attributes, morph targets, groups and draw range are copied into
  // new objects with equal contents.
  const std::shared_ptr<BufferGeometry> clone = source.clone();
  EXPECT_EQ(clone->type, "BufferGeometry");
  EXPECT_FALSE(clone->parameters.has_value());
  EXPECT_NE(clone->id, source.id);
  EXPECT_NE(clone->uuid, source.uuid);
  EXPECT_EQ(clone->name, "box");
  ASSERT_NE(clone->index, nullptr);
  EXPECT_NE(clone->index, source.index);
  EXPECT_EQ(clone->index->type, "Uint16BufferAttribute");
  // Contents are compared through toJSON because the pointers differ.
  EXPECT_EQ(clone->index->toJSON(), source.index->toJSON());
  EXPECT_EQ(attributeNames(*clone), (std::vector<std::string>{"position", "uv"}));
  for (const char* name : {"position", "uv"}) {
    EXPECT_NE(clone->getAttribute(name), source.getAttribute(name));
    EXPECT_EQ(clone->getAttribute(name)->toJSON(), source.getAttribute(name)->toJSON());
  }
  ASSERT_NE(clone->morphAttributes.find("position"), nullptr);
  ASSERT_EQ(clone->morphAttributes.find("position")->size(), 1u);
  // Morph targets are cloned per entry, so the clone's first position target is a different
  // object.
  EXPECT_NE((*clone->morphAttributes.find("position"))[0], (*source.morphAttributes.find("position"))[0]);
  EXPECT_TRUE(clone->morphTargetsRelative);
  ASSERT_EQ(clone->groups.size(), 2u);
  EXPECT_EQ(clone->groups[1].start, 3);
  EXPECT_EQ(clone->groups[1].materialIndex, 1);
  EXPECT_EQ(clone->drawRange.start, 1);
  EXPECT_EQ(clone->drawRange.count, 2);
  // The user data map is shared, as the format always had it.
  EXPECT_EQ(clone->userData, source.userData);

  // Copying adds to what is there and keeps the receiver's identity.
  BufferGeometry target;
  target.setAttribute("color", floats({1, 1, 1}, 3));
  target.addGroup(9, 9, 9);
  const int64_t id = target.id;
  target.copy(source);
  // The copied names follow the receiver's own, and source's two groups are appended to the
  // receiver's one, giving three.
  EXPECT_EQ(attributeNames(target), (std::vector<std::string>{"color", "position", "uv"}));
  EXPECT_EQ(target.groups.size(), 3u);
  EXPECT_EQ(target.id, id);

  // Copying into itself ends and duplicates the groups.
  source.copy(source);
  // Source's own two groups are appended onto themselves, giving four; attribute names stay the
  // same because setting an existing name keeps its slot.
  EXPECT_EQ(source.groups.size(), 4u);
  EXPECT_EQ(attributeNames(source), (std::vector<std::string>{"position", "uv"}));
}

// Loaded models carry 32-bit indices, quantised attributes and interleaved buffers; all of them clone.
TEST(BufferGeometry, CloneWorksForEveryAttributeKind) {
  BufferGeometry source;
  // 70000 forces a 32-bit index.
  source.setIndex(std::vector<double>{0, 70000, 2});
  // Normalized 8-bit normals and signed 16-bit uv2 cover the quantised attribute types.
  source.setAttribute("normal",
                      std::make_shared<Int8BufferAttribute>(terravox_gl::Int8Array::from({0, 0, 127}), 3, true));
  source.setAttribute("uv2", std::make_shared<Int16BufferAttribute>(terravox_gl::Int16Array::from({1, -2}), 2));
  // One interleaved buffer with stride 5 holds four vertices; position reads three numbers at
  // offset 0 and uv two at offset 3.
  const auto buffer = std::make_shared<InterleavedBuffer>(
      Float32Array::from({0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1, 1, 0, 1, 0, 0, 1}), 5);
  source.setAttribute("position", std::make_shared<InterleavedBufferAttribute>(buffer, 3, 0));
  source.setAttribute("uv", std::make_shared<InterleavedBufferAttribute>(buffer, 2, 3));

  const std::shared_ptr<BufferGeometry> clone = source.clone();
  EXPECT_EQ(clone->index->type, "Uint32BufferAttribute");
  // The index is one number wide, so getY has no value.
  EXPECT_EQ(clone->index->getY(0), std::nullopt);
  EXPECT_EQ(clone->index->getX(1)->toInt(), 70000);
  EXPECT_EQ(clone->getAttribute("normal")->type, "Int8BufferAttribute");
  EXPECT_TRUE(clone->getAttribute("normal")->normalized);
  // The second component of the first uv2 item is -2, so signedness survives the clone.
  EXPECT_EQ(clone->getAttribute("uv2")->getY(0)->toInt(), -2);

  const auto position = clone->getAttribute("position");
  const auto uv = clone->getAttribute("uv");
  ASSERT_NE(position->data(), nullptr);
  // The two attributes of one buffer still share one (new) buffer.
  EXPECT_EQ(position->data(), uv->data());
  EXPECT_NE(position->data(), buffer);
  // Vertex 2's uv starts at element 2 × 5 + 3 = 13 of the buffer, which holds 1.
  EXPECT_EQ(uv->getX(2)->toDouble(), 1);
  position->setXYZ(0, 5, 5, 5);
  // Writing through the clone's position leaves the source buffer at 0, so the interleaved data
  // was copied, not shared.
  EXPECT_EQ(buffer->array().numberAt(0), 0);
}

TEST(BufferGeometry, Json) {
  BufferGeometry empty;
  // An empty geometry emits only metadata, uuid, type and data, with data holding an empty
  // attributes map.
  platform::ValueMap json = empty.toJSON();
  EXPECT_EQ(json.keys(), (std::vector<std::string>{"metadata", "uuid", "type", "data"}));
  EXPECT_EQ(platform::Value(json.at("metadata")).toJson(),
            R"({"version":4.5,"type":"BufferGeometry","generator":"BufferGeometry.toJSON"})");
  EXPECT_EQ(json.at("data").toJson(), R"({"attributes":{}})");

  BufferGeometry full;
  full.name = "tri";
  (*full.userData)["k"] = "v";
  full.setAttribute("position", floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, 3));
  full.setAttribute("normal", floats({0, 0, 1, 0, 0, 1, 0, 0, 1}, 3));
  full.setIndex(std::vector<double>{0, 1, 2});
  full.addGroup(0, 3, 0);
  json = full.toJSON();
  // name and userData appear only when set, between type and data.
  EXPECT_EQ(json.keys(), (std::vector<std::string>{"metadata", "uuid", "type", "name", "userData", "data"}));
  const platform::ValueMap& data = json.at("data").asMap();
  // The data keys follow the order attributes, index, groups; the index is written with its
  // typed-array name and values.
  EXPECT_EQ(data.keys(), (std::vector<std::string>{"attributes", "index", "groups"}));
  EXPECT_EQ(data.at("attributes").asMap().keys(), (std::vector<std::string>{"position", "normal"}));
  EXPECT_EQ(data.at("index").toJson(), R"({"type":"Uint16Array","array":[0,1,2]})");
  EXPECT_EQ(data.at("groups").toJson(), R"([{"start":0,"count":3,"materialIndex":0}])");

  BufferGeometry generated;
  generated.type = "PlaneGeometry";
  generated.parameters = platform::ValueMap{{"width", 2}, {"height", 1.5}, {"unused", nullptr}};
  generated.setAttribute("position", floats({0, 0, 0}, 3));
  json = generated.toJSON();
  // With parameters present, the data section is left out and each non-null parameter becomes a
  // top-level key; the null entry unused is dropped.
  EXPECT_EQ(json.keys(), (std::vector<std::string>{"metadata", "uuid", "type", "width", "height"}));
}

TEST(BufferGeometry, DisposePrintsAndRaisesEveryTime) {
  BufferGeometry geometry;
  int disposed = 0;
  geometry.addEventListener("dispose", [&](Event& event) {
    ++disposed;
    EXPECT_EQ(event.target, &geometry);
  });
  platform::Console::Capture capture;
  // Each dispose call prints one console line and dispatches a dispose event with the geometry as
  // target, with nothing stopping a second call.
  geometry.dispose();
  geometry.dispose();
  EXPECT_EQ(disposed, 2);
  EXPECT_EQ(capture.lines(),
            (std::vector<std::string>{" BufferGeometry dispose ........... ", " BufferGeometry dispose ........... "}));
}

}  // namespace
}  // namespace terravox::engine
