/*
 * Checks Scene's defaults, its JSON and its cloning. The JSON adds fog last, after the node's own
 * keys, and omits it when no fog is set. A clone is a plain Object3D rather than a Scene, and its
 * children come back as plain nodes as well.
 */
#include "terravox/engine/scenes/Scene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Console.h"
#include "terravox/engine/objects/Group.h"

namespace terravox::engine {
namespace {

TEST(Scene, NewScene) {
  Object3D before;
  Scene scene;
  EXPECT_EQ(scene.type, "Scene");
  EXPECT_EQ(scene.fog, nullptr);
  EXPECT_TRUE(scene.autoUpdate);
  EXPECT_EQ(scene.background, nullptr);
  // Scene takes its id from the same counter as Object3D, so it gets the next id after the object
  // made just before.
  EXPECT_EQ(scene.id, before.id + 1);
  EXPECT_EQ(scene.uuid.size(), 36u);
}

TEST(Scene, JsonAddsFogAfterTheNodeKeys) {
  Scene scene;
  platform::Console::Capture capture;
  EXPECT_FALSE(scene.toJSON().at("object").contains("fog"));

  scene.background = std::make_shared<Color>(Color::fromHex(0x336699));
  scene.fog = std::make_shared<Fog>(0xCCCCCC, 0.1, 0);
  scene.add(std::make_shared<Object3D>());
  const platform::ValueMap json = scene.toJSON();
  const platform::ValueMap& object = json.at("object").asMap();
  EXPECT_EQ(object.keys(),
            (std::vector<std::string>{"uuid", "type", "layers", "matrix", "background", "children", "fog"}));
  EXPECT_EQ(object.at("type"), platform::Value("Scene"));
  // The background Color is written as its hex integer.
  EXPECT_EQ(object.at("background"), platform::Value(0x336699));
  EXPECT_EQ(object.at("fog").toJson(), R"({"type":"Fog","color":13421772,"near":0.1,"far":0})");
}

TEST(Scene, CloneIsAPlainNode) {
  Scene scene;
  scene.fog = std::make_shared<Fog>(0xFFFFFF, 1.0, 10);
  scene.add(std::make_shared<Group>());
  const Object3D::Pointer clone = scene.clone();
  EXPECT_EQ(clone->type, "Object3D");
  EXPECT_EQ(std::dynamic_pointer_cast<Scene>(clone), nullptr);
  ASSERT_EQ(clone->children().size(), 1u);
  // The Group child is cloned with type Object3D, not Group.
  EXPECT_EQ(clone->children()[0]->type, "Object3D");
}

}  // namespace
}  // namespace terravox::engine
