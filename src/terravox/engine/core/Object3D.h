#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Value.h"
#include "terravox/engine/WeakMapKey.h"
#include "terravox/engine/core/EventDispatcher.h"
#include "terravox/engine/core/Layers.h"
#include "terravox/engine/core/MaterialSlot.h"
#include "terravox/engine/core/Object3dMeta.h"
#include "terravox/engine/core/PropertyHandle.h"
#include "terravox/engine/core/ScalarStorage.h"
#include "terravox/engine/math/Color.h"
#include "terravox/engine/math/Euler.h"
#include "terravox/engine/math/Matrix3.h"
#include "terravox/engine/math/Matrix4.h"
#include "terravox/engine/math/Quaternion.h"
#include "terravox/engine/math/Vector3.h"

namespace terravox::engine {

class BufferGeometry;
class Intersection;
class Raycaster;
class Skeleton;

// The node of the scene graph. Everything placed in a scene (drawables, cameras, lights, groups, scenes) is an
// Object3D or one of its kinds: it has a name, a parent and ordered children, a local transform (position,
// rotation and quaternion kept equal, scale), local and world matrices, layers, visibility and shadow flags, free
// data (`userData`, and `extra` for the game layer's per-object state) and the fields the renderer reads. The
// renderer walks and draws nodes, the raycaster picks them, the game layer moves them and keeps its timers and
// triggers in `extra`, the animation system sets their properties by name and the loaders build and clone trees.
//
// Nodes are held by std::shared_ptr: a parent owns its children, while `parent()` is a plain pointer that removal
// clears. A node is not copyable or movable as a C++ object (its rotation and quaternion call back into it);
// `copy` and `clone` are the tree operations for that. It raises "added" and "removed" on a child as the child
// enters or leaves a parent. Nodes are aligned to a cache line so that the per-frame update of large trees reads
// as few lines per node as possible.
class alignas(64) Object3D : public EventDispatcher, public WeakMapKey, public std::enable_shared_from_this<Object3D> {
 public:
  using Pointer = std::shared_ptr<Object3D>;
  using Callback = std::function<void(Object3D&)>;
  // Called by the renderer just before the node is drawn, with the named values of that draw (renderer, scene,
  // camera and, as the draw has them, geometry, material, group or render target).
  using BeforeRenderHook = std::function<void(const platform::ValueMap&)>;

  // The up direction every new node starts with.
  static constexpr Vector3 DefaultUp{0, 1, 0};

  Object3D();
  Object3D(const Object3D&) = delete;
  Object3D& operator=(const Object3D&) = delete;
  ~Object3D() override;

  // Tree. `add` of the node itself, of one of its ancestors (which would close a loop) or of null prints a
  // message and changes nothing; a node that has a parent is removed from it first ("removed", then "added").
  Object3D& add(const Pointer& object);
  // Detaches a direct child and raises "removed" on it; anything else changes nothing.
  Object3D& remove(const Pointer& object);
  Object3D& remove(Object3D& object);
  // Detaches every child, raising "removed" on each in order.
  Object3D& clear();
  Object3D* parent() const { return parent_; }
  const std::vector<Pointer>& children() const { return children_; }

  // Depth first, this node before its children. A node's child count is read once before its children are
  // visited, so children added meanwhile are not visited; a callback that removes children shortens the walk.
  void traverse(const Callback& callback);
  // The same, but an invisible node is not called and its subtree is not visited.
  void traverseVisible(const Callback& callback);

  // Transform.
  // Composes `matrix` from position, quaternion and scale and marks the world matrix for an update.
  void updateMatrix();
  // Recomputes world matrices from this node down: a node whose world matrix changed forces its subtree. Uses
  // the parent's world matrix as it stands. A kind that overrides it must call `ownWorldUpdate()` in its
  // constructor: the tree update calls the override only on nodes that did (see below).
  virtual void updateMatrixWorld(bool force = false);
  // Recomputes this node's world matrix always, after its ancestors' when `updateParents`, and then its
  // descendants' when `updateChildren`.
  virtual void updateWorldMatrix(bool updateParents, bool updateChildren);
  // Premultiplies the local matrix by m and decomposes it back into position, quaternion (and rotation) and scale.
  void applyMatrix4(const Matrix4& m);
  void setRotationFromEuler(const Euler& euler);
  void setRotationFromQuaternion(const Quaternion& q);
  // Rotates about a unit axis in the node's own frame.
  Object3D& rotateOnAxis(const Vector3& axis, double angle);
  Object3D& rotateX(double angle);
  // Moves along a unit axis of the node's own frame.
  Object3D& translateOnAxis(const Vector3& axis, double distance);
  Object3D& translateX(double distance);
  Object3D& translateZ(double distance);
  // Turns the node so its local -z axis points at `target` (world coordinates) with `up` as the up direction,
  // also under a rotated parent. Leaves the matrices for the next update.
  void lookAt(const Vector3& target);

  // Copying. `copy` takes over the source's transform, flags and a deep copy of its `userData`, then (when
  // recursive) appends clones of the source's children; it keeps this node's id, uuid, type, parent and `extra`.
  // Throws std::invalid_argument when `userData` holds something JSON cannot carry (an object handle, NaN or an
  // infinity); the transform and flags are copied by then.
  virtual Object3D& copy(const Object3D& source, bool recursive = true);
  // A new plain Object3D copied from this node; the kinds that keep their kind in a clone override it.
  virtual Pointer clone(bool recursive = true) const;

  // Access by name, for the animation system and the uniform code. Vectors, the quaternion and the morph weights
  // come as PropertyHandle values that write into the node itself. Unknown names throw std::invalid_argument with
  // the message the engine has always used; a value of the wrong kind throws std::invalid_argument too.
  virtual platform::Value getProperty(const std::string& name);
  virtual Object3D& setProperty(const std::string& name, const platform::Value& value);
  virtual platform::Value getValue(const std::string& name);
  // The storage of the number and flag properties getProperty knows ("id", "castShadow", "receiveShadow",
  // "visible"), which the animation binding writes directly; empty for other names.
  virtual ScalarStorage scalarStorage(const std::string& name);

  // The node tree in the scene graph's JSON object format 4.5. The root call (no meta) adds "metadata" and the
  // library sections; a nested call returns {"object": record}.
  virtual platform::ValueMap toJSON(Object3dMeta* meta = nullptr) const;

  // Releases what the kind holds; a plain node holds nothing.
  virtual void dispose() {}

  // Appends the hits of the raycaster's ray on this node's own geometry to `intersects`, in any order; the
  // raycaster calls it on every node it visits and sorts the hits afterwards. A plain node adds nothing; meshes,
  // lines, points and sprites test themselves.
  virtual void raycast(const Raycaster& raycaster, std::vector<Intersection>& intersects);

  // The fields the world-matrix update walks come first, next to each other, so that the update of a large tree
  // touches as few cache lines per node as possible (four with the node aligned to a cache line: from the first
  // flag to the child list's end pointer).
  bool matrixAutoUpdate = true;
  bool matrixWorldNeedsUpdate = false;
  bool visible = true;
  bool castShadow = false;
  bool receiveShadow = false;

 private:
  bool ownWorldUpdate_ = false;

 public:
  Matrix4 matrix;
  Matrix4 matrixWorld;
  Vector3 position;
  Quaternion quaternion;
  Vector3 scale{1, 1, 1};

 private:
  Object3D* parent_ = nullptr;
  std::vector<Pointer> children_;

 public:
  int64_t id;
  std::string uuid;
  std::string name;
  std::string type = "Object3D";
  Euler rotation;
  Vector3 up = DefaultUp;
  Layers layers;
  int64_t renderOrder = 0;

  platform::ValueMap userData;
  // The game layer's per-object state; never copied, cloned or serialised.
  platform::ValueMap extra;

  // Set by the drawable kinds; shared with their clones.
  std::shared_ptr<BufferGeometry> geometry;
  // What the drawable kinds draw with: one material, or a list chosen by the geometry groups' material index.
  // Shared with their clones.
  MaterialSlot material;
  // Written by the renderer before each draw.
  Matrix4 modelViewMatrix;
  Matrix3 normalMatrix;
  std::optional<std::vector<double>> morphTargetInfluences;
  std::optional<std::map<std::string, int>> morphTargetDictionary;
  std::optional<Matrix4> bindMatrix;
  // The bones that move a skinned mesh; shared with its clones.
  std::shared_ptr<Skeleton> skeleton;
  BeforeRenderHook onBeforeRender;
  // The clear colour of a scene; only scenes use it. Held by handle, since the weather makes it the scene fog's own
  // colour object, so that every change of the fog's colour shows in the background too.
  std::shared_ptr<Color> background;

 protected:
  // The change callbacks that keep rotation and quaternion equal; each sets the other side without calling back.
  static void rotationChanged(void* node);
  static void quaternionChanged(void* node);

  // Declares that this kind overrides updateMatrixWorld. The update of a tree calls the base version directly on
  // every other node: the virtual call would read the node's first cache line for its vtable pointer and nothing
  // else, which makes large trees measurably slower.
  void ownWorldUpdate() { ownWorldUpdate_ = true; }

  // Whether toJSON writes this node's geometry (meshes, lines and point clouds do).
  virtual bool writesGeometryToJson() const { return false; }

  // Handles to members of this node that keep it alive while they are held.
  template <typename T>
  platform::Value handleTo(T& member);

 private:
  void traverseImpl(const Callback& callback, bool visibleOnly);
  // Detaches the child at `position` and raises "removed" on it.
  void detachAt(size_t position);
  void computeWorldMatrix();
  // Asks the processor to load the four cache lines that the world-matrix update reads and writes: from the
  // first flag to the child list's end pointer (see the fields).
  void prefetchTransform() const {
    const char* const start = reinterpret_cast<const char*>(&matrixAutoUpdate);
    __builtin_prefetch(start);
    __builtin_prefetch(start + 64);
    __builtin_prefetch(start + 128);
    __builtin_prefetch(start + 192);
  }
};

template <typename T>
platform::Value Object3D::handleTo(T& member) {
  return PropertyHandle<T>::inside(weak_from_this().lock(), member);
}

}  // namespace terravox::engine
