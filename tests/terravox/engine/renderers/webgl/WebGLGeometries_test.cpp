/*
 * Tests how geometries, their attributes and wireframe indices reach a recording GL context
 * through the GeometryManagers fixture, which joins the object, attribute, geometry, binding-state
 * and info managers around one fake context. Each test drives the managers in the order a renderer
 * would, then compares the recorded call texts and the info memory counts. The recording context
 * hands out buffer and vertex-array ids from 1 in creation order, so the expected texts name
 * objects by that order.
 */
#include "terravox/engine/renderers/webgl/WebGLGeometries.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GeometryManagers.h"
#include "terravox/engine/core/Int16BufferAttribute.h"
#include "terravox/engine/core/Int32BufferAttribute.h"
#include "terravox/engine/core/Int8BufferAttribute.h"
#include "terravox/engine/core/InterleavedBuffer.h"
#include "terravox/engine/core/InterleavedBufferAttribute.h"
#include "terravox/engine/core/Uint16BufferAttribute.h"
#include "terravox/engine/core/Uint32BufferAttribute.h"
#include "terravox/engine/core/Uint8BufferAttribute.h"
#include "terravox/engine/materials/MeshBasicMaterial.h"
#include "terravox/engine/objects/Mesh.h"
#include "terravox_gl/native_array/Int16Array.h"
#include "terravox_gl/native_array/Int32Array.h"
#include "terravox_gl/native_array/Int8Array.h"
#include "terravox_gl/native_array/Uint16Array.h"
#include "terravox_gl/native_array/Uint32Array.h"
#include "terravox_gl/native_array/Uint8Array.h"

namespace terravox::engine {
namespace {

using Calls = std::vector<std::string>;
using webgl_test::floats;
using webgl_test::GeometryManagers;
using webgl_test::pointsGeometry;

// Target for vertex data; the element-array target below is used for index buffers such as the
// wireframe index.
constexpr int kArrayBuffer = 34962;
constexpr int kElementArrayBuffer = 34963;

TEST(WebGLObjectsTest, AGeometryIsUploadedOncePerFrameHoweverManyObjectsShareIt) {
  GeometryManagers m;
  // Three points hold 9 floats, so the first upload is 9 × 4 = 36 bytes.
  const auto geometry = pointsGeometry(3);
  Mesh first(geometry);
  Mesh second(geometry);

  m.objects.update(first);
  // The second mesh shares the geometry, so its update adds nothing: the list holds a single
  // create, bind and full upload.
  m.objects.update(second);
  EXPECT_EQ(m.gl.callTexts(), (Calls{"createBuffer()", "bindBuffer(34962, 1)", "bufferData(34962, 36, Float32Array(9), 35044)"}));
  EXPECT_EQ(m.info.memory.geometries, 1);

  // A change within the frame waits for the next frame, and then the whole array goes again into the old storage.
  m.gl.clearCalls();
  // The change is marked inside the frame already handled, so the update of the second mesh
  // records no call.
  geometry->getAttribute("position")->setNeedsUpdate(true);
  m.objects.update(second);
  EXPECT_TRUE(m.gl.calls().empty());
  // reset starts a new frame, and only then does the pending change go out, as bufferSubData from
  // offset 0 over all 36 bytes of the existing buffer 1.
  m.info.reset();
  m.objects.update(first);
  m.objects.update(second);
  EXPECT_EQ(m.gl.callTexts(), (Calls{"bindBuffer(34962, 1)", "bufferSubData(34962, 0, Float32Array(9), 0, 36)"}));

  // Nothing changed: nothing is sent.
  m.gl.clearCalls();
  m.info.reset();
  m.objects.update(first);
  EXPECT_TRUE(m.gl.calls().empty());
}

TEST(WebGLAttributesTest, AnArrayWhoseLengthChangedGetsNewStorage) {
  GeometryManagers m;
  const auto position = floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, 3);
  m.attributes.update(*position, kArrayBuffer);
  m.gl.clearCalls();

  // Swapping in a 12-float array changes the length from 9, so the next update reallocates with
  // bufferData (12 × 4 = 48 bytes) in the same buffer 1 instead of a partial write.
  static_cast<terravox_gl::Float32Array&>(position->array()) = terravox_gl::Float32Array(12);
  position->setNeedsUpdate(true);
  m.attributes.update(*position, kArrayBuffer);
  EXPECT_EQ(m.gl.callTexts(), (Calls{"bindBuffer(34962, 1)", "bufferData(34962, 48, Float32Array(12), 35044)"}));

  // The new length is now the allocated one.
  m.gl.clearCalls();
  position->setNeedsUpdate(true);
  m.attributes.update(*position, kArrayBuffer);
  EXPECT_EQ(m.gl.callTexts(), (Calls{"bindBuffer(34962, 1)", "bufferSubData(34962, 0, Float32Array(12), 0, 48)"}));
}

// The GL element type and size come from the attribute's type string: a Uint16 array retagged as a
// plain BufferAttribute is uploaded as float, 4 bytes per element.
TEST(WebGLAttributesTest, TheElementTypeFollowsTheAttributeKindNotItsArray) {
  struct Case {
    std::shared_ptr<BaseBufferAttribute> attribute;
    int type;
    int bytesPerElement;
  };
  auto retagged = std::make_shared<Uint16BufferAttribute>(terravox_gl::Uint16Array(3), 1);
  retagged->type = "BufferAttribute";
  // Each case pairs an attribute with its expected type value and bytes per element; the first is
  // a float attribute from the floats helper.
  const std::vector<Case> cases = {
      {floats({1, 2, 3}, 1), 5126, 4},
      {std::make_shared<Uint32BufferAttribute>(terravox_gl::Uint32Array(3), 1), 5125, 4},
      {std::make_shared<Int32BufferAttribute>(terravox_gl::Int32Array(3), 1), 5124, 4},
      {std::make_shared<Uint16BufferAttribute>(terravox_gl::Uint16Array(3), 1), 5123, 2},
      {std::make_shared<Int16BufferAttribute>(terravox_gl::Int16Array(3), 1), 5122, 2},
      {std::make_shared<Uint8BufferAttribute>(terravox_gl::Uint8Array(3), 1), 5121, 1},
      {std::make_shared<Int8BufferAttribute>(terravox_gl::Int8Array(3), 1), 5120, 1},
      {retagged, 5126, 4},
  };
  GeometryManagers m;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attribute->type + " over " + c.attribute->array().typeName());
    // get returns null until the attribute has been updated once.
    EXPECT_EQ(m.attributes.get(*c.attribute), nullptr);
    m.attributes.update(*c.attribute, kArrayBuffer);
    const WebGLAttributes::Entry* entry = m.attributes.get(*c.attribute);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->type, c.type);
    EXPECT_EQ(entry->bytesPerElement, c.bytesPerElement);
  }
}

TEST(WebGLAttributesTest, AttributesOfOneInterleavedBufferShareOneFloatBuffer) {
  GeometryManagers m;
  // 20 floats at stride 5 give 4 vertices; position reads components 0 to 2 of each, uv components
  // 3 and 4.
  auto buffer = std::make_shared<InterleavedBuffer>(terravox_gl::Float32Array(20), 5);
  const InterleavedBufferAttribute position(buffer, 3, 0);
  const InterleavedBufferAttribute uv(buffer, 2, 3);
  m.attributes.update(position, kArrayBuffer);
  m.attributes.update(uv, kArrayBuffer);
  EXPECT_EQ(m.gl.count("createBuffer"), 1u);
  ASSERT_NE(m.attributes.get(uv), nullptr);
  // Both attributes resolve to the very same entry object, so its buffer and type are shared.
  EXPECT_EQ(m.attributes.get(position), m.attributes.get(uv));
  EXPECT_EQ(m.attributes.get(uv)->type, 5126);

  // A change marked through either attribute re-uploads the shared buffer once.
  m.gl.clearCalls();
  buffer->setNeedsUpdate(true);
  m.attributes.update(position, kArrayBuffer);
  m.attributes.update(uv, kArrayBuffer);
  EXPECT_EQ(m.gl.count("bufferSubData"), 1u);

  // Removing one attribute drops the shared entry for both, and across the two removes the buffer
  // is deleted once.
  m.attributes.remove(uv);
  EXPECT_EQ(m.attributes.get(position), nullptr);
  m.attributes.remove(position);
  EXPECT_EQ(m.gl.count("deleteBuffer"), 1u);
}

TEST(WebGLGeometriesTest, DisposeFreesEveryBufferAndVertexArrayOfTheGeometry) {
  GeometryManagers m;
  // Four points with a six-entry index and two position morph targets; the trailing comments give
  // buffer and vertex-array ids in creation order.
  const auto geometry = pointsGeometry(4);
  geometry->setIndex(std::vector<double>{0, 1, 2, 2, 1, 3});
  geometry->morphAttributes.set("position", {floats({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 3),
                                             floats({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 3)});
  Mesh mesh(geometry);
  m.objects.update(mesh);  // position 1, morph targets 2 and 3
  MeshBasicMaterial filled;
  MeshBasicMaterial wireframe;
  wireframe.wireframe = true;
  // Each distinct pair of wireframe flag and program id gets its own vertex array: filled and
  // wireframe on program 1, then filled on program 2, giving three.
  WebGLBindingStates::ProgramAttributes program;
  program.set("position", ProgramAttribute{0, 1, 5126});
  m.bindingStates.setup(filled, 1, program, *geometry, geometry->index);  // index 4, vertex array 1
  // The wireframe index is built here and uploaded as buffer 5 when this setup binds it.
  m.bindingStates.setup(wireframe, 1, program, *geometry, m.geometries.getWireframeAttribute(*geometry));  // 5, 2
  m.bindingStates.setup(filled, 2, program, *geometry, geometry->index);  // vertex array 3
  EXPECT_EQ(m.info.memory.geometries, 1);

  m.gl.clearCalls();
  geometry->dispose();
  // Dispose deletes the index buffer first, then the position and morph buffers, then the
  // wireframe index, then every vertex array made for the geometry.
  const Calls expected = {
      "deleteBuffer(4)",       "deleteBuffer(1)",       "deleteBuffer(2)", "deleteBuffer(3)", "deleteBuffer(5)",
      "deleteVertexArray(1)", "deleteVertexArray(2)", "deleteVertexArray(3)",
  };
  EXPECT_EQ(m.gl.callTexts(), expected);
  EXPECT_EQ(m.info.memory.geometries, 0);

  // Unregistered: a second dispose frees nothing, and the next draw registers and uploads it anew.
  m.gl.clearCalls();
  geometry->dispose();
  EXPECT_TRUE(m.gl.calls().empty());
  EXPECT_EQ(m.info.memory.geometries, 0);
  m.info.reset();
  m.objects.update(mesh);
  // Three uploads: position and both morph targets, with the geometry counted in memory again.
  EXPECT_EQ(m.gl.count("bufferData"), 3u);
  EXPECT_EQ(m.info.memory.geometries, 1);
}

// For each complete triangle (a, b, c) the wireframe index lists the edges a–b, b–c and c–a;
// leftover indices or vertices are dropped, and the element type widens to 32 bits once the
// largest index exceeds 65535.
TEST(WebGLGeometriesTest, WireframeIndexHoldsTheEdgesOfEveryCompleteTriangle) {
  struct Case {
    std::string name;
    std::shared_ptr<BufferGeometry> geometry;
    std::string type;
    std::vector<double> expected;
  };
  // Builds a three-point geometry with the given index; the index values are not checked against
  // the vertex count.
  const auto indexed = [](std::vector<double> index) {
    auto geometry = pointsGeometry(3);
    geometry->setIndex(index);
    return geometry;
  };
  // Without an index, vertices are taken in order: 6 form two triangles, 5 form one with two left
  // over, and 2 form none, giving an empty index.
  const std::vector<Case> cases = {
      {"indexed", indexed({0, 1, 2, 2, 1, 3}), "Uint16BufferAttribute", {0, 1, 1, 2, 2, 0, 2, 1, 1, 3, 3, 2}},
      {"indexed, trailing pair", indexed({0, 1, 2, 2, 1}), "Uint16BufferAttribute", {0, 1, 1, 2, 2, 0}},
      {"6 vertices", pointsGeometry(6), "Uint16BufferAttribute", {0, 1, 1, 2, 2, 0, 3, 4, 4, 5, 5, 3}},
      {"5 vertices", pointsGeometry(5), "Uint16BufferAttribute", {0, 1, 1, 2, 2, 0}},
      {"2 vertices", pointsGeometry(2), "Uint16BufferAttribute", {}},
      {"largest 65535", indexed({0, 1, 65535}), "Uint16BufferAttribute", {0, 1, 1, 65535, 65535, 0}},
      {"largest 65536", indexed({0, 1, 65536}), "Uint32BufferAttribute", {0, 1, 1, 65536, 65536, 0}},
  };
  GeometryManagers m;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::shared_ptr<BaseBufferAttribute> wireframe = m.geometries.getWireframeAttribute(*c.geometry);
    EXPECT_EQ(wireframe->type, c.type);
    EXPECT_EQ(wireframe->itemSize(), 1);
    std::vector<double> values;
    // Reads every value back as a double so all element types compare alike.
    for (size_t i = 0; i < wireframe->array().length(); ++i) values.push_back(wireframe->array().numberAt(i));
    EXPECT_EQ(values, c.expected);
  }
}

// The wireframe index is kept while the version of the geometry's index stays the same.
TEST(WebGLGeometriesTest, AChangedIndexRebuildsTheWireframeIndexAndFreesTheOldBuffer) {
  GeometryManagers m;
  const auto geometry = pointsGeometry(4);
  geometry->setIndex(std::vector<double>{0, 1, 2});
  const auto first = m.geometries.getWireframeAttribute(*geometry);
  m.attributes.update(*first, kElementArrayBuffer);
  // Asking again with no change returns the same attribute object.
  EXPECT_EQ(m.geometries.getWireframeAttribute(*geometry), first);

  geometry->index->array().setNumberAt(0, 3);
  geometry->index->setNeedsUpdate(true);
  m.gl.clearCalls();
  // The edited and marked index has a new version, so a new wireframe attribute is built from the
  // new values and takes that version, while the old one's buffer 1, uploaded above, is deleted.
  const auto second = m.geometries.getWireframeAttribute(*geometry);
  EXPECT_NE(second, first);
  EXPECT_EQ(second->array().numberAt(0), 3);
  EXPECT_EQ(second->version, geometry->index->version);
  EXPECT_EQ(m.gl.callTexts(), (Calls{"deleteBuffer(1)"}));
}

}  // namespace
}  // namespace terravox::engine
