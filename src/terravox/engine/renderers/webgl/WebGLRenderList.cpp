#include "terravox/engine/renderers/webgl/WebGLRenderList.h"

#include <algorithm>
#include <cmath>

#include "terravox/engine/core/Object3D.h"
#include "terravox/engine/materials/Material.h"

namespace terravox::engine {

namespace {

int sign(int64_t difference) { return difference < 0 ? -1 : (difference > 0 ? 1 : 0); }

// NaN depths get one fixed rank, after every number in both orders, so that the comparison stays a strict weak
// order and std::stable_sort never sees an inconsistent answer.
int compareDepth(double a, double b) {
  const bool aNaN = std::isnan(a);
  const bool bNaN = std::isnan(b);
  if (aNaN || bNaN) return aNaN == bNaN ? 0 : (aNaN ? 1 : -1);
  return a < b ? -1 : (a > b ? 1 : 0);
}

}  // namespace

int WebGLRenderList::painterSortStable(const RenderItem& a, const RenderItem& b) {
  if (a.groupOrder != b.groupOrder) return sign(a.groupOrder - b.groupOrder);
  if (a.renderOrder != b.renderOrder) return a.renderOrder < b.renderOrder ? -1 : 1;
  const int64_t materialA = a.material ? a.material->id : 0;
  const int64_t materialB = b.material ? b.material->id : 0;
  if (materialA != materialB) return sign(materialA - materialB);
  if (const int depth = compareDepth(a.z, b.z); depth != 0) return depth;
  return sign(a.id - b.id);
}

int WebGLRenderList::reversePainterSortStable(const RenderItem& a, const RenderItem& b) {
  if (a.groupOrder != b.groupOrder) return sign(a.groupOrder - b.groupOrder);
  if (a.renderOrder != b.renderOrder) return sign(a.renderOrder - b.renderOrder);
  // Farther first; a NaN depth keeps its rank after every number, as in the opaque order.
  const bool eitherNaN = std::isnan(a.z) || std::isnan(b.z);
  if (const int depth = eitherNaN ? compareDepth(a.z, b.z) : compareDepth(b.z, a.z); depth != 0) return depth;
  return sign(a.id - b.id);
}

void WebGLRenderList::init() {
  renderItemsIndex_ = 0;
  opaque_.clear();
  transmissive_.clear();
  transparent_.clear();
}

RenderItem& WebGLRenderList::getNextRenderItem(const std::shared_ptr<Object3D>& object, BufferGeometry* geometry,
                                               const std::shared_ptr<Material>& material, double z,
                                               const std::optional<BufferGeometry::DrawGroup>& group) {
  if (renderItemsIndex_ == renderItems_.size()) renderItems_.push_back(std::make_unique<RenderItem>());
  RenderItem& item = *renderItems_[renderItemsIndex_];
  item.id = object->id;
  // A steady frame hands each pool item the node and material it held the frame before: the handles are assigned
  // only when they change, sparing the reference-count updates (atomic operations) of the common case.
  if (item.object != object) item.object = object;
  item.geometry = geometry;
  if (item.material != material) item.material = material;
  item.groupOrder = 0;
  item.renderOrder = object->renderOrder;
  item.z = z;
  item.group = group;
  ++renderItemsIndex_;
  return item;
}

void WebGLRenderList::push(const std::shared_ptr<Object3D>& object, BufferGeometry* geometry,
                           const std::shared_ptr<Material>& material, int64_t /*groupOrder*/, double z,
                           const std::optional<BufferGeometry::DrawGroup>& group) {
  RenderItem& item = getNextRenderItem(object, geometry, material, z, group);
  if (material->transmission() > 0) {
    transmissive_.push_back(&item);
  } else if (material->transparent) {
    transparent_.push_back(&item);
  } else {
    opaque_.push_back(&item);
  }
}

void WebGLRenderList::finish() {
  for (size_t i = renderItemsIndex_; i < renderItems_.size(); ++i) {
    RenderItem& item = *renderItems_[i];
    if (item.id == 0) break;
    item.id = 0;
    item.object.reset();
    item.geometry = nullptr;
    item.material.reset();
    item.group.reset();
  }
}

void WebGLRenderList::sort() {
  // Each comparator is named in its own sort call rather than passed as a pointer, so that the compiler can inline
  // it: a frame's sort makes thousands of comparisons.
  const auto byPainter = [](const RenderItem* a, const RenderItem* b) { return painterSortStable(*a, *b) < 0; };
  const auto byReversePainter = [](const RenderItem* a, const RenderItem* b) {
    return reversePainterSortStable(*a, *b) < 0;
  };
  if (opaque_.size() > 1) std::stable_sort(opaque_.begin(), opaque_.end(), byPainter);
  if (transmissive_.size() > 1) std::stable_sort(transmissive_.begin(), transmissive_.end(), byReversePainter);
  if (transparent_.size() > 1) std::stable_sort(transparent_.begin(), transparent_.end(), byReversePainter);
}

}  // namespace terravox::engine
