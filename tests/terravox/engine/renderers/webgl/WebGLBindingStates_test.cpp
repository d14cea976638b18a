/*
 * Tests how WebGLBindingStates turns a material, a program id, the program's attribute locations
 * and a geometry with an optional index into vertex-array calls on a recording GL. The fixture
 * uploads a position and normal mesh through GeometryManagers and clears the call log, so each
 * test sees only what setup issues. The tests then check that vertex arrays are keyed by program,
 * geometry and filled or wireframe draw, and that a repeat draw is skipped. They also check that
 * replaced attributes or indices cause a new set-up, and that releasing a program or geometry
 * deletes the matching arrays.
 */
#include "terravox/engine/renderers/webgl/WebGLBindingStates.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GeometryManagers.h"
#include "platform/Console.h"
#include "terravox/engine/core/Int16BufferAttribute.h"
#include "terravox/engine/core/Int32BufferAttribute.h"
#include "terravox/engine/core/Uint16BufferAttribute.h"
#include "terravox/engine/core/Uint32BufferAttribute.h"
#include "terravox/engine/materials/MeshBasicMaterial.h"
#include "terravox/engine/materials/ShaderMaterial.h"
#include "terravox_gl/native_array/Int16Array.h"
#include "terravox_gl/native_array/Int32Array.h"
#include "terravox_gl/native_array/Uint16Array.h"
#include "terravox_gl/native_array/Uint32Array.h"

namespace terravox::engine {
namespace {

using Calls = std::vector<std::string>;
using webgl_test::floats;
using webgl_test::GeometryManagers;
using webgl_test::pointsGeometry;


// Builds the attribute table setup() receives from name and ProgramAttribute pairs, set one by
// one, so a repeated name keeps only its last entry.
WebGLBindingStates::ProgramAttributes programWith(std::vector<std::pair<std::string, ProgramAttribute>> attributes) {
  WebGLBindingStates::ProgramAttributes program;
  for (auto& [name, attribute] : attributes) program.set(name, attribute);
  return program;
}

// The vertex-array calls of a setup: binds, enables, pointers and constant values.
Calls setupCalls(const terravox_test::RecordingGl& gl) {
  Calls calls;
  // The "vertexAttrib" prefix also admits vertexAttribPointer, vertexAttribIPointer and the
  // constant vertexAttrib*fv calls, while buffer creation and uploads are left out of the
  // comparison.
  for (const std::string& call : gl.callTexts()) {
    if (call.starts_with("bindVertexArray") || call.starts_with("vertexAttrib") ||
        call.starts_with("enableVertexAttribArray") || call.starts_with("disableVertexAttribArray")) {
      calls.push_back(call);
    }
  }
  return calls;
}

// A mesh drawn with one program: position (location 0) and normal (location 1), indexed.
class BindingStatesTest : public ::testing::Test {
 protected:
  // geometries.update uploads position and normal as buffers 1 and 2 here, and clearing the log
  // afterwards keeps those uploads out of the tests. The index is not uploaded yet: the first
  // setup creates it as buffer 3.
  void SetUp() override {
    geometry->setAttribute("normal", floats({0, 0, 1, 0, 0, 1, 0, 0, 1}, 3));
    geometry->setIndex(std::vector<double>{0, 1, 2});
    m.geometries.update(*geometry);
    m.gl.clearCalls();
  }

  // Every test draws with program 1 unless it passes another id, and the fixture's index is always
  // used; tests needing no index or a wireframe index call bindingStates.setup directly.
  void setup(const Material& material, int64_t programId = 1) {
    m.bindingStates.setup(material, programId, program, *geometry, geometry->index);
  }

  GeometryManagers m;
  std::shared_ptr<BufferGeometry> geometry = pointsGeometry(3);
  // The skinIndex entry has location -1 and the geometry has no skinIndex, and the expected call
  // lists show no call for it.
  WebGLBindingStates::ProgramAttributes program =
      programWith({{"position", {0, 1, 35665}}, {"normal", {1, 1, 35665}}, {"skinIndex", {-1, 1, 35666}}});
  MeshBasicMaterial material;
};

TEST_F(BindingStatesTest, ASecondDrawOfTheSameMeshIssuesNoVertexArrayCall) {
  setup(material);
  // A first set-up creates vertex array 1, uploads the index as buffer 3, enables and points
  // locations 0 and 1 at buffers 1 and 2 with a stride of 12 bytes (3 floats of 4 bytes), then
  // binds the index buffer again.
  const Calls first = {
      "createVertexArray()",
      "bindVertexArray(1)",
      "createBuffer()",
      "bindBuffer(34963, 3)",
      "bufferData(34963, 6, Uint16Array(3), 35044)",
      "enableVertexAttribArray(0)",
      "bindBuffer(34962, 1)",
      "vertexAttribPointer(0, 3, 5126, false, 12, 0)",
      "enableVertexAttribArray(1)",
      "bindBuffer(34962, 2)",
      "vertexAttribPointer(1, 3, 5126, false, 12, 0)",
      "bindBuffer(34963, 3)",
  };
  EXPECT_EQ(m.gl.callTexts(), first);

  m.gl.clearCalls();
  setup(material);
  // Not even bindVertexArray is repeated, because array 1 is still bound from the previous draw
  // and nothing in the geometry changed.
  EXPECT_TRUE(m.gl.calls().empty()) << ::testing::PrintToString(m.gl.callTexts());
}

TEST_F(BindingStatesTest, AReplacedAttributeObjectIsSetUpAgainAVersionBumpIsNot) {
  setup(material);
  m.gl.clearCalls();
  // A version bump on the same attribute object only refreshes its data through one bufferSubData
  // call; the pointers recorded in the vertex array stay valid.
  geometry->getAttribute("normal")->setNeedsUpdate(true);
  m.geometries.update(*geometry);
  setup(material);
  EXPECT_EQ(m.gl.count("vertexAttribPointer"), 0u);
  EXPECT_EQ(m.gl.count("bufferSubData"), 1u);

  // A new attribute object gets its own buffer, so both pointers are set again. Locations 0 and 1
  // are already enabled in this array, so no enable call follows.
  geometry->setAttribute("normal", floats({0, 1, 0, 0, 1, 0, 0, 1, 0}, 3));
  m.geometries.update(*geometry);
  m.gl.clearCalls();
  setup(material);
  EXPECT_EQ(m.gl.callTexts("vertexAttribPointer"),
            (Calls{"vertexAttribPointer(0, 3, 5126, false, 12, 0)", "vertexAttribPointer(1, 3, 5126, false, 12, 0)"}));
  EXPECT_EQ(m.gl.count("enableVertexAttribArray"), 0u);

  // A new index is a new set-up too.
  geometry->setIndex(std::vector<double>{2, 1, 0});
  m.gl.clearCalls();
  setup(material);
  EXPECT_EQ(m.gl.count("vertexAttribPointer"), 2u);
  // The new index is uploaded as buffer 5, after position, normal, the first index and the
  // replacement normal took buffers 1 to 4.
  EXPECT_EQ(m.gl.callTexts("bindBuffer").back(), "bindBuffer(34963, 5)");
}

TEST_F(BindingStatesTest, FilledAndWireframeDrawsKeepTheirOwnVertexArrayAndIndex) {
  MeshBasicMaterial wireframe;
  wireframe.wireframe = true;
  // The wireframe index is a separate attribute, uploaded as buffer 4, which the wireframe setup
  // binds last.
  const auto lines = m.geometries.getWireframeAttribute(*geometry);
  setup(material);
  m.bindingStates.setup(wireframe, 1, program, *geometry, lines);
  // The same program and geometry give a second vertex array when the material is wireframe, so
  // the filled and the line index each keep their own binding.
  EXPECT_EQ(m.gl.callTexts("bindVertexArray"), (Calls{"bindVertexArray(1)", "bindVertexArray(2)"}));
  EXPECT_EQ(m.gl.callTexts("bindBuffer").back(), "bindBuffer(34963, 4)");

  // Going back and forth only binds.
  m.gl.clearCalls();
  setup(material);
  m.bindingStates.setup(wireframe, 1, program, *geometry, lines);
  // Once both arrays are set up, switching between them costs only one bind each.
  EXPECT_EQ(m.gl.callTexts(), (Calls{"bindVertexArray(1)", "bindVertexArray(2)"}));
}

TEST_F(BindingStatesTest, AShaderMaterialFeedsAMissingUvAsAConstant) {
  ShaderMaterial shader;
  // The geometry has neither uv nor color, so these locations cannot be fed from a buffer.
  program = programWith({{"position", {0, 1, 35665}}, {"uv", {3, 1, 35664}}, {"color", {2, 1, 35665}}});
  m.bindingStates.setup(shader, 1, program, *geometry, nullptr);
  // Only position gets a pointer; uv at location 3 receives the constant (0, 0) and color at
  // location 2 the constant (1, 1, 1).
  const Calls expected = {
      "bindVertexArray(1)",
      "enableVertexAttribArray(0)",
      "vertexAttribPointer(0, 3, 5126, false, 12, 0)",
      "vertexAttrib2fv(3, [0.0, 0.0])",
      "vertexAttrib3fv(2, [1.0, 1.0, 1.0])",
  };
  EXPECT_EQ(setupCalls(m.gl), expected);

  // Another material without default values leaves the location alone.
  m.gl.clearCalls();
  // With program id 2 a new vertex array is built, and a MeshBasicMaterial writes no constant uv
  // value.
  m.bindingStates.setup(material, 2, program, *geometry, nullptr);
  EXPECT_EQ(m.gl.count("vertexAttrib2fv"), 0u);
}

TEST_F(BindingStatesTest, AMatrixAttributeSpansConsecutiveLocations) {
  // Two instances of a 16-float matrix each.
  std::vector<double> values(2 * 16, 0.0);
  geometry->setAttribute("instanceMatrix", floats(values, 16));
  m.geometries.update(*geometry);
  program = programWith({{"instanceMatrix", {2, 4, 35676}}});
  m.gl.clearCalls();
  m.bindingStates.setup(material, 1, program, *geometry, nullptr);
  // A 16-float matrix fills 4 consecutive locations from 2: each gets 4 floats, the stride is 64
  // bytes (16 floats of 4 bytes) and the offsets step by 16 bytes (0, 16, 32, 48). All enables
  // come before any pointer.
  const Calls expected = {
      "bindVertexArray(1)",
      "enableVertexAttribArray(2)",
      "enableVertexAttribArray(3)",
      "enableVertexAttribArray(4)",
      "enableVertexAttribArray(5)",
      "vertexAttribPointer(2, 4, 5126, false, 64, 0)",
      "vertexAttribPointer(3, 4, 5126, false, 64, 16)",
      "vertexAttribPointer(4, 4, 5126, false, 64, 32)",
      "vertexAttribPointer(5, 4, 5126, false, 64, 48)",
  };
  EXPECT_EQ(setupCalls(m.gl), expected);
}

TEST_F(BindingStatesTest, IntegerDataUsesIntegerPointers) {
  struct Case {
    std::shared_ptr<BaseBufferAttribute> attribute;
    std::string pointer;
  };
  // 32-bit integer data goes through vertexAttribIPointer with stride 16 (4 values of 4 bytes) and
  // no normalize flag. 16-bit data goes through vertexAttribPointer with stride 8 (4 values of 2
  // bytes), passing the attribute's normalized flag, true only for the Uint16 case.
  const std::vector<Case> cases = {
      {std::make_shared<Uint32BufferAttribute>(terravox_gl::Uint32Array(12), 4),
       "vertexAttribIPointer(0, 4, 5125, 16, 0)"},
      {std::make_shared<Int32BufferAttribute>(terravox_gl::Int32Array(12), 4), "vertexAttribIPointer(0, 4, 5124, 16, 0)"},
      {std::make_shared<Uint16BufferAttribute>(terravox_gl::Uint16Array(12), 4, true),
       "vertexAttribPointer(0, 4, 5123, true, 8, 0)"},
      {std::make_shared<Int16BufferAttribute>(terravox_gl::Int16Array(12), 4),
       "vertexAttribPointer(0, 4, 5122, false, 8, 0)"},
  };
  program = programWith({{"skinIndex", {0, 1, 36294}}});
  int64_t programId = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attribute->type);
    geometry->setAttribute("skinIndex", c.attribute);
    m.geometries.update(*geometry);
    m.gl.clearCalls();
    // Each case runs under a new program id, so it starts from a new vertex array rather than one
    // the previous case set up.
    m.bindingStates.setup(material, ++programId, program, *geometry, nullptr);
    Calls pointers = m.gl.callTexts("vertexAttribPointer");
    // Both pointer kinds are merged so the check holds only if exactly one pointer call was made,
    // whichever kind it is.
    for (const std::string& call : m.gl.callTexts("vertexAttribIPointer")) pointers.push_back(call);
    EXPECT_EQ(pointers, Calls{c.pointer});
  }
}

TEST_F(BindingStatesTest, ReleasingAProgramDeletesOnlyItsVertexArrays) {
  const auto other = pointsGeometry(3);
  m.geometries.update(*other);
  setup(material, 1);                                                       // vertex array 1
  setup(material, 2);                                                       // 2
  m.bindingStates.setup(material, 1, program, *other, nullptr);             // 3
  m.gl.clearCalls();
  // Arrays 1 and 3 belong to program 1 across both geometries; array 2 of program 2 survives.
  m.bindingStates.releaseStatesOfProgram(1);
  EXPECT_EQ(m.gl.callTexts(), (Calls{"deleteVertexArray(1)", "deleteVertexArray(3)"}));

  // Program 2's array still skips its set-up; program 1 starts from a new one.
  m.gl.clearCalls();
  setup(material, 2);
  EXPECT_EQ(m.gl.callTexts(), (Calls{"bindVertexArray(2)"}));
  m.gl.clearCalls();
  setup(material, 1);
  // The new array for program 1 with this geometry is number 4, and both locations are set up
  // again in it.
  EXPECT_EQ(m.gl.callTexts("createVertexArray").size(), 1u);
  EXPECT_EQ(m.gl.count("vertexAttribPointer"), 2u);

  // The geometry's release takes what is left of it, across programs.
  m.gl.clearCalls();
  m.bindingStates.releaseStatesOfGeometry(*geometry);
  // Both arrays still held for this geometry go, whichever program they belong to. Array 3 of the
  // other geometry was already deleted with program 1.
  EXPECT_EQ(m.gl.callTexts(), (Calls{"deleteVertexArray(4)", "deleteVertexArray(2)"}));

  // The array the last draw used went too: drawing the same again starts from a new one.
  m.gl.clearCalls();
  setup(material, 1);
  EXPECT_EQ(m.gl.callTexts("createVertexArray").size(), 1u);
  EXPECT_EQ(m.gl.count("vertexAttribPointer"), 2u);
}

TEST_F(BindingStatesTest, ResetRepeatsTheSetUpAndAMissingBufferIsReported) {
  setup(material);
  platform::Console::Capture console;
  // reset logs a message when binding a null vertex array, captured through the console.
  m.bindingStates.reset();
  EXPECT_EQ(console.lines(), (std::vector<std::string>{" WebGLBindingStates  bindVertexArrayObject VAO is null"}));
  m.gl.clearCalls();
  setup(material);
  // After reset the existing array 1 is bound again and both pointers are repeated instead of the
  // skip seen on an unchanged second draw.
  EXPECT_EQ(m.gl.callTexts("bindVertexArray"), (Calls{"bindVertexArray(1)"}));
  EXPECT_EQ(m.gl.count("vertexAttribPointer"), 2u);

  // An attribute that was never uploaded stays unbound and its location is disabled.
  console.clear();
  // The new normal is not passed through geometries.update, so it has no GL buffer.
  geometry->setAttribute("normal", floats({0, 0, 1, 0, 0, 1, 0, 0, 1}, 3));
  m.gl.clearCalls();
  setup(material);
  EXPECT_EQ(console.lines(),
            (std::vector<std::string>{"WebGLBindingState setupVertexAttributes name: normal attribute == null "}));
  EXPECT_EQ(m.gl.callTexts("disableVertexAttribArray"), (Calls{"disableVertexAttribArray(1)"}));
  // Only position keeps a pointer; location 1 is disabled instead of being pointed at a missing
  // buffer.
  EXPECT_EQ(m.gl.callTexts("vertexAttribPointer"), (Calls{"vertexAttribPointer(0, 3, 5126, false, 12, 0)"}));
}

}  // namespace
}  // namespace terravox::engine
