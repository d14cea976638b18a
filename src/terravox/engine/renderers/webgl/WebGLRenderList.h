#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "terravox/engine/renderers/webgl/RenderItem.h"

namespace terravox::engine {

// What one render call draws, split into opaque, transmissive and transparent items and sorted for drawing:
// opaque front to back grouped by material (fewer program and uniform switches), the other two back to front.
// Items come from a pool that grows to the largest call and is reused, so a steady frame allocates no items.
// Made and owned by WebGLRenderLists, one per scene and render-call depth; the renderer fills it. Throws nothing.
class WebGLRenderList {
 public:
  // Returns < 0 when `a` is drawn before `b`, > 0 when after, 0 when the two tie on every key.
  static int painterSortStable(const RenderItem& a, const RenderItem& b);
  static int reversePainterSortStable(const RenderItem& a, const RenderItem& b);

  // Empties the three lists for a new call; the pool keeps its items.
  void init();
  // Takes the next pool item for the draw and appends it to the transmissive list (transmission above 0), the
  // transparent list (a transparent material) or the opaque list.
  void push(const std::shared_ptr<Object3D>& object, BufferGeometry* geometry,
            const std::shared_ptr<Material>& material, int64_t groupOrder, double z,
            const std::optional<BufferGeometry::DrawGroup>& group);
  // Clears the pool items beyond this call's, up to the first already-cleared one, so that objects the call no
  // longer draws are not kept alive.
  void finish();
  // Sorts each list with its comparator; ties keep their push order.
  void sort();

  const std::vector<RenderItem*>& opaque() const { return opaque_; }
  const std::vector<RenderItem*>& transmissive() const { return transmissive_; }
  const std::vector<RenderItem*>& transparent() const { return transparent_; }
  const std::vector<std::unique_ptr<RenderItem>>& renderItems() const { return renderItems_; }
  size_t renderItemsIndex() const { return renderItemsIndex_; }

 private:
  RenderItem& getNextRenderItem(const std::shared_ptr<Object3D>& object, BufferGeometry* geometry,
                                const std::shared_ptr<Material>& material, double z,
                                const std::optional<BufferGeometry::DrawGroup>& group);

  // Items are held by pointer so that the lists' entries stay valid while the pool grows.
  std::vector<std::unique_ptr<RenderItem>> renderItems_;
  size_t renderItemsIndex_ = 0;
  std::vector<RenderItem*> opaque_;
  std::vector<RenderItem*> transmissive_;
  std::vector<RenderItem*> transparent_;
};

}  // namespace terravox::engine
