/*
 * Implements the scene-graph node: a tree of shared child pointers with raw parent back-links,
 * local transform fields, world matrices derived down the parent chain, copying, access to
 * properties by name, and JSON export. Rotation and quaternion are kept describing the same turn
 * through change callbacks registered in the constructor. add, remove and clear update parent_ and
 * children_ before they fire the shared "added" and "removed" events, and the walks over children
 * hold or bound each child so that a callback may change the list. World matrices must be computed
 * parent before child, because each one multiplies the parent's current world matrix.
 */
#include "terravox/engine/core/Object3D.h"

#include <atomic>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <utility>

#include "platform/Console.h"
#include "terravox/engine/core/BufferGeometry.h"
#include "terravox/engine/core/Event.h"
#include "terravox/engine/math/Frustum.h"
#include "terravox/engine/math/MathUtils.h"
#include "terravox/engine/math/Sphere.h"

namespace terravox::engine {

namespace {

int64_t nextNodeId() {
  // The counter is atomic, so nodes created on different threads still get distinct ids; ids start
  // at 1 and only increase.
  static std::atomic<int64_t> counter{1};
  return counter++;
}

// The two records every "added" and "removed" dispatch reuses, so that building trees allocates no events.
Event& addedEvent() {
  // Built on first use, then handed to every dispatch of its kind.
  static Event event("added");
  return event;
}

Event& removedEvent() {
  static Event event("removed");
  return event;
}

const Vector3 xAxis{1, 0, 0};
const Vector3 zAxis{0, 0, 1};

// What JSON text can carry: maps, lists, strings, finite numbers, booleans and null. A copied node's user data
// goes through JSON in the format the engine writes, so anything else is refused rather than silently changed.
void checkJsonValue(const platform::Value& value, const std::string& path) {
  // Walks the value recursively and extends path at each step, so the error names the exact entry,
  // for example userData.tags[2].
  switch (value.kind()) {
    case platform::Value::Kind::Object:
      throw std::invalid_argument("Object3D.copy: userData" + path + " holds an object that JSON cannot encode");
    case platform::Value::Kind::Double:
      // NaN and the infinities are the only doubles refused.
      if (!std::isfinite(value.asDouble())) {
        throw std::invalid_argument("Object3D.copy: userData" + path + " holds " +
                                    platform::formatDouble(value.asDouble()) + ", which JSON cannot encode");
      }
      return;
    case platform::Value::Kind::List: {
      const platform::ValueList& list = value.asList();
      for (size_t i = 0; i < list.size(); ++i) checkJsonValue(list[i], path + "[" + std::to_string(i) + "]");
      return;
    }
    case platform::Value::Kind::Map:
      for (const auto& [key, item] : value.asMap()) checkJsonValue(item, path + "." + key);
      return;
    // Strings, integers, booleans and null pass unchanged.
    default:
      return;
  }
}

[[noreturn]] void throwWrongKind(const std::string& name, const char* wanted, const platform::Value& value) {
  throw std::invalid_argument("Object3D.setProperty " + name + ": expected " + wanted + ", got " + value.typeName());
}

platform::ValueList toValueList(const std::vector<double>& numbers) {
  return platform::ValueList(numbers.begin(), numbers.end());
}

}  // namespace

Object3D::Object3D() : id(nextNodeId()), uuid(MathUtils::generateUUID()) {
  // Registered with this node's address, which the static handlers cast back; each handler
  // rewrites the other representation from the one that changed.
  rotation.onChange(&Object3D::rotationChanged, this);
  quaternion.onChange(&Object3D::quaternionChanged, this);
}

Object3D::~Object3D() {
  // Children that outlive this node (held elsewhere) must not point back at it.
  for (const Pointer& child : children_) {
    // Only links that still point here are cleared, so a child already moved under another node
    // keeps its new parent.
    if (child->parent_ == this) child->parent_ = nullptr;
  }
}

void Object3D::rotationChanged(void* node) {
  auto* self = static_cast<Object3D*>(node);
  self->quaternion.setFromEuler(self->rotation, false);
}

void Object3D::quaternionChanged(void* node) {
  auto* self = static_cast<Object3D*>(node);
  self->rotation.setFromQuaternion(self->quaternion);
}

// ---- tree ----

Object3D& Object3D::add(const Pointer& object) {
  if (!object) {
    platform::Console::print("ENGINE.Object3D.add: object not an instance of ENGINE.Object3D. null");
    return *this;
  }
  // Adding a node to itself, or into its own subtree, prints a message instead of throwing and
  // leaves the tree unchanged.
  if (object.get() == this) {
    platform::Console::print("ENGINE.Object3D.add: object can't be added as a child of itself. " + object->type);
    return *this;
  }
  // Walks up from this node: if object is one of its ancestors, making it a child would close a
  // loop. For example, adding the root under its grandchild stops here.
  for (const Object3D* ancestor = parent_; ancestor != nullptr; ancestor = ancestor->parent_) {
    if (ancestor == object.get()) {
      platform::Console::print("ENGINE.Object3D.add: object can't be added as a child of its own descendant. " +
                               object->type);
      return *this;
    }
  }
  // Held here: `object` may refer to an entry of the old parent's children, which the removal erases.
  const Pointer child = object;
  // A "removed" listener may put the node somewhere else again; it still ends up here only.
  while (Object3D* const formerParent = child->parent_) {
    formerParent->remove(*child);
    // If the former parent's list did not hold the child, remove found nothing, so the link is
    // cleared here to let the loop end.
    if (child->parent_ == formerParent) child->parent_ = nullptr;
  }
  child->parent_ = this;
  children_.push_back(child);
  // Fired after both the link and the list are set, so listeners see the child in place.
  child->dispatchEvent(addedEvent());
  return *this;
}

Object3D& Object3D::remove(const Pointer& object) {
  if (object) remove(*object);
  return *this;
}

Object3D& Object3D::remove(Object3D& object) {
  for (size_t i = 0; i < children_.size(); ++i) {
    if (children_[i].get() == &object) {
      detachAt(i);
      break;
    }
  }
  return *this;
}

void Object3D::detachAt(size_t position) {
  // Moved out before the erase so that the child stays alive through its "removed" event, even if
  // this list was its last owner.
  const Pointer child = std::move(children_[position]);
  children_.erase(children_.begin() + static_cast<ptrdiff_t>(position));
  child->parent_ = nullptr;
  child->dispatchEvent(removedEvent());
}

Object3D& Object3D::clear() {
  // Emptied first, so that a node a listener adds meanwhile is kept.
  const std::vector<Pointer> old = std::exchange(children_, {});
  for (const Pointer& child : old) {
    // The check leaves alone a child whose parent a listener, during an earlier removal, has
    // already changed.
    if (child->parent_ == this) child->parent_ = nullptr;
    child->dispatchEvent(removedEvent());
  }
  return *this;
}

void Object3D::traverse(const Callback& callback) {
  traverseImpl(callback, false);
}

void Object3D::traverseVisible(const Callback& callback) {
  traverseImpl(callback, true);
}

void Object3D::traverseImpl(const Callback& callback, bool visibleOnly) {
  if (visibleOnly && !visible) return;
  // Pre-order: each node is visited before its children. With visibleOnly, a hidden node's whole
  // subtree is skipped, including visible descendants.
  callback(*this);
  const size_t count = children_.size();
  // count caps the loop at the children present on entry, so nodes appended during the walk are
  // not visited, and the size check stops the loop once children have been removed.
  for (size_t i = 0; i < count && i < children_.size(); ++i) {
    // Held for the visit: the callback may detach the child from this node.
    const Pointer child = children_[i];
    child->traverseImpl(callback, visibleOnly);
  }
}

// ---- transform ----

void Object3D::updateMatrix() {
  matrix.compose(position, quaternion, scale);
  // Makes the next updateMatrixWorld recompute this node's world matrix.
  matrixWorldNeedsUpdate = true;
}

void Object3D::computeWorldMatrix() {
  if (parent_ == nullptr) {
    matrixWorld.copy(matrix);
  } else {
    // Reads the parent's world matrix as it stands, so the parent must already be current.
    matrixWorld.multiplyMatrices(parent_->matrixWorld, matrix);
  }
}

void Object3D::updateMatrixWorld(bool force) {
  // The hot loop of every frame: composing and multiplying are written out here rather than through
  // updateMatrix and computeWorldMatrix, which the compiler does not inline into the recursion.
  if (matrixAutoUpdate) {
    matrix.compose(position, quaternion, scale);
    matrixWorldNeedsUpdate = true;
  }
  if (matrixWorldNeedsUpdate || force) {
    if (parent_ == nullptr) {
      matrixWorld.copy(matrix);
    } else {
      matrixWorld.multiplyMatrices(parent_->matrixWorld, matrix);
    }
    matrixWorldNeedsUpdate = false;
    // Once this node's world matrix changes, force is passed down so that every descendant
    // recomputes against it even without its own flag.
    force = true;
  }
  // Nothing on this path can change the tree, so plain pointers do; the size check guards a kind's override.
  const size_t count = children_.size();
  if (count > 0) children_[0]->prefetchTransform();
  for (size_t i = 0; i < count && i < children_.size(); ++i) {
    // Nodes are scattered over the heap: fetching the next sibling's transform while this child's subtree is
    // updated hides most of the memory latency of a large tree.
    if (i + 1 < children_.size()) children_[i + 1]->prefetchTransform();
    Object3D& child = *children_[i];
    // Kinds that override updateMatrixWorld set ownWorldUpdate_ and take the virtual call; the
    // others take the qualified call, which binds directly without virtual dispatch.
    if (child.ownWorldUpdate_) {
      child.updateMatrixWorld(force);
    } else {
      child.Object3D::updateMatrixWorld(force);
    }
  }
}

void Object3D::updateWorldMatrix(bool updateParents, bool updateChildren) {
  // Recurses to the root first (parents only, no children), so the chain is recomputed from the
  // top down before this node.
  if (updateParents && parent_ != nullptr) parent_->updateWorldMatrix(true, false);
  if (matrixAutoUpdate) updateMatrix();
  computeWorldMatrix();
  if (updateChildren) {
    const size_t count = children_.size();
    // Uses the same bounded walk as traverseImpl, so the number of children visited never exceeds
    // the count at entry.
    for (size_t i = 0; i < count && i < children_.size(); ++i) children_[i]->updateWorldMatrix(false, true);
  }
}

void Object3D::applyMatrix4(const Matrix4& m) {
  // Composes the pending field changes into matrix first, so they are not lost when the product is
  // decomposed.
  if (matrixAutoUpdate) updateMatrix();
  matrix.premultiply(m);
  // m applies after the current local transform, and the result is split back into position,
  // quaternion and scale so that the fields match the new matrix.
  matrix.decompose(position, quaternion, scale);
}

void Object3D::setRotationFromEuler(const Euler& euler) {
  quaternion.setFromEuler(euler, true);
}

void Object3D::setRotationFromQuaternion(const Quaternion& q) {
  quaternion.copy(q);
}

Object3D& Object3D::rotateOnAxis(const Vector3& axis, double angle) {
  Quaternion turn;
  turn.setFromAxisAngle(axis, angle);
  // Multiplying on the right turns the node about the axis in its own local frame; for example,
  // rotateX turns it about its own x axis.
  quaternion.multiply(turn);
  return *this;
}

Object3D& Object3D::rotateX(double angle) {
  return rotateOnAxis(xAxis, angle);
}

Object3D& Object3D::translateOnAxis(const Vector3& axis, double distance) {
  Vector3 step = axis;
  // The axis is turned by the node's quaternion, so translateZ(2) moves the node 2 units along its
  // own z direction, measured in the parent's frame.
  step.applyQuaternion(quaternion);
  position.add(step.multiplyScalar(distance));
  return *this;
}

Object3D& Object3D::translateX(double distance) {
  return translateOnAxis(xAxis, distance);
}

Object3D& Object3D::translateZ(double distance) {
  return translateOnAxis(zAxis, distance);
}

void Object3D::lookAt(const Vector3& target) {
  // Copied first: `target` may be one of this node's own vectors, which the update below changes.
  const Vector3 worldTarget = target;
  // Read before the update below; that update walks the parents but leaves the link itself
  // unchanged.
  Object3D* const parentNode = parent_;
  // Refreshes the whole parent chain, so the world position read next is current.
  updateWorldMatrix(true, false);
  Vector3 worldPosition;
  worldPosition.setFromMatrixPosition(matrixWorld);
  Matrix4 turn;
  turn.lookAt(worldPosition, worldTarget, up);
  quaternion.setFromRotationMatrix(turn);
  if (parentNode != nullptr) {
    turn.extractRotation(parentNode->matrixWorld);
    Quaternion parentTurn;
    parentTurn.setFromRotationMatrix(turn);
    // The lookAt rotation is built in world space. For a child, the parent's world rotation is
    // removed by premultiplying its conjugate (the inverse of a unit quaternion), so the result is
    // relative to the parent.
    quaternion.premultiply(parentTurn.conjugate());
  }
}

// ---- copying ----

Object3D& Object3D::copy(const Object3D& source, bool recursive) {
  name = source.name;
  up.copy(source.up);
  position.copy(source.position);
  // rotation takes only its order here; its angles are not copied directly.
  rotation.setOrder(source.rotation.order());
  quaternion.copy(source.quaternion);
  scale.copy(source.scale);
  matrix.copy(source.matrix);
  matrixWorld.copy(source.matrixWorld);

  matrixAutoUpdate = source.matrixAutoUpdate;
  matrixWorldNeedsUpdate = source.matrixWorldNeedsUpdate;
  layers.mask = source.layers.mask;
  visible = source.visible;
  castShadow = source.castShadow;
  receiveShadow = source.receiveShadow;
  renderOrder = 0;

  // Every entry is checked before userData is assigned, so a refused value leaves this node's
  // userData as it was, though the fields above are already copied by then.
  for (const auto& [key, item] : source.userData) checkJsonValue(item, "." + key);
  userData = source.userData;

  if (recursive) {
    // The list is taken first, so that copying a node into itself (or into an ancestor of the children) ends.
    const std::vector<Pointer> sourceChildren = source.children_;
    // Children are cloned rather than shared, and go through add, so each clone gets this node as
    // its parent and fires "added".
    for (const Pointer& child : sourceChildren) add(child->clone());
  }
  return *this;
}

Object3D::Pointer Object3D::clone(bool recursive) const {
  // This definition always builds a plain Object3D and copies into it.
  auto node = std::make_shared<Object3D>();
  node->copy(*this, recursive);
  return node;
}

// ---- access by name ----

platform::Value Object3D::getProperty(const std::string& name) {
  if (name == "id") return id;
  if (name == "name") return this->name;
  if (name == "scale") return handleTo(scale);
  if (name == "position") return handleTo(position);
  if (name == "quaternion") return handleTo(quaternion);
  if (name == "material") return material.toValue();
  // Opacity always belongs to materials.
  if (name == "opacity") return nullptr;
  if (name == "morphTargetInfluences") {
    // An empty Value when the node has no morph target influences.
    return morphTargetInfluences ? handleTo(*morphTargetInfluences) : platform::Value();
  }
  if (name == "castShadow") return castShadow;
  if (name == "receiveShadow") return receiveShadow;
  if (name == "visible") return visible;
  throw std::invalid_argument("Object3D.getProperty type: " + type + " propertyName: " + name + " is not support ");
}

Object3D& Object3D::setProperty(const std::string& name, const platform::Value& value) {
  // Shared by the three boolean properties: a non-bool value throws before the field is touched.
  const auto flag = [&](bool& field) {
    if (!value.isBool()) throwWrongKind(name, "bool", value);
    field = value.asBool();
  };
  if (name == "id") {
    if (!value.isInt()) throwWrongKind(name, "int", value);
    id = value.asInt();
  } else if (name == "castShadow") {
    flag(castShadow);
  } else if (name == "receiveShadow") {
    flag(receiveShadow);
  } else if (name == "visible") {
    flag(visible);
  } else if (name == "name") {
    if (!value.isString()) throwWrongKind(name, "String", value);
    this->name = value.asString();
  } else if (name == "quaternion") {
    // The quaternion's values are copied in and the handle's object stays separate; no other
    // transform property is accepted here.
    const Quaternion* q = PropertyHandle<Quaternion>::in(value);
    if (q == nullptr) throwWrongKind(name, "Quaternion", value);
    quaternion.copy(*q);
  } else {
    throw std::invalid_argument("Object3D.setProperty type: " + type + " propertyName: " + name + " is not support ");
  }
  return *this;
}

ScalarStorage Object3D::scalarStorage(const std::string& name) {
  // Gives pointers to the fields a scalar can address; an empty result means the name has none.
  if (name == "id") return &id;
  if (name == "castShadow") return &castShadow;
  if (name == "receiveShadow") return &receiveShadow;
  if (name == "visible") return &visible;
  return {};
}

platform::Value Object3D::getValue(const std::string& name) {
  if (name == "bindMatrix") return bindMatrix ? handleTo(*bindMatrix) : platform::Value();
  throw std::invalid_argument("Object3D.getValue type: " + type + " name: " + name + " is not support .... ");
}

void Object3D::raycast(const Raycaster&, std::vector<Intersection>&) {}

// Frustum's tests of a node (declared with Frustum, defined here so that the math layer needs nothing from this
// one).

bool Frustum::intersectsObject(const Object3D& object) const {
  BufferGeometry* const geometry = object.geometry.get();
  // A node without geometry never counts as intersecting.
  if (geometry == nullptr) return false;
  // Computed once and cached on the geometry; a copy is moved into world space, so the cached
  // sphere stays in local space.
  if (!geometry->boundingSphere) geometry->computeBoundingSphere();
  Sphere sphere = *geometry->boundingSphere;
  sphere.applyMatrix4(object.matrixWorld);
  return intersectsSphere(sphere);
}

bool Frustum::intersectsSprite(const Object3D& sprite) const {
  Sphere sphere;
  // A fixed sphere around the sprite's origin, moved into world space by its matrix, is used in
  // place of the sprite's geometry.
  sphere.set(Vector3(0, 0, 0), 0.7071067811865476);
  sphere.applyMatrix4(sprite.matrixWorld);
  return intersectsSphere(sphere);
}

// ---- serialisation ----

platform::ValueMap Object3D::toJSON(Object3dMeta* meta) const {
  platform::ValueMap output;
  std::optional<Object3dMeta> ownMeta;
  // A call without meta is the root: it owns the shared libraries, and only the root writes
  // "metadata" and the library sections.
  const bool isRoot = meta == nullptr;
  if (isRoot) {
    meta = &ownMeta.emplace();
    output["metadata"] = platform::ValueMap{{"version", 4.5}, {"type", "Object"}, {"generator", "Object3D.toJSON"}};
  }

  platform::ValueMap object;
  object["uuid"] = uuid;
  object["type"] = type;
  if (!name.empty()) object["name"] = name;
  if (castShadow) object["castShadow"] = true;
  if (receiveShadow) object["receiveShadow"] = true;
  if (!visible) object["visible"] = false;
  if (!userData.empty()) object["userData"] = userData;
  object["layers"] = static_cast<int64_t>(layers.mask);
  object["matrix"] = toValueList(matrix.toJSON());
  if (!matrixAutoUpdate) object["matrixAutoUpdate"] = false;

  if (background) object["background"] = background->getHex("srgb");
  if (geometry && writesGeometryToJson()) {
    object["geometry"] = geometry->uuid;
    // Keyed by uuid, so a geometry shared by many nodes is written once per export.
    if (!meta->geometries.contains(geometry->uuid)) meta->geometries.set(geometry->uuid, geometry->toJSON(meta));
  }

  if (std::optional<platform::Value> materials = material.toJSON(*meta)) object["material"] = std::move(*materials);

  if (!children_.empty()) {
    platform::ValueList records;
    // Children share meta, so their geometries and materials land in the root's libraries, and
    // only their "object" record is kept here.
    for (const Pointer& child : children_) records.push_back(child->toJSON(meta).at("object"));
    object["children"] = std::move(records);
  }

  if (isRoot) {
    const auto section = [](const platform::ValueMap& library) {
      platform::ValueList records;
      for (const auto& [key, record] : library) {
        platform::Value entry = record;
        // Records lose their own metadata entry when gathered into a section.
        if (entry.isMap()) entry.asMap().erase("metadata");
        records.push_back(std::move(entry));
      }
      return records;
    };
    const std::pair<const char*, const platform::ValueMap*> libraries[] = {
        {"geometries", &meta->geometries}, {"materials", &meta->materials}, {"textures", &meta->textures},
        {"images", &meta->images},         {"shapes", &meta->shapes},       {"skeletons", &meta->skeletons},
        {"animations", &meta->animations}};
    for (const auto& [key, library] : libraries) {
      // Empty libraries are left out of the output.
      if (!library->empty()) output[key] = section(*library);
    }
    platform::Console::print(platform::Value(section(meta->textures)).toString() + " isRootObject: true ");
  }

  output["object"] = std::move(object);
  return output;
}

}  // namespace terravox::engine
