// Animation clips out of the glTF loader on small generated documents: the tracks each channel makes, their kinds
// and interpolants, and cubic-spline clips played through the mixer against a Hermite curve of the file's numbers.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "GLTFTestSupport.h"
#include "platform/Console.h"
#include "terravox/addons/loaders/gltf/GLTFCubicSplineInterpolant.h"
#include "terravox/addons/loaders/gltf/GLTFParser.h"
#include "terravox/addons/utils/SkeletonUtils.h"
#include "terravox/engine/animation/AnimationAction.h"
#include "terravox/engine/animation/AnimationMixer.h"
#include "terravox/engine/animation/tracks/NumberKeyframeTrack.h"
#include "terravox/engine/animation/tracks/QuaternionKeyframeTrack.h"
#include "terravox/engine/animation/tracks/VectorKeyframeTrack.h"
#include "terravox/engine/math/interpolants/DiscreteInterpolant.h"
#include "terravox/engine/math/interpolants/LinearInterpolant.h"
#include "terravox/engine/math/interpolants/QuaternionLinearInterpolant.h"
#include "terravox/engine/objects/Bone.h"
#include "terravox/engine/objects/Skeleton.h"
#include "terravox/engine/objects/SkinnedMesh.h"

namespace terravox::addons::gltf_test {
namespace {

using ::testing::HasSubstr;

const char* const cubicTodo = "GLTFParser.loadAnimation isInterpolantFactoryMethodGLTFCubicSpline TODO";

// The key data of the generated documents, as written into the buffer.
const std::vector<float> twoTimes{0, 1};
const std::vector<float> threeTimes{0.5f, 1.2f, 2.0f};
// Cubic keys, per key: in-tangent, value, out-tangent.
const std::vector<float> cubicMoves{0, 0,    0, 1, 2, 3,  4, -1, 2, 1,  1, 1, -2, 5,
                                    0, 0.5f, 0, 3, 3, -3, 1, 6,  1, -4, 0, 0, 0};
const std::vector<float> cubicTurns{0,     0,    0,    0, 0, 0,    0,       1,       0.3f, -0.2f, 0.1f, 0,
                                    1,     -1,   0.5f, 0, 0, 0.6f, 0.8f,    0,       0.2f, 0.2f,  0,    0.4f,
                                    -0.5f, 0.1f, 0,    0, 0, 0,    0.7071f, 0.7071f, 0,    0,     0,    0};

template <typename T>
void appendAll(std::vector<uint8_t>& out, const std::vector<T>& values) {
  for (T value : values) append<T>(out, {value});
}

class GLTFAnimationTest : public GLTFFixture {
 protected:
  // One buffer of accessors: 0 two key times, 1 two translations, 2 two rotations, 3 four normalized u8 weights
  // (255, 128, 0, 255), 4 two cubic translation keys, 5 three key times, 6 three cubic translation keys, 7 three
  // cubic rotation keys, 8 two linear translations, 9 a triangle's positions. Nodes: 0 "Hips" (given as a matrix),
  // 1 "Face" with mesh 0 and child 2 "Face" with mesh 1 (both with two morph targets), 3 unnamed.
  std::string document(const std::string& animations) {
    std::vector<uint8_t> buffer;
    std::vector<std::pair<size_t, size_t>> views;
    const auto view = [&](auto&& write) {
      const size_t start = buffer.size();
      write();
      views.emplace_back(start, buffer.size() - start);
      while (buffer.size() % 4 != 0) buffer.push_back(0);
    };
    view([&] { appendAll(buffer, twoTimes); });
    view([&] { append<float>(buffer, {1, 2, 3, 4, 5, 6}); });
    view([&] { append<float>(buffer, {0, 0, 0, 1, 0, 0.6f, 0, 0.8f}); });
    view([&] { append<uint8_t>(buffer, {255, 128, 0, 255}); });
    view([&] { append<float>(buffer, {0, 0, 0, 1, 1, 1, 2, 0, 0, -2, 0, 0, 3, 3, 3, 0, 0, 0}); });
    view([&] { appendAll(buffer, threeTimes); });
    view([&] { appendAll(buffer, cubicMoves); });
    view([&] { appendAll(buffer, cubicTurns); });
    view([&] { append<float>(buffer, {0, 0, 0, 10, 20, 30}); });
    view([&] { append<float>(buffer, {0, 0, 0, 1, 0, 0, 0, 1, 0}); });
    std::string viewList, accessorList;
    const std::vector<std::string> accessors{
        R"("componentType":5126,"count":2,"type":"SCALAR")",
        R"("componentType":5126,"count":2,"type":"VEC3")",
        R"("componentType":5126,"count":2,"type":"VEC4")",
        R"("componentType":5121,"count":4,"type":"SCALAR","normalized":true)",
        R"("componentType":5126,"count":6,"type":"VEC3")",
        R"("componentType":5126,"count":3,"type":"SCALAR")",
        R"("componentType":5126,"count":9,"type":"VEC3")",
        R"("componentType":5126,"count":9,"type":"VEC4")",
        R"("componentType":5126,"count":2,"type":"VEC3")",
        R"("componentType":5126,"count":3,"type":"VEC3","min":[0,0,0],"max":[1,1,0])"};
    for (size_t i = 0; i < views.size(); ++i) {
      viewList += (i ? "," : "") + std::string(R"({"buffer":0,"byteOffset":)") + std::to_string(views[i].first) +
                  R"(,"byteLength":)" + std::to_string(views[i].second) + "}";
      accessorList += (i ? "," : "") + std::string(R"({"bufferView":)") + std::to_string(i) + "," + accessors[i] + "}";
    }
    const std::string mesh =
        R"({"primitives":[{"attributes":{"POSITION":9},"targets":[{"POSITION":9},{"POSITION":9}]}],"weights":[0,0]})";
    return R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":)" + std::to_string(buffer.size()) + R"(,"uri":")" +
           dataUri(buffer) + R"("}],"bufferViews":[)" + viewList + R"(],"accessors":[)" + accessorList +
           R"(],"meshes":[)" + mesh + "," + mesh +
           R"(],"nodes":[{"name":"Hips","matrix":[1,0,0,0,0,1,0,0,0,0,1,0,5,0,0,1]},{"name":"Face","mesh":0,"children":[2]},
           {"name":"Face","mesh":1},{}],"scenes":[{"nodes":[0,1,3]}],"scene":0,"animations":)" +
           animations + "}";
  }

  GLTFResult load(const std::string& animations) { return valueOf(parserFor(document(animations))->parse()); }
};

std::shared_ptr<engine::Object3D> named(engine::Object3D& root, const std::string& name) {
  std::shared_ptr<engine::Object3D> found;
  root.traverse([&](engine::Object3D& node) {
    if (!found && node.name == name) found = node.shared_from_this();
  });
  return found;
}

template <typename Kind>
bool interpolantIs(engine::KeyframeTrack& track) {
  return dynamic_cast<Kind*>(track.createInterpolant(nullptr).get()) != nullptr;
}

TEST_F(GLTFAnimationTest, ChannelsBecomeTracksOfTheirKindAndInterpolation) {
  platform::Console::Capture printed;
  const GLTFResult result = load(R"([{"name":"walk","samplers":[
      {"input":0,"output":1,"interpolation":"LINEAR"},{"input":0,"output":2},{"input":0,"output":1,"interpolation":"STEP"},
      {"input":0,"output":4,"interpolation":"CUBICSPLINE"},{"input":0,"output":3}],
    "channels":[{"sampler":0,"target":{"node":0,"path":"translation"}},{"sampler":1,"target":{"node":0,"path":"rotation"}},
      {"sampler":2,"target":{"node":0,"path":"scale"}},{"sampler":3,"target":{"node":0,"path":"position"}},
      {"sampler":4,"target":{"node":1,"path":"weights"}},{"sampler":0,"target":{"node":3,"path":"translation"}}]},
    {"name":"walk","samplers":[{"input":0,"output":1}],"channels":[{"sampler":0,"target":{"node":0,"path":"scale"}}]},
    {"samplers":[{"input":0,"output":1}],"channels":[{"sampler":0,"target":{"path":"scale"}}]}])");
  ASSERT_EQ(result.animations.size(), 3u);
  EXPECT_EQ(result.animations[0]->name, "walk");
  EXPECT_EQ(result.animations[1]->name, "walk");
  EXPECT_EQ(result.animations[2]->name, "animation_2");
  EXPECT_TRUE(result.animations[2]->tracks.empty());
  EXPECT_EQ(result.animations[0]->duration, 1.0);

  enum Interpolation { Linear, Discrete, Spherical, Cubic };
  struct Row {
    std::string name;
    std::string type;
    Interpolation interpolation;
    size_t valueSize;
  };
  const std::vector<Row> rows{{"Hips.position", "vector", Linear, 3},
                              {"Hips.quaternion", "quaternion", Spherical, 4},
                              {"Hips.scale", "vector", Discrete, 3},
                              {"Hips.position", "vector", Cubic, 9},
                              {"Face.morphTargetInfluences", "number", Linear, 2},
                              {"Face_1.morphTargetInfluences", "number", Linear, 2},
                              {".position", "vector", Linear, 3}};
  const auto& tracks = result.animations[0]->tracks;
  ASSERT_EQ(tracks.size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].name);
    engine::KeyframeTrack& track = *tracks[i];
    EXPECT_EQ(track.name, rows[i].name);
    EXPECT_EQ(track.valueTypeName(), rows[i].type);
    EXPECT_EQ(track.getValueSize(), rows[i].valueSize);
    switch (rows[i].interpolation) {
      case Linear:
        EXPECT_TRUE(interpolantIs<engine::LinearInterpolant>(track));
        break;
      case Discrete:
        EXPECT_TRUE(interpolantIs<engine::DiscreteInterpolant>(track));
        break;
      case Spherical:
        EXPECT_TRUE(interpolantIs<engine::QuaternionLinearInterpolant>(track));
        break;
      case Cubic: {
        auto interpolant = track.createInterpolant(nullptr);
        ASSERT_NE(dynamic_cast<GLTFCubicSplineInterpolant*>(interpolant.get()), nullptr);
        EXPECT_EQ(interpolant->valueSize, 3u);
        // The track's own code stays linear: asking for it again gives the linear kind.
        track.setInterpolation(engine::InterpolateLinear);
        EXPECT_TRUE(interpolantIs<engine::LinearInterpolant>(track));
        break;
      }
    }
  }
  EXPECT_EQ(printed.text().find(cubicTodo), printed.text().rfind(cubicTodo));
  EXPECT_THAT(printed.text(), HasSubstr(cubicTodo));

  // Normalized u8 weights are scaled into a float array; both morph tracks hold all weights per key.
  for (size_t i : {4u, 5u}) {
    const engine::NumberView& values = tracks[i]->values;
    ASSERT_EQ(values.size(), 4u);
    EXPECT_EQ(values[0], 1.0);
    EXPECT_EQ(values[1], static_cast<double>(static_cast<float>(128.0 / 255)));
    EXPECT_EQ(values[2], 0.0);
    EXPECT_EQ(values[3], 1.0);
    ASSERT_NE(values.nativeArray(), nullptr);
    EXPECT_TRUE(values.nativeArray()->isFloat());
  }
  // Tracks over the same accessor share one array, which is the accessor's own.
  EXPECT_TRUE(tracks[0]->times.sharesWith(tracks[6]->times));
  EXPECT_TRUE(tracks[0]->values.sharesWith(tracks[2]->values));

  // Every animated node is updated by its transform from now on, also the one given as a matrix.
  const auto hips = named(*result.scene, "Hips");
  ASSERT_NE(hips, nullptr);
  EXPECT_TRUE(hips->matrixAutoUpdate);
  EXPECT_EQ(hips->position.x, 5);
}

TEST_F(GLTFAnimationTest, BadChannelsFailTheLoad) {
  struct Case {
    std::string animations;
    std::string message;
  };
  const std::vector<Case> cases{
      {R"([{"samplers":[{"input":0,"output":1}],"channels":[{"sampler":0,"target":{"node":0,"path":"foo"}}]}])",
       "GLTFHelper PATH_PROPERTIES getValue k: foo is not support "},
      {R"([{"samplers":[{"input":0,"output":1}],"channels":[{"sampler":1,"target":{"node":0,"path":"scale"}}]}])",
       "ENGINE.GLTFLoader: "},
      {R"([{"samplers":[{"input":0,"output":2}],"channels":[{"sampler":0,"target":{"node":0,"path":"weights"}}],
          "parameters":{}}])",
       "ENGINE.GLTFLoader: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.animations);
    EXPECT_THAT(errorOf(parserFor(document(c.animations))->parse()), HasSubstr(c.message));
  }
}

// An output with fewer or more numbers than its keys need would be read as another value size; the load fails
// naming the sampler. Sampler 0 of each case is sound, sampler 1 is short or long.
TEST_F(GLTFAnimationTest, SamplersWhoseOutputDoesNotMatchTheirKeysFailTheLoad) {
  struct Case {
    const char* name;
    std::string sampler;
    const char* path;
    const char* message;
  };
  const std::vector<Case> cases{
      {"step rotation", R"({"input":5,"output":2,"interpolation":"STEP"})", "rotation",
       "animations[0] samplers[1] output accessor 2 holds 8 values; its 3 keys of 4 values need 12."},
      {"linear translation", R"({"input":5,"output":1,"interpolation":"LINEAR"})", "translation",
       "animations[0] samplers[1] output accessor 1 holds 6 values; its 3 keys of 3 values need 9."},
      {"cubic translation without tangents", R"({"input":0,"output":1,"interpolation":"CUBICSPLINE"})", "translation",
       "animations[0] samplers[1] output accessor 1 holds 6 values; its 2 keys of 3 values with two tangents need "
       "18."},
      {"cubic rotation without tangents", R"({"input":0,"output":2,"interpolation":"CUBICSPLINE"})", "rotation",
       "animations[0] samplers[1] output accessor 2 holds 8 values; its 2 keys of 4 values with two tangents need "
       "24."},
      {"weights", R"({"input":5,"output":3})", "weights",
       "animations[0] samplers[1] output accessor 3 holds 4 values; its 3 keys of 2 values need 6."},
      {"linear translation with one key's values too many", R"({"input":0,"output":9})", "translation",
       "animations[0] samplers[1] output accessor 9 holds 9 values; its 2 keys of 3 values need 6."},
      {"linear rotation over cubic keys", R"({"input":5,"output":7,"interpolation":"LINEAR"})", "rotation",
       "animations[0] samplers[1] output accessor 7 holds 36 values; its 3 keys of 4 values need 12."},
      {"cubic translation with one key too many", R"({"input":0,"output":6,"interpolation":"CUBICSPLINE"})",
       "translation",
       "animations[0] samplers[1] output accessor 6 holds 27 values; its 2 keys of 3 values with two tangents need "
       "18."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string node = std::string(c.path) == "weights" ? "1" : "0";
    const std::string animations = R"([{"samplers":[{"input":0,"output":1},)" + c.sampler +
                                   R"(],"channels":[{"sampler":0,"target":{"node":0,"path":"translation"}},
        {"sampler":1,"target":{"node":)" + node + R"(,"path":")" + c.path + R"("}}]}])";
    platform::Console::Capture printed;
    EXPECT_EQ(errorOf(parserFor(document(animations))->parse()), std::string("ENGINE.GLTFLoader: ") + c.message);
  }
}

// Cubic translation and rotation keys and a linear clip of the same node play through one mixer; values follow a
// Hermite curve of the file's numbers, held before the first key and after the last.
TEST_F(GLTFAnimationTest, CubicAndLinearClipsPlayOnOneMixer) {
  platform::Console::Capture printed;
  const GLTFResult result = load(R"([{"name":"cubic","samplers":[
      {"input":5,"output":6,"interpolation":"CUBICSPLINE"},{"input":5,"output":7,"interpolation":"CUBICSPLINE"}],
    "channels":[{"sampler":0,"target":{"node":0,"path":"translation"}},{"sampler":1,"target":{"node":0,"path":"rotation"}}]},
    {"name":"linear","samplers":[{"input":0,"output":8}],"channels":[{"sampler":0,"target":{"node":0,"path":"translation"}}]}])");
  ASSERT_EQ(result.animations.size(), 2u);
  const std::vector<std::string> lines = printed.lines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) { return line.find(cubicTodo) != std::string::npos; }),
            2);
  auto cubic = result.animations[0];
  EXPECT_FLOAT_EQ(cubic->duration, 2.0f);
  // Longer than the keys, so the last steps lie after the last key.
  cubic->duration = 3.0;

  const auto hips = named(*result.scene, "Hips");
  ASSERT_NE(hips, nullptr);
  engine::AnimationMixer mixer(result.scene);
  auto cubicAction = mixer.clipAction(cubic);
  auto linearAction = mixer.clipAction(result.animations[1]);
  ASSERT_NE(linearAction, nullptr);
  cubicAction->play();
  const auto doubles = [](const std::vector<float>& values) {
    return std::vector<double>(values.begin(), values.end());
  };
  expectCubicPlayback(mixer, *hips, doubles(threeTimes), doubles(cubicMoves), doubles(cubicTurns));

  cubicAction->stop();
  linearAction->play();
  mixer.update(0.25);
  EXPECT_NEAR(hips->position.x, 2.5, 1e-6);
  EXPECT_NEAR(hips->position.y, 5, 1e-6);
  EXPECT_NEAR(hips->position.z, 7.5, 1e-6);
}

}  // namespace
}  // namespace terravox::addons::gltf_test

namespace terravox::addons::gltf_test {
namespace {

// The sample cube's two morph weights played through the mixer equal a linear blend of the keys read straight from
// its .bin file.
TEST_F(GLTFAnimationTest, SampleMorphCubePlaysItsWeights) {
  const std::string folder = "glTF2/glTF-Sample-Models/AnimatedMorphCube-glTF/";
  auto parser = parserForSample(folder + "AnimatedMorphCube.gltf");
  const GLTFResult result = valueOf(parser->parse());
  ASSERT_EQ(result.animations.size(), 1u);
  const auto clip = result.animations[0];
  EXPECT_EQ(clip->name, "Square");
  ASSERT_EQ(clip->tracks.size(), 1u);
  EXPECT_EQ(clip->tracks[0]->name, "AnimatedMorphCube.morphTargetInfluences");

  // Accessors 10 (127 times) and 11 (254 weights), plain floats in their buffer views.
  std::ifstream file(models / folder / "AnimatedMorphCube.bin", std::ios::binary);
  const std::vector<char> bin((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const auto floatsOf = [&](size_t accessor) {
    const platform::Value& a = parser->json.get("accessors").asList()[accessor];
    const platform::Value& v =
        parser->json.get("bufferViews").asList()[static_cast<size_t>(a.get("bufferView").asDouble())];
    const size_t offset = static_cast<size_t>(v.get("byteOffset").asDouble()) +
                          (a.get("byteOffset").isNull() ? 0 : static_cast<size_t>(a.get("byteOffset").asDouble()));
    std::vector<double> numbers(static_cast<size_t>(a.get("count").asDouble()));
    for (size_t i = 0; i < numbers.size(); ++i) {
      float value;
      std::memcpy(&value, bin.data() + offset + 4 * i, 4);
      numbers[i] = value;
    }
    return numbers;
  };
  const std::vector<double> times = floatsOf(10), weights = floatsOf(11);
  ASSERT_EQ(weights.size(), 2 * times.size());

  const auto cube = named(*result.scene, "AnimatedMorphCube");
  ASSERT_NE(cube, nullptr);
  engine::AnimationMixer mixer(result.scene);
  mixer.clipAction(clip)->play();
  double now = 0;
  for (int i = 0; i < 10; ++i) {
    const double t = 0.05 + 0.41 * i;
    mixer.update(t - now);
    now = t;
    SCOPED_TRACE("t = " + std::to_string(t));
    size_t k = 0;
    while (k + 2 < times.size() && !(t < times[k + 1])) ++k;
    const double alpha = (t - times[k]) / (times[k + 1] - times[k]);
    ASSERT_TRUE(cube->morphTargetInfluences);
    for (size_t w = 0; w < 2; ++w) {
      const double expected = weights[2 * k + w] * (1 - alpha) + weights[2 * (k + 1) + w] * alpha;
      EXPECT_NEAR((*cube->morphTargetInfluences)[w], expected, 1e-6);
    }
  }
}

}  // namespace
}  // namespace terravox::addons::gltf_test

namespace terravox::addons::gltf_test {
namespace {

// The sample skin's joints hang below its skinned mesh, whose clone has no children: cloning it fails, naming the
// first joint by its index (it has no name).
TEST_F(GLTFAnimationTest, SampleSkinWithJointsBelowTheMeshCannotBeCloned) {
  const GLTFResult result = valueOf(parserForSample("glTF2/simple_skin/simple_skin.gltf")->parse());
  ASSERT_NE(result.scene, nullptr);
  try {
    SkeletonUtils::clone(result.scene);
    ADD_FAILURE() << "no error";
  } catch (const std::invalid_argument& error) {
    EXPECT_THAT(error.what(), HasSubstr("bone 0 of"));
    EXPECT_THAT(error.what(), HasSubstr("has no counterpart in the clone"));
  }
}

}  // namespace
}  // namespace terravox::addons::gltf_test

namespace terravox::addons::gltf_test {
namespace {

std::vector<uint8_t> fromBase64(const std::string& text) {
  std::vector<uint8_t> bytes;
  uint32_t bits = 0;
  int held = 0;
  for (char c : text) {
    int value = -1;
    if (c >= 'A' && c <= 'Z') value = c - 'A';
    if (c >= 'a' && c <= 'z') value = c - 'a' + 26;
    if (c >= '0' && c <= '9') value = c - '0' + 52;
    if (c == '+') value = 62;
    if (c == '/') value = 63;
    if (value < 0) continue;
    bits = bits << 6 | static_cast<uint32_t>(value);
    held += 6;
    if (held >= 8) {
      held -= 8;
      bytes.push_back(static_cast<uint8_t>(bits >> held & 0xff));
    }
  }
  return bytes;
}

// The sample skin's only clip turns its second joint, which has no name. Its track ".quaternion" therefore
// addresses the root of the mixer that plays it, and the loader says so. On a mixer rooted at that joint the skin's
// bone matrices equal the joints' world matrices times their inverse bind matrices, computed with glm from the
// file's own numbers: the first joint's translation, and rotation keys blended by spherical interpolation. The
// file writes its keys to three decimals (0.707, 0.383, 0.924), so they are unit quaternions only to about 1.5e-4;
// the reference blends them normalized and allows the 5e-4 that this leaves in the matrices.
TEST_F(GLTFAnimationTest, SampleSkinPlaysItsJointRotation) {
  platform::Console::Capture printed;
  auto parser = parserForSample("glTF2/simple_skin/simple_skin.gltf");
  const GLTFResult result = valueOf(parser->parse());
  ASSERT_EQ(result.animations.size(), 1u);
  const auto clip = result.animations[0];
  EXPECT_EQ(clip->name, "animation_0");
  ASSERT_EQ(clip->tracks.size(), 1u);
  EXPECT_EQ(clip->tracks[0]->name, ".quaternion");
  EXPECT_THAT(printed.text(), HasSubstr("ENGINE.GLTFLoader: animations[0] channels[0] animates node 2, which has no "
                                        "name: its track \".quaternion\" binds to the root of the mixer"));

  // Accessor numbers straight from the document's data URIs.
  const platform::Value& json = parser->json;
  const auto floatsOf = [&](size_t index) {
    const platform::Value& accessor = json.get("accessors").asList()[index];
    const platform::Value& view =
        json.get("bufferViews").asList()[static_cast<size_t>(accessor.get("bufferView").asDouble())];
    const std::string uri =
        json.get("buffers").asList()[static_cast<size_t>(view.get("buffer").asDouble())].get("uri").asString();
    const std::vector<uint8_t> bytes = fromBase64(uri.substr(uri.find(',') + 1));
    const size_t offset =
        static_cast<size_t>(view.get("byteOffset").asDouble() + accessor.get("byteOffset").asDouble());
    const size_t components = accessor.get("type").asString() == "MAT4"   ? 16
                              : accessor.get("type").asString() == "VEC4" ? 4
                                                                          : 1;
    std::vector<double> numbers(static_cast<size_t>(accessor.get("count").asDouble()) * components);
    for (size_t i = 0; i < numbers.size(); ++i) {
      float value;
      std::memcpy(&value, bytes.data() + offset + 4 * i, 4);
      numbers[i] = value;
    }
    return numbers;
  };
  const std::vector<double> inverses = floatsOf(4), times = floatsOf(5), turns = floatsOf(6);
  ASSERT_EQ(turns.size(), 4 * times.size());
  const platform::ValueList& translation = json.get("nodes").asList()[1].get("translation").asList();
  const glm::dmat4 joint1World = glm::translate(
      glm::dmat4(1), glm::dvec3(translation[0].asDouble(), translation[1].asDouble(), translation[2].asDouble()));
  const auto inverse = [&](size_t bone) { return glm::make_mat4(inverses.data() + 16 * bone); };
  const auto key = [&](size_t k) {
    return glm::normalize(glm::dquat(turns[4 * k + 3], turns[4 * k], turns[4 * k + 1], turns[4 * k + 2]));
  };

  engine::SkinnedMesh* skinned = nullptr;
  result.scene->traverse([&](engine::Object3D& node) {
    if (auto* mesh = dynamic_cast<engine::SkinnedMesh*>(&node)) skinned = mesh;
  });
  ASSERT_TRUE(skinned && skinned->skeleton);
  const auto bones = skinned->skeleton->bones();
  ASSERT_EQ(bones.size(), 2u);
  engine::AnimationMixer mixer(bones[1]);
  mixer.clipAction(clip)->play();
  double now = 0;
  for (int i = 0; i < 10; ++i) {
    const double t = 0.25 + 0.55 * i;
    mixer.update(t - now);
    now = t;
    SCOPED_TRACE("t = " + std::to_string(t));
    result.scene->updateMatrixWorld(true);
    skinned->skeleton->update();

    size_t k = 0;
    while (k + 2 < times.size() && !(t < times[k + 1])) ++k;
    const double alpha = (t - times[k]) / (times[k + 1] - times[k]);
    const glm::dmat4 joint2World = joint1World * glm::mat4_cast(glm::slerp(key(k), key(k + 1), alpha));
    const glm::dmat4 expected[2] = {joint1World * inverse(0), joint2World * inverse(1)};
    const float* actual = skinned->skeleton->boneMatrices->span().data();
    for (size_t b = 0; b < 2; ++b) {
      for (size_t e = 0; e < 16; ++e) {
        EXPECT_NEAR(actual[16 * b + e], glm::value_ptr(expected[b])[e], 1e-3) << "bone " << b << " element " << e;
      }
    }
  }
}

}  // namespace
}  // namespace terravox::addons::gltf_test
