/*
 * Checks the recording GL double used by the tests: each call is logged in order as text with its
 * arguments, object names count up from 1, and query methods answer from public fields that the
 * test sets. A test sets those fields first, then reads back what the code under test would see.
 */
#include "support/RecordingGl.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "terravox_gl/native_array/Float32Array.h"
#include "terravox_gl/native_array/Uint8Array.h"

namespace terravox_test {
namespace {

TEST(RecordingGlTest, RecordsCallsInOrderWithTheirArguments) {
  RecordingGl gl;
  const terravox_gl::Buffer buffer = gl.createBuffer();
  gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
  const terravox_gl::Float32Array data(4);
  // The typed array is logged by its kind and length, "Float32Array(4)", not by its contents.
  gl.bufferData(gl.ARRAY_BUFFER, 16, data, 35044);
  gl.clearColor(0, 0.5, 1, 1);
  gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 1, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, nullptr);
  gl.uniform4fv(3, {1, 2, 3, 4});
  gl.depthMask(false);
  // Floating-point arguments print with at least one decimal, so 0 shows as "0.0".
  EXPECT_EQ(gl.callTexts(), (std::vector<std::string>{
                                "createBuffer()",
                                "bindBuffer(34962, 1)",
                                "bufferData(34962, 16, Float32Array(4), 35044)",
                                "clearColor(0.0, 0.5, 1.0, 1.0)",
                                "texImage2D(3553, 0, 6408, 1, 1, 0, 6408, 5121, null)",
                                "uniform4fv(3, [1.0, 2.0, 3.0, 4.0])",
                                "depthMask(false)",
                            }));
  EXPECT_EQ(gl.count("bindBuffer"), 1u);
  EXPECT_EQ(gl.callTexts("clearColor"), std::vector<std::string>{"clearColor(0.0, 0.5, 1.0, 1.0)"});
  gl.clearCalls();
  EXPECT_TRUE(gl.calls().empty());
}

TEST(RecordingGlTest, NamesCountUpAndQueriesAnswerFromItsFields) {
  RecordingGl gl;
  // Textures count on their own, while the shader and program share one count, so the program gets
  // 2.
  EXPECT_EQ(gl.createTexture(), 1u);
  EXPECT_EQ(gl.createTexture(), 2u);
  EXPECT_EQ(gl.createShader(gl.VERTEX_SHADER), 1u);
  EXPECT_EQ(gl.createProgram(), 2u);
  EXPECT_EQ(gl.getParameter(gl.MAX_TEXTURE_SIZE).asInt(), 16384);
  // A parameter name with no stored value throws rather than answering a default.
  EXPECT_THROW(gl.getParameter(gl.TEXTURE_2D), std::invalid_argument);
  gl.uniformLocations["color"] = 4;
  EXPECT_EQ(gl.getUniformLocation(2, "color"), 4);
  // A uniform name that is not in the map answers -1.
  EXPECT_EQ(gl.getUniformLocation(2, "other"), -1);
  gl.activeUniforms = {{"color", 1, 35666}};
  EXPECT_EQ(gl.getProgramParameter(2, gl.ACTIVE_UNIFORMS), 1);
  EXPECT_EQ(gl.getActiveUniform(2, 0).name, "color");
  gl.linkStatus = 0;
  EXPECT_EQ(gl.getProgramParameter(2, gl.LINK_STATUS), 0);
}

}  // namespace
}  // namespace terravox_test
