/*
 * Slices the fire's box into view-facing polygons each frame. init makes fixed-size buffers and
 * awaits initMaterial, which starts or joins the one shared texture load. update then recomputes
 * the view vector, runs slice and copies its output through updateGeometry, in that order. slice
 * sweeps planes across the view direction from the farthest corner to the nearest, keeping a ring
 * of active edges linked by prev and next. A priority queue of edge end depths tells when a plane
 * passes a corner; each plane emits one vertex per ring edge, fanned into triangles.
 */
#include "terravox/objects/VolumetricFire.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "terravox/engine/constants.h"
#include "terravox/engine/core/Float32BufferAttribute.h"
#include "terravox/engine/core/Uint16BufferAttribute.h"
#include "terravox/engine/math/Matrix4.h"
#include "terravox/engine/renderers/shaders/UniformsMap.h"
#include "terravox/objects/detail/LoadEffectTexture.h"
#include "terravox/objects/detail/ObjectShaderTexts.h"
#include "terravox_gl/native_array/Float32Array.h"
#include "terravox_gl/native_array/Uint16Array.h"

namespace terravox {

using engine::Vector3;

const std::array<Vector3, 8> VolumetricFire::posCorners = {Vector3(-1, -2, -1), Vector3(1, -2, -1), Vector3(-1, 2, -1),
                                                           Vector3(1, 2, -1),   Vector3(-1, -2, 1), Vector3(1, -2, 1),
                                                           Vector3(-1, 2, 1),   Vector3(1, 2, 1)};
const std::array<Vector3, 8> VolumetricFire::texCorners = {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0),
                                                           Vector3(1, 1, 0), Vector3(0, 0, 1), Vector3(1, 0, 1),
                                                           Vector3(0, 1, 1), Vector3(1, 1, 1)};

// An invalid (default) future means no load has started or the last was forgotten; the generation
// counts resets so a stale failure cannot clear a newer load.
platform::Future<std::shared_ptr<VolumetricFire::SharedTextures>> VolumetricFire::sharedTextures_;
uint64_t VolumetricFire::sharedGeneration_ = 0;

VolumetricFire::VolumetricFire(std::shared_ptr<engine::Camera> camera) : camera_(std::move(camera)) {}

platform::Future<std::shared_ptr<VolumetricFire::SharedTextures>> VolumetricFire::loadSharedTextures() {
  auto textures = std::make_shared<SharedTextures>();
  textures->noise = co_await detail::loadEffectTexture(noisePath, "VolumetricFire");
  // The noise tiles in both directions, while the profile below is clamped at its edges.
  textures->noise->wrapS = engine::RepeatWrapping;
  textures->noise->wrapT = engine::RepeatWrapping;
  textures->noise->magFilter = engine::LinearFilter;
  textures->noise->minFilter = engine::LinearFilter;
  textures->profile = co_await detail::loadEffectTexture(profilePath, "VolumetricFire");
  textures->profile->wrapS = engine::ClampToEdgeWrapping;
  textures->profile->wrapT = engine::ClampToEdgeWrapping;
  textures->profile->magFilter = engine::LinearFilter;
  textures->profile->minFilter = engine::LinearFilter;
  co_return textures;
}

void VolumetricFire::reset() {
  // Dropping the future releases this class's hold on the load; the next initMaterial starts a
  // fresh one.
  sharedTextures_ = {};
  ++sharedGeneration_;
}

platform::Future<void> VolumetricFire::init() {
  geometry_ = std::make_shared<engine::BufferGeometry>();
  // 16-bit indices are enough, since no index reaches vertexCapacity (240).
  geometry_->setIndex(std::make_shared<engine::Uint16BufferAttribute>(terravox_gl::Uint16Array(indexCapacity), 1));
  geometry_->setAttribute(
      "position", std::make_shared<engine::Float32BufferAttribute>(terravox_gl::Float32Array(vertexCapacity * 3), 3));
  geometry_->setAttribute(
      "tex", std::make_shared<engine::Float32BufferAttribute>(terravox_gl::Float32Array(vertexCapacity * 3), 3));
  // Nothing has been sliced yet, so nothing is drawn.
  geometry_->drawRange.count = 0;
  material_ = co_await initMaterial();
  mesh_ = std::make_shared<engine::Mesh>(geometry_, material_);
  mesh_->updateMatrixWorld();
}

platform::Future<std::shared_ptr<engine::ShaderMaterial>> VolumetricFire::initMaterial() {
  // The first fire starts the load; later ones copy the same future and await the same result.
  if (!sharedTextures_.valid()) sharedTextures_ = loadSharedTextures();
  const auto loading = sharedTextures_;
  // Remembered so that a failure arriving after a reset, when a newer load may have begun, does
  // not discard that newer load.
  const uint64_t generation = sharedGeneration_;
  std::shared_ptr<SharedTextures> textures;
  try {
    textures = co_await loading;
  } catch (...) {
    // A failed load is not kept: the next fire tries again.
    if (generation == sharedGeneration_) reset();
    throw;
  }

  auto uniforms = std::make_shared<engine::UniformsMap>();
  uniforms->setNewEntry("nzw", engine::UniformValue(textures->noise));
  uniforms->setNewEntry("fireProfile", engine::UniformValue(textures->profile));
  uniforms->setNewEntry("time", engine::UniformValue(1.0));
  uniforms->setNewEntry("flamingcolor", engine::UniformValue(color_));
  auto material = std::make_shared<engine::ShaderMaterial>();
  material->uniforms = uniforms;
  material->vertexShader = std::string(detail::objectShaderText("volumetricfire_vert"));
  material->fragmentShader = std::string(detail::objectShaderText("volumetricfire_frag"));
  material->side = engine::DoubleSide;
  material->blending = engine::AdditiveBlending;
  material->transparent = true;
  co_return material;
}

void VolumetricFire::update(double /*delta*/, double elapsed) {
  // Before init completes, or while the mesh is hidden, nothing is sliced, uploaded or timed.
  if (!mesh_ || !mesh_->visible) return;
  updateViewVector();
  slice();
  updateGeometry();
  material_->uniforms->at("time").setValue(engine::UniformValue(elapsed));
}

void VolumetricFire::updateViewVector() {
  engine::Matrix4 modelView;
  modelView.multiplyMatrices(camera_->matrixWorldInverse, mesh_->matrixWorld);
  const auto& m = modelView.elements;
  // The negated third row of the model-view matrix is the camera's view direction in the box's
  // local frame, so a corner's dot product with it grows with depth away from the camera.
  viewVector_ = Vector3(-m[2], -m[6], -m[10]).normalize();
}

int VolumetricFire::createEdge(int start, int end, const std::array<double, 8>& distance, double sliceDistance,
                               PriorityQueue& queue) {
  // end < 0 catches nextNeighbour's -1 entries as well as a full edge list.
  if (static_cast<int>(edges_.size()) >= maxEdges || end < 0) return -1;
  ActiveEdge edge;
  edge.startIndex = start;
  edge.endIndex = end;
  // Distances fall from start to end, and dividing by the range gives per-depth steps. For
  // example, distances 1.5 and 0.5 with a plane at 1.0 give range 1 and step 0.5, so pos starts at
  // the edge's midpoint. After scaling by sliceSpacing it moves half the edge per slice, reaching
  // the end corner at 0.5.
  const double range = distance[start] - distance[end];
  // An edge within one slice plane keeps zero vectors: it leaves the queue before any slice reaches it.
  if (range != 0) {
    edge.deltaPos = Vector3(posCorners[end]).sub(posCorners[start]).divideScalar(range);
    edge.deltaTex = Vector3(texCorners[end]).sub(texCorners[start]).divideScalar(range);
    const double step = distance[start] - sliceDistance;
    edge.pos = Vector3(posCorners[start]).addScaledVector(edge.deltaPos, step);
    edge.tex = Vector3(texCorners[start]).addScaledVector(edge.deltaTex, step);
    edge.deltaPos.multiplyScalar(sliceSpacing);
    edge.deltaTex.multiplyScalar(sliceSpacing);
  }
  edge.cur = static_cast<int>(edges_.size());
  // Queued by its end corner's depth: when a plane reaches that depth the edge is replaced.
  queue.push(edge.cur, distance[end]);
  edges_.push_back(edge);
  return edge.cur;
}

void VolumetricFire::slice() {
  points_.clear();
  texCoords_.clear();
  indexes_.clear();
  edges_.clear();

  std::array<double, 8> distance{};
  int maxCorner = 0;
  double maxDistance = -std::numeric_limits<double>::infinity();
  double minDistance = std::numeric_limits<double>::infinity();
  for (int i = 0; i < 8; ++i) {
    distance[i] = posCorners[i].dot(viewVector_);
    if (distance[i] > maxDistance) {
      maxDistance = distance[i];
      maxCorner = i;
    }
    minDistance = std::min(minDistance, distance[i]);
  }
  // Rounded down to a multiple of sliceSpacing, so planes sit at fixed depths; maxDistance 2.3
  // gives planes at 2.0, 1.5, 1.0 and so on.
  double sliceDistance = std::floor(maxDistance / sliceSpacing) * sliceSpacing;

  PriorityQueue queue;
  // The farthest corner opens a triangle: its three edges, numbered 0 to 2 because edges_ was just
  // cleared, are linked as a ring in turning order.
  for (int i = 0; i < 3; ++i) {
    const int made = createEdge(maxCorner, neighbourCorners[maxCorner][i], distance, sliceDistance, queue);
    edges_[made].prev = (i + 2) % 3;
    edges_[made].next = (i + 1) % 3;
  }

  int first = 0;
  int base = 0;
  // Planes stop at the nearest corner; a plane exactly at minDistance is not emitted.
  while (sliceDistance > minDistance) {
    // Every edge whose nearer corner the plane has reached is replaced by the edges leaving that corner.
    while (!queue.empty() && queue.top().priority >= sliceDistance) {
      const int number = queue.pop().object;
      const ActiveEdge passed = edges_[number];
      // Edges expired by an earlier split or merge stay queued; their entries are simply dropped.
      if (passed.expired) continue;
      // If a ring neighbour ends at the same corner, the two close into one (merge); otherwise the
      // corner opens two new edges (split).
      const bool endsWithPrev = passed.endIndex == edges_[passed.prev].endIndex;
      if (!endsWithPrev && passed.endIndex != edges_[passed.next].endIndex) {
        // Split: the ring grows by one edge at this corner.
        edges_[number].expired = true;
        // nextNeighbour takes the corner's neighbour after the one the passed edge came from,
        // keeping the ring in turning order.
        const int a = createEdge(passed.endIndex, nextNeighbour[passed.endIndex][passed.startIndex], distance,
                                 sliceDistance, queue);
        if (a < 0) continue;
        edges_[a].prev = passed.prev;
        edges_[passed.prev].next = a;
        // a + 1 is the number b will get, since edges are numbered in creation order.
        edges_[a].next = a + 1;
        const int b = createEdge(passed.endIndex, nextNeighbour[passed.endIndex][edges_[a].endIndex], distance,
                                 sliceDistance, queue);
        if (b < 0) continue;
        edges_[b].prev = a;
        edges_[b].next = passed.next;
        edges_[passed.next].prev = b;
        // The walk starts from the newest edge, which is surely still in the ring.
        first = b;
      } else {
        // Merge: two ring neighbours meet at this corner and one edge leaves it.
        const int p = endsWithPrev ? passed.prev : number;
        const int n = endsWithPrev ? number : passed.next;
        edges_[p].expired = true;
        edges_[n].expired = true;
        const int c = createEdge(passed.endIndex, nextNeighbour[passed.endIndex][edges_[p].startIndex], distance,
                                 sliceDistance, queue);
        if (c < 0) continue;
        edges_[c].prev = edges_[p].prev;
        edges_[edges_[c].prev].next = c;
        edges_[c].next = edges_[n].next;
        edges_[edges_[c].next].prev = c;
        first = c;
      }
    }

    // One vertex per ring edge; the walk is bounded, so a ring broken by the edge limit cannot loop for ever.
    const int edgeTotal = static_cast<int>(edges_.size());
    int visited = 0;
    int at = first;
    do {
      ActiveEdge& edge = edges_[at];
      points_.insert(points_.end(), {edge.pos.x, edge.pos.y, edge.pos.z});
      texCoords_.insert(texCoords_.end(), {edge.tex.x, edge.tex.y, edge.tex.z});
      edge.pos.add(edge.deltaPos);
      edge.tex.add(edge.deltaTex);
      ++visited;
      at = edge.next;
    } while (at != first && at >= 0 && at < edgeTotal && visited < edgeTotal);

    // Fans from the walk's first vertex, so a ring of v vertices gives v - 2 triangles; 5 vertices
    // at base 10 give (10,11,12), (10,12,13) and (10,13,14).
    for (int k = 2; k < visited; ++k) indexes_.insert(indexes_.end(), {base, base + k - 1, base + k});
    base += visited;
    sliceDistance -= sliceSpacing;
  }
}

void VolumetricFire::updateGeometry() {
  // The static casts rely on init having made these exact attribute types.
  auto& index = static_cast<engine::Uint16BufferAttribute&>(*geometry_->index);
  auto& position = static_cast<engine::Float32BufferAttribute&>(*geometry_->getAttribute("position"));
  auto& tex = static_cast<engine::Float32BufferAttribute&>(*geometry_->getAttribute("tex"));
  index.typedArray().set(indexes_);
  position.typedArray().set(points_);
  tex.typedArray().set(texCoords_);
  index.setNeedsUpdate(true);
  position.setNeedsUpdate(true);
  tex.setNeedsUpdate(true);
  // Entries behind this frame's data still hold earlier frames' slices: only this frame's indices are drawn.
  geometry_->drawRange.start = 0;
  // Clamped to the index buffer's size.
  geometry_->drawRange.count = std::min<int64_t>(static_cast<int64_t>(indexes_.size()), indexCapacity);
}

}  // namespace terravox
