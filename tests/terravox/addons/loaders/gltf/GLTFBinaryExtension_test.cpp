/*
 * Tests the reader of binary glTF containers in three ways. A real sample file has its chunks cut
 * out by hand and compared with what GLTFBinaryExtension exposes. Hand-built containers from the
 * shared glb, jsonChunk and binChunk helpers check how the chunk walk treats odd but readable
 * layouts. Broken containers must throw an "ENGINE.GLTFLoader: " error without allocating more
 * than their own size. A last test checks that GLTFLoader::parse hands such a failure to its error
 * callback rather than to the success callback.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GLTFTestSupport.h"
#include "LargestAllocation.h"
#include "terravox/addons/loaders/gltf/GLTFExtensions.h"
#include "terravox/engine/core/Uint16BufferAttribute.h"

namespace terravox::addons::gltf_test {
namespace {

using ::testing::HasSubstr;

// Assembles the four bytes at offset low byte first, as the container stores its words; bytes
// 0x10, 0x00, 0x00, 0x00 give 16. There is no bounds check, so offset + 3 must lie inside bytes.
uint32_t readUint32(const std::vector<uint8_t>& bytes, size_t offset) {
  return static_cast<uint32_t>(bytes[offset]) | static_cast<uint32_t>(bytes[offset + 1]) << 8 |
         static_cast<uint32_t>(bytes[offset + 2]) << 16 | static_cast<uint32_t>(bytes[offset + 3]) << 24;
}

// Copies the buffer's bytes into a std::vector so EXPECT_EQ can compare them with a plain byte
// list.
std::vector<uint8_t> bytesOf(const GLTFByteBuffer& buffer) {
  return std::vector<uint8_t>(buffer.bytes().begin(), buffer.bytes().end());
}

const std::string kMinimalJson = R"({"asset":{"version":"2.0"}})";

class GLTFBinaryExtensionTest : public GLTFFixture {};

TEST_F(GLTFBinaryExtensionTest, ReadsTheHeaderAndChunksOfARealGlb) {
  platform::LocalFiles files({models});
  const std::vector<uint8_t> file = files.load((models / "glTF2/BoxTextured-glTF-Binary/BoxTextured.glb").string());
  // The chunks cut by hand: JSON first, then BIN.
  const uint32_t jsonLength = readUint32(file, 12);
  // The file header takes 12 bytes and each chunk header 8 (length, then type), so the BIN chunk
  // header starts 12 + 8 + jsonLength bytes in; a 100-byte JSON chunk would put it at byte 120.
  const size_t binHeader = 20 + jsonLength;
  // The word after a chunk's length is its type; this stops the test if the second chunk is not
  // the BIN chunk.
  ASSERT_EQ(readUint32(file, binHeader + 4), 0x004E4942u);
  // The BIN data runs from the end of its 8-byte header for as many bytes as that header's length
  // word gives.
  const std::vector<uint8_t> binChunk(file.begin() + binHeader + 8,
                                      file.begin() + binHeader + 8 + readUint32(file, binHeader));

  // The container parses everything at construction; name, header, body and content are only read
  // afterwards.
  const GLTFBinaryExtension container{GLTFByteBuffer(shared(file))};
  EXPECT_EQ(container.name, "KHR_binary_glTF");
  EXPECT_EQ(container.header.magic, "glTF");
  EXPECT_EQ(container.header.version, 2u);
  EXPECT_EQ(container.header.length, 4696u);
  ASSERT_TRUE(container.body);
  EXPECT_EQ(bytesOf(*container.body), binChunk);
  ASSERT_TRUE(container.content);
  // The content must be exactly the JSON chunk's text: jsonLength bytes from byte 20, the end of
  // the JSON chunk header.
  EXPECT_EQ(*container.content, std::string(file.begin() + 20, file.begin() + 20 + jsonLength));

  // Accessor 0 is the index list; accessor 2 the normals, decoded here from the document's own numbers.
  std::shared_ptr<GLTFParser> parser = parserForSample("glTF2/BoxTextured-glTF-Binary/BoxTextured.glb");
  auto indices = std::dynamic_pointer_cast<engine::Uint16BufferAttribute>(
      valueOf(parser->getDependency("accessor", 0)).attribute());
  ASSERT_TRUE(indices);
  EXPECT_EQ(indices->type, "Uint16BufferAttribute");
  EXPECT_EQ(indices->count(), 36u);
  EXPECT_EQ(indices->itemSize(), 1);

  const platform::Value json = platform::Value::fromJson(*container.content);
  const platform::Value& accessor = json.at("accessors")[2];
  const platform::Value& view = json.at("bufferViews")[static_cast<size_t>(accessor.at("bufferView").asInt())];
  // A byteOffset missing from either the buffer view or the accessor counts as 0, and the two are
  // added; a view at 288 with an accessor at 0 starts the normals at byte 288 of the BIN data.
  const size_t start = static_cast<size_t>(view.get("byteOffset").isNull() ? 0 : view.at("byteOffset").asInt()) +
                       static_cast<size_t>(accessor.get("byteOffset").isNull() ? 0 : accessor.at("byteOffset").asInt());
  // glTF's float component type, which the loop below relies on when it reads each element as a
  // 4-byte float.
  ASSERT_EQ(accessor.at("componentType").asInt(), 5126);
  std::vector<double> expected;
  for (size_t i = 0; i < 72; ++i) {
    float value = 0;
    // memcpy reads the float without needing the BIN data to be aligned for float access.
    std::memcpy(&value, binChunk.data() + start + 4 * i, 4);
    expected.push_back(value);
  }
  std::shared_ptr<engine::BaseBufferAttribute> normals = valueOf(parser->getDependency("accessor", 2)).attribute();
  ASSERT_TRUE(normals);
  ASSERT_EQ(normals->array().length(), 72u);
  EXPECT_EQ(normals->type, "Float32BufferAttribute");
  // Exact equality holds because both sides come from the same 32-bit floats widened to double.
  for (size_t i = 0; i < 72; ++i) EXPECT_EQ(normals->array().numberAt(i), expected[i]) << "element " << i;
}

// Readable but unusual layouts: chunks are read in order until the data ends, whatever total
// length the header declares.
TEST_F(GLTFBinaryExtensionTest, ChunkWalkFollowsTheDataNotTheHeader) {
  const std::vector<uint8_t> bin{1, 2, 3, 4, 5};
  const std::string second = R"({"asset":{"version":"2.0"},"second":true})";
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    std::string content;
    std::optional<std::vector<uint8_t>> body;
  };
  // Rows hold the expected JSON text and BIN bytes. An unknown chunk type is passed over, a later
  // JSON chunk replaces an earlier one, and a header total of 0 or 0xFFFFFFFF changes nothing.
  // Chunk lengths that are not multiples of 4 are still read as given.
  const Case cases[] = {
      {"JSON and BIN", glb({jsonChunk(kMinimalJson), binChunk(bin)}), kMinimalJson, bin},
      {"no BIN", glb({jsonChunk(kMinimalJson)}), kMinimalJson, std::nullopt},
      {"unknown chunk skipped", glb({jsonChunk(kMinimalJson), {0x12345678, {9, 9, 9}, std::nullopt}, binChunk(bin)}),
       kMinimalJson, bin},
      {"second JSON wins", glb({jsonChunk(kMinimalJson), binChunk(bin), jsonChunk(second)}), second, bin},
      {"total length 0", glb({jsonChunk(kMinimalJson)}, 2, 0), kMinimalJson, std::nullopt},
      {"total length 0xFFFFFFFF", glb({jsonChunk(kMinimalJson)}, 2, 0xFFFFFFFFu), kMinimalJson, std::nullopt},
      {"unpadded chunks", glb({jsonChunk(kMinimalJson + " "), binChunk({7})}), kMinimalJson + " ",
       std::vector<uint8_t>{7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GLTFBinaryExtension container{GLTFByteBuffer(shared(c.file))};
    ASSERT_TRUE(container.content);
    EXPECT_EQ(*container.content, c.content);
    // A missing BIN chunk must leave body empty rather than holding zero bytes.
    ASSERT_EQ(container.body.has_value(), c.body.has_value());
    if (c.body) {
      EXPECT_EQ(bytesOf(*container.body), *c.body);
    }
    // The loader takes the same bytes as a document.
    EXPECT_NO_THROW(parserFor(shared(c.file)));
  }
}

// Every broken layout must throw before any allocation larger than the input (or 512 bytes) is
// made, so a declared length is never trusted for sizing.
TEST_F(GLTFBinaryExtensionTest, BrokenContainersFailBeforeAllocatingBeyondTheirSize) {
  std::vector<uint8_t> elevenBytes = glb({});
  // Cut to one byte less than the 12-byte file header.
  elevenBytes.resize(11);
  std::vector<uint8_t> cutChunkHeader = glb({});
  // Five bytes after the header are three short of an 8-byte chunk header starting at byte 12.
  cutChunkHeader.insert(cutChunkHeader.end(), {10, 0, 0, 0, 'J'});
  GlbChunk huge = jsonChunk(kMinimalJson);
  // 0xFFFFFFF8 is 4294967288, the figure the error message must quote.
  huge.declaredLength = 0xFFFFFFF8u;
  GlbChunk oneTooLong = jsonChunk(kMinimalJson);
  oneTooLong.declaredLength = static_cast<uint32_t>(kMinimalJson.size() + 1);
  GlbChunk badText = jsonChunk(kMinimalJson);
  // 0xFF never occurs in valid UTF-8, so the JSON text can no longer be decoded.
  badText.data[3] = 0xFF;
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    const char* message;
  };
  const Case cases[] = {
      {"bad magic", glb({jsonChunk(kMinimalJson)}, 2, std::nullopt, "glTX"), "Unsupported glTF-Binary header."},
      {"version 1", glb({jsonChunk(kMinimalJson)}, 1), "Legacy binary file detected."},
      {"no JSON chunk", glb({binChunk({1, 2, 3, 4})}), "JSON content not found."},
      {"no chunks", glb({}), "JSON content not found."},
      {"11 bytes", elevenBytes, "header is cut short"},
      {"cut chunk header", cutChunkHeader, "chunk header at byte 12 is cut short"},
      {"chunk length 0xFFFFFFF8", glb({huge}), "declares 4294967288 bytes"},
      {"chunk length one past the end", glb({oneTooLong}), "declares"},
      {"malformed UTF-8 in JSON", glb({badText}), "JSON chunk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GLTFByteBuffer data(shared(c.file));
    // The record is cleared after the input is built, so only allocations made while parsing are
    // measured.
    resetLargestAllocation();
    try {
      GLTFBinaryExtension container(data);
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_THAT(e.what(), HasSubstr("ENGINE.GLTFLoader: "));
      EXPECT_THAT(e.what(), HasSubstr(c.message));
    }
    // Messages and the exception itself are small; nothing sized by a declared length.
    EXPECT_LE(largestAllocation(), std::max<size_t>(c.file.size(), 512));
  }
}

// The same oversized chunk length, through the loader: the failure must reach the error callback
// with its message, and the success callback must never run.
TEST_F(GLTFBinaryExtensionTest, TheLoaderReportsContainerFailuresThroughItsErrorCallback) {
  GlbChunk huge = jsonChunk(kMinimalJson);
  huge.declaredLength = 0xFFFFFFF8u;
  GLTFLoader loader(manager);
  std::string error;
  bool loaded = false;
  loader.parse(shared(glb({huge})), std::nullopt, [&](const GLTFResult&) { loaded = true; },
               [&](std::exception_ptr e) { error = messageOf(e); });
  EXPECT_FALSE(loaded);
  EXPECT_THAT(error, HasSubstr("ENGINE.GLTFLoader: "));
  EXPECT_THAT(error, HasSubstr("4294967288"));
}

}  // namespace
}  // namespace terravox::addons::gltf_test
