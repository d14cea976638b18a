/*
 * Checks how WebGLMorphtargets packs a geometry's morph targets into a float array texture, and
 * which uniforms it sets. Each test fills a geometry with targets from targets() and runs update()
 * through the fixture, so the results land in a MorphUniformRecorder. It then reads the packed
 * floats back with floatsOf() and compares them texel by texel. Every packed float carries its
 * target index, vertex index and kind tag, so a wrong offset shows up as a wrong triple rather
 * than a wrong count. The fixture's single WebGLMorphtargets keeps a texture between update()
 * calls, and the rebuild test relies on this.
 */
#include "terravox/engine/renderers/webgl/WebGLMorphtargets.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GeometryManagers.h"
#include "MorphUniformRecorder.h"
#include "platform/Console.h"
#include "support/WebGLManagers.h"
#include "terravox/engine/core/Int16BufferAttribute.h"
#include "terravox/engine/core/Uint8BufferAttribute.h"
#include "terravox/engine/objects/Mesh.h"
#include "terravox/engine/textures/DataArrayTexture.h"
#include "terravox_gl/native_array/Int16Array.h"
#include "terravox_gl/native_array/Uint8Array.h"

namespace terravox::engine {
namespace {

using webgl_test::floats;
using terravox_test::WebGLManagers;
using webgl_test::MorphUniformRecorder;
using webgl_test::pointsGeometry;

constexpr int kMaxTextureSize = 3379;

// Morph targets whose vertex j of target i holds (i, j, kind) in x, y, z, so every float of the packed data says
// where it came from.
std::vector<std::shared_ptr<BaseBufferAttribute>> targets(size_t count, size_t vertices, double kind, int itemSize = 3) {
  std::vector<std::shared_ptr<BaseBufferAttribute>> list;
  for (size_t i = 0; i < count; ++i) {
    std::vector<double> values;
    for (size_t j = 0; j < vertices; ++j) {
      // The kind goes into z as a double, so the tests can tag position, normal and colour as 1, 2
      // and 3, or as 0 where the kind does not matter.
      values.insert(values.end(), {static_cast<double>(i), static_cast<double>(j), kind});
      // With itemSize 4, a fourth component 0.5 follows each vertex; any other size keeps three
      // values per vertex.
      if (itemSize == 4) values.push_back(0.5);
    }
    // There is one attribute per target, so the list length is the target count that the texture
    // depth must match.
    list.push_back(floats(values, itemSize));
  }
  return list;
}

// Reads every element through numberAt and narrows it to float, so packed data can be compared as
// floats whatever array type holds it.
std::vector<float> floatsOf(const ImageElement& image) {
  const terravox_gl::NativeArray& data = *image.data;
  std::vector<float> values;
  for (size_t i = 0; i < data.length(); ++i) values.push_back(static_cast<float>(data.numberAt(i)));
  return values;
}

class MorphtargetsTest : public ::testing::Test {
 protected:
  // Every call goes through the same mesh and recorder, so a test sets mesh.morphTargetInfluences
  // before calling and reads uniforms afterwards.
  void update(BufferGeometry& geometry) { morphtargets.update(mesh, geometry, uniforms); }

  // Builds the managers from two numbers; the wrap test expects layers to wrap at 16384 texels,
  // which is the second one.
  WebGLManagers m{{{kMaxTextureSize, 16384}}};
  // One instance serves the whole test, so textures it keeps per geometry survive between update()
  // calls.
  WebGLMorphtargets morphtargets{m.gl, m.capabilities, m.textures};
  Mesh mesh;
  MorphUniformRecorder uniforms;
};

TEST_F(MorphtargetsTest, ALayerHoldsOneTexelPerVertexAndKind) {
  struct Case {
    std::vector<std::string> kinds;
    int width;
  };
  // Width is vertices times kinds: 100 vertices give 100, 200 or 300 texels for one, two or three
  // kinds. Height stays 1 and depth equals the three targets.
  const std::vector<Case> cases = {{{"position"}, 100}, {{"position", "normal"}, 200}, {{"position", "normal", "color"}, 300}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    const auto geometry = pointsGeometry(100);
    for (size_t k = 0; k < c.kinds.size(); ++k) {
      // Kind k gets tag k+1 in z, so position, normal and colour can be told apart in the packed
      // data.
      geometry->morphAttributes.set(c.kinds[k], targets(3, 100, static_cast<double>(k + 1)));
    }
    // There is one influence per target; their values do not affect the packing.
    mesh.morphTargetInfluences = std::vector<double>{0, 0, 0};
    update(*geometry);
    const ImageElement& image = uniforms.image();
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, 1);
    EXPECT_EQ(image.depth, 3);
    // Four floats per texel in each of the three layers; for two kinds, 200 × 4 × 3 = 2400.
    EXPECT_EQ(image.data->length(), static_cast<size_t>(c.width) * 4 * 3);
    EXPECT_EQ(uniforms.texture->type, 1015);
    EXPECT_EQ(uniforms.size.x, c.width);
    EXPECT_EQ(uniforms.size.y, 1);

    // Vertex 7 of layer 2: one texel per kind, in the order position, normal, colour.
    const std::vector<float> data = floatsOf(image);
    const size_t stride = c.kinds.size();
    for (size_t k = 0; k < c.kinds.size(); ++k) {
      // Skip two whole layers of width × 4 floats, then 7 × stride texels to reach vertex 7, then
      // k texels to reach its kind. For two kinds this is 200·4·2 + (14 + k)·4 = 1656 + 4k.
      const size_t at = static_cast<size_t>(c.width) * 4 * 2 + (7 * stride + k) * 4;
      // A three-component colour is packed with 1 in w, while position and normal get 0.
      const float w = c.kinds[k] == "color" ? 1.0f : 0.0f;
      EXPECT_EQ(std::vector<float>(data.begin() + at, data.begin() + at + 4),
                (std::vector<float>{2, 7, static_cast<float>(k + 1), w}));
    }
  }
}

TEST_F(MorphtargetsTest, TheUniformsCarryTheBaseInfluenceAndTheWeights) {
  const auto geometry = pointsGeometry(4);
  geometry->morphAttributes.set("position", targets(2, 4, 0));
  mesh.morphTargetInfluences = std::vector<double>{0.25, 0.5};
  update(*geometry);
  // The recorder keeps names in the order they were set, so this also fixes that order: base
  // influence, weights, texture, texture size.
  EXPECT_EQ(uniforms.names, (std::vector<std::string>{"morphTargetBaseInfluence", "morphTargetInfluences",
                                                      "morphTargetsTexture", "morphTargetsTextureSize"}));
  // The weights 0.25 and 0.5 must give a base influence of 0.25.
  EXPECT_DOUBLE_EQ(uniforms.base, 0.25);
  EXPECT_EQ(uniforms.influences, (std::vector<double>{0.25, 0.5}));

  geometry->morphTargetsRelative = true;
  update(*geometry);
  // With morphTargetsRelative set, the base influence becomes 1 whatever the weights are.
  EXPECT_EQ(uniforms.base, 1);

  Mesh bare;
  // A mesh without morphTargetInfluences cannot be updated: update throws invalid_argument instead
  // of packing.
  EXPECT_THROW(morphtargets.update(bare, *geometry, uniforms), std::invalid_argument);
}

TEST_F(MorphtargetsTest, NormalisedSignedDataIsScaledBackAndOtherKindsAreKept) {
  const auto geometry = pointsGeometry(1);
  // Normalised Int16 values are scaled back into −1..1, so 32767 and −32767 become 1 and −1.
  auto normals = std::make_shared<Int16BufferAttribute>(terravox_gl::Int16Array::from({32767, -32767, 0}), 3, true);
  // A normalised Uint8 colour is not converted: one warning is printed and the raw 255, 128, 0, 64
  // are packed.
  auto colors = std::make_shared<Uint8BufferAttribute>(terravox_gl::Uint8Array::from({255, 128, 0, 64}), 4, true);
  geometry->morphAttributes.set("normal", {normals});
  geometry->morphAttributes.set("color", {colors});
  mesh.morphTargetInfluences = std::vector<double>{1};
  platform::Console::Capture console;
  update(*geometry);
  EXPECT_EQ(console.lines(),
            (std::vector<std::string>{"ENGINE.WebGLMorphtargets: Unsupported morph attribute data type: Uint8Array"}));
  // The single vertex has three texels. Position stays zero because kinds keep fixed slots even
  // without a position target. The scaled normal comes next, then the raw colour.
  EXPECT_EQ(floatsOf(uniforms.image()), (std::vector<float>{0, 0, 0, 0, 1, -1, 0, 0, 255, 128, 0, 64}));
}

TEST_F(MorphtargetsTest, OnlyVerticesTheBaseGeometryHasArePacked) {
  // Targets longer than "position" (a malformed model) and a normal target shorter than its position target.
  const auto geometry = pointsGeometry(2);
  // Two position targets of five vertices each; the geometry has only vertices 0 and 1, so
  // vertices 2 to 4 are dropped.
  geometry->morphAttributes.set("position", targets(2, 5, 1));
  // One normal target with a single vertex, so vertex 1 and the whole second layer get zero
  // normals.
  geometry->morphAttributes.set("normal", targets(1, 1, 2));
  mesh.morphTargetInfluences = std::vector<double>{0, 0};
  update(*geometry);
  // Each layer is 2 vertices × 2 kinds = 4 texels, or 16 floats, in the order vertex 0 position,
  // vertex 0 normal, vertex 1 position, vertex 1 normal.
  const std::vector<float> expected = {
      0, 0, 1, 0, 0, 0, 2, 0, 0, 1, 1, 0, 0, 0, 0, 0,  // layer 0: vertex 1 has no normal
      1, 0, 1, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0,  // layer 1: no normal target at all
  };
  EXPECT_EQ(floatsOf(uniforms.image()), expected);
}

TEST_F(MorphtargetsTest, TheTextureIsRebuiltForANewTargetCountAndDisposedWithTheGeometry) {
  const auto geometry = pointsGeometry(3);
  geometry->morphAttributes.set("position", targets(3, 3, 0));
  mesh.morphTargetInfluences = std::vector<double>{0, 0, 0};
  update(*geometry);
  // Ids, not addresses: a freed texture's address may come back for the next one.
  const int64_t first = uniforms.textureId;
  int firstDisposed = 0;
  // Counts dispose events on the first texture, so the later steps can check it is disposed
  // exactly once.
  uniforms.texture->addEventListener("dispose", [&firstDisposed](Event&) { ++firstDisposed; });

  // Same count: the same texture, even after the values changed.
  update(*geometry);
  EXPECT_EQ(uniforms.textureId, first);

  // Going from 3 targets to 2 forces a new texture of depth 2 and disposes the old one.
  geometry->morphAttributes.set("position", targets(2, 3, 0));
  mesh.morphTargetInfluences = std::vector<double>{0, 0};
  update(*geometry);
  EXPECT_NE(uniforms.textureId, first);
  EXPECT_EQ(firstDisposed, 1);
  EXPECT_EQ(uniforms.image().depth, 2);
  int secondDisposed = 0;
  uniforms.texture->addEventListener("dispose", [&secondDisposed](Event&) { ++secondDisposed; });

  // Disposing the geometry disposes its current texture and leaves the already disposed first one
  // alone.
  geometry->dispose();
  EXPECT_EQ(firstDisposed, 1);
  EXPECT_EQ(secondDisposed, 1);
  // A second dispose fires nothing, because the geometry's texture entry is already gone.
  geometry->dispose();
  EXPECT_EQ(secondDisposed, 1);

  // Forgotten: the next draw packs again.
  const int64_t second = uniforms.textureId;
  update(*geometry);
  EXPECT_NE(uniforms.textureId, second);
}

TEST_F(MorphtargetsTest, ALayerWiderThanTheLargestTextureWrapsIntoRows) {
  // 10000 vertices × 3 kinds = 30000 texels, more than one 16384-wide row, so the layer takes
  // ceil(30000 / 16384) = 2 rows.
  const auto geometry = pointsGeometry(10000);
  geometry->morphAttributes.set("position", targets(1, 10000, 1));
  geometry->morphAttributes.set("normal", targets(1, 10000, 2));
  geometry->morphAttributes.set("color", targets(1, 10000, 3));
  mesh.morphTargetInfluences = std::vector<double>{0};
  update(*geometry);
  EXPECT_EQ(uniforms.image().width, 16384);
  EXPECT_EQ(uniforms.image().height, 2);
  EXPECT_EQ(uniforms.size.x, 16384);
  EXPECT_EQ(uniforms.size.y, 2);
  // The last vertex's colour is the last texel written, in the second row.
  const std::vector<float> data = floatsOf(uniforms.image());
  // Texel 9999·3 + 2 = 29999 is past 16384, so it lies in the second row; its floats start at
  // 29999 × 4, and its w is the colour's 1.
  const size_t at = (9999 * 3 + 2) * 4;
  EXPECT_EQ(std::vector<float>(data.begin() + at, data.begin() + at + 4), (std::vector<float>{0, 9999, 3, 1}));
}

}  // namespace
}  // namespace terravox::engine
