#pragma once

// The set-up the OBJ and MTL loader tests share: a real-clock event loop, local reads confined to a temporary
// folder (and the sample folder when a test adds it), waiting for a future on the loop, readers of the built
// groups and tinyobjloader's triangle count of a file.

#include <gtest/gtest.h>
#include <tiny_obj_loader.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/EventLoop.h"
#include "platform/Future.h"
#include "platform/LocalFiles.h"
#include "support/RunLoop.h"
#include "support/TempFolder.h"
#include "terravox/engine/core/BufferGeometry.h"
#include "terravox/engine/core/Object3D.h"
#include "terravox/engine/objects/Group.h"
#include "terravox_gl/native_array/Float32Array.h"

namespace terravox::addons {

// The folder of the package's OBJ/ samples; empty when the package is not installed.
inline std::filesystem::path sampleFolder() {
  const std::string root = TV_ASSIMP_MODELS_DIR;
  return root.empty() ? std::filesystem::path() : std::filesystem::path(root) / "OBJ";
}

class ObjLoaderFixture : public ::testing::Test {
 protected:
  ObjLoaderFixture() { allowReadsFrom({root.path()}); }
  ~ObjLoaderFixture() override { platform::LocalFiles::setShared(nullptr); }

  void allowReadsFrom(std::vector<std::filesystem::path> folders) {
    platform::LocalFiles::setShared(std::make_shared<const platform::LocalFiles>(std::move(folders)));
  }

  // Runs the loop until the future has completed.
  template <typename T>
  platform::Future<T> settled(platform::Future<T> future) {
    bool delivered = false;
    future.onComplete([&](const platform::Future<T>&) { delivered = true; });
    EXPECT_TRUE(terravox_test::runLoopUntil(loop, [&] { return delivered; }));
    return future;
  }

  // The error message of a failed future; "" when it did not fail.
  template <typename T>
  std::string errorOf(platform::Future<T> future) {
    settled(future);
    if (!future.hasError()) return "";
    try {
      future.get();
    } catch (const std::exception& error) {
      return error.what();
    }
    return "";
  }

  platform::EventLoop loop;
  terravox_test::TempFolder root;
};

// The values of a named float attribute; empty when the geometry lacks it.
inline std::vector<float> valuesOf(const engine::Object3D& drawable, const std::string& name) {
  const auto* geometry = drawable.geometry.get();
  if (geometry == nullptr) return {};
  const auto attribute = geometry->getAttribute(name);
  if (!attribute) return {};
  const auto& array = dynamic_cast<const terravox_gl::Float32Array&>(attribute->array());
  return std::vector<float>(array.span().begin(), array.span().end());
}

inline bool hasAttribute(const engine::Object3D& drawable, const std::string& name) {
  return drawable.geometry && drawable.geometry->getAttribute(name) != nullptr;
}

// tinyobjloader's triangles of the file's faces, without its material libraries.
inline size_t referenceTriangles(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  tinyobj::attrib_t attributes;
  std::vector<tinyobj::shape_t> shapes;
  std::vector<tinyobj::material_t> materials;
  std::string warning, error;
  if (!tinyobj::LoadObj(&attributes, &shapes, &materials, &warning, &error, &in, nullptr, true)) {
    ADD_FAILURE() << "tinyobjloader failed on " << file << ": " << error;
    return 0;
  }
  size_t triangles = 0;
  for (const tinyobj::shape_t& shape : shapes) triangles += shape.mesh.num_face_vertices.size();
  return triangles;
}

}  // namespace terravox::addons
