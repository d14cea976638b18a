#pragma once

// What the glTF loader tests share: a real-clock event loop, local reads confined to a temporary folder and the
// package's sample models, the sample folder itself, GLB and data-URI builders for generated documents, and ways
// to await a future and read its error.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/AssetBundle.h"
#include "platform/EventLoop.h"
#include "platform/Future.h"
#include "platform/LocalFiles.h"
#include "support/RunLoop.h"
#include "support/TempFolder.h"
#include "terravox/addons/loaders/gltf/GLTFLoader.h"
#include "terravox/engine/animation/AnimationMixer.h"
#include "terravox/engine/core/Object3D.h"

namespace terravox::addons::gltf_test {

// The models folder of assimp-testmodels; the test fails naming the package when it is not installed.
inline std::filesystem::path assimpModels() {
  const std::filesystem::path folder = TV_ASSIMP_MODELS_DIR;
  if (folder.empty() || !std::filesystem::is_directory(folder / "glTF2")) {
    ADD_FAILURE() << "The sample models of the Debian package assimp-testmodels are missing (scripts/deps installs "
                     "it; then configure again).";
  }
  return folder;
}

inline std::string base64(const std::vector<uint8_t>& bytes) {
  static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const uint32_t b0 = bytes[i];
    const uint32_t b1 = i + 1 < bytes.size() ? bytes[i + 1] : 0;
    const uint32_t b2 = i + 2 < bytes.size() ? bytes[i + 2] : 0;
    const uint32_t triple = b0 << 16 | b1 << 8 | b2;
    text += alphabet[triple >> 18 & 63];
    text += alphabet[triple >> 12 & 63];
    text += i + 1 < bytes.size() ? alphabet[triple >> 6 & 63] : '=';
    text += i + 2 < bytes.size() ? alphabet[triple & 63] : '=';
  }
  return text;
}

inline std::string dataUri(const std::vector<uint8_t>& bytes) {
  return "data:application/octet-stream;base64," + base64(bytes);
}

// Little-endian bytes of values of one element type, appended to `out`.
template <typename T>
void append(std::vector<uint8_t>& out, std::initializer_list<T> values) {
  for (T value : values) {
    uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.insert(out.end(), bytes, bytes + sizeof(T));
  }
}

inline void appendUint32(std::vector<uint8_t>& out, uint32_t value) {
  append<uint32_t>(out, {value});
}

struct GlbChunk {
  uint32_t type;
  std::vector<uint8_t> data;
  // The length written into the chunk header; the data's own length when none.
  std::optional<uint32_t> declaredLength;
};

inline GlbChunk jsonChunk(const std::string& json) {
  return {0x4E4F534A, std::vector<uint8_t>(json.begin(), json.end()), std::nullopt};
}
inline GlbChunk binChunk(std::vector<uint8_t> bytes) {
  return {0x004E4942, std::move(bytes), std::nullopt};
}

// A GLB file: header ("glTF", version, total length: the real one unless given) and the chunks as they are.
inline std::vector<uint8_t> glb(const std::vector<GlbChunk>& chunks, uint32_t version = 2,
                                std::optional<uint32_t> totalLength = std::nullopt, const char* magic = "glTF") {
  std::vector<uint8_t> out(magic, magic + 4);
  appendUint32(out, version);
  appendUint32(out, 0);
  for (const GlbChunk& chunk : chunks) {
    appendUint32(out, chunk.declaredLength.value_or(static_cast<uint32_t>(chunk.data.size())));
    appendUint32(out, chunk.type);
    out.insert(out.end(), chunk.data.begin(), chunk.data.end());
  }
  const uint32_t length = totalLength.value_or(static_cast<uint32_t>(out.size()));
  std::memcpy(out.data() + 8, &length, 4);
  return out;
}

inline GLTFLoader::Bytes shared(std::vector<uint8_t> bytes) {
  return std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
}

inline std::string messageOf(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  }
}

class GLTFFixture : public ::testing::Test {
 protected:
  GLTFFixture() {
    std::vector<std::filesystem::path> roots{root.path()};
    if (std::filesystem::is_directory(models)) roots.push_back(models);
    platform::AssetBundle::setShared(std::make_shared<const platform::AssetBundle>(root.path()));
    platform::LocalFiles::setShared(std::make_shared<const platform::LocalFiles>(roots));
  }
  ~GLTFFixture() override {
    platform::AssetBundle::setShared(nullptr);
    platform::LocalFiles::setShared(nullptr);
  }

  // Runs the loop until the future has completed and its completion has been delivered.
  template <typename T>
  platform::Future<T> settled(platform::Future<T> future) {
    bool delivered = false;
    future.onComplete([&](const platform::Future<T>&) { delivered = true; });
    EXPECT_TRUE(terravox_test::runLoopUntil(loop, [&] { return delivered; })) << "the future never completed";
    return future;
  }

  // The future's value; fails the test (and gives T{}) when it failed.
  template <typename T>
  T valueOf(platform::Future<T> future) {
    settled(future);
    if (!future.isReady()) return T{};
    if (future.hasError()) {
      try {
        future.get();
      } catch (const std::exception& e) {
        ADD_FAILURE() << "failed: " << e.what();
      }
      return T{};
    }
    return future.get();
  }

  // The future's error message; fails the test when it succeeded.
  template <typename T>
  std::string errorOf(platform::Future<T> future) {
    settled(future);
    if (!future.isReady() || !future.hasError()) {
      ADD_FAILURE() << "expected an error";
      return "";
    }
    try {
      future.get();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "";
  }

  // A parser over a document (text or bytes) whose relative URIs start in `path`.
  std::shared_ptr<GLTFParser> parserFor(GLTFLoader::Data data, std::optional<std::string> path = std::nullopt) {
    GLTFLoader loader(manager);
    return loader.createParser(std::move(data), path ? path : std::optional<std::string>(root.path().string() + "/"));
  }

  // A parser over a sample file of the package, read from disk.
  std::shared_ptr<GLTFParser> parserForSample(const std::string& relative) {
    const std::filesystem::path file = models / relative;
    platform::LocalFiles files({models});
    auto bytes = shared(files.load(file.string()));
    return parserFor(bytes, file.parent_path().string() + "/");
  }

  platform::EventLoop loop;
  terravox_test::TempFolder root;
  std::filesystem::path models = assimpModels();
  std::shared_ptr<engine::LoadingManager> manager = std::make_shared<engine::LoadingManager>();
};

// Hermite curve of glTF cubic-spline keys (per key: in-tangent, value, out-tangent, each `size` numbers), written
// out from the standard basis functions: the first value before the first key, the last from the last key on.
inline std::vector<double> hermite(const std::vector<double>& times, const std::vector<double>& keys, size_t size,
                                   double t) {
  const auto group = [&](size_t key, size_t which) {
    return std::vector<double>(keys.begin() + static_cast<long>(key * 3 * size + which * size),
                               keys.begin() + static_cast<long>(key * 3 * size + (which + 1) * size));
  };
  if (t < times.front()) return group(0, 1);
  if (t >= times.back()) return group(times.size() - 1, 1);
  size_t k = 0;
  while (!(t < times[k + 1])) ++k;
  const double dt = times[k + 1] - times[k];
  const double s = (t - times[k]) / dt;
  const double h00 = 2 * s * s * s - 3 * s * s + 1, h10 = s * s * s - 2 * s * s + s;
  const double h01 = -2 * s * s * s + 3 * s * s, h11 = s * s * s - s * s;
  const auto v0 = group(k, 1), b0 = group(k, 2), a1 = group(k + 1, 0), v1 = group(k + 1, 1);
  std::vector<double> result(size);
  for (size_t i = 0; i < size; ++i) result[i] = h00 * v0[i] + h10 * dt * b0[i] + h01 * v1[i] + h11 * dt * a1[i];
  return result;
}

// Steps a mixer that plays a cubic position and rotation clip of `node` 20 times by 0.15 s, from 0 s (before the
// first key) past the last key, and checks each pose against the Hermite curve of the keys to 1e-6. Between keys
// the rotation is the curve's point scaled to unit length (the curve leaves the unit sphere there).
inline void expectCubicPlayback(engine::AnimationMixer& mixer, const engine::Object3D& node,
                                const std::vector<double>& times, const std::vector<double>& moves,
                                const std::vector<double>& turns) {
  mixer.update(0);
  const double step = 0.15;
  for (int i = 0; i < 20; ++i) {
    const double t = i * step;
    SCOPED_TRACE("t = " + std::to_string(t));
    const auto position = hermite(times, moves, 3, t);
    auto rotation = hermite(times, turns, 4, t);
    if (t >= times.front() && t < times.back()) {
      const double length = std::sqrt(rotation[0] * rotation[0] + rotation[1] * rotation[1] +
                                      rotation[2] * rotation[2] + rotation[3] * rotation[3]);
      for (double& component : rotation) component /= length;
      const engine::Quaternion& q = node.quaternion;
      EXPECT_NEAR(std::sqrt(q.x() * q.x() + q.y() * q.y() + q.z() * q.z() + q.w() * q.w()), 1, 1e-6);
    }
    EXPECT_NEAR(node.position.x, position[0], 1e-6);
    EXPECT_NEAR(node.position.y, position[1], 1e-6);
    EXPECT_NEAR(node.position.z, position[2], 1e-6);
    EXPECT_NEAR(node.quaternion.x(), rotation[0], 1e-6);
    EXPECT_NEAR(node.quaternion.y(), rotation[1], 1e-6);
    EXPECT_NEAR(node.quaternion.z(), rotation[2], 1e-6);
    EXPECT_NEAR(node.quaternion.w(), rotation[3], 1e-6);
    mixer.update(step);
  }
}

}  // namespace terravox::addons::gltf_test
