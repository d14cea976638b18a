/*
 * Drives GLTFParser over small generated documents to check how buffers, buffer views and
 * accessors become engine buffer attributes. Each test packs a byte buffer with the append helpers
 * and embeds it through document()'s data URI. It then requests a dependency by kind and index and
 * unwraps it with the fixture's valueOf or errorOf. Cases cover packed, strided, interleaved,
 * sparse, dataless and compressed layouts, the loader's error text for malformed counts, offsets
 * and indices, refused buffer URIs, and broken sample files loaded through loadGeometries.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <numeric>
#include <string>
#include <vector>

#include "GLTFTestSupport.h"
#include "support/LoopbackServer.h"
#include "terravox/addons/loaders/gltf/GLTFParser.h"
#include "terravox/engine/core/InterleavedBufferAttribute.h"

namespace terravox::addons::gltf_test {
namespace {

using ::testing::HasSubstr;

// A document with one buffer (a data address over `buffer`) and the given views and accessors.
std::string document(const std::vector<uint8_t>& buffer, const std::string& bufferViews,
                     const std::string& accessors) {
  // byteLength is taken from the vector, so the declared size always matches the embedded data.
  // bufferViews and accessors are spliced in as raw JSON text, so callers must pass well-formed
  // arrays.
  return R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":)" + std::to_string(buffer.size()) + R"(,"uri":")" +
         dataUri(buffer) + R"("}],"bufferViews":)" + bufferViews + R"(,"accessors":)" + accessors + "}";
}

std::vector<uint8_t> floats(std::initializer_list<float> values) {
  std::vector<uint8_t> bytes;
  append<float>(bytes, values);
  return bytes;
}

// Flattens an attribute element by element, itemSize() components each, converted to double. This
// lets accessors of any component type compare against one vector; e.g. a VEC3 of count 4 gives 12
// numbers.
std::vector<double> elementsOf(const engine::BaseBufferAttribute& attribute) {
  std::vector<double> values;
  for (size_t i = 0; i < attribute.count(); ++i) {
    for (int k = 0; k < attribute.itemSize(); ++k) {
      values.push_back(attribute.requireComponent(i, static_cast<size_t>(k)).toDouble());
    }
  }
  return values;
}

// Consecutive values from first, e.g. range(3, 12) is 3, 4, …, 14.
std::vector<double> range(double first, size_t count) {
  std::vector<double> values(count);
  std::iota(values.begin(), values.end(), first);
  return values;
}

class GLTFAccessorsTest : public GLTFFixture {
 protected:
  // Returns the attribute held by the loaded accessor value; the edge-case test shows it is null
  // for an accessor without data.
  std::shared_ptr<engine::BaseBufferAttribute> accessor(const std::shared_ptr<GLTFParser>& parser, size_t index) {
    return valueOf(parser->getDependency("accessor", index)).attribute();
  }
};

TEST_F(GLTFAccessorsTest, ReadsElementsOfEveryLayout) {
  std::vector<uint8_t> buffer;
  for (int i = 0; i < 20; ++i) append<float>(buffer, {static_cast<float>(i)});  // 80 bytes of floats 0..19
  append<uint16_t>(buffer, {7, 65535, 3});                                    // bytes 80..85
  append<uint8_t>(buffer, {0, 128, 255, 1, 0, 0});                            // bytes 86..91
  // View 3 starts at byte 0 like view 0, but with byteStride 12, exactly the size of three floats.
  const std::string views = R"([{"buffer":0,"byteLength":80},{"buffer":0,"byteOffset":80,"byteLength":6},
      {"buffer":0,"byteOffset":86,"byteLength":4},{"buffer":0,"byteLength":48,"byteStride":12}])";
  // Accessor 0's byteOffset 12 skips three floats of view 0. Accessors 2 and 4 read the same four
  // bytes and differ only in "normalized": true versus the number 1.
  const std::string accessors = R"([
      {"bufferView":0,"byteOffset":12,"componentType":5126,"count":4,"type":"VEC3"},
      {"bufferView":1,"componentType":5123,"count":3,"type":"SCALAR"},
      {"bufferView":2,"componentType":5121,"count":1,"type":"VEC4","normalized":true},
      {"bufferView":3,"componentType":5126,"count":4,"type":"VEC3"},
      {"bufferView":2,"componentType":5121,"count":1,"type":"VEC4","normalized":1}])";
  std::shared_ptr<GLTFParser> parser = parserFor(document(buffer, views, accessors));

  struct Case {
    size_t accessor;
    const char* type;
    int itemSize;
    bool normalized;
    std::vector<double> values;
  };
  const Case cases[] = {
      // From byte 12 of a tightly packed view: floats 3..14.
      {0, "Float32BufferAttribute", 3, false, range(3, 12)},
      {1, "Uint16BufferAttribute", 1, false, {7, 65535, 3}},
      // Normalized data keeps its raw bytes; only the flag says what they stand for.
      {2, "Uint8BufferAttribute", 4, true, {0, 128, 255, 1}},
      // A stride equal to the element size is read like a packed view.
      {3, "Float32BufferAttribute", 3, false, range(0, 12)},
      // "normalized" counts only as the boolean true.
      {4, "Uint8BufferAttribute", 4, false, {0, 128, 255, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.accessor);
    std::shared_ptr<engine::BaseBufferAttribute> attribute = accessor(parser, c.accessor);
    ASSERT_TRUE(attribute);
    EXPECT_EQ(attribute->type, c.type);
    EXPECT_EQ(attribute->itemSize(), c.itemSize);
    EXPECT_EQ(attribute->normalized, c.normalized);
    EXPECT_EQ(elementsOf(*attribute), c.values);
  }
  // Each request of a loaded accessor gives the same attribute.
  EXPECT_EQ(accessor(parser, 0), accessor(parser, 0));
}

TEST_F(GLTFAccessorsTest, EdgeCasesOfBuffersViewsAndDatalessAccessors) {
  const std::vector<uint8_t> buffer = floats({1, 2, 3, 4});
  // Buffer 1 declares type "blob", which the parser refuses. View 0 has a byteOffset but no
  // byteLength, and the accessor has no bufferView.
  const std::string document = R"({"asset":{"version":"2.0"},
      "buffers":[{"byteLength":16,"type":"arraybuffer","uri":")" + dataUri(buffer) + R"("},{"byteLength":4,"type":"blob","uri":")" +
                               dataUri(buffer) + R"("}],
      "bufferViews":[{"buffer":0,"byteOffset":4}],
      "accessors":[{"componentType":5126,"count":2,"type":"VEC2"}]})";
  std::shared_ptr<GLTFParser> parser = parserFor(document);

  EXPECT_EQ(valueOf(parser->getDependency("buffer", 0)).bytes().size(), 16u);
  const GLTFValue view = valueOf(parser->getDependency("bufferView", 0));
  EXPECT_TRUE(view.isBytes());
  // A view without byteLength yields an empty byte buffer rather than an error.
  EXPECT_EQ(view.bytes().size(), 0u);
  EXPECT_THAT(errorOf(parser->getDependency("buffer", 1)), HasSubstr("ENGINE.GLTFLoader: blob buffer type is not supported."));

  // An accessor without data gives nothing, and nothing is kept for it.
  EXPECT_EQ(accessor(parser, 0), nullptr);
  // Cache keys are the kind and index joined by a colon.
  EXPECT_TRUE(parser->cache.get("accessor:0").isNull());
  EXPECT_EQ(accessor(parser, 0), nullptr);
}

TEST_F(GLTFAccessorsTest, SparseAccessorsSubstituteTheirElements) {
  std::vector<uint8_t> buffer = floats({1, 2, 3, 4, 5, 6, 7, 8, 9});  // bytes 0..35: base data, 3 VEC3
  append<uint16_t>(buffer, {2, 0});                                   // bytes 36..39: sparse indices
  append<float>(buffer, {10, 11, 12, 20, 21, 22});                    // bytes 40..63: sparse values
  const std::string views = R"([{"buffer":0,"byteLength":36},{"buffer":0,"byteOffset":36,"byteLength":4},
      {"buffer":0,"byteOffset":40,"byteLength":24}])";
  // Two substitutions in unsorted order: element 2 takes 10, 11, 12 and element 0 takes 20, 21,
  // 22.
  const std::string sparse = R"("sparse":{"count":2,"indices":{"bufferView":1,"componentType":5123},
      "values":{"bufferView":2}})";
  // Accessor 0 has no bufferView, so its five VEC3 elements start as zeros. Accessors 1 and 2 both
  // read view 0.
  const std::string accessors = R"([{"componentType":5126,"count":5,"type":"VEC3",)" + sparse + R"(},
      {"bufferView":0,"componentType":5126,"count":3,"type":"VEC3",)" + sparse + R"(},
      {"bufferView":0,"componentType":5126,"count":3,"type":"VEC3"}])";
  std::shared_ptr<GLTFParser> parser = parserFor(document(buffer, views, accessors));

  std::shared_ptr<engine::BaseBufferAttribute> sparseOnly = accessor(parser, 0);
  ASSERT_TRUE(sparseOnly);
  // Elements 0 and 2 are replaced; elements 1, 3 and 4 keep their zeros.
  EXPECT_EQ(elementsOf(*sparseOnly), (std::vector<double>{20, 21, 22, 0, 0, 0, 10, 11, 12, 0, 0, 0, 0, 0, 0}));

  // Substituted over a view another accessor reads: that one keeps the file's values.
  std::shared_ptr<engine::BaseBufferAttribute> substituted = accessor(parser, 1);
  std::shared_ptr<engine::BaseBufferAttribute> plain = accessor(parser, 2);
  ASSERT_TRUE(substituted && plain);
  EXPECT_EQ(elementsOf(*substituted), (std::vector<double>{20, 21, 22, 4, 5, 6, 10, 11, 12}));
  // If substitution wrote into the shared view data, accessor 2 would read 20 and 10 here.
  EXPECT_EQ(elementsOf(*plain), (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(GLTFAccessorsTest, AStridedViewSharesOneInterleavedBufferBetweenItsAttributes) {
  // Four vertices of position (x, y, z) and normal (nx, ny, nz): stride 24 bytes.
  std::vector<float> records;
  for (int v = 0; v < 4; ++v) {
    // Every component gets a distinct value v*10+k+0.5, so a wrong offset or stride shows up as a
    // wrong number.
    for (int k = 0; k < 6; ++k) records.push_back(static_cast<float>(v * 10 + k) + 0.5f);
  }
  // 4 records of 6 floats at 4 bytes each give 96 bytes.
  std::vector<uint8_t> buffer(records.size() * 4);
  std::memcpy(buffer.data(), records.data(), buffer.size());
  std::vector<double> positions;
  std::vector<double> normals;
  // Splits each six-float record into its first and last three floats, giving the expected
  // positions and normals.
  for (int v = 0; v < 4; ++v) {
    for (int k = 0; k < 3; ++k) {
      positions.push_back(records[v * 6 + k]);
      normals.push_back(records[v * 6 + 3 + k]);
    }
  }
  const std::string accessors = R"([{"bufferView":0,"componentType":5126,"count":4,"type":"VEC3"},
      {"bufferView":0,"byteOffset":12,"componentType":5126,"count":4,"type":"VEC3"},
      {"bufferView":0,"byteOffset":12,"componentType":5126,"count":4,"type":"VEC3","sparse":{"count":1,
        "indices":{"bufferView":1,"componentType":5121},"values":{"bufferView":2}}}])";
  std::vector<uint8_t> withSparse = buffer;
  withSparse.push_back(3);                                       // byte 96: sparse index 3
  // The padding brings the sparse values to byte 100, a 4-byte boundary.
  withSparse.insert(withSparse.end(), {0, 0, 0});                // padding to 100
  append<float>(withSparse, {-1, -2, -3});                       // bytes 100..111
  const std::string sparseViews = R"([{"buffer":0,"byteLength":96,"byteStride":24},
      {"buffer":0,"byteOffset":96,"byteLength":1},{"buffer":0,"byteOffset":100,"byteLength":12}])";
  std::shared_ptr<GLTFParser> parser = parserFor(document(withSparse, sparseViews, accessors));

  auto position = std::dynamic_pointer_cast<engine::InterleavedBufferAttribute>(accessor(parser, 0));
  auto normal = std::dynamic_pointer_cast<engine::InterleavedBufferAttribute>(accessor(parser, 1));
  ASSERT_TRUE(position && normal);
  EXPECT_EQ(position->data(), normal->data());
  // Stride and offset count floats, not bytes: the 24-byte stride is 6 floats, and the normal's
  // byteOffset 12 is offset 3.
  EXPECT_EQ(position->data()->stride(), 6);
  EXPECT_EQ(position->data()->array().kind(), terravox_gl::NativeArray::Kind::Float32);
  EXPECT_EQ(position->offset(), 0);
  EXPECT_EQ(normal->offset(), 3);
  EXPECT_EQ(elementsOf(*position), positions);
  EXPECT_EQ(elementsOf(*normal), normals);

  // A sparse accessor over the strided view gets a plain copy of its own; the shared records stay.
  std::shared_ptr<engine::BaseBufferAttribute> substituted = accessor(parser, 2);
  ASSERT_TRUE(substituted);
  // A null data() shows this attribute is not interleaved.
  EXPECT_EQ(substituted->data(), nullptr);
  std::vector<double> expected = normals;
  // Sparse index 3 selects the fourth normal, whose components are entries 9 to 11 of the
  // flattened list.
  expected[9] = -1;
  expected[10] = -2;
  expected[11] = -3;
  EXPECT_EQ(elementsOf(*substituted), expected);
  EXPECT_EQ(elementsOf(*normal), normals);
}

TEST_F(GLTFAccessorsTest, CompressedViewsReadTheirFallbackUnlessTheFileRequiresADecoder) {
  // The view's own buffer and byteLength serve as the fallback data. The extension block points at
  // the same buffer.
  const std::string body = R"("buffers":[{"byteLength":4,"uri":")" + dataUri({5, 6, 7, 8}) + R"("}],
      "bufferViews":[{"buffer":0,"byteLength":4,"extensions":{"EXT_meshopt_compression":{"buffer":0,"byteLength":4,
        "byteStride":4,"count":1,"mode":"ATTRIBUTES"}}}]})";
  std::shared_ptr<GLTFParser> optional =
      parserFor(R"({"asset":{"version":"2.0"},"extensionsUsed":["EXT_meshopt_compression"],)" + body);
  const GLTFByteBuffer fallback = valueOf(optional->getDependency("bufferView", 0)).bytes();
  EXPECT_EQ(std::vector<uint8_t>(fallback.bytes().begin(), fallback.bytes().end()), (std::vector<uint8_t>{5, 6, 7, 8}));

  // Listing the extension in extensionsRequired as well turns the same view into an error instead
  // of a fallback read.
  std::shared_ptr<GLTFParser> required = parserFor(
      R"({"asset":{"version":"2.0"},"extensionsUsed":["EXT_meshopt_compression"],"extensionsRequired":["EXT_meshopt_compression"],)" +
      body);
  EXPECT_THAT(errorOf(required->getDependency("bufferView", 0)),
              HasSubstr("ENGINE.GLTFLoader: EXT_meshopt_compression is required, and no meshopt decoder is configured."));
}

TEST_F(GLTFAccessorsTest, BadCountsOffsetsAndIndicesFailBeforeAnyRead) {
  std::vector<uint8_t> buffer = floats({1, 2, 3, 4, 5, 6});  // 24 bytes
  // Byte 24 holds sparse index 9, reached through view 1 (one byte long). The whole buffer is 28
  // bytes.
  append<uint8_t>(buffer, {9, 0, 0, 0});                      // bytes 24..27: a sparse index 9
  struct Case {
    const char* name;
    std::string views;
    std::string accessor;
    const char* message;
  };
  const std::string fullView = R"([{"buffer":0,"byteLength":24},{"buffer":0,"byteOffset":24,"byteLength":1}])";
  // Worked sizes: 3 VEC3 floats need 36 bytes of a 24-byte view. byteOffset 2 is not a multiple of
  // the 4-byte float. A view at 20 with length 16 ends at 36, past 28. Stride 8 is below the
  // 12-byte VEC3. With stride 16 and offset 4, element 1 ends at byte 32, past the 24-byte view.
  // Sparse values through the one-byte view 1 lack the 4 bytes a float needs. MAT3 has 9
  // components, above the sparse limit of 4. The huge count only checks the common prefix.
  const Case cases[] = {
      {"count past the view", fullView, R"({"bufferView":0,"componentType":5126,"count":3,"type":"VEC3"})",
       "pass the end of 24 bytes"},
      {"huge count", fullView, R"({"bufferView":0,"componentType":5126,"count":9007199254740992,"type":"MAT4"})",
       "ENGINE.GLTFLoader: "},
      {"misaligned offset", fullView,
       R"({"bufferView":0,"byteOffset":2,"componentType":5126,"count":1,"type":"SCALAR"})", "not a multiple"},
      {"view past its buffer", R"([{"buffer":0,"byteOffset":20,"byteLength":16}])",
       R"({"bufferView":0,"componentType":5126,"count":1,"type":"SCALAR"})", "passes the end of buffer 0"},
      {"view of a missing buffer", R"([{"buffer":3,"byteLength":4}])",
       R"({"bufferView":0,"componentType":5126,"count":1,"type":"SCALAR"})", "buffers[3] does not exist"},
      {"missing view", fullView, R"({"bufferView":7,"componentType":5126,"count":1,"type":"SCALAR"})",
       "bufferViews[7] does not exist"},
      {"negative count", fullView, R"({"bufferView":0,"componentType":5126,"count":-1,"type":"SCALAR"})",
       "\"count\" must be a whole number"},
      {"signed 32-bit components", fullView, R"({"bufferView":0,"componentType":5124,"count":1,"type":"SCALAR"})",
       "unsupported \"componentType\": 5124"},
      {"unknown type", fullView, R"({"bufferView":0,"componentType":5126,"count":1,"type":"VEC5"})",
       "unsupported \"type\": VEC5"},
      {"sparse index past the count", fullView, R"({"componentType":5126,"count":2,"type":"SCALAR","sparse":{"count":1,
        "indices":{"bufferView":1,"componentType":5121},"values":{"bufferView":0}}})",
       "sparse index 9 is out of range (2 elements)"},
      {"sparse-only over the cap", fullView, R"({"componentType":5126,"count":16777217,"type":"SCALAR","sparse":{"count":1,
        "indices":{"bufferView":1,"componentType":5121},"values":{"bufferView":0}}})",
       "more than the 16777216 allowed"},
      {"sparse values past their view", fullView, R"({"componentType":5126,"count":10,"type":"SCALAR","sparse":{"count":1,
        "indices":{"bufferView":1,"componentType":5121},"values":{"bufferView":1}}})",
       "sparse data"},
      {"sparse item size above 4", fullView, R"({"componentType":5121,"count":10,"type":"MAT3","sparse":{"count":1,
        "indices":{"bufferView":1,"componentType":5121},"values":{"bufferView":0}}})",
       "ENGINE.GLTFLoader: Unsupported itemSize in sparse BufferAttribute."},
      {"stride below the element size", R"([{"buffer":0,"byteLength":24,"byteStride":8}])",
       R"({"bufferView":0,"componentType":5126,"count":2,"type":"VEC3"})", "byte stride 8 does not fit"},
      {"interleaved element past the view", R"([{"buffer":0,"byteLength":24,"byteStride":16}])",
       R"({"bufferView":0,"byteOffset":4,"componentType":5126,"count":2,"type":"VEC3"})",
       "passes the end of its buffer view"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh parser over the same buffer, with its single accessor at index 0.
    std::shared_ptr<GLTFParser> parser = parserFor(document(buffer, c.views, "[" + c.accessor + "]"));
    const std::string error = errorOf(parser->getDependency("accessor", 0));
    EXPECT_THAT(error, HasSubstr("ENGINE.GLTFLoader: "));
    EXPECT_THAT(error, HasSubstr(c.message));
  }
}

TEST_F(GLTFAccessorsTest, BufferUrisStayInsideTheModelsFolderAndOffTheNetwork) {
  std::atomic<int> requests{0};
  // The loopback server counts requests, so the final zero check proves the refused http address
  // was never fetched.
  terravox_test::LoopbackServer server([&](httplib::Server& routes) {
    routes.Get(".*", [&](const httplib::Request&, httplib::Response& response) {
      ++requests;
      response.set_content("xxxx", "application/octet-stream");
    });
  });
  // secret.bin sits one level above the models folder, the target of "../secret.bin".
  root.write("secret.bin", std::string("secret"));
  root.write("models/inside/ok.bin", std::string("okay"));
  // The C++ literal "C:\\\\x.bin" is the JSON text C:\\x.bin, which JSON unescaping turns into
  // C:\x.bin.
  const std::string uris[] = {"../../../x.bin", "../secret.bin", "/x", "file:///x", "//h/x",
                              server.url("/x"), "C:\\\\x.bin"};
  for (const std::string& uri : uris) {
    SCOPED_TRACE(uri);
    std::shared_ptr<GLTFParser> parser = parserFor(
        R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":4,"uri":")" + uri + R"("}]})",
        (root.path() / "models/").string() + "/");
    const std::string error = errorOf(parser->getDependency("buffer", 0));
    EXPECT_THAT(error, HasSubstr("ENGINE.GLTFLoader: Failed to load buffer: Refused URI"));
  }
  EXPECT_EQ(requests.load(), 0);

  // A path that leaves a subfolder and comes back stays inside, and "\" separates folders.
  std::shared_ptr<GLTFParser> parser = parserFor(
      R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":4,"uri":"inside\\..\\inside/ok.bin"}]})",
      (root.path() / "models").string() + "/");
  EXPECT_EQ(valueOf(parser->getDependency("buffer", 0)).bytes().size(), 4u);
}

TEST_F(GLTFAccessorsTest, SampleFilesWithBrokenData) {
  // A missing buffer file fails naming it.
  std::shared_ptr<GLTFParser> missing = parserForSample("glTF2/MissingBin/BoxTextured.gltf");
  EXPECT_THAT(errorOf(missing->getDependency("accessor", 0)), HasSubstr("BoxTextured0.bin"));

  // Index values past the 24 vertices of the positions and normals.
  struct Case {
    const char* file;
    const char* index;
  };
  for (const Case& c : {Case{"glTF2/IndexOutOfRange/IndexOutOfRange.gltf", "index 255 "},
                        Case{"glTF2/IndexOutOfRange/AllIndicesOutOfRange.gltf", "index 65535 "}}) {
    SCOPED_TRACE(c.file);
    std::shared_ptr<GLTFParser> parser = parserForSample(c.file);
    // The out-of-range index is reported by loadGeometries on the first mesh's primitives, and the
    // error names the index and the vertex count.
    const std::string error =
        errorOf(parser->loadGeometries(parser->json.get("meshes")[0].get("primitives")));
    EXPECT_THAT(error, HasSubstr("ENGINE.GLTFLoader: "));
    EXPECT_THAT(error, HasSubstr(c.index));
    EXPECT_THAT(error, HasSubstr("has 24 vertices"));
  }

  // 35 positions (not a whole number of triangles) and 35 indices load as declared; the views past the short
  // buffer file are never touched, since no primitive reads them.
  std::shared_ptr<GLTFParser> cube = parserForSample("glTF2/IncorrectVertexArrays/Cube.gltf");
  const platform::Value& meshes = cube->json.get("meshes");
  ASSERT_EQ(meshes.size(), 8u);
  for (size_t m = 0; m < meshes.size(); ++m) {
    SCOPED_TRACE(meshes[m].get("name").asString());
    const auto geometries = valueOf(cube->loadGeometries(meshes[m].get("primitives")));
    ASSERT_EQ(geometries.size(), 1u);
    const bool truncated = meshes[m].get("name").asString().starts_with("Truncated");
    // Meshes whose name starts with "Truncated" declare 35 elements; the others declare 36.
    EXPECT_EQ(geometries[0]->getAttribute("position")->count(), truncated ? 35u : 36u);
    if (const auto index = geometries[0]->getIndex()) {
      EXPECT_EQ(index->count(), truncated ? 35u : 36u);
    }
  }
  // Requesting accessor 2 directly does reach past the short buffer, whose 514-byte size the
  // message reports.
  EXPECT_THAT(errorOf(cube->getDependency("accessor", 2)), HasSubstr("passes the end of buffer 0 (514 bytes)"));
}

}  // namespace
}  // namespace terravox::addons::gltf_test
