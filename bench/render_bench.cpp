// Measures the renderer's frame beside a hand-written minimal loop that makes the same draws: 1,000 and 10,000
// boxes under 1, 10 and 100 unlit materials, both on a gl object that only counts calls. The loop culls with the
// same frustum, sorts with the renderer's own opaque comparator, uploads the same three object matrices per draw
// and a material's colour and opacity when the material changes, and draws. The two draw sequences are compared
// first; afterwards the program prints ns and GL calls per draw for both and their ratios.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CountingGl.h"
#include "RatioReporter.h"
#include "platform/Console.h"
#include "terravox/engine/cameras/PerspectiveCamera.h"
#include "terravox/engine/geometries/BoxGeometry.h"
#include "terravox/engine/materials/MeshBasicMaterial.h"
#include "terravox/engine/math/Frustum.h"
#include "terravox/engine/math/Matrix3.h"
#include "terravox/engine/objects/Mesh.h"
#include "terravox/engine/renderers/WebGLRenderer.h"
#include "terravox/engine/renderers/webgl/WebGLRenderList.h"
#include "terravox/engine/scenes/Scene.h"

namespace {

using namespace terravox::engine;
using GL = terravox_gl::OpenGLContextDesktop;
using terravox_bench::CountingGl;

// GL_FLOAT_VEC3, which the binding does not name.
constexpr int kFloatVec3 = 35665;
enum Location { kProjection = 1, kModelView, kNormal, kModel, kView, kDiffuse, kOpacity };

// A scene of boxes on a grid in front of the camera (a few outside the view, so culling has work), with the
// materials dealt out in turn, on a counting gl that reports the basic program's uniforms.
struct World {
  World(int meshes, int materialCount) {
    gl.reportActive(CountingGl::basicMeshUniforms(),
                    {{"position", 1, kFloatVec3}},
                    kProjection);
    renderer = std::make_unique<WebGLRenderer>(gl, platform::ValueMap{{"width", 1440}, {"height", 900}});
    for (int i = 0; i < materialCount; ++i) {
      auto material = std::make_shared<MeshBasicMaterial>();
      material->color->setRGB(i / 100.0, 0.5, 1 - i / 100.0);
      materials.push_back(material);
    }
    auto geometry = std::make_shared<BoxGeometry>(0.5, 0.5, 0.5);
    const int side = 100;
    for (int i = 0; i < meshes; ++i) {
      auto mesh = std::make_shared<Mesh>(geometry, materials[static_cast<size_t>(i % materialCount)]);
      mesh->position.set((i % side) - side / 2.0, ((i / side) % side) * 0.5 - 10, -20.0 - (i / side) * 0.25);
      scene->add(mesh);
      boxes.push_back(mesh);
    }
    camera->position.set(0, 0, 5);
    items.reserve(boxes.size());
    sorted.reserve(boxes.size());
    // One frame builds the program and vertex array; the loop reuses them.
    renderer->render(scene, camera);
  }

  // The hand-written frame.
  void loop() {
    scene->updateMatrixWorld();
    projScreen.multiplyMatrices(camera->projectionMatrix, camera->matrixWorldInverse);
    frustum.setFromProjectionMatrix(projScreen);
    gl.clear(GL::COLOR_BUFFER_BIT | GL::DEPTH_BUFFER_BIT | GL::STENCIL_BUFFER_BIT);
    items.clear();
    for (const auto& box : boxes) {
      if (!frustum.intersectsObject(*box)) continue;
      position.setFromMatrixPosition(box->matrixWorld).applyMatrix4(projScreen);
      RenderItem item;
      item.id = box->id;
      item.material = box->material.single();
      item.z = position.z;
      item.object = box;
      items.push_back(std::move(item));
    }
    sorted.clear();
    for (RenderItem& item : items) sorted.push_back(&item);
    std::stable_sort(sorted.begin(), sorted.end(), [](const RenderItem* a, const RenderItem* b) {
      return WebGLRenderList::painterSortStable(*a, *b) < 0;
    });
    gl.useProgram(1);
    gl.uniformMatrix4fv(kProjection, false, camera->projectionMatrix.elements);
    gl.uniformMatrix4fv(kView, false, camera->matrixWorldInverse.elements);
    const Material* current = nullptr;
    for (const RenderItem* item : sorted) {
      Object3D& object = *item->object;
      object.modelViewMatrix.multiplyMatrices(camera->matrixWorldInverse, object.matrixWorld);
      object.normalMatrix.getNormalMatrix(object.modelViewMatrix);
      if (item->material.get() != current) {
        current = item->material.get();
        gl.uniform3f(kDiffuse, current->color->r, current->color->g, current->color->b);
        gl.uniform1f(kOpacity, current->opacity);
      }
      gl.uniformMatrix4fv(kModelView, false, object.modelViewMatrix.elements);
      gl.uniformMatrix3fv(kNormal, false, object.normalMatrix.elements);
      gl.uniformMatrix4fv(kModel, false, object.matrixWorld.elements);
      gl.bindVertexArray(1);
      gl.drawElements(GL::TRIANGLES, 36, GL::UNSIGNED_SHORT, 0);
    }
  }

  CountingGl gl;
  std::unique_ptr<WebGLRenderer> renderer;
  std::shared_ptr<Scene> scene = std::make_shared<Scene>();
  std::shared_ptr<PerspectiveCamera> camera = std::make_shared<PerspectiveCamera>(60, 1.6, 0.1, 200);
  std::vector<std::shared_ptr<Material>> materials;
  std::vector<std::shared_ptr<Mesh>> boxes;
  std::vector<RenderItem> items;
  std::vector<RenderItem*> sorted;
  Matrix4 projScreen;
  Frustum frustum;
  Vector3 position;
};

// Draws and GL calls per frame of each side, measured once outside the timed loops.
struct Counts {
  double draws = 0;
  double ourCalls = 0;
  double loopCalls = 0;
};
std::map<std::string, Counts>& counts() {
  static std::map<std::string, Counts> table;
  return table;
}

std::string label(int meshes, int materials) {
  return std::to_string(meshes) + " meshes x " + std::to_string(materials) + " materials";
}

void renderer(benchmark::State& state, int meshes, int materials) {
  World world(meshes, materials);
  for (auto _ : state) world.renderer->render(world.scene, world.camera);
  world.gl.resetCalls();
  world.renderer->render(world.scene, world.camera);
  Counts& c = counts()[label(meshes, materials)];
  c.draws = static_cast<double>(world.renderer->info.render.calls);
  c.ourCalls = static_cast<double>(world.gl.calls());
  state.counters["draws"] = c.draws;
}

void handLoop(benchmark::State& state, int meshes, int materials) {
  World world(meshes, materials);
  for (auto _ : state) world.loop();
  world.gl.resetCalls();
  world.loop();
  counts()[label(meshes, materials)].loopCalls = static_cast<double>(world.gl.calls());
}

std::string name(const char* side, int meshes, int materials) {
  return std::string(side) + "/" + std::to_string(meshes) + "/" + std::to_string(materials);
}

// The renderer's and the loop's draws of one frame, equal in number and arguments.
bool sameDraws(int meshes, int materials) {
  World world(meshes, materials);
  world.gl.draws.reserve(static_cast<size_t>(meshes));
  world.gl.keepDraws = true;
  world.renderer->render(world.scene, world.camera);
  const auto ours = world.gl.draws;
  world.gl.draws.clear();
  world.loop();
  return !ours.empty() && ours == world.gl.draws;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  for (const int materials : {1, 10, 100}) {
    if (!sameDraws(1000, materials)) {
      platform::Console::print("render_bench: the renderer and the hand-written loop draw differently");
      return 1;
    }
  }
  for (const int meshes : {1000, 10000}) {
    for (const int materials : {1, 10, 100}) {
      for (const bool ours : {true, false}) {
        benchmark::RegisterBenchmark(name(ours ? "Renderer" : "HandLoop", meshes, materials).c_str(),
                                     [=](benchmark::State& state) {
                                       if (ours) {
                                         renderer(state, meshes, materials);
                                       } else {
                                         handLoop(state, meshes, materials);
                                       }
                                     })
            ->Unit(benchmark::kMicrosecond)
            ->Repetitions(3)
            ->ReportAggregatesOnly(true);
      }
    }
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  for (const int meshes : {1000, 10000}) {
    for (const int materials : {1, 10, 100}) {
      const double ours = reporter.time(name("Renderer", meshes, materials));
      const double theirs = reporter.time(name("HandLoop", meshes, materials));
      const Counts& c = counts()[label(meshes, materials)];
      if (ours <= 0 || theirs <= 0 || c.draws <= 0) continue;
      char line[300];
      std::snprintf(line, sizeof line,
                    "%s: ns per draw %.1f vs loop %.1f (ratio %.2f); GL calls per draw %.2f vs loop %.2f (ratio %.2f)",
                    label(meshes, materials).c_str(), ours * 1000 / c.draws, theirs * 1000 / c.draws, ours / theirs,
                    c.ourCalls / c.draws, c.loopCalls / c.draws, c.ourCalls / c.loopCalls);
      platform::Console::print(line);
    }
  }
  return 0;
}
