/*
 * Tests for the OBJ loader. Most cases parse text directly through parsed(), which records a
 * failure and returns null when the parse fails; it can also pass in a material library made by
 * MTLLoader::parse. Expected position arrays are built from the four corners of a unit square with
 * corners(). describe() renders every drawable of a group as text, so two parses can be compared
 * whole. The cases cover the face grammar, the quicker path for common spellings against the
 * general one, material draw groups and sharing, smoothing, vertex colours, and load errors that
 * name the file, the line and the token.
 */
#include "terravox/addons/loaders/OBJLoader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ObjTestSupport.h"
#include "platform/Console.h"
#include "terravox/addons/loaders/MTLLoader.h"
#include "terravox/engine/materials/LineBasicMaterial.h"
#include "terravox/engine/materials/MeshPhongMaterial.h"
#include "terravox/engine/materials/PointsMaterial.h"
#include "terravox/engine/objects/Mesh.h"
#include "terravox/engine/objects/Points.h"

namespace terravox::addons {
namespace {

using engine::Group;
using engine::Material;
using engine::Object3D;

class OBJLoaderTest : public ObjLoaderFixture {
 protected:
  // The group of `text`, or null (with the failure recorded) when the parse fails.
  std::shared_ptr<Group> parsed(const std::string& text, std::shared_ptr<MaterialCreator> creator = nullptr) {
    OBJLoader loader;
    // A null creator is allowed; the tests that pass none expect default materials named after
    // usemtl.
    loader.setMaterials(std::move(creator));
    auto future = settled(loader.parse(text));
    if (future.hasError()) {
      ADD_FAILURE() << "the parse failed: " << errorOf(future);
      return nullptr;
    }
    return future.get();
  }

  // An empty base, since these libraries name no textures.
  std::shared_ptr<MaterialCreator> library(const std::string& mtl) { return MTLLoader().parse(mtl, ""); }
};

const Object3D& onlyChild(const Group& group) {
  // Throws instead of asserting, so it works inside check lambdas and expressions; gtest reports
  // the escaping exception as a failure of the test.
  if (group.children().size() != 1) throw std::runtime_error("expected one child, got " +
                                                              std::to_string(group.children().size()));
  return *group.children()[0];
}

// Flattens the chosen corners in order. For example, order {0, 2, 3} on the square gives 0 0 0, 1
// 1 0, 0 1 0.
std::vector<float> corners(const std::vector<std::vector<float>>& points, const std::vector<int>& order) {
  std::vector<float> values;
  for (const int i : order) values.insert(values.end(), points[static_cast<size_t>(i)].begin(), points[static_cast<size_t>(i)].end());
  return values;
}

// OBJ indices start at 1, so face index k picks square[k - 1].
const std::vector<std::vector<float>> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
const std::string squareText = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";

// Texts that each show one rule of the grammar; a case with `failure` must fail with a message holding it.
TEST_F(OBJLoaderTest, TextsParseByTheGrammar) {
  struct Case {
    const char* name;
    std::string text;
    std::function<void(const Group&, const std::string& printed)> check;
    std::string failure;
  };
  // The flat normal of face 1 2 3 for each of its three corners. The edges (1,0,0) and (1,1,0)
  // have the cross product (0,0,1).
  const std::vector<float> up = {0, 0, 1, 0, 0, 1, 0, 0, 1};
  const std::vector<Case> cases = {
      {"a quad becomes a fan around its first corner", squareText + "f 1 2 3 4",
       [&](const Group& group, const std::string&) {
         const Object3D& mesh = onlyChild(group);
         EXPECT_EQ(mesh.type, "Mesh");
         // A fan around corner 1 gives the triangles 1 2 3 and 1 3 4, which are square indices 0 1
         // 2 and 0 2 3.
         EXPECT_EQ(valuesOf(mesh, "position"), corners(square, {0, 1, 2, 0, 2, 3}));
         EXPECT_FALSE(hasAttribute(mesh, "uv"));
       },
       ""},
      {"v/vt gives uvs and flat normals", squareText + "vt 0.25 0.5\nvt 0.75 0.5\nvt 1 1\nf 1/1 2/2 3/3",
       [&](const Group& group, const std::string&) {
         const Object3D& mesh = onlyChild(group);
         EXPECT_EQ(valuesOf(mesh, "uv"), (std::vector<float>{0.25f, 0.5f, 0.75f, 0.5f, 1, 1}));
         EXPECT_EQ(valuesOf(mesh, "normal"), up);
       },
       ""},
      {"v//vn gives normals only", squareText + "vn 0 1 0\nvn 1 0 0\nvn 0 0 -1\nf 1//1 2//2 3//3",
       [&](const Group& group, const std::string&) {
         const Object3D& mesh = onlyChild(group);
         EXPECT_EQ(valuesOf(mesh, "normal"), (std::vector<float>{0, 1, 0, 1, 0, 0, 0, 0, -1}));
         EXPECT_FALSE(hasAttribute(mesh, "uv"));
       },
       ""},
      {"v/vt/vn gives both", squareText + "vt 0 0.5\nvn 0 1 0\nf 1/1/1 2/1/1 3/1/1",
       [&](const Group& group, const std::string&) {
         const Object3D& mesh = onlyChild(group);
         EXPECT_EQ(valuesOf(mesh, "uv"), (std::vector<float>{0, 0.5f, 0, 0.5f, 0, 0.5f}));
         EXPECT_EQ(valuesOf(mesh, "normal"), (std::vector<float>{0, 1, 0, 0, 1, 0, 0, 1, 0}));
       },
       ""},
      {"faces with and without uvs pad with (0, 0)", squareText + "vt 0.5 0.5\nf 1/1 2/1 3/1\nf 1 3 4",
       [&](const Group& group, const std::string&) {
         // The first face gives three uvs of (0.5, 0.5). The second face has none, so its three
         // corners are padded with zeros, six values in all.
         EXPECT_EQ(valuesOf(onlyChild(group), "uv"),
                   (std::vector<float>{0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0, 0, 0, 0, 0, 0}));
       },
       ""},
      {"negative indices count back from the last vertex read", squareText + "f -1 -2 -3\nf 1 2 3",
       [&](const Group& group, const std::string&) {
         // -1 is the last vertex read (4, square[3]), -2 is 3 and -3 is 2, so the first face is
         // square 3 2 1.
         EXPECT_EQ(valuesOf(onlyChild(group), "position"), corners(square, {3, 2, 1, 0, 1, 2}));
       },
       ""},
      {"a backslash continues the line", "v 0 0 0\nv 1 0 \\\n0\nv 0 1 0\nf 1 2 3",
       [&](const Group& group, const std::string&) {
         // "v 1 0 \" joined with "0" reads as v 1 0 0, so just three vertices exist; face 1 2 3
         // takes square 0 1 3.
         EXPECT_EQ(valuesOf(onlyChild(group), "position"), corners(square, {0, 1, 3}));
       },
       ""},
      {"vertices alone become one Points object", "v 1 2 3\nv 4 5 6 0.5 0.25 1",
       [&](const Group& group, const std::string&) {
         const Object3D& points = onlyChild(group);
         EXPECT_EQ(points.type, "Points");
         EXPECT_EQ(valuesOf(points, "position"), (std::vector<float>{1, 2, 3, 4, 5, 6}));
         EXPECT_FALSE(hasAttribute(points, "color")) << "one vertex without a colour";
         // Points made without a library get a default material of size 1.
         EXPECT_EQ(points.material.single()->size, 1);
       },
       ""},
      {"an empty text gives an empty group", "",
       [&](const Group& group, const std::string&) {
         EXPECT_EQ(group.type, "Group");
         EXPECT_TRUE(group.children().empty());
       },
       ""},
      {"any line starting with g names an object from its second character", squareText + "gate_2\nf 1 2 3",
       [&](const Group& group, const std::string&) { EXPECT_EQ(onlyChild(group).name, "ate_2"); },
       ""},
      {"keywords are case-sensitive and usemap is not supported", squareText + "USEMTL red\nusemap x\n0\nf 1 2 3",
       [&](const Group& group, const std::string& printed) {
         // USEMTL prints as an unexpected line and usemap gets its own message. The lone "0" line
         // prints nothing, since the captured text holds just these two lines. With no usemtl
         // read, the material keeps an empty name.
         EXPECT_EQ(printed,
                   "ENGINE.OBJLoader: Unexpected line: \"USEMTL red\"\n"
                   "ENGINE.OBJLoader: Rendering identifier \"usemap\" not supported. Textures must be defined in "
                   "MTL files.");
         EXPECT_EQ(onlyChild(group).material.single()->name, "");
       },
       ""},
      {"a trailing blank is an empty seventh token", "v 1 2 3 1 1 \n", nullptr, "line 1: a value of a \"v\" line is empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::Console::Capture capture;
    OBJLoader loader;
    auto future = settled(loader.parse(c.text));
    // Failure cases have no check function; the error message only has to contain the expected
    // text.
    if (!c.failure.empty()) {
      EXPECT_NE(errorOf(future).find(c.failure), std::string::npos) << errorOf(future);
      continue;
    }
    ASSERT_FALSE(future.hasError()) << errorOf(future);
    // The check receives the text the parse printed, for the cases that test console output.
    c.check(*future.get(), capture.text());
  }
}

TEST_F(OBJLoaderTest, CarriageReturnsBeforeLineFeedsReadAsLineFeeds) {
  const std::string text = "o one\nv 0 0 0\nv 1 0 0\nv 0 1 0\ns off\nf 1 2 3\ng two\nl 1 2\n";
  std::string crlf;
  // The same text with every line feed turned into a carriage return and line feed.
  for (const char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const auto plain = parsed(text);
  const auto windows = parsed(crlf);
  ASSERT_TRUE(plain && windows);
  ASSERT_EQ(windows->children().size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(windows->children()[i]->name, plain->children()[i]->name);
    EXPECT_EQ(windows->children()[i]->type, plain->children()[i]->type);
    EXPECT_EQ(valuesOf(*windows->children()[i], "position"), valuesOf(*plain->children()[i], "position"));
  }
  // s off must still take effect, which shows the trailing carriage return is not read as part of
  // "off".
  EXPECT_TRUE(windows->children()[0]->material.single()->flatShading);
}

// Every drawable's name, kind and float attributes, for comparing two parses.
std::string describe(const Group& group) {
  std::string text;
  for (const auto& child : group.children()) {
    text += child->type + " \"" + child->name + "\"\n";
    for (const char* name : {"position", "normal", "uv", "color"}) {
      if (!hasAttribute(*child, name)) continue;
      text += std::string("  ") + name + ":";
      // Values are printed with std::to_string's six decimals, which is the precision at which two
      // parses are compared.
      for (const float value : valuesOf(*child, name)) {
        text += ' ';
        text += std::to_string(value);
      }
      text += "\n";
    }
  }
  return text;
}

// The common spellings are read along a quicker path than the rest of the grammar; each text here mixes in what
// that path leaves to the general one (Unicode spaces, signs, ignored values, corners whose form differs from the
// first, polygons of many corners or continued over lines, a polygon whose corners the estimate of the object's
// memory does not see) and must give the same drawables as its plain twin.
TEST_F(OBJLoaderTest, UnusualSpellingsReadAsTheirPlainForms) {
  std::string polygonVertices;
  std::string fanTriangles;
  std::string continuedPolygon = "f 1 2 \\\n";
  std::string polygonWithoutBlanks = "f 1";
  // 600 vertices on an arc of the unit circle, i * 0.01 radians apart. fanTriangles lists separate
  // triangles 1 (i-1) i. continuedPolygon is one face broken by a backslash after its first two
  // indices. polygonWithoutBlanks is one face whose indices are separated by the multi-byte
  // sequence the case names calls Unicode spaces.
  for (int i = 1; i <= 600; ++i) {
    const double angle = i * 0.01;
    polygonVertices += "v " + std::to_string(std::cos(angle)) + " " + std::to_string(std::sin(angle)) + " 0\n";
    if (i >= 3) {
      fanTriangles += "f 1 " + std::to_string(i - 1) + " " + std::to_string(i) + "\n";
      continuedPolygon += std::to_string(i) + (i < 600 ? " " : "\n");
      polygonWithoutBlanks += (i == 3 ? "\xC2\xA0" "2\xC2\xA0" : "\xC2\xA0") + std::to_string(i);
    }
  }
  std::string eighteen = "f";
  std::string eighteenFan;
  // One face of 18 corners, and its plain form as a fan of 18 - 2 = 16 triangles.
  for (int i = 1; i <= 18; ++i) {
    eighteen += " " + std::to_string(i);
    if (i >= 3) eighteenFan += "f 1 " + std::to_string(i - 1) + " " + std::to_string(i) + "\n";
  }
  struct Case {
    const char* name;
    std::string plain;
    std::string unusual;
  };
  const std::string uvsAndNormals = "vt 0.25 0.5\nvt 0.75 1\nvn 0 0 1\nvn 0 1 0\n";
  // In the third case, the ignored parts are the seventh vertex value (7 or x), the third texture
  // value and the trailing slash of 2/1/. In the fourth case, the first corner has no uv, so the
  // uv parts of the later corners, even "x", are skipped. In the fifth, the normals of the later
  // corners are dropped because the first corner has none.
  const std::vector<Case> cases = {
      {"Unicode spaces between and after the values", squareText + "f 1 2 3\n",
       "v\xC2\xA0"
       "0 0 0\nv 1\xE2\x80\x83"
       "0 0\nv 1 1 0\xE3\x80\x80\nv 0 1 0\nf 1\xC2\xA0"
       "2 3\xE2\x80\x8A\n"},
      {"signs, exponents, tabs and runs of blanks", "v 0.5 -1 20\nv 1 0 0\nv 0 1 0\nf 1 2 3\n",
       "v\t+0.5  -1.0\t2e1 \nv 1 +0 0\nv 0 1 0\nf\t+1  -2 3 \n"},
      {"a third texture value and a seventh vertex value are not read",
       "v 0 0 0 1 0 0\nv 1 0 0 0 1 0\nv 0 1 0 0 0 1\nvt 0.5 0.25\nf 1/1 2/1 3/1\n",
       "v 0 0 0 1 0 0 7\nv 1 0 0 0 1 0 x\nv 0 1 0 0 0 1\nvt 0.5 0.25 0.75\nf 1/1 2/1/ 3/1\n"},
      {"a later corner's part that the first corner lacks is not read", squareText + uvsAndNormals + "f 1//2 2//1 3//1\n",
       squareText + uvsAndNormals + "f 1//2 2/2/1 3/x/1\n"},
      {"a corner with normals and uvs after a corner with uvs only", squareText + uvsAndNormals + "f 1/2 2/1 3/1\n",
       squareText + uvsAndNormals + "f 1/2 2/1/2 3/1/1\n"},
      {"a polygon of eighteen corners is a fan", polygonVertices + eighteenFan, polygonVertices + eighteen + "\n"},
      {"a polygon continued over lines", polygonVertices + fanTriangles, polygonVertices + continuedPolygon},
      {"a polygon of Unicode-spaced corners", polygonVertices + fanTriangles, polygonVertices + polygonWithoutBlanks},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto plain = parsed(c.plain);
    const auto unusual = parsed(c.unusual);
    ASSERT_TRUE(plain && unusual);
    // An empty parse on both sides would compare equal, so the plain twin must yield drawables.
    ASSERT_FALSE(plain->children().empty());
    EXPECT_EQ(describe(*unusual), describe(*plain));
  }
}

// Material ranges are counted in vertices; an empty range is dropped; "o" carries the material in use on.
TEST_F(OBJLoaderTest, MaterialsBecomeDrawGroupsInVertexUnits) {
  const auto group = parsed(squareText + "usemtl A\nf 1 2 3\nf 1 3 4\nusemtl B\nf 1 2 4\n");
  ASSERT_TRUE(group);
  const Object3D& mesh = onlyChild(*group);
  ASSERT_EQ(mesh.material.list().size(), 2u);
  EXPECT_EQ(mesh.material.list()[0]->name, "A");
  EXPECT_EQ(mesh.material.list()[1]->name, "B");
  // usemtl A covers two triangles, so 6 vertices from 0. B covers one, so 3 vertices from 6.
  ASSERT_EQ(mesh.geometry->groups.size(), 2u);
  EXPECT_EQ(mesh.geometry->groups[0].start, 0);
  EXPECT_EQ(mesh.geometry->groups[0].count, 6);
  EXPECT_EQ(mesh.geometry->groups[0].materialIndex, 0);
  EXPECT_EQ(mesh.geometry->groups[1].start, 6);
  EXPECT_EQ(mesh.geometry->groups[1].count, 3);
  EXPECT_EQ(mesh.geometry->groups[1].materialIndex, 1);
}

TEST_F(OBJLoaderTest, ObjectsAndMaterialsFollowTheirStatements) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> objectNames;
    std::vector<std::string> lastObjectMaterials;
    size_t lastObjectVertices;
  };
  const std::vector<Case> cases = {
      {"a material directly followed by another is dropped", "usemtl A\nusemtl B\nf 1 2 3\n", {""}, {"B"}, 3},
      {"the next object keeps the material in use", "o first\nusemtl A\nf 1 2 3\no next\nf 1 2 4\n",
       {"first", "next"}, {"A"}, 3},
      {"an inherited material without faces is dropped",
       "o first\nusemtl A\nf 1 2 3\no next\nusemtl B\nf 1 2 4\n", {"first", "next"}, {"B"}, 3},
      {"faces before the first o belong to the object it names", "usemtl A\nf 1 2 3\no next\nf 1 2 4\n", {"next"},
       {"A"}, 6},
      {"a bare g names an object with the empty name", "o first\nf 1 2 3\ng\nf 1 2 4\n", {"first", ""}, {""}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case's faces index into the square prepended here.
    const auto group = parsed(squareText + c.text);
    ASSERT_TRUE(group);
    std::vector<std::string> names;
    for (const auto& child : group->children()) names.push_back(child->name);
    EXPECT_EQ(names, c.objectNames);
    const Object3D& last = *group->children().back();
    std::vector<std::string> materials;
    // The material may be held singly or as a list, so both forms are gathered into names.
    if (last.material.isList()) {
      for (const auto& material : last.material.list()) materials.push_back(material->name);
    } else {
      materials.push_back(last.material.single()->name);
    }
    EXPECT_EQ(materials, c.lastObjectMaterials);
    // Three floats per vertex.
    EXPECT_EQ(valuesOf(last, "position").size(), c.lastObjectVertices * 3);
  }
}

TEST_F(OBJLoaderTest, SmoothingSetsFlatShadingOfDefaultMaterials) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"s off", true}, {"s 0", true}, {"s OFF", true}, {"s", false}, {"s 1", false}, {"s on", false}, {"s 2", false}};
  for (const auto& [line, flat] : cases) {
    SCOPED_TRACE(line);
    const auto group = parsed(squareText + "usemtl stone\n" + line + "\nf 1 2 3\n");
    ASSERT_TRUE(group);
    const auto& material = onlyChild(*group).material.single();
    EXPECT_EQ(material->type, "MeshPhongMaterial");
    EXPECT_EQ(material->flatShading, flat);
  }
}

TEST_F(OBJLoaderTest, ObjectsWithTheSameMaterialKeyShareOneMaterial) {
  const std::string text = squareText + "o a\nusemtl stone\nf 1 2 3\no b\nusemtl stone\nf 1 3 4\no c\nusemtl stone\n"
                                        "s off\nf 1 2 4\n";
  const auto own = parsed(text);
  ASSERT_TRUE(own);
  ASSERT_EQ(own->children().size(), 3u);
  // Objects a and b use stone with smoothing on, so they share one default material. c sets s off
  // and gets a different one.
  EXPECT_EQ(own->children()[0]->material.single(), own->children()[1]->material.single());
  EXPECT_NE(own->children()[0]->material.single(), own->children()[2]->material.single()) << "stone_false_false";

  const auto creator = library("newmtl stone\nKd 0.5 0.5 0.5\n");
  const auto withLibrary = parsed(text, creator);
  ASSERT_TRUE(withLibrary);
  // With a library, every object gets the library's stone material whatever its smoothing. s off
  // leaves that material's flatShading untouched.
  for (const auto& child : withLibrary->children()) {
    EXPECT_EQ(child->material.single(), creator->materials.at("stone"));
  }
  EXPECT_FALSE(creator->materials.at("stone")->flatShading) << "a library material is used as it is";
}

// A line or points object before meshes under the same name: each kind gets its own default material, and the
// meshes still share theirs.
TEST_F(OBJLoaderTest, LinesAndPointsDoNotLendTheirMaterialToMeshesOfTheSameName) {
  const std::vector<std::pair<std::string, std::string>> cases = {{"l 1 2\n", "LineBasicMaterial"},
                                                                  {"p 1 2\n", "PointsMaterial"}};
  for (const auto& [statement, kind] : cases) {
    SCOPED_TRACE(kind);
    // The edge object uses stone first, with lines or points. The two meshes after it must still
    // share one MeshPhongMaterial named stone rather than borrow the edge's material.
    const auto group = parsed(squareText + "o edge\nusemtl stone\n" + statement +
                              "o slab\nusemtl stone\nf 1 2 3\no slab2\nusemtl stone\nf 1 3 4\n");
    ASSERT_TRUE(group);
    ASSERT_EQ(group->children().size(), 3u);
    EXPECT_EQ(group->children()[0]->material.single()->type, kind);
    const auto& slab = group->children()[1]->material.single();
    EXPECT_EQ(slab->type, "MeshPhongMaterial");
    EXPECT_EQ(slab->name, "stone");
    EXPECT_EQ(group->children()[2]->material.single(), slab);
  }
}

TEST_F(OBJLoaderTest, PointsGetPointsMaterialsOfTheirOwnSize) {
  const std::string text = squareText + "usemtl dots\np 1 2 3\n";
  const auto own = parsed(text);
  ASSERT_TRUE(own);
  const auto ownMaterial = std::dynamic_pointer_cast<engine::PointsMaterial>(onlyChild(*own).material.single());
  ASSERT_TRUE(ownMaterial);
  EXPECT_EQ(onlyChild(*own).type, "Points");
  EXPECT_EQ(ownMaterial->size, 1);
  EXPECT_FALSE(ownMaterial->sizeAttenuation);

  // From a library, the points material has size 10 and carries the library colour, where the
  // default above has size 1; sizeAttenuation is off in both.
  const auto withLibrary = parsed(text, library("newmtl dots\nKd 1 0 0.5\n"));
  ASSERT_TRUE(withLibrary);
  const auto material = std::dynamic_pointer_cast<engine::PointsMaterial>(onlyChild(*withLibrary).material.single());
  ASSERT_TRUE(material);
  EXPECT_EQ(material->name, "dots");
  EXPECT_EQ(material->size, 10);
  EXPECT_FALSE(material->sizeAttenuation);
  EXPECT_EQ(material->color->r, 1);
  EXPECT_EQ(material->color->b, 0.5);
}

TEST_F(OBJLoaderTest, ATriangleWithoutAreaGetsAZeroNormal) {
  // Collinear corners make the edge cross product zero, and the expected normal is zero as well.
  const auto group = parsed("v 0 0 0\nv 1 1 1\nv 2 2 2\nf 1 2 3\n");
  ASSERT_TRUE(group);
  EXPECT_EQ(valuesOf(onlyChild(*group), "normal"), std::vector<float>(9, 0.0f));
}

TEST_F(OBJLoaderTest, VertexColoursCountOnlyWhenEveryVertexHasOne) {
  // One coloured vertex out of three gives no colour attribute and leaves vertexColors off. Three
  // coloured vertices give the colours in face order.
  const auto partial = parsed("v 0 0 0 1 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
  ASSERT_TRUE(partial);
  EXPECT_FALSE(hasAttribute(onlyChild(*partial), "color"));
  EXPECT_FALSE(onlyChild(*partial).material.single()->vertexColors);

  const auto full = parsed("v 0 0 0 1 0 0\nv 1 0 0 0 1 0\nv 0 1 0 0 0 1\nf 1 2 3\n");
  ASSERT_TRUE(full);
  EXPECT_EQ(valuesOf(onlyChild(*full), "color"), (std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
  EXPECT_TRUE(onlyChild(*full).material.single()->vertexColors);
}

// Lines add no normals: an object with faces and lines gets no normal attribute shorter than its positions.
TEST_F(OBJLoaderTest, NoAttributeIsShorterThanThePositions) {
  // One triangle of 3 vertices and one segment of 2 make 5 vertices, so 15 floats. The object
  // becomes LineSegments, and no normal or uv is kept, since the segment adds none.
  const auto group = parsed(squareText + "vt 0 0\nf 1/1 2/1 3/1\nl 1 4\n");
  ASSERT_TRUE(group);
  const Object3D& lines = onlyChild(*group);
  EXPECT_EQ(lines.type, "LineSegments");
  EXPECT_EQ(valuesOf(lines, "position").size(), 15u);
  EXPECT_FALSE(hasAttribute(lines, "normal"));
  EXPECT_FALSE(hasAttribute(lines, "uv"));
}

TEST_F(OBJLoaderTest, LoadFailuresNameTheFileTheLineAndTheToken) {
  struct Case {
    const char* name;
    std::string body;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"index 0", "f 1 2 0", {"bad.obj", "line 5", "\"0\""}},
      {"an index past the list", "f 1 2 9", {"bad.obj", "line 5", "\"9\""}},
      {"a negative index past the list", "f 1 2 -5", {"bad.obj", "line 5", "\"-5\""}},
      {"a word as an index", "f 1 2 abc", {"bad.obj", "line 5", "\"abc\""}},
      {"a vertex with two values", "v 1 2", {"bad.obj", "line 5", "needs 3 values, it has 2"}},
      {"a uv index missing on a later corner", "vt 0 0\nf 1/1 2/1 3", {"bad.obj", "line 6", "uv index"}},
      {"a word as a coordinate", "vn 0 x 1", {"bad.obj", "line 5", "\"x\""}},
      {"an unusable line before the fault keeps the count", "what\n\nf 1 2 0", {"bad.obj", "line 7", "\"0\""}},
      {"a line continued by a backslash counts from its first line", "f 1 \\\n2 0", {"line 5", "\"0\""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::Console::Capture quiet;
    root.write("bad.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\n" + c.body + "\n");
    OBJLoader loader;
    // The trailing slash joins the folder to "bad.obj", the name that each expected message
    // contains.
    loader.setPath(root.path().string() + "/");
    const std::string message = errorOf(loader.loadAsync("bad.obj"));
    EXPECT_TRUE(message.starts_with("ENGINE.OBJLoader: ")) << message;
    for (const std::string& part : c.expected) EXPECT_NE(message.find(part), std::string::npos) << message;
  }
}

TEST_F(OBJLoaderTest, AMissingFileFailsTheLoadAndEndsTheManagersItem) {
  auto manager = std::make_shared<engine::LoadingManager>();
  OBJLoader loader(manager);
  const std::string message = errorOf(loader.loadAsync((root.path() / "none.obj").string()));
  EXPECT_NE(message.find("none.obj"), std::string::npos) << message;
  // Loaded and total counts match, so the failed item was still ended on the manager.
  EXPECT_EQ(manager->itemsLoaded, manager->itemsTotal);
}

}  // namespace
}  // namespace terravox::addons
