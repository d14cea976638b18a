/*
 * Checks the binding that connects one animated property path to a field on a node of a scene
 * tree. A track name is parsed into node name, optional object name and index, property name and
 * optional property index. The binding then finds the node under a root by name or uuid and
 * resolves the property on first use. After that, setValue and getValue copy between a flat buffer
 * of doubles at a given offset and the field. The tests cover the grammar and its errors, node
 * search order, name sanitising, binding kinds and versioning, and the console reports for missing
 * properties.
 */
#include "terravox/engine/animation/PropertyBinding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Console.h"
#include "terravox/engine/core/Object3D.h"
#include "terravox/engine/lights/PointLight.h"
#include "terravox/engine/materials/MeshBasicMaterial.h"
#include "terravox/engine/materials/MeshStandardMaterial.h"
#include "terravox/engine/objects/Mesh.h"

namespace terravox::engine {
namespace {

using Node = std::shared_ptr<Object3D>;

// Makes a detached node carrying the given name; tests attach it with add.
Node makeNode(const std::string& name) {
  auto node = std::make_shared<Object3D>();
  node->name = name;
  return node;
}

// One row of the parse table: the track name and the five parts expected back, with nullopt for
// parts that must be absent.
struct ParseCase {
  std::string trackName;
  std::optional<std::string> nodeName, objectName, objectIndex, propertyName, propertyIndex;
};

TEST(PropertyBinding, ParseTrackNameTable) {
  const std::optional<std::string> none;
  const std::vector<ParseCase> cases{
      {"Hips.position", "Hips", none, none, "position", none},
      {".position", none, none, none, "position", none},
      {"pelvis/Hips.position", "Hips", none, none, "position", none},
      {"root:pelvis/Hips.quaternion", "Hips", none, none, "quaternion", none},
      // The node name takes every dotted word but the last.
      {"Arm.L.position", "Arm.L", none, none, "position", none},
      {"Left Arm.001.scale", "Left Arm.001", none, none, "scale", none},
      {"..position", ".", none, none, "position", none},
      // ... unless its last word names an object.
      {"Mesh.material.opacity", "Mesh", "material", none, "opacity", none},
      {"Hips.bones.position", "Hips", "bones", none, "position", none},
      {"Mesh.materials[2].opacity", "Mesh", "materials", "2", "opacity", none},
      {"Skeleton.bones[Hip.L].position", "Skeleton", "bones", "Hip.L", "position", none},
      {"Face.morphTargetInfluences[3]", "Face", none, none, "morphTargetInfluences", "3"},
      {"Face.morphTargetInfluences[a]b]", "Face", none, none, "morphTargetInfluences", "a]b"},
      {"Body/Face.morphTargetInfluences[smile]", "Face", none, none, "morphTargetInfluences", "smile"},
  };
  // Each part is compared on its own, so a failure names both the track, through the trace, and
  // the part.
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.trackName);
    const PropertyBinding::ParsedPath parsed = PropertyBinding::parseTrackName(c.trackName);
    EXPECT_EQ(parsed.nodeName, c.nodeName);
    EXPECT_EQ(parsed.objectName, c.objectName);
    EXPECT_EQ(parsed.objectIndex, c.objectIndex);
    EXPECT_EQ(parsed.propertyName, c.propertyName);
    EXPECT_EQ(parsed.propertyIndex, c.propertyIndex);
  }
}

TEST(PropertyBinding, NamesOutsideTheGrammarAreRefused) {
  // Each of these breaks the grammar, for example no dot before the property, an empty index, text
  // after an index, or an index with no object name.
  for (const std::string name : {"position", "", "Hips.", "Hips.position[", "Hips.position[]", "a/b", "Hips/.pos/x",
                                 "Hips:position", "Hips.pos[1]x", "Hips.[1].position"}) {
    SCOPED_TRACE(name);
    try {
      PropertyBinding::parseTrackName(name);
      FAIL() << "parsed";
    } catch (const std::invalid_argument& error) {
      // The message ends with the whole name that failed to parse.
      EXPECT_EQ(std::string(error.what()), "PropertyBinding: Cannot parse trackName: " + name);
    }
  }
  // The constructor parses too.
  EXPECT_THROW(PropertyBinding(makeNode("root"), "position"), std::invalid_argument);
}

TEST(PropertyBinding, FindNodeSearchOrder) {
  // root
  // +- A
  // |  +- X (named "T")
  // |     +- Deep
  // +- B (named "T")
  auto root = makeNode("root");
  auto a = makeNode("A");
  auto x = makeNode("T");
  auto deep = makeNode("Deep");
  auto b = makeNode("T");
  root->add(a);
  a->add(x);
  x->add(deep);
  root->add(b);

  // No name, an empty name, a single dot, the root's own name or its uuid all return the root
  // itself.
  EXPECT_EQ(PropertyBinding::findNode(root, std::nullopt), root);
  EXPECT_EQ(PropertyBinding::findNode(root, ""), root);
  EXPECT_EQ(PropertyBinding::findNode(root, "."), root);
  EXPECT_EQ(PropertyBinding::findNode(root, "root"), root);
  EXPECT_EQ(PropertyBinding::findNode(root, root->uuid), root);
  // Depth first, pre-order: the first "T" met is inside A's branch, before the sibling B.
  EXPECT_EQ(PropertyBinding::findNode(root, "T"), x);
  EXPECT_EQ(PropertyBinding::findNode(root, "Deep"), deep);
  // A uuid search reaches B even though the name search for "T" stops at X.
  EXPECT_EQ(PropertyBinding::findNode(root, b->uuid), b);
  EXPECT_EQ(PropertyBinding::findNode(root, "Missing"), nullptr);

  // A name that is found nowhere drives the root's property.
  PropertyBinding fallback(root, "Missing.position");
  // Because "Missing" is not found, the binding holds the root, kept as a weak reference and read
  // through lock.
  EXPECT_EQ(fallback.node.lock(), root);
  // The directory before the slash is ignored; only Deep is searched for.
  PropertyBinding directory(root, "skeleton/Deep.position");
  EXPECT_EQ(directory.node.lock(), deep);
}

TEST(PropertyBinding, SanitizeNodeName) {
  // Spaces become "_" and the characters [ ] . : / are removed, so "Left Arm.001" gives
  // "Left_Arm001".
  EXPECT_EQ(PropertyBinding::sanitizeNodeName("Left Arm.001"), "Left_Arm001");
  EXPECT_EQ(PropertyBinding::sanitizeNodeName("a[b]:c/d.e"), "abcde");
  // Tab, newline, carriage return, vertical tab and form feed each become one "_".
  EXPECT_EQ(PropertyBinding::sanitizeNodeName("tab\there\nnew\r\v\f"), "tab_here_new___");
  // Unicode spaces count one "_" each; other characters pass through.
  EXPECT_EQ(PropertyBinding::sanitizeNodeName("no\u00a0break\u3000wide\u2009thin"), "no_break_wide_thin");
  EXPECT_EQ(PropertyBinding::sanitizeNodeName("Bra\u00e7o"), "Bra\u00e7o");
  // Every sanitised name is a node name the grammar gives back unchanged.
  const std::string safe = PropertyBinding::sanitizeNodeName("odd: name [1]/x.y");
  // With dots and brackets removed, appending ".position" parses back to exactly the sanitised
  // node name.
  EXPECT_EQ(PropertyBinding::parseTrackName(safe + ".position").nodeName, safe);
}

TEST(PropertyBinding, VectorQuaternionAndListPropertiesReadAndWriteTheNode) {
  auto root = makeNode("root");
  auto hips = makeNode("Hips");
  root->add(hips);
  hips->position.set(1, 2, 3);
  hips->morphTargetInfluences = std::vector<double>{0.25, 0.5};

  std::vector<double> buffer(8, 0.0);
  PropertyBinding position(root, "Hips.position");
  // getValue writes x, y, z at offsets 1, 2, 3 and leaves the rest of the buffer untouched.
  position.getValue(buffer, 1);
  EXPECT_EQ(buffer, (std::vector<double>{0, 1, 2, 3, 0, 0, 0, 0}));
  // A vector property binds as HasFromToArray, and its writes mark the node's world matrix for
  // update, as the checks after the next write show.
  EXPECT_EQ(position.bindingType(), PropertyBinding::HasFromToArray);
  EXPECT_EQ(position.versioning(), PropertyBinding::MatrixWorldNeedsUpdate);

  hips->matrixWorldNeedsUpdate = false;
  buffer = {0, 0, 0, 0, 0, 4, 5, 6};
  // setValue reads three values from offset 5, so the position becomes (4, 5, 6), and the flag
  // cleared just before is set again.
  position.setValue(buffer, 5);
  EXPECT_EQ(hips->position.x, 4);
  EXPECT_EQ(hips->position.z, 6);
  EXPECT_TRUE(hips->matrixWorldNeedsUpdate);

  // The node's Euler rotation follows a quaternion write.
  PropertyBinding quaternion(root, "Hips.quaternion");
  const double s = std::sqrt(0.5);
  // (0, 0, s, s) with s = sqrt(0.5) is a quarter turn about z, since z = sin(45°) and w =
  // cos(45°); the Euler z then reads pi / 2.
  buffer = {0, 0, s, s, 0, 0, 0, 0};
  quaternion.setValue(buffer, 0);
  EXPECT_DOUBLE_EQ(hips->quaternion.z(), s);
  EXPECT_NEAR(hips->rotation.z(), M_PI / 2, 1e-12);

  PropertyBinding weights(root, "Hips.morphTargetInfluences");
  buffer = {0.75, 1.0, 0, 0, 0, 0, 0, 0};
  // Without an index the whole list is bound: the two leading buffer values replace the node's two
  // weights.
  weights.setValue(buffer, 0);
  EXPECT_EQ(*hips->morphTargetInfluences, (std::vector<double>{0.75, 1.0}));
  EXPECT_EQ(weights.bindingType(), PropertyBinding::EntireArray);

  PropertyBinding second(root, "Hips.morphTargetInfluences[1]");
  buffer[0] = 0.125;
  // With index 1 only element 1 is written, read from offset 0, and element 0 keeps 0.75.
  second.setValue(buffer, 0);
  EXPECT_EQ(*hips->morphTargetInfluences, (std::vector<double>{0.75, 0.125}));
  EXPECT_EQ(second.bindingType(), PropertyBinding::ArrayElement);

  // A plain flag binds directly and travels as 0 or 1.
  PropertyBinding visible(root, "Hips.visible");
  // getValue writes visible as 1 at offset 2; writing 0 back turns the flag off.
  visible.getValue(buffer, 2);
  EXPECT_EQ(buffer[2], 1);
  buffer[2] = 0;
  visible.setValue(buffer, 2);
  EXPECT_FALSE(hips->visible);
  EXPECT_EQ(visible.bindingType(), PropertyBinding::Direct);

  // A range past the end of the buffer is left alone.
  position.setValue(buffer, 6);
  EXPECT_EQ(hips->position.x, 4);
}

TEST(PropertyBinding, MissingPropertiesPrintOnceAndDoNothing) {
  platform::Console::Capture console;
  auto root = makeNode("root");
  auto face = makeNode("Face");
  root->add(face);
  std::vector<double> buffer{1, 2, 3};

  // Face never had its morph weights set, so both writes fail, yet only one line is printed for
  // this binding.
  PropertyBinding weights(root, "Face.morphTargetInfluences");
  weights.setValue(buffer, 0);
  weights.setValue(buffer, 0);
  // A plain Object3D has no material, so binding the object part fails and is reported.
  PropertyBinding material(root, "Face.material.opacity");
  material.getValue(buffer, 0);
  PropertyBinding name(root, "Face.name");
  // Writing a number to name is reported as not found, and the name is kept.
  name.setValue(buffer, 0);
  EXPECT_EQ(console.lines(),
            (std::vector<std::string>{
                "ENGINE.PropertyBinding: Trying to update property for track: Face morphTargetInfluences  but it "
                "wasn't found. Instance of 'Object3D'",
                "ENGINE.PropertyBinding: Can not bind to objectName of node null. Instance of 'PropertyBinding'",
                "ENGINE.PropertyBinding: Trying to update property for track: Face name  but it wasn't found. "
                "Instance of 'Object3D'"}));
  EXPECT_FALSE(weights.isBound());
  EXPECT_EQ(face->name, "Face");

  // A name the node does not know at all is the node's own error.
  PropertyBinding unknown(root, "Face.colour");
  try {
    unknown.bind();
    FAIL() << "bound an unknown property";
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ(error.what(), "Object3D.getProperty type: Object3D propertyName: colour is not support ");
  }

  // Material lists and bones by name parse but are not bound: reported once, never thrown.
  console.clear();
  face->position.set(4, 5, 6);
  // Each binding is both written and read, yet prints a single line, and Face's position is not
  // touched.
  for (const std::string track : {"Face.bones[Hip].position", "Face.bones.position", "Face.materials[1].opacity"}) {
    SCOPED_TRACE(track);
    PropertyBinding listed(root, track);
    EXPECT_NO_THROW(listed.setValue(buffer, 0));
    EXPECT_NO_THROW(listed.getValue(buffer, 0));
    EXPECT_FALSE(listed.isBound());
  }
  EXPECT_EQ(face->position.x, 4);
  EXPECT_EQ(face->position.y, 5);
  EXPECT_EQ(face->position.z, 6);
  EXPECT_EQ(console.lines(),
            (std::vector<std::string>{
                "ENGINE.PropertyBinding: Trying to update property for track: Face position  but it wasn't found. "
                "Instance of 'PropertyBinding'",
                "ENGINE.PropertyBinding: Trying to update property for track: Face position  but it wasn't found. "
                "Instance of 'PropertyBinding'",
                "ENGINE.PropertyBinding: Trying to update property for track: Face opacity  but it wasn't found. "
                "Instance of 'PropertyBinding'"}));
}

TEST(PropertyBinding, MaterialPropertiesThroughTheirNode) {
  auto root = makeNode("root");
  auto basic = std::make_shared<MeshBasicMaterial>();
  // The mesh is made with no geometry and a single material.
  auto mesh = std::make_shared<Mesh>(nullptr, basic);
  mesh->name = "Mesh";
  root->add(mesh);
  Material& material = *basic;

  PropertyBinding opacity(root, "Mesh.material.opacity");
  std::vector<double> buffer{0.25};
  // The version is read before the writes so the number each write announces can be counted.
  const int64_t version = material.version;
  opacity.setValue(buffer, 0);
  EXPECT_EQ(material.opacity, 0.25);
  EXPECT_EQ(opacity.bindingType(), PropertyBinding::Direct);
  EXPECT_EQ(opacity.versioning(), PropertyBinding::NeedsUpdate);
  // Every write announces a change of the material.
  opacity.setValue(buffer, 0);
  // Two writes of the same value still raise the version by two.
  EXPECT_EQ(material.version, version + 2);

  PropertyBinding color(root, "Mesh.material.color");
  buffer = {1, 0.5, 0.25, 0};
  // Three values from offset 0 set the colour to (1, 0.5, 0.25); reading back at offset 1 fills
  // entries 1 to 3.
  color.setValue(buffer, 0);
  EXPECT_EQ(material.color->g, 0.5);
  EXPECT_EQ(color.bindingType(), PropertyBinding::HasFromToArray);
  color.getValue(buffer, 1);
  EXPECT_EQ(buffer, (std::vector<double>{1, 1, 0.5, 0.25}));
  // A colour the program replaces afterwards is no longer the material's: the binding goes on writing the colour
  // it bound, which stays alive, and leaves the new one alone.
  material.color = std::make_shared<Color>(0.0, 0.0, 0.0);
  buffer = {0.5, 0.5, 0.5, 0};
  color.setValue(buffer, 0);
  color.getValue(buffer, 1);
  // The read returns the bound colour, 0.5 in each channel, at offsets 1 to 3, while the new
  // colour keeps r = 0.
  EXPECT_EQ(buffer, (std::vector<double>{0.5, 0.5, 0.5, 0.5}));
  EXPECT_EQ(material.color->r, 0);

  platform::Console::Capture console;
  // An index on a single material is refused when binding, and the message ends with that
  // material.
  PropertyBinding listed(root, "Mesh.material[0].opacity");
  listed.setValue(buffer, 0);
  EXPECT_EQ(console.text(),
            "ENGINE.PropertyBinding: Trying to bind to objectIndex of objectName, but is null.Instance of "
            "'PropertyBinding' Instance of 'MeshBasicMaterial'");
  // An unknown material property throws from bind, as an unknown node property does.
  EXPECT_THROW(PropertyBinding(root, "Mesh.material.shine").bind(), std::invalid_argument);
}

TEST(PropertyBinding, AnIndexedMaterialIsTheElementOfTheNodesList) {
  platform::Console::Capture console;
  auto root = makeNode("root");
  auto first = std::make_shared<MeshBasicMaterial>();
  auto second = std::make_shared<MeshStandardMaterial>();
  // The material slot holds a list here, so an index picks one of its elements.
  auto mesh = std::make_shared<Mesh>(nullptr, MaterialSlot::List{first, second});
  mesh->name = "Mesh";
  root->add(mesh);
  std::vector<double> buffer{0.5};

  PropertyBinding opacity(root, "Mesh.material[1].opacity");
  // The first write binds; only the material at index 1 gets the new opacity, and the first keeps
  // 1.
  opacity.setValue(buffer, 0);
  EXPECT_TRUE(opacity.isBound());
  EXPECT_EQ(second->opacity, 0.5);
  EXPECT_EQ(first->opacity, 1);

  // Past the end of the list, or an index that is no position: nothing there.
  for (const std::string track : {"Mesh.material[2].opacity", "Mesh.material[x].opacity"}) {
    SCOPED_TRACE(track);
    console.clear();
    PropertyBinding outside(root, track);
    outside.setValue(buffer, 0);
    EXPECT_FALSE(outside.isBound());
    // Both cases print the same line, ending with the whole list of materials.
    EXPECT_EQ(console.text(),
              "ENGINE.PropertyBinding: Trying to bind to objectIndex of objectName, but is null.Instance of "
              "'PropertyBinding' [Instance of 'MeshBasicMaterial', Instance of 'MeshStandardMaterial']");
  }
}

// A node that counts its accesses by name.
class CountingNode : public Object3D {
 public:
  // Counts each read by name before passing it on to Object3D.
  platform::Value getProperty(const std::string& name) override {
    ++lookups;
    return Object3D::getProperty(name);
  }
  // Counts each write by name the same way.
  Object3D& setProperty(const std::string& name, const platform::Value& value) override {
    ++lookups;
    return Object3D::setProperty(name, value);
  }
  int lookups = 0;
};

TEST(PropertyBinding, NumbersAndFlagsAreBoundToTheirFieldsOnce) {
  auto root = makeNode("root");
  auto node = std::make_shared<CountingNode>();
  node->name = "Node";
  root->add(node);
  auto light = std::make_shared<PointLight>(0xffffff);
  light->name = "Lamp";
  root->add(light);
  auto standard = std::make_shared<MeshStandardMaterial>();
  auto mesh = std::make_shared<Mesh>(nullptr, standard);
  mesh->name = "Mesh";
  root->add(mesh);

  // One row: the track, the buffer to write, a reader for the field and the value the field must
  // hold afterwards.
  struct Case {
    std::string track;
    std::vector<double> written;
    std::function<double()> field;
    double expected;
  };
  // Numbers and flags are converted on the way in: 0.25 sets a flag to true, while 41.6 and 2.4
  // become the whole numbers 42 and 2.
  const std::vector<Case> cases{
      {"Node.visible", {0}, [&] { return node->visible ? 1.0 : 0.0; }, 0},
      {"Node.castShadow", {0.25}, [&] { return node->castShadow ? 1.0 : 0.0; }, 1},
      {"Node.id", {41.6}, [&] { return static_cast<double>(node->id); }, 42},
      {"Lamp.intensity", {2.5}, [&] { return light->intensity; }, 2.5},
      {"Mesh.material.roughness", {0.125}, [&] { return standard->roughness; }, 0.125},
      {"Mesh.material.depthWrite", {0}, [&] { return standard->depthWrite ? 1.0 : 0.0; }, 0},
      {"Mesh.material.blending", {2.4}, [&] { return static_cast<double>(standard->blending); }, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.track);
    PropertyBinding binding(root, c.track);
    // The binding is bound explicitly, so the lookup count is taken after any name lookup bind()
    // makes.
    binding.bind();
    ASSERT_TRUE(binding.isBound());
    EXPECT_EQ(binding.bindingType(), PropertyBinding::Direct);
    const int lookups = node->lookups;
    // Three writes, one per frame, leave the same value in place.
    for (int frame = 0; frame < 3; ++frame) binding.setValue(c.written, 0);
    EXPECT_EQ(c.field(), c.expected);
    std::vector<double> read{-1};
    binding.getValue(read, 0);
    // getValue gives back the converted value, not the number that was written.
    EXPECT_EQ(read[0], c.expected);
    // Bound once: updates reach the field without asking the node by name.
    EXPECT_EQ(node->lookups, lookups);
  }
}

TEST(PropertyBinding, ANodeThatHasGoneIsLeftAlone) {
  auto root = makeNode("root");
  auto hips = makeNode("Hips");
  root->add(hips);
  PropertyBinding position(root, "Hips.position");
  std::vector<double> buffer{1, 2, 3};
  // The first write binds and moves hips to (1, 2, 3).
  position.setValue(buffer, 0);
  EXPECT_EQ(hips->position.y, 2);

  root->remove(hips);
  // The tree and the test both drop hips, so the node is destroyed; the binding keeps only a weak
  // reference to it.
  hips.reset();
  buffer = {7, 8, 9};
  position.setValue(buffer, 0);
  // With no node left, the write is dropped and the read leaves the buffer as it was.
  position.getValue(buffer, 0);
  EXPECT_EQ(buffer, (std::vector<double>{7, 8, 9}));
}

}  // namespace
}  // namespace terravox::engine
