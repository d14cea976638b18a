/*
 * Checks that a Group carries the type "Group", chains adds, and is visited before its children in
 * the order they were added. Its clone is a plain Object3D rather than a Group: it keeps the
 * position and gets new copies of the children, or no children when clone is given false.
 */
#include "terravox/engine/objects/Group.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace terravox::engine {
namespace {

TEST(Group, IsATaggedContainer) {
  const auto group = std::make_shared<Group>();
  EXPECT_EQ(group->type, "Group");
  auto first = std::make_shared<Object3D>();
  first->name = "first";
  auto second = std::make_shared<Object3D>();
  second->name = "second";
  // add returns the group, so calls chain.
  group->add(first).add(second);
  group->name = "group";

  std::vector<std::string> visited;
  // traverse visits the group before its children, in the order they were added.
  group->traverse([&](Object3D& n) { visited.push_back(n.name); });
  EXPECT_EQ(visited, (std::vector<std::string>{"group", "first", "second"}));
}

// The game layer clones groups to get plain containers of selected children.
TEST(Group, CloneIsAPlainNodeWithClonedChildren) {
  const auto group = std::make_shared<Group>();
  group->add(std::make_shared<Group>());
  group->position.set(1, 2, 3);
  const Object3D::Pointer clone = group->clone();
  EXPECT_EQ(clone->type, "Object3D");
  // The clone is not a Group even though the original is.
  EXPECT_EQ(std::dynamic_pointer_cast<Group>(clone), nullptr);
  EXPECT_EQ(clone->position.z, 3);
  ASSERT_EQ(clone->children().size(), 1u);
  // The child is a new object, not the original's.
  EXPECT_NE(clone->children()[0], group->children()[0]);
  EXPECT_TRUE(group->clone(false)->children().empty());
}

}  // namespace
}  // namespace terravox::engine
