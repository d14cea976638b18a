/*
 * Exercises Object3D as a scene-graph node. It covers tree edits with their "added" and "removed"
 * events and the refused adds, and traversal while callbacks change the tree. It checks that the
 * Euler rotation and the quaternion stay in step through change callbacks, and that local and
 * world matrices match glm references. It also covers lookAt and moves in the local frame, clone
 * and copy, and field access by name through platform::Value and PropertyHandle. Finally it checks
 * the JSON records with their console output. Children are held by shared pointer, parent()
 * returns a plain pointer, and random tests use fixed seeds.
 */
#include "terravox/engine/core/Object3D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/Console.h"
#include "support/MathTestSupport.h"
#include "terravox/engine/core/Event.h"
#include "terravox/engine/core/PropertyHandle.h"
#include "terravox/engine/materials/MeshBasicMaterial.h"

namespace terravox::engine {
namespace {

using terravox_test::expectMatrixNear;
using terravox_test::expectVectorNear;
using terravox_test::RandomSource;
using terravox_test::toGlm;
using Pointer = Object3D::Pointer;

// Creates a shared node with the given name, since the tree methods take shared pointers.
Pointer node(const std::string& name = "") {
  auto made = std::make_shared<Object3D>();
  made->name = name;
  return made;
}

std::vector<std::string> names(const std::vector<Pointer>& nodes) {
  std::vector<std::string> result;
  for (const Pointer& n : nodes) result.push_back(n->name);
  return result;
}

// Records the "added" and "removed" events a node receives, with the parent it had at that moment.
struct TreeEvents {
  std::vector<std::string> seen;

  // Registers one listener for each event type. The listener captures the watched node by
  // reference, so that node must outlive any event. The parent is read when the event fires, so
  // each entry shows whether the link was already changed at that point. The entry is tagged
  // "(wrong target)" when the event's target is not the watched node.
  void watch(Object3D& watched) {
    for (const char* type : {"added", "removed"}) {
      watched.addEventListener(type, [this, &watched](Event& event) {
        const std::string parentName = watched.parent() ? watched.parent()->name : "none";
        const bool targetIsNode = event.target == &watched;
        seen.push_back(event.type + (targetIsNode ? "" : "(wrong target)") + " parent " + parentName);
      });
    }
  }
};

// ---- tree ----

TEST(Object3DTree, NewNodeDefaults) {
  Object3D first;
  Object3D second;
  // Ids follow creation order, and each uuid is a distinct 36-character string.
  EXPECT_EQ(second.id, first.id + 1);
  EXPECT_NE(second.uuid, first.uuid);
  EXPECT_EQ(second.uuid.size(), 36u);
  EXPECT_EQ(second.name, "");
  EXPECT_EQ(second.type, "Object3D");
  EXPECT_EQ(second.parent(), nullptr);
  EXPECT_TRUE(second.children().empty());
  EXPECT_EQ(second.matrix.elements, Matrix4().elements);
  EXPECT_EQ(second.matrixWorld.elements, Matrix4().elements);
  expectVectorNear(second.up, 0, 1, 0, 0);
  expectVectorNear(second.scale, 1, 1, 1, 0);
  expectVectorNear(second.position, 0, 0, 0, 0);
  EXPECT_EQ(second.rotation.order(), "XYZ");
  EXPECT_EQ(second.quaternion.w(), 1);
  EXPECT_EQ(second.layers.mask, 1u);
  EXPECT_TRUE(second.visible);
  EXPECT_TRUE(second.matrixAutoUpdate);
  EXPECT_FALSE(second.matrixWorldNeedsUpdate);
  EXPECT_FALSE(second.castShadow);
  EXPECT_FALSE(second.receiveShadow);
  EXPECT_TRUE(second.userData.empty());
  EXPECT_TRUE(second.extra.empty());
  EXPECT_EQ(second.geometry, nullptr);
  EXPECT_EQ(second.background, nullptr);
}

TEST(Object3DTree, RefusedAddsPrintAndChangeNothing) {
  const Pointer a = node("a");
  const Pointer b = node("b");
  a->add(b);
  platform::Console::Capture capture;
  // Each refused add prints one line ending in the argument's type, or "null", and leaves the tree
  // exactly as it was.
  a->add(a);
  a->add(nullptr);
  // b is a's child, so adding a under b would make a its own ancestor.
  b->add(a);  // would close a loop
  EXPECT_EQ(capture.lines(),
            (std::vector<std::string>{
                "ENGINE.Object3D.add: object can't be added as a child of itself. Object3D",
                "ENGINE.Object3D.add: object not an instance of ENGINE.Object3D. null",
                "ENGINE.Object3D.add: object can't be added as a child of its own descendant. Object3D"}));
  EXPECT_EQ(names(a->children()), (std::vector<std::string>{"b"}));
  EXPECT_TRUE(b->children().empty());
  EXPECT_EQ(a->parent(), nullptr);
}

TEST(Object3DTree, ReparentingRaisesRemovedThenAdded) {
  const Pointer a = node("a");
  const Pointer b = node("b");
  const Pointer c = node("c");
  TreeEvents events;
  events.watch(*c);

  a->add(c);
  // Moving c from a to b raises "removed" with the parent link already cleared, then "added" with
  // b already set as parent.
  b->add(c);
  EXPECT_EQ(events.seen, (std::vector<std::string>{"added parent a", "removed parent none", "added parent b"}));
  EXPECT_TRUE(a->children().empty());
  EXPECT_EQ(names(b->children()), (std::vector<std::string>{"c"}));
  EXPECT_EQ(c->parent(), b.get());
}

TEST(Object3DTree, TheNewParentWinsOverARemovedListenerThatMovesTheNode) {
  const Pointer a = node("a");
  const Pointer b = node("b");
  const Pointer d = node("d");
  const Pointer c = node("c");
  a->add(c);
  bool moved = false;
  // The listener moves c to d while it is being taken from a. The test expects the add to b to
  // finish afterwards, leaving c under b and d empty.
  c->addEventListener("removed", [&](Event&) {
    if (!moved) {
      moved = true;
      d->add(c);
    }
  });
  b->add(c);
  EXPECT_TRUE(a->children().empty());
  EXPECT_TRUE(d->children().empty());
  EXPECT_EQ(names(b->children()), (std::vector<std::string>{"c"}));
  EXPECT_EQ(c->parent(), b.get());
}

TEST(Object3DTree, AddingAChildAgainMovesItToTheEnd) {
  const Pointer a = node("a");
  const Pointer c = node("c");
  const Pointer d = node("d");
  a->add(c).add(d);
  TreeEvents events;
  events.watch(*c);
  // Adding a node to its current parent is handled as a removal followed by an add. Both events
  // fire and c moves behind d.
  a->add(c);
  EXPECT_EQ(names(a->children()), (std::vector<std::string>{"d", "c"}));
  EXPECT_EQ(events.seen, (std::vector<std::string>{"removed parent none", "added parent a"}));
}

TEST(Object3DTree, AddingAnEntryOfTheOldParentsListWorks) {
  const Pointer a = node("a");
  const Pointer b = node("b");
  a->add(node("c"));
  // The argument is the very shared pointer stored in a's list, which the removal erases.
  b->add(a->children()[0]);
  // The move is expected to succeed even though the argument refers to the list entry that the
  // removal erased.
  EXPECT_TRUE(a->children().empty());
  ASSERT_EQ(names(b->children()), (std::vector<std::string>{"c"}));
  EXPECT_EQ(b->children()[0]->parent(), b.get());
}

TEST(Object3DTree, RemoveAndClear) {
  const Pointer a = node("a");
  const Pointer b = node("b");
  const Pointer c = node("c");
  const Pointer stranger = node("stranger");
  a->add(b).add(c);
  TreeEvents bEvents, strangerEvents;
  bEvents.watch(*b);
  strangerEvents.watch(*stranger);

  // Removing a node that is not a child, or null, changes nothing and raises no event.
  a->remove(stranger);
  a->remove(nullptr);
  EXPECT_TRUE(strangerEvents.seen.empty());
  EXPECT_EQ(a->children().size(), 2u);

  a->remove(b);
  EXPECT_EQ(bEvents.seen, (std::vector<std::string>{"removed parent none"}));
  EXPECT_EQ(b->parent(), nullptr);
  EXPECT_EQ(names(a->children()), (std::vector<std::string>{"c"}));

  a->add(b);
  std::vector<std::string> removedOrder;
  for (const Pointer& child : a->children()) {
    child->addEventListener("removed",
                            [&removedOrder, raw = child.get()](Event&) { removedOrder.push_back(raw->name); });
  }
  // Before clear, the children are [c, b], since b was re-added after c. The recorded order shows
  // that clear removes them in list order.
  a->clear();
  EXPECT_EQ(removedOrder, (std::vector<std::string>{"c", "b"}));
  EXPECT_TRUE(a->children().empty());
  EXPECT_EQ(b->parent(), nullptr);
  EXPECT_EQ(c->parent(), nullptr);
}

TEST(Object3DTree, ChildrenOutlivingTheirParentHaveNoParent) {
  const Pointer child = node("child");
  {
    const Pointer parent = node("parent");
    parent->add(child);
  }
  // Children hold no ownership of their parent, and once the parent is destroyed the child reports
  // no parent.
  EXPECT_EQ(child->parent(), nullptr);
}

TEST(Object3DTree, TraversalOrders) {
  const Pointer a = node("a");
  const Pointer b = node("b");
  const Pointer c = node("c");
  const Pointer d = node("d");
  a->add(b).add(c);
  b->add(d);

  std::vector<std::string> visited;
  const Object3D::Callback record = [&](Object3D& n) { visited.push_back(n.name); };
  // traverse is a depth-first pre-order walk: a, then b and its child d, then c.
  a->traverse(record);
  EXPECT_EQ(visited, (std::vector<std::string>{"a", "b", "d", "c"}));

  b->visible = false;
  visited.clear();
  // traverseVisible skips an invisible node together with its whole subtree, whereas traverse
  // ignores visible.
  a->traverseVisible(record);
  EXPECT_EQ(visited, (std::vector<std::string>{"a", "c"}));

  visited.clear();
  a->traverse(record);
  EXPECT_EQ(visited, (std::vector<std::string>{"a", "b", "d", "c"}));

  a->visible = false;
  visited.clear();
  a->traverseVisible(record);
  EXPECT_TRUE(visited.empty());
}

TEST(Object3DTree, TraversalCallbacksMayChangeTheTree) {
  const Pointer root = node("root");
  for (const char* name : {"x", "y", "z"}) root->add(node(name));
  std::vector<std::string> visited;
  root->traverse([&](Object3D& n) {
    visited.push_back(n.name);
    if (n.name == "x") {
      // Removing the node being visited and a later sibling, and adding a new child: nothing dangles.
      root->remove(n);
      root->remove(*root->children()[1]);
      root->add(node("late"));
    }
  });
  // The walk continues with late and never visits y, which moved into a slot the walk had already
  // passed.
  EXPECT_EQ(visited, (std::vector<std::string>{"root", "x", "late"}));
  EXPECT_EQ(names(root->children()), (std::vector<std::string>{"y", "late"}));
}

// ---- rotation and quaternion ----

// Counts the change callbacks of rotation and quaternion while keeping the node's own handling of them.
class CountingNode : public Object3D {
 public:
  CountingNode() {
    // Replaces the node's change callbacks with these two. The this pointer given to onChange
    // comes back as context for each call.
    rotation.onChange(&CountingNode::onRotation, this);
    quaternion.onChange(&CountingNode::onQuaternion, this);
  }
  int calls = 0;

 private:
  static void onRotation(void* context) {
    auto* self = static_cast<CountingNode*>(context);
    ++self->calls;
    // Forwards to Object3D's own handler, so the other side is still synchronised after counting.
    rotationChanged(static_cast<Object3D*>(self));
  }
  static void onQuaternion(void* context) {
    auto* self = static_cast<CountingNode*>(context);
    ++self->calls;
    quaternionChanged(static_cast<Object3D*>(self));
  }
};

// The rotation and the quaternion describe the same turn (up to the sign of the quaternion).
void expectInStep(const Object3D& n) {
  Quaternion fromRotation;
  fromRotation.setFromEuler(n.rotation);
  // The dot product of the two quaternions equals their length, up to sign, when both describe the
  // same turn. The expected rotation is built from the node's Euler angles.
  const double dot = fromRotation.x() * n.quaternion.x() + fromRotation.y() * n.quaternion.y() +
                     fromRotation.z() * n.quaternion.z() + fromRotation.w() * n.quaternion.w();
  const double length = n.quaternion.length();
  EXPECT_NEAR(std::fabs(dot), length, 2e-6 * std::max(1.0, length))
      << "rotation " << n.rotation.x() << " " << n.rotation.y() << " " << n.rotation.z() << " " << n.rotation.order()
      << " quaternion " << n.quaternion.x() << " " << n.quaternion.y() << " " << n.quaternion.z() << " "
      << n.quaternion.w();
}

TEST(Object3DRotation, StaysInStepThroughRandomOperationsWithFewCallbacks) {
  RandomSource random(7);
  const auto parent = std::make_shared<Object3D>();
  parent->quaternion.copy(random.unitQuaternion());
  parent->position = random.vector(-3, 3);
  // The node sits under a rotated and moved parent, so lookAt and applyMatrix4 are exercised with
  // a non-trivial parent.
  const auto n = std::make_shared<CountingNode>();
  parent->add(n);

  const auto angle = [&] { return random.uniform(-M_PI, M_PI); };
  const std::vector<std::pair<std::string, std::function<void()>>> operations = {
      {"rotation.setX", [&] { n->rotation.setX(angle()); }},
      {"rotation.setY", [&] { n->rotation.setY(angle()); }},
      {"rotation.setZ", [&] { n->rotation.setZ(angle()); }},
      {"rotation assignment",
       [&] {
         // Truncating uniform(0, 5.99) gives an order index from 0 to 5.
         n->rotation = Euler(angle(), angle(), angle(), Euler::orderList[static_cast<size_t>(random.uniform(0, 5.99))]);
       }},
      {"rotation.setOrder",
       [&] { n->rotation.setOrder(Euler::orderList[static_cast<size_t>(random.uniform(0, 5.99))]); }},
      {"quaternion component setters",
       [&] {
         const Quaternion q = random.unitQuaternion();
         n->quaternion.setX(q.x());
         n->quaternion.setY(q.y());
         n->quaternion.setZ(q.z());
         n->quaternion.setW(q.w());
       }},
      {"quaternion.copy", [&] { n->quaternion.copy(random.unitQuaternion()); }},
      {"quaternion.multiply", [&] { n->quaternion.multiply(random.unitQuaternion()); }},
      {"quaternion.premultiply", [&] { n->quaternion.premultiply(random.unitQuaternion()); }},
      {"quaternion.setFromAxisAngle", [&] { n->quaternion.setFromAxisAngle(Vector3(0, 0, 1), angle()); }},
      {"quaternion.setFromEuler", [&] { n->quaternion.setFromEuler(Euler(angle(), angle(), angle()), true); }},
      {"quaternion.setFromRotationMatrix",
       [&] {
         Matrix4 m;
         m.makeRotationFromQuaternion(random.unitQuaternion());
         n->quaternion.setFromRotationMatrix(m);
       }},
      {"setRotationFromEuler", [&] { n->setRotationFromEuler(Euler(angle(), angle(), angle(), "ZYX")); }},
      {"setRotationFromQuaternion", [&] { n->setRotationFromQuaternion(random.unitQuaternion()); }},
      {"rotateX", [&] { n->rotateX(angle()); }},
      {"rotateOnAxis", [&] { n->rotateOnAxis(Vector3(0, 1, 0), angle()); }},
      {"lookAt", [&] { n->lookAt(random.vector(-10, 10)); }},
      {"applyMatrix4",
       [&] {
         Matrix4 m;
         m.compose(random.vector(-1, 1), random.unitQuaternion(), Vector3(1, 1, 1));
         n->applyMatrix4(m);
       }},
  };

  for (int step = 0; step < 2000; ++step) {
    // Truncating uniform(0, size - 0.01) always gives a valid operation index.
    const auto& [label, operation] = operations[static_cast<size_t>(random.uniform(0, operations.size() - 0.01))];
    SCOPED_TRACE("step " + std::to_string(step) + ": " + label);
    const int before = n->calls;
    operation();
    // Each call changes one side once; the other side follows without calling back.
    EXPECT_GE(n->calls - before, 1);
    // The upper bound of 4 covers the operation that calls the four quaternion component setters
    // one after another.
    EXPECT_LE(n->calls - before, 4);
    expectInStep(*n);
  }
}

TEST(Object3DRotation, KnownValues) {
  Object3D n;
  // A rotation of π/2 about y gives the quaternion (0, sin π/4, 0, cos π/4).
  n.rotation.setY(M_PI / 2);
  EXPECT_NEAR(n.quaternion.x(), 0, 1e-15);
  EXPECT_NEAR(n.quaternion.y(), std::sin(M_PI / 4), 1e-15);
  EXPECT_NEAR(n.quaternion.z(), 0, 1e-15);
  EXPECT_NEAR(n.quaternion.w(), std::cos(M_PI / 4), 1e-15);

  // Setting the quaternion to 1 radian about x must update the Euler angles to (1, 0, 0).
  n.quaternion.setFromAxisAngle(Vector3(1, 0, 0), 1);
  EXPECT_NEAR(n.rotation.x(), 1, 1e-6);
  EXPECT_NEAR(n.rotation.y(), 0, 1e-7);
  EXPECT_NEAR(n.rotation.z(), 0, 1e-7);

  // The quaternion keeps the rotation's own order when it refreshes it.
  n.rotation.setOrder("YXZ");
  n.setRotationFromEuler(Euler(0.3, 0.2, 0.1, "ZYX"));
  // The node keeps its YXZ order even though the given Euler is ZYX, and still describes the same
  // turn.
  EXPECT_EQ(n.rotation.order(), "YXZ");
  expectInStep(n);
}

// ---- matrices ----

struct GlmNode {
  // One node's reference transform, held in glm double types.
  glm::dvec3 position;
  glm::dquat rotation;
  glm::dvec3 scale;
  int parent;
};

glm::dmat4 compose(const GlmNode& n) {
  // Builds translation, then rotation, then scale in that order, giving T·R·S, the same
  // composition the node's local matrix is compared against.
  return glm::scale(glm::translate(glm::dmat4(1), n.position) * glm::mat4_cast(n.rotation), n.scale);
}

TEST(Object3DMatrices, WorldMatricesOfRandomFiveLevelTreesMatchGlm) {
  RandomSource random(21);
  for (int tree = 0; tree < 20; ++tree) {
    std::vector<Pointer> nodes{std::make_shared<Object3D>()};
    std::vector<int> depth{0};
    std::vector<GlmNode> reference;
    // Each new node picks a random earlier node whose depth is below 4, so trees have at most five
    // levels. Because every parent comes earlier in the list, its world matrix is already filled
    // in when the loop reaches the child.
    for (int i = 1; i < 60; ++i) {
      int parent = 0;
      do {
        parent = static_cast<int>(random.uniform(0, i - 0.01));
      } while (depth[parent] >= 4);
      nodes.push_back(std::make_shared<Object3D>());
      depth.push_back(depth[parent] + 1);
      nodes[parent]->add(nodes.back());
    }
    for (size_t i = 0; i < nodes.size(); ++i) {
      Object3D& n = *nodes[i];
      n.position = random.vector(-5, 5);
      n.quaternion.copy(random.unitQuaternion());
      n.scale = random.vector(0.5, 2);
      reference.push_back(GlmNode{toGlm(n.position), toGlm(n.quaternion), toGlm(n.scale), -1});
    }
    nodes[0]->updateMatrixWorld();

    std::vector<glm::dmat4> world(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
      const Object3D* parent = nodes[i]->parent();
      size_t parentIndex = 0;
      while (parent != nullptr && nodes[parentIndex].get() != parent) ++parentIndex;
      world[i] = parent == nullptr ? compose(reference[i]) : world[parentIndex] * compose(reference[i]);
      SCOPED_TRACE("tree " + std::to_string(tree) + " node " + std::to_string(i));
      expectMatrixNear(nodes[i]->matrix, compose(reference[i]), 1e-6);
      // World matrices get a looser tolerance than local ones because up to five products compound
      // the error.
      expectMatrixNear(nodes[i]->matrixWorld, world[i], 1e-4);
    }
  }
}

// The per-frame update of large trees relies on this layout: what it reads of a node fills four cache lines.
TEST(Object3DMatrices, TheFieldsOfTheUpdateFitFourCacheLines) {
  const auto n = std::make_shared<Object3D>();
  // The test expects matrixAutoUpdate to start on a 64-byte boundary. It also expects the span up
  // to the end of the first two pointer-sized words of children() to fit in 256 bytes, with all
  // transform fields inside that span.
  const auto* first = reinterpret_cast<const char*>(&n->matrixAutoUpdate);
  const auto* childListEnd = reinterpret_cast<const char*>(&n->children()) + 2 * sizeof(void*);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 64, 0u);
  EXPECT_LE(childListEnd - first, 256);
  for (const void* field : {static_cast<const void*>(&n->matrix), static_cast<const void*>(&n->matrixWorld),
                            static_cast<const void*>(&n->position), static_cast<const void*>(&n->quaternion),
                            static_cast<const void*>(&n->scale)}) {
    EXPECT_GT(static_cast<const char*>(field), first);
    EXPECT_LT(static_cast<const char*>(field), childListEnd);
  }
}

TEST(Object3DMatrices, UpdateMatrixWorld) {
  const Pointer root = node("root");
  const Pointer child = node("child");
  root->add(child);
  root->position.set(0, 2, 0);
  child->position.set(1, 0, 0);
  root->updateMatrixWorld();
  Vector3 world;
  world.setFromMatrixPosition(child->matrixWorld);
  // The root at (0, 2, 0) and the child at (1, 0, 0) give the child a world position of (1, 2, 0).
  expectVectorNear(world, 1, 2, 0, 0);
  EXPECT_FALSE(child->matrixWorldNeedsUpdate);

  const Matrix4 before = child->matrixWorld;
  root->updateMatrixWorld();
  // A second update with nothing changed must give an identical world matrix.
  EXPECT_EQ(child->matrixWorld.elements, before.elements);

  // A hand-set local matrix stays; the parent's change still reaches the child through the forced update.
  child->matrixAutoUpdate = false;
  child->matrix.makeTranslation(0, 0, 3);
  child->position.set(100, 100, 100);
  root->position.set(1, 1, 1);
  root->updateMatrixWorld();
  world.setFromMatrixPosition(child->matrixWorld);
  // The child's hand-set (0, 0, 3) under the root at (1, 1, 1) gives (1, 1, 4). The position of
  // 100s is ignored because the local matrix is not rebuilt.
  expectVectorNear(world, 1, 1, 4, 0);

  // Without automatic updates anywhere nothing is recomputed unless asked to.
  root->matrixAutoUpdate = false;
  root->matrix.makeTranslation(5, 0, 0);
  root->updateMatrixWorld();
  world.setFromMatrixPosition(child->matrixWorld);
  expectVectorNear(world, 1, 1, 4, 0);
  // Forcing the update recomputes world matrices from the hand-set locals: (5, 0, 0) plus (0, 0,
  // 3) gives (5, 0, 3).
  root->updateMatrixWorld(true);
  world.setFromMatrixPosition(child->matrixWorld);
  expectVectorNear(world, 5, 0, 3, 0);
}

TEST(Object3DMatrices, UpdateWorldMatrixWithParentsRefreshesAncestorsOnly) {
  const Pointer grandparent = node("grandparent");
  const Pointer parent = node("parent");
  const Pointer uncle = node("uncle");
  const Pointer grandchild = node("grandchild");
  const Pointer sibling = node("sibling");
  const Pointer below = node("below");
  grandparent->add(parent).add(uncle);
  parent->add(grandchild).add(sibling);
  grandchild->add(below);
  for (const Pointer& n : {grandparent, parent, uncle, grandchild, sibling, below}) n->position.set(1, 0, 0);

  // Every node sits at local x 1. Refreshing ancestors and self gives world x of 1, 2 and 3 along
  // the chain, while the other nodes keep the identity matrix.
  grandchild->updateWorldMatrix(true, false);
  // Element 12 of the column-major matrix is the world x translation.
  const auto worldX = [](const Pointer& n) { return n->matrixWorld.elements[12]; };
  EXPECT_EQ(worldX(grandparent), 1);
  EXPECT_EQ(worldX(parent), 2);
  EXPECT_EQ(worldX(grandchild), 3);
  EXPECT_EQ(worldX(uncle), 0);
  EXPECT_EQ(worldX(sibling), 0);
  EXPECT_EQ(worldX(below), 0);
  // It recomputes without consulting or clearing the flag that the local update set.
  EXPECT_TRUE(grandchild->matrixWorldNeedsUpdate);

  // Refreshing descendants from the top reaches below at x 4 and uncle at x 2.
  grandparent->updateWorldMatrix(false, true);
  EXPECT_EQ(worldX(below), 4);
  EXPECT_EQ(worldX(uncle), 2);
}

// The world direction of a node's local -z axis.
Vector3 forward(const Object3D& n) {
  const auto& e = n.matrixWorld.elements;
  // Elements 8 to 10 form the third column, the local z axis in world space; negating it gives the
  // forward direction.
  return Vector3(-e[8], -e[9], -e[10]).normalize();
}

TEST(Object3DMatrices, LookAt) {
  Object3D straight;
  // A new node already faces -z, so looking at (0, 0, -5) leaves the quaternion at identity, up to
  // sign.
  straight.lookAt(Vector3(0, 0, -5));
  EXPECT_NEAR(straight.quaternion.x(), 0, 1e-12);
  EXPECT_NEAR(straight.quaternion.y(), 0, 1e-12);
  EXPECT_NEAR(straight.quaternion.z(), 0, 1e-12);
  EXPECT_NEAR(std::fabs(straight.quaternion.w()), 1, 1e-12);

  Object3D turned;
  // Facing +x from the origin takes a turn of -π/2 about y.
  turned.lookAt(Vector3(5, 0, 0));
  EXPECT_NEAR(turned.rotation.x(), 0, 1e-6);
  EXPECT_NEAR(turned.rotation.y(), -M_PI / 2, 1e-6);
  EXPECT_NEAR(turned.rotation.z(), 0, 1e-6);

  // Under a rotated, moved and scaled parent the node's -z axis still points at the target in world space.
  RandomSource random(3);
  for (int i = 0; i < 50; ++i) {
    const Pointer parent = node();
    const Pointer child = node();
    parent->add(child);
    parent->position = random.vector(-5, 5);
    parent->quaternion.copy(random.unitQuaternion());
    const double s = random.uniform(0.5, 2);
    parent->scale.set(s, s, s);
    child->position = random.vector(-5, 5);
    const Vector3 target = random.vector(-20, 20);
    // lookAt is called before the parent's world matrix is updated, and the child is still
    // expected to aim correctly once the parent is updated.
    child->lookAt(target);
    parent->updateMatrixWorld();
    Vector3 eye;
    eye.setFromMatrixPosition(child->matrixWorld);
    const Vector3 expected = Vector3().subVectors(target, eye).normalize();
    const Vector3 actual = forward(*child);
    expectVectorNear(actual, expected.x, expected.y, expected.z, 1e-5);
  }
}

TEST(Object3DMatrices, MovesInTheNodesOwnFrame) {
  Object3D n;
  n.rotation.setY(M_PI / 2);
  n.translateZ(2);
  // A quarter turn about y maps local z to world +x, so translateZ(2) gives (2, 0, 0). Local x
  // maps to world -z, so translateX(1) then gives (2, 0, -1).
  expectVectorNear(n.position, 2, 0, 0, 1e-12);
  n.translateX(1);
  expectVectorNear(n.position, 2, 0, -1, 1e-12);
  n.rotateX(M_PI / 2);
  // Rotation about the local x axis, which now lies along world -z.
  const Vector3 localY = Vector3(0, 1, 0).applyQuaternion(n.quaternion);
  // The first turn mapped local x to world -z. Turning a quarter about that axis carries local y
  // onto world +x.
  expectVectorNear(localY, 1, 0, 0, 1e-12);

  Object3D moved;
  moved.position.set(1, 0, 0);
  Matrix4 m;
  m.makeTranslation(0, 3, 0);
  // applyMatrix4 applies the matrix on top of the current transform: the translation moves the
  // position to (1, 3, 0), and doubling then gives position (2, 6, 0) and scale 2.
  moved.applyMatrix4(m);
  expectVectorNear(moved.position, 1, 3, 0, 1e-6);
  Matrix4 doubling;
  doubling.makeScale(2, 2, 2);
  moved.applyMatrix4(doubling);
  expectVectorNear(moved.position, 2, 6, 0, 1e-5);
  expectVectorNear(moved.scale, 2, 2, 2, 1e-6);
}

// ---- copying ----

TEST(Object3DCopy, CloneCopiesTransformFlagsAndChildren) {
  const Pointer source = node("source");
  source->position.set(1, 2, 3);
  source->rotation = Euler(0.1, 0.2, 0.3, "ZXY");
  source->scale.set(2, 2, 2);
  source->up.set(0, 0, 1);
  source->visible = false;
  source->castShadow = true;
  source->receiveShadow = true;
  source->renderOrder = 5;
  source->layers.mask = 6;
  source->matrixAutoUpdate = false;
  source->updateMatrix();
  source->userData["nested"] = platform::ValueMap{{"list", platform::ValueList{1, 2.5, "x", nullptr, true}}};
  source->extra["timer"] = 42;
  source->add(node("first")).add(node("second"));
  source->children()[0]->add(node("grandchild"));

  // The test expects the clone to get a new id and uuid, and to keep the name, transform, flags,
  // layers and user data. It expects renderOrder to reset to 0, extra to be empty and
  // matrixWorldNeedsUpdate to be set.
  const Pointer clone = source->clone();
  EXPECT_EQ(clone->type, "Object3D");
  EXPECT_NE(clone->id, source->id);
  EXPECT_NE(clone->uuid, source->uuid);
  EXPECT_EQ(clone->name, "source");
  expectVectorNear(clone->position, 1, 2, 3, 0);
  expectVectorNear(clone->up, 0, 0, 1, 0);
  expectVectorNear(clone->scale, 2, 2, 2, 0);
  EXPECT_EQ(clone->rotation.order(), "ZXY");
  EXPECT_NEAR(clone->rotation.x(), 0.1, 1e-7);
  EXPECT_EQ(clone->quaternion.x(), source->quaternion.x());
  EXPECT_EQ(clone->matrix.elements, source->matrix.elements);
  EXPECT_FALSE(clone->visible);
  EXPECT_TRUE(clone->castShadow);
  EXPECT_TRUE(clone->receiveShadow);
  EXPECT_EQ(clone->renderOrder, 0);
  EXPECT_EQ(clone->layers.mask, 6u);
  EXPECT_FALSE(clone->matrixAutoUpdate);
  EXPECT_TRUE(clone->matrixWorldNeedsUpdate);
  EXPECT_TRUE(clone->extra.empty());
  EXPECT_EQ(clone->userData, source->userData);

  // The user data is a deep copy.
  clone->userData["nested"]["list"][size_t{0}] = 99;
  EXPECT_EQ(source->userData.at("nested").at("list")[0], platform::Value(1));

  ASSERT_EQ(names(clone->children()), (std::vector<std::string>{"first", "second"}));
  EXPECT_NE(clone->children()[0], source->children()[0]);
  EXPECT_NE(clone->children()[0]->id, source->children()[0]->id);
  // Children are cloned recursively, with new ids and parent links to the clone.
  EXPECT_EQ(clone->children()[0]->parent(), clone.get());
  EXPECT_EQ(names(clone->children()[0]->children()), (std::vector<std::string>{"grandchild"}));

  // Passing false clones the node alone, without children.
  EXPECT_TRUE(source->clone(false)->children().empty());
}

TEST(Object3DCopy, CopyingANodeIntoItselfEnds) {
  const Pointer n = node("n");
  n->add(node("a")).add(node("b"));
  n->copy(*n);
  // Copying a node into itself appends clones of the two children it had at the start, giving four
  // children, and the call returns.
  EXPECT_EQ(names(n->children()), (std::vector<std::string>{"a", "b", "a", "b"}));
}

TEST(Object3DCopy, UserDataThatJsonCannotCarryIsRefused) {
  for (platform::Value bad : {platform::Value(std::make_shared<Object3D>()), platform::Value(std::nan("")),
                              platform::Value(platform::ValueList{1.0 / 0.0})}) {
    Object3D source;
    source.name = "source";
    source.userData["deep"] = platform::ValueMap{{"value", bad}};
    Object3D target;
    // An object, a NaN or an infinity anywhere inside the user data makes copy throw
    // invalid_argument.
    EXPECT_THROW(target.copy(source), std::invalid_argument);
    // What comes before the user data has been copied.
    EXPECT_EQ(target.name, "source");
  }
}

// ---- access by name ----

TEST(Object3DAccess, PropertiesByName) {
  const Pointer n = node("n");
  // Plain fields come back as values, while optional fields that were never set come back as null.
  EXPECT_EQ(n->getProperty("id"), platform::Value(n->id));
  EXPECT_EQ(n->getProperty("name"), platform::Value("n"));
  EXPECT_EQ(n->getProperty("visible"), platform::Value(true));
  EXPECT_EQ(n->getProperty("castShadow"), platform::Value(false));
  EXPECT_EQ(n->getProperty("receiveShadow"), platform::Value(false));
  EXPECT_TRUE(n->getProperty("opacity").isNull());
  EXPECT_TRUE(n->getProperty("material").isNull());
  EXPECT_TRUE(n->getProperty("morphTargetInfluences").isNull());

  // Vectors and the quaternion come as live handles into the node.
  Vector3* position = PropertyHandle<Vector3>::in(n->getProperty("position"));
  ASSERT_NE(position, nullptr);
  position->set(4, 5, 6);
  expectVectorNear(n->position, 4, 5, 6, 0);
  // Writes through the handle change the node directly.
  PropertyHandle<Vector3>::in(n->getProperty("scale"))->set(3, 3, 3);
  expectVectorNear(n->scale, 3, 3, 3, 0);
  PropertyHandle<Quaternion>::in(n->getProperty("quaternion"))->setFromAxisAngle(Vector3(0, 0, 1), 0.5);
  EXPECT_NEAR(n->rotation.z(), 0.5, 1e-6);

  n->morphTargetInfluences = std::vector<double>{0, 0};
  (*PropertyHandle<std::vector<double>>::in(n->getProperty("morphTargetInfluences")))[1] = 0.75;
  EXPECT_EQ((*n->morphTargetInfluences)[1], 0.75);

  // A handle keeps the node alive.
  platform::Value handle = n->getProperty("position");
  std::weak_ptr<Object3D> weak = n;
  {
    Pointer local = node();
    // Replacing the handle releases n's handle, and the new handle keeps local's node alive after
    // local leaves scope.
    handle = local->getProperty("position");
    weak = local;
  }
  EXPECT_FALSE(weak.expired());
  handle = nullptr;
  // Clearing the last handle releases the node, so the weak pointer expires.
  EXPECT_TRUE(weak.expired());

  // setProperty returns the node, so calls chain.
  n->setProperty("id", 77).setProperty("name", "renamed").setProperty("visible", false);
  n->setProperty("castShadow", true).setProperty("receiveShadow", true);
  EXPECT_EQ(n->id, 77);
  EXPECT_EQ(n->name, "renamed");
  EXPECT_FALSE(n->visible);
  EXPECT_TRUE(n->castShadow);
  EXPECT_TRUE(n->receiveShadow);
  // The quaternion (0, 1, 0, 0) is a half turn about y. The test expects Euler x to be ±π and y to
  // be 0 for it.
  n->setProperty("quaternion", PropertyHandle<Quaternion>::of(Quaternion(0, 1, 0, 0)));
  EXPECT_EQ(n->quaternion.y(), 1);
  EXPECT_NEAR(std::fabs(n->rotation.y()), 0, 1e-6);
  EXPECT_NEAR(std::fabs(n->rotation.x()), M_PI, 1e-6);

  EXPECT_TRUE(n->getValue("bindMatrix").isNull());
  n->bindMatrix = Matrix4().makeTranslation(1, 2, 3);
  // Element 13 is the y translation, 2, read through the handle that getValue returns once
  // bindMatrix is set.
  EXPECT_EQ(PropertyHandle<Matrix4>::in(n->getValue("bindMatrix"))->elements[13], 2);
}

TEST(Object3DAccess, UnknownNamesAndWrongKindsThrow) {
  Object3D n;
  const auto message = [](const std::function<void()>& call) {
    try {
      call();
    } catch (const std::invalid_argument& error) {
      return std::string(error.what());
    }
    return std::string("no exception");
  };
  // The messages are compared character for character, including the trailing text.
  EXPECT_EQ(message([&] { n.getProperty("color"); }),
            "Object3D.getProperty type: Object3D propertyName: color is not support ");
  EXPECT_EQ(message([&] { n.setProperty("color", 1); }),
            "Object3D.setProperty type: Object3D propertyName: color is not support ");
  EXPECT_EQ(message([&] { n.getValue("matrix"); }),
            "Object3D.getValue type: Object3D name: matrix is not support .... ");

  const int64_t id = n.id;
  EXPECT_THROW(n.setProperty("id", 1.5), std::invalid_argument);
  EXPECT_THROW(n.setProperty("visible", 1), std::invalid_argument);
  EXPECT_THROW(n.setProperty("name", 3), std::invalid_argument);
  // A plain list is not accepted for the quaternion; it takes a PropertyHandle, as used above.
  EXPECT_THROW(n.setProperty("quaternion", platform::ValueList{0, 0, 0, 1}), std::invalid_argument);
  // A failed setProperty leaves the field unchanged.
  EXPECT_EQ(n.id, id);
  EXPECT_TRUE(n.visible);
}

// ---- serialisation ----

TEST(Object3DJson, FreshNode) {
  Object3D n;
  platform::Console::Capture capture;
  const platform::ValueMap json = n.toJSON();
  EXPECT_EQ(json.keys(), (std::vector<std::string>{"metadata", "object"}));
  EXPECT_EQ(platform::Value(json.at("metadata")).toJson(),
            R"({"version":4.5,"type":"Object","generator":"Object3D.toJSON"})");
  const platform::ValueMap& object = json.at("object").asMap();
  // A fresh node writes only uuid, type, layers and matrix. Names, flags and user data appear only
  // when they differ from their defaults.
  EXPECT_EQ(object.keys(), (std::vector<std::string>{"uuid", "type", "layers", "matrix"}));
  EXPECT_EQ(object.at("uuid"), platform::Value(n.uuid));
  EXPECT_EQ(object.at("type"), platform::Value("Object3D"));
  EXPECT_EQ(object.at("layers"), platform::Value(1));
  // The matrix is the 16 identity elements in column-major order.
  EXPECT_EQ(object.at("matrix").toJson(), "[1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0]");
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{"[] isRootObject: true "}));
}

TEST(Object3DJson, FullRecordKeyOrderAndChildren) {
  const Pointer root = node("root");
  root->castShadow = true;
  root->receiveShadow = true;
  root->visible = false;
  root->userData["k"] = "v";
  root->layers.mask = 5;
  root->matrixAutoUpdate = false;
  root->background = std::make_shared<Color>(1.0, 0.0, 0.0);
  const Pointer child = node();
  root->add(child);

  platform::Console::Capture capture;
  const platform::ValueMap json = root->toJSON();
  const platform::ValueMap& object = json.at("object").asMap();
  EXPECT_EQ(object.keys(),
            (std::vector<std::string>{"uuid", "type", "name", "castShadow", "receiveShadow", "visible", "userData",
                                      "layers", "matrix", "matrixAutoUpdate", "background", "children"}));
  // The background colour (1, 0, 0) is written as a single 0xRRGGBB integer.
  EXPECT_EQ(object.at("background"), platform::Value(0xFF0000));
  EXPECT_EQ(object.at("layers"), platform::Value(5));
  const platform::ValueList& children = object.at("children").asList();
  ASSERT_EQ(children.size(), 1u);
  EXPECT_EQ(children[0].at("uuid"), platform::Value(child->uuid));
  // Children are nested records without their own metadata.
  EXPECT_FALSE(children[0].contains("metadata"));
  // Only the root prints.
  EXPECT_EQ(capture.lines().size(), 1u);

  // A nested call gives only the record.
  Object3dMeta meta;
  // Passing a meta object marks the call as nested, so it returns only the object record.
  EXPECT_EQ(child->toJSON(&meta).keys(), (std::vector<std::string>{"object"}));
}

TEST(Object3DJson, MaterialsAreWrittenOnceByUuid) {
  const auto shared = std::make_shared<MeshBasicMaterial>();
  const auto other = std::make_shared<MeshBasicMaterial>();
  const Pointer root = node("root");
  root->material = shared;
  const Pointer child = node();
  child->material = MaterialSlot::List{other, shared};
  root->add(child);

  platform::Console::Capture capture;
  const platform::ValueMap json = root->toJSON();
  const platform::ValueMap& object = json.at("object").asMap();
  EXPECT_EQ(object.keys(),
            (std::vector<std::string>{"uuid", "type", "name", "layers", "matrix", "material", "children"}));
  // A single material is written as its uuid, and a list is written as a list of uuids.
  EXPECT_EQ(object.at("material"), platform::Value(shared->uuid));
  EXPECT_EQ(object.at("children")[0].at("material"), (platform::ValueList{other->uuid, shared->uuid}));
  // Each material is written once, in the order first met: shared from the root, then other from
  // the child. The repeated shared is not written again.
  const platform::ValueList& materials = json.at("materials").asList();
  ASSERT_EQ(materials.size(), 2u);
  EXPECT_EQ(materials[0].at("uuid"), platform::Value(shared->uuid));
  EXPECT_EQ(materials[1].at("uuid"), platform::Value(other->uuid));
  EXPECT_EQ(materials[0].at("type"), platform::Value("MeshBasicMaterial"));
  EXPECT_FALSE(materials[0].contains("metadata"));
}

TEST(Object3DAccess, MaterialByNameIsTheNodesOwn) {
  const auto first = std::make_shared<MeshBasicMaterial>();
  const auto second = std::make_shared<MeshBasicMaterial>();
  Object3D n;
  n.material = first;
  // A single material comes back as that object, and a list comes back as a list of objects.
  EXPECT_EQ(n.getProperty("material").asObject<Material>(), first);
  n.material = MaterialSlot::List{first, second};
  const platform::Value list = n.getProperty("material");
  ASSERT_TRUE(list.isList());
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].asObject<Material>(), second);
  EXPECT_EQ(n.material.at(1), second.get());
  // at returns nullptr for any index outside the list, including -1, and single returns nullptr
  // when the slot holds a list.
  EXPECT_EQ(n.material.at(2), nullptr);
  EXPECT_EQ(n.material.at(-1), nullptr);
  EXPECT_EQ(n.material.single(), nullptr);
}

}  // namespace
}  // namespace terravox::engine
