/*
 * Exercises typed buffer attributes and interleaved buffers through their item accessors, which
 * give an empty optional or throw out_of_range rather than read or write outside an item or the
 * array. ramp and quad give known contents: in ramp element i holds i, and quad packs four records
 * of position then uv with stride 5, so an interleaved element index is item · 5 + offset +
 * component. Further tests cover version counting, copy and clone across the seven typed-array
 * kinds, JSON output, matrix transforms checked against glm, reading items into vectors, and
 * WeakMap keys.
 */
#include "terravox/engine/core/BufferAttribute.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/Console.h"
#include "support/MathTestSupport.h"
#include "terravox/engine/WeakMap.h"
#include "terravox/engine/core/Float32BufferAttribute.h"
#include "terravox/engine/core/Int16BufferAttribute.h"
#include "terravox/engine/core/Int32BufferAttribute.h"
#include "terravox/engine/core/Int8BufferAttribute.h"
#include "terravox/engine/core/InterleavedBuffer.h"
#include "terravox/engine/core/InterleavedBufferAttribute.h"
#include "terravox/engine/core/Uint16BufferAttribute.h"
#include "terravox/engine/core/Uint32BufferAttribute.h"
#include "terravox/engine/core/Uint8BufferAttribute.h"
#include "terravox/engine/math/Matrix3.h"
#include "terravox/engine/math/Matrix4.h"
#include "terravox/engine/math/Vector2.h"
#include "terravox/engine/math/Vector3.h"
#include "terravox/engine/math/Vector4.h"

namespace terravox::engine {
namespace {

using terravox_gl::Float32Array;
using terravox_test::expectSameNumber;
using terravox_test::expectVectorNear;

// 0, 1, 2, ... n - 1 as floats.
Float32Array ramp(size_t n) {
  Float32Array array(n);
  for (size_t i = 0; i < n; ++i) array[i] = static_cast<double>(i);
  return array;
}

// The sprites' unit quad: four records of x, y, z, u, v.
std::shared_ptr<InterleavedBuffer> quad() {
  return std::make_shared<InterleavedBuffer>(
      Float32Array::from({-0.5, -0.5, 0, 0, 0, 0.5, -0.5, 0, 1, 0, 0.5, 0.5, 0, 1, 1, -0.5, 0.5, 0, 0, 1}), 5);
}

TEST(BufferAttribute, CountTruncatesAndReadsStopAtTheItemAndTheArray) {
  // Ten elements at three per item make count 3 (10 / 3 truncated); element 9 is left as a partial
  // fourth item.
  Float32BufferAttribute attribute(ramp(10), 3);
  EXPECT_EQ(attribute.type, "Float32BufferAttribute");
  EXPECT_EQ(attribute.count(), 3u);
  EXPECT_EQ(attribute.length(), 3u);
  EXPECT_EQ(attribute.itemSize(), 3);
  EXPECT_FALSE(attribute.normalized);
  EXPECT_EQ(attribute.usage, 35044);
  // A plain attribute has no shared data buffer, unlike an interleaved one whose data() is its
  // buffer.
  EXPECT_EQ(attribute.data(), nullptr);
  // The partial last item: its first element exists, the others do not.
  expectSameNumber(*attribute.getX(3), 9.0);
  EXPECT_FALSE(attribute.getY(3).has_value());
  // A fourth component of a three-component item is not the next item's x.
  EXPECT_FALSE(attribute.getW(0).has_value());
  expectSameNumber(*attribute.getZ(1), 5.0);
  // getAt indexes the flat array, ignoring item boundaries.
  expectSameNumber(*attribute.getAt(9), 9.0);
  EXPECT_FALSE(attribute.getAt(10).has_value());
  // The element index item · 3 overflows size_t here; the read must still come back empty.
  EXPECT_FALSE(attribute.getX(size_t(-1) / 2).has_value());
  // Where the getters return empty, requireComponent throws: component 1 of item 3 is element 10,
  // past the array.
  EXPECT_THROW(attribute.requireComponent(3, 1), std::out_of_range);

  Uint16BufferAttribute index(terravox_gl::Uint16Array::from({7, 65535}), 1);
  // The full 16-bit range reads back as an integer.
  expectSameNumber(*index.getX(1), int64_t{65535});

  // An item size of 0 is refused.
  EXPECT_THROW(Float32BufferAttribute(ramp(3), 0), std::invalid_argument);
}

TEST(BufferAttribute, WritesStayInsideTheItemAndTheArray) {
  Float32BufferAttribute attribute(Float32Array(8), 4);
  attribute.setX(1, 1.5).setY(1, 2.5).setZ(1, 3.5).setW(1, 4.5);
  attribute.setXYZ(0, 0.1, 0.2, 0.3);
  // Storage is 32-bit float, so 0.1 reads back as 0.10000000149011612.
  EXPECT_EQ(attribute.typedArray().sublist(0), (std::vector<double>{0.10000000149011612, 0.20000000298023224,
                                                                    0.30000001192092896, 0, 1.5, 2.5, 3.5, 4.5}));
  attribute.setXYZW(0, 9, 8, 7, 6);
  EXPECT_EQ(attribute.typedArray().sublist(0, 4), (std::vector<double>{9, 8, 7, 6}));
  // Item 2 of an eight-element, four-wide attribute starts at element 8, past the end.
  EXPECT_THROW(attribute.setXYZ(2, 1, 1, 1), std::out_of_range);
  EXPECT_THROW(attribute.setX(2, 1), std::out_of_range);

  Float32BufferAttribute three(Float32Array(7), 3);
  // w is component 3, outside a three-wide item even though element 3 exists.
  EXPECT_THROW(three.setW(0, 1), std::out_of_range);
  EXPECT_THROW(three.setXYZW(0, 1, 1, 1, 1), std::out_of_range);
  // The partial last item has room for x only; a write that does not fit writes nothing.
  EXPECT_THROW(three.setXYZ(2, 5, 5, 5), std::out_of_range);
  EXPECT_EQ(three.typedArray()[6], 0);
  three.setX(2, 5);
  EXPECT_EQ(three.typedArray()[6], 5);

  Uint8BufferAttribute bytes(terravox_gl::Uint8Array(2), 1);
  bytes.setX(0, 257).setX(1, -1);
  // Integer arrays wrap writes modulo 256: 257 stores 1 and -1 stores 255.
  EXPECT_EQ(bytes.typedArray().sublist(0), (std::vector<int64_t>{1, 255}));
}

TEST(BufferAttribute, EveryUpdateRaisesTheVersion) {
  Float32BufferAttribute attribute(ramp(3), 3);
  attribute.setNeedsUpdate(true);
  attribute.setNeedsUpdate(true);
  // Each setNeedsUpdate(true) adds one to the version.
  EXPECT_EQ(attribute.version, 2);

  const auto buffer = quad();
  InterleavedBufferAttribute position(buffer, 3, 0);
  InterleavedBufferAttribute uv(buffer, 2, 3);
  position.setNeedsUpdate(true);
  uv.setNeedsUpdate(true);
  // Interleaved attributes forward the update to their shared buffer: two calls raise the buffer
  // to 2 while both attributes stay at 0.
  EXPECT_EQ(position.version, 0);
  EXPECT_EQ(uv.version, 0);
  EXPECT_EQ(buffer->version, 2);
}

TEST(BufferAttribute, InterleavedReadsUseStrideAndOffset) {
  const auto buffer = quad();
  EXPECT_EQ(buffer->count(), 4u);
  EXPECT_EQ(buffer->type, "InterleavedBuffer");
  EXPECT_EQ(buffer->uuid.size(), 36u);
  // 22 elements at stride 5 give 4 whole records; the last 2 elements are ignored.
  EXPECT_EQ(InterleavedBuffer(Float32Array(22), 5).count(), 4u);
  // A stride of 0 is refused.
  EXPECT_THROW(InterleavedBuffer(Float32Array(5), 0), std::invalid_argument);

  InterleavedBufferAttribute position(buffer, 3, 0);
  InterleavedBufferAttribute uv(buffer, 2, 3);
  EXPECT_EQ(uv.type, "InterleavedBufferAttribute");
  EXPECT_EQ(uv.count(), 4u);
  EXPECT_EQ(&uv.array(), &buffer->array());
  EXPECT_EQ(uv.data(), buffer);
  EXPECT_EQ(uv.offset(), 3);
  // Item 2 of the uv attribute: elements 13 and 14.
  expectSameNumber(*uv.getX(2), 1.0);
  expectSameNumber(*uv.getY(2), 1.0);
  // Item 3 of position is elements 15 and 16.
  expectSameNumber(*position.getX(3), -0.5);
  expectSameNumber(*position.getY(3), 0.5);
  EXPECT_FALSE(uv.getZ(0).has_value());
  EXPECT_FALSE(position.getX(4).has_value());

  position.setXYZ(1, 7, 8, 9);
  // Item 1 of position starts at element 5, so the write fills elements 5 to 7.
  EXPECT_EQ(buffer->array().numberAt(5), 7);
  EXPECT_EQ(buffer->array().numberAt(7), 9);
  EXPECT_EQ(buffer->array().numberAt(8), 1);  // the uv of that record is untouched
  EXPECT_THROW(position.setXYZ(4, 0, 0, 0), std::out_of_range);
  // uv is two wide, so a three-component write is refused.
  EXPECT_THROW(uv.setXYZ(0, 0, 0, 0), std::out_of_range);

  // Offset 3 plus three components would run past stride 5 into the next record.
  EXPECT_THROW(InterleavedBufferAttribute(buffer, 3, 3), std::invalid_argument);
  EXPECT_THROW(InterleavedBufferAttribute(nullptr, 3, 0), std::invalid_argument);
}

TEST(BufferAttribute, CopyNeverLeavesCountBeyondTheArray) {
  Float32BufferAttribute shorter(Float32Array(6), 3);
  Float32BufferAttribute longer(ramp(12), 3);
  longer.name = "position";
  longer.normalized = true;
  longer.usage = 35048;
  shorter.version = 3;
  // copy takes only as many elements as the destination holds, six of twelve, so count becomes 2;
  // name and normalized come across, while usage keeps 35044 and version keeps 3.
  shorter.copy(longer);
  EXPECT_EQ(shorter.typedArray().sublist(0), (std::vector<double>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(shorter.count(), 2u);
  EXPECT_EQ(shorter.name, "position");
  EXPECT_TRUE(shorter.normalized);
  EXPECT_EQ(shorter.usage, 35044);
  EXPECT_EQ(shorter.version, 3);

  Float32BufferAttribute wide(Float32Array(12), 4);
  // The copy adopts the source's item size of 2, and its six elements give count 3; element 6 of
  // the larger array keeps its zero.
  wide.copy(Float32BufferAttribute(ramp(6), 2));
  EXPECT_EQ(wide.itemSize(), 2);
  EXPECT_EQ(wide.count(), 3u);
  EXPECT_EQ(wide.typedArray().sublist(0, 7), (std::vector<double>{0, 1, 2, 3, 4, 5, 0}));

  Uint16BufferAttribute integers(terravox_gl::Uint16Array(3), 1);
  // A float source is refused by an integer attribute, which keeps its own kind.
  EXPECT_THROW(integers.copy(longer), std::invalid_argument);
  EXPECT_EQ(integers.type, "Uint16BufferAttribute");
}

// Every kind clones into its own kind with its own copy of the data.
TEST(BufferAttribute, ClonesKeepTheirKind) {
  struct Case {
    std::function<std::shared_ptr<BufferAttribute>()> make;
    std::string type;
    std::string arrayType;
  };
  const std::vector<Case> cases = {
      {[] {
         return std::make_shared<Float32BufferAttribute>(Float32Array::from({1.5, -2, 3}), 1);
       },
       "Float32BufferAttribute", "Float32Array"},
      {[] {
         return std::make_shared<Uint8BufferAttribute>(terravox_gl::Uint8Array::from({1, 200, 3}), 1);
       },
       "Uint8BufferAttribute", "Uint8Array"},
      {[] {
         return std::make_shared<Uint16BufferAttribute>(terravox_gl::Uint16Array::from({1, 60000, 3}), 1);
       },
       "Uint16BufferAttribute", "Uint16Array"},
      {[] {
         return std::make_shared<Uint32BufferAttribute>(terravox_gl::Uint32Array::from({1, 70000, 3}), 1);
       },
       "Uint32BufferAttribute", "Uint32Array"},
      {[] {
         return std::make_shared<Int8BufferAttribute>(terravox_gl::Int8Array::from({1, -100, 3}), 1);
       },
       "Int8BufferAttribute", "Int8Array"},
      {[] {
         return std::make_shared<Int16BufferAttribute>(terravox_gl::Int16Array::from({1, -30000, 3}), 1);
       },
       "Int16BufferAttribute", "Int16Array"},
      {[] {
         return std::make_shared<Int32BufferAttribute>(terravox_gl::Int32Array::from({1, -70000, 3}), 1);
       },
       "Int32BufferAttribute", "Int32Array"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const std::shared_ptr<BufferAttribute> source = c.make();
    source->name = "data";
    source->normalized = true;
    source->setNeedsUpdate(true);
    const auto clone = std::dynamic_pointer_cast<BufferAttribute>(source->clone());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->type, c.type);
    EXPECT_EQ(clone->array().typeName(), c.arrayType);
    // Arrays are compared through JSON, which covers values like 60000 and -70000 that need the
    // full width of their kind.
    EXPECT_EQ(clone->toJSON().at("array"), source->toJSON().at("array"));
    EXPECT_EQ(clone->name, "data");
    EXPECT_TRUE(clone->normalized);
    // The clone starts at version 0 although the source was raised to 1.
    EXPECT_EQ(clone->version, 0);
    EXPECT_EQ(clone->count(), 3u);
    // Different data pointers show that the clone has its own storage.
    EXPECT_NE(clone->array().data(), source->array().data());
    EXPECT_NE(clone->uniqueId(), source->uniqueId());
  }
}

TEST(BufferAttribute, InterleavedClones) {
  const auto buffer = quad();
  buffer->usage = 35048;
  InterleavedBufferAttribute uv(buffer, 2, 3);
  uv.name = "uv";
  const auto clone = std::dynamic_pointer_cast<InterleavedBufferAttribute>(uv.clone());
  ASSERT_NE(clone, nullptr);
  // Cloning an interleaved attribute gives it a buffer of its own with a fresh uuid and the same
  // stride and usage.
  EXPECT_NE(clone->data(), buffer);
  EXPECT_NE(clone->data()->uuid, buffer->uuid);
  EXPECT_EQ(clone->data()->stride(), 5);
  EXPECT_EQ(clone->data()->usage, 35048);
  EXPECT_EQ(clone->offset(), 3);
  EXPECT_EQ(clone->itemSize(), 2);
  EXPECT_EQ(clone->name, "uv");
  expectSameNumber(*clone->getX(2), 1.0);
  // Element 13 is uv item 2's x; writing it in the clone leaves the source at 1.
  clone->data()->array().setNumberAt(13, 0.25);
  expectSameNumber(*uv.getX(2), 1.0);
  // Too wide for a two-component item.
  EXPECT_THROW(clone->setXYZW(0, 0, 0, 0, 0), std::out_of_range);
}

TEST(BufferAttribute, Json) {
  Float32BufferAttribute attribute(Float32Array::from({0.5, 1, 2}), 3);
  platform::ValueMap json = attribute.toJSON();
  EXPECT_EQ(json.keys(), (std::vector<std::string>{"itemSize", "type", "array", "normalized"}));
  EXPECT_EQ(platform::Value(json).toJson(),
            R"({"itemSize":3,"type":"Float32Array","array":[0.5,1.0,2.0],"normalized":false})");

  attribute.name = "position";
  attribute.updateRange.count = 6;
  json = attribute.toJSON();
  // name and updateRange appear only once set, after the four fixed keys.
  EXPECT_EQ(json.keys(), (std::vector<std::string>{"itemSize", "type", "array", "normalized", "name", "updateRange"}));
  EXPECT_EQ(platform::Value(json.at("updateRange")).toJson(), R"({"offset":0,"count":6})");

  Uint16BufferAttribute index(terravox_gl::Uint16Array::from({0, 1, 2}), 1);
  // Integer arrays serialise without a fractional part, while floats carry ".0".
  EXPECT_EQ(index.toJSON().at("array").toJson(), "[0,1,2]");

  InterleavedBufferAttribute uv(quad(), 2, 3);
  uv.name = "uv";
  platform::Console::Capture capture;
  json = uv.toJSON();
  EXPECT_EQ(capture.lines(),
            (std::vector<std::string>{"ENGINE.InterleavedBufferAttribute.toJSON(): Serializing an interlaved buffer "
                                      "attribute will deinterleave buffer data!."}));
  // Only the attribute's own components are written: the uv pairs from elements 3 and 4 of each
  // record, eight values in all.
  EXPECT_EQ(platform::Value(json).toJson(),
            R"({"itemSize":2,"type":"Float32Array","array":[0.0,0.0,1.0,0.0,1.0,1.0,0.0,1.0],"normalized":false})");
}

TEST(BufferAttribute, TransformsMatchGlm) {
  terravox_test::RandomSource random(5);
  Float32BufferAttribute points(Float32Array(30), 3);
  for (size_t i = 0; i < 10; ++i) {
    const Vector3 p = random.vector(-10, 10);
    points.setXYZ(i, p.x, p.y, p.z);
  }
  Matrix4 m;
  // The non-uniform scale 1, 2, 3 makes the normalisation of directions matter.
  m.compose(random.vector(-3, 3), random.unitQuaternion(), Vector3(1, 2, 3));
  const glm::dmat4 reference = terravox_test::toGlm(m);
  std::vector<glm::dvec3> before;
  for (size_t i = 0; i < 10; ++i) {
    before.emplace_back(points.getX(i)->toDouble(), points.getY(i)->toDouble(), points.getZ(i)->toDouble());
  }

  Float32BufferAttribute directions(Float32Array(30), 3);
  directions.copy(points);
  points.applyMatrix4(m);
  // Directions take only the 3x3 part of the matrix and are normalised, matching the glm reference
  // below.
  directions.transformDirection(m);
  for (size_t i = 0; i < 10; ++i) {
    const glm::dvec3 moved = glm::dvec3(reference * glm::dvec4(before[i], 1));
    const glm::dvec3 turned = glm::normalize(glm::dmat3(reference) * before[i]);
    // Points keep a looser tolerance since translated float positions reach the tens.
    expectVectorNear(Vector3().fromBufferAttribute(points, i), moved.x, moved.y, moved.z, 1e-4);
    expectVectorNear(Vector3().fromBufferAttribute(directions, i), turned.x, turned.y, turned.z, 1e-6);
  }

  Float32BufferAttribute normals(Float32Array::from({0, 0, 1, 0.6, 0.8, 0, 0, 0, 0}), 3);
  normals.applyNormalMatrix(Matrix3());
  expectVectorNear(Vector3().fromBufferAttribute(normals, 0), 0, 0, 1, 0);
  expectVectorNear(Vector3().fromBufferAttribute(normals, 1), 0.6, 0.8, 0, 1e-7);
  // The zero vector at item 2 is expected to come out NaN.
  EXPECT_TRUE(std::isnan(normals.getX(2)->toDouble()));

  // On an interleaved attribute only its own components move.
  const auto buffer = quad();
  InterleavedBufferAttribute position(buffer, 3, 0);
  // Only x, y and z of each record move: x of record 0 goes from -0.5 to 9.5, while elements 3 and
  // 9 hold uv values and stay 0.
  position.applyMatrix4(Matrix4().makeTranslation(10, 0, 0));
  expectSameNumber(*position.getX(0), 9.5);
  expectSameNumber(buffer->array().numberAt(3), 0.0);
  expectSameNumber(buffer->array().numberAt(9), 0.0);

  Float32BufferAttribute uvs(Float32Array(4), 2);
  // applyMatrix4 refuses a two-component attribute.
  EXPECT_THROW(uvs.applyMatrix4(m), std::out_of_range);
}

TEST(BufferAttribute, VectorsReadItems) {
  Float32BufferAttribute three(ramp(7), 3);
  Vector3 v(-1, -1, -1);
  v.fromBufferAttribute(three, 1);
  expectVectorNear(v, 3, 4, 5, 0);
  v.set(-1, -1, -1);
  // Item 2 of a seven-element, three-wide attribute has only its x.
  EXPECT_THROW(v.fromBufferAttribute(three, 2), std::out_of_range);
  EXPECT_EQ(v.x, 6);  // read before the missing component
  EXPECT_EQ(v.y, -1);

  Vector4 four;
  four.fromBufferAttribute(three, 0);
  expectSameNumber(four.z, 2.0);
  // A three-wide item fills w with the integer 0.
  expectSameNumber(four.w, int64_t{0});
  Float32BufferAttribute withW(ramp(8), 4);
  four.fromBufferAttribute(withW, 1);
  expectSameNumber(four.w, 7.0);
  Uint16BufferAttribute skinIndex(terravox_gl::Uint16Array::from({1, 2, 3, 4}), 4);
  four.fromBufferAttribute(skinIndex, 0);
  // Integer attributes read into integer components.
  expectSameNumber(four.x, int64_t{1});
  expectSameNumber(four.w, int64_t{4});

  Vector2 uv;
  uv.fromBufferAttribute(InterleavedBufferAttribute(quad(), 2, 3), 2);
  EXPECT_EQ(uv.x, 1);
  EXPECT_EQ(uv.y, 1);
  // Vector2 refuses a four-wide attribute, while Vector4 above accepted a three-wide one.
  EXPECT_THROW(uv.fromBufferAttribute(skinIndex, 0), std::invalid_argument);
}

TEST(BufferAttribute, WeakMapEntriesGoWithTheAttribute) {
  WeakMap<BaseBufferAttribute, int> cache;
  auto attribute = std::make_shared<Float32BufferAttribute>(ramp(3), 3);
  auto buffer = quad();
  WeakMap<InterleavedBuffer, int> buffers;
  cache.set(*attribute, 1);
  buffers.set(*buffer, 2);
  EXPECT_TRUE(cache.contains(*attribute));
  const auto other = std::make_shared<Float32BufferAttribute>(ramp(3), 3);
  // Keys match by object identity: an attribute with equal contents is not found.
  EXPECT_FALSE(cache.contains(*other));
  attribute.reset();
  buffer.reset();
  // After the earlier keys are released, the map still stores and returns values for another key.
  cache.set(*other, 3);
  EXPECT_EQ(*cache.get(*other), 3);
}

}  // namespace
}  // namespace terravox::engine
