#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Future.h"
#include "terravox/FireEffect.h"
#include "terravox/engine/cameras/Camera.h"
#include "terravox/engine/core/BufferGeometry.h"
#include "terravox/engine/materials/ShaderMaterial.h"
#include "terravox/engine/math/Vector3.h"
#include "terravox/engine/objects/Mesh.h"
#include "terravox/engine/textures/Texture.h"
#include "terravox/objects/PriorityQueue.h"

namespace terravox {

// A torch or hearth flame: a stack of polygons cut through a box (x -1..1, y -2..2 up the flame, z -1..1), each
// facing the camera, coloured by a noise shader that scrolls upwards. The world assembly and the scene
// configuration (through `Config::makeFire`) make one per flame, await `init`, then scale, place and parent `mesh`
// and register the fire with `Updateables`, whose frame pass re-slices the box for the camera while the mesh is
// visible. The fire owns its mesh, geometry and material; the noise and flame-profile textures are loaded by the
// first fire that needs them and shared by every later one. UI thread only. `init` fails when a texture cannot be
// loaded (the error names its path); a later fire then tries the load again.
class VolumetricFire : public FireEffect {
 public:
  // Room for the largest frame: 9 slices of at most 6 vertices; the buffers are made once and refilled in place.
  static constexpr int indexCapacity = 240;
  static constexpr int vertexCapacity = 240;
  static constexpr double sliceSpacing = 0.5;
  static constexpr int width = 2;
  static constexpr int height = 4;
  static constexpr int depth = 2;
  // Corner numbers: bit 0 selects +x, bit 1 +y, bit 2 +z.
  static const std::array<engine::Vector3, 8> posCorners;
  static const std::array<engine::Vector3, 8> texCorners;
  // The three neighbours of each corner, in a fixed turning order.
  static constexpr int neighbourCorners[8][3] = {{1, 2, 4}, {0, 5, 3}, {0, 3, 6}, {1, 7, 2},
                                                 {0, 6, 5}, {1, 4, 7}, {2, 7, 4}, {3, 5, 6}};
  // For corner v and a neighbour u of v: the neighbour of v that follows u in that order; -1 where u is none.
  static constexpr int nextNeighbour[8][8] = {{-1, 2, 4, -1, 1, -1, -1, -1}, {5, -1, -1, 0, -1, 3, -1, -1},
                                              {3, -1, -1, 6, -1, -1, 0, -1}, {-1, 7, 1, -1, -1, -1, -1, 2},
                                              {6, -1, -1, -1, -1, 0, 5, -1}, {-1, 4, -1, -1, 7, -1, -1, 1},
                                              {-1, -1, 7, -1, 2, -1, -1, 4}, {-1, -1, -1, 5, -1, 6, 3, -1}};
  // A pass crosses each of the box's 12 edges at most once.
  static constexpr int maxEdges = 12;

  static constexpr const char* noisePath = "assets/textures/fire/nzw.png";
  static constexpr const char* profilePath = "assets/textures/fire/firetex.png";

  explicit VolumetricFire(std::shared_ptr<engine::Camera> camera);

  // Builds the zero-filled buffers, the material and the mesh (its world matrix updated).
  platform::Future<void> init() override;
  // Loads the shared textures when no fire has yet, then makes the flame's shader material.
  platform::Future<std::shared_ptr<engine::ShaderMaterial>> initMaterial();
  std::shared_ptr<engine::Object3D> mesh() const override { return mesh_; }
  // While the mesh is visible: faces the slices to the camera, uploads them and sets "time" to `elapsed`.
  void update(double delta, double elapsed) override;

  // The view direction in the box's frame (the way depth grows) from the camera and the mesh's world matrix.
  void updateViewVector();
  // Cuts this frame's slices, farthest first, for the current view vector.
  void slice();
  // Copies the slices into the buffers and draws exactly the indices this frame emitted.
  void updateGeometry();

  const engine::Vector3& viewVector() const { return viewVector_; }
  // This frame's vertices and texture coordinates (three numbers each) and triangle indices.
  const std::vector<double>& points() const { return points_; }
  const std::vector<double>& texCoords() const { return texCoords_; }
  const std::vector<int>& indexes() const { return indexes_; }
  // The active edges the last slicing pass made.
  int edgeCount() const { return static_cast<int>(edges_.size()); }
  const std::shared_ptr<engine::BufferGeometry>& geometry() const { return geometry_; }
  const std::shared_ptr<engine::ShaderMaterial>& material() const { return material_; }
  // The per-channel flame multipliers, the value of "flamingcolor".
  const std::shared_ptr<engine::Vector3>& color() const { return color_; }

  // Forgets the shared textures, so the next fire loads them again (the page's close, tests).
  static void reset();

 private:
  // Where the current slice plane crosses one box edge, and how that point moves from slice to slice.
  struct ActiveEdge {
    bool expired = false;
    int startIndex = 0;
    int endIndex = 0;
    engine::Vector3 deltaPos;
    engine::Vector3 deltaTex;
    engine::Vector3 pos;
    engine::Vector3 tex;
    int cur = 0;
    int prev = 0;
    int next = 0;
  };
  struct SharedTextures {
    std::shared_ptr<engine::Texture> noise;
    std::shared_ptr<engine::Texture> profile;
  };

  static platform::Future<std::shared_ptr<SharedTextures>> loadSharedTextures();
  // The number of the edge made, or -1 when the pass has already made every edge it may.
  int createEdge(int start, int end, const std::array<double, 8>& distance, double sliceDistance, PriorityQueue& queue);

  std::shared_ptr<engine::Camera> camera_;
  std::shared_ptr<engine::Mesh> mesh_;
  std::shared_ptr<engine::BufferGeometry> geometry_;
  std::shared_ptr<engine::ShaderMaterial> material_;
  std::shared_ptr<engine::Vector3> color_ = std::make_shared<engine::Vector3>(1, 1, 1);
  engine::Vector3 viewVector_;
  std::vector<double> points_;
  std::vector<double> texCoords_;
  std::vector<int> indexes_;
  std::vector<ActiveEdge> edges_;

  static platform::Future<std::shared_ptr<SharedTextures>> sharedTextures_;
  static uint64_t sharedGeneration_;
};

}  // namespace terravox
