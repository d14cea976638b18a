/*
 * Tests an OpenGLContextDesktop whose library resolves every entry point to a recording fake, then
 * reads back the fake's call log to check each argument as GL receives it. The fixture resets the
 * shared log before each test. Counts shared with the resolver let tests see whether the library
 * was even opened. Cases cover narrowing to float, checks of native-array sizes against buffer and
 * texture uploads, legacy-format translation, dropped or rejected calls, and info-log thresholds.
 * The last test covers the ES context factory.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "FakeEntryPoints.h"
#include "platform/Console.h"
#include "terravox_gl/native_array/Float32Array.h"
#include "terravox_gl/native_array/Uint16Array.h"
#include "terravox_gl/native_array/Uint8Array.h"
#include "terravox_gl/openGL/OpenGLContextDesktop.h"
#include "terravox_gl/openGL/OpenGLContextES.h"
#include "terravox_gl/openGL/OpenGLLibrary.h"

namespace terravox_gl {
namespace {

using terravox_test::fakeGL;
using terravox_test::FakeResolver;
using Args = std::vector<std::string>;

// Renders a pointer plus a byte offset in the same "0x..." hex form the fake records, so expected
// arguments can be built from an array's real address; with plus 48 the text names the address
// 0x30 higher.
std::string address(const void* pointer, size_t plus = 0) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%llx",
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(pointer) + plus));
  return text;
}

// The gl object over stand-in entry points: what reaches "GL" is checked call by call.
class GLCallTest : public ::testing::Test {
 protected:
  // The fake's record is one shared object, so it is emptied here or calls from an earlier test
  // would be counted.
  void SetUp() override { fakeGL() = {}; }

  // The calls of one entry point (queries the gl object makes on the side, such as unpack state, are skipped).
  std::vector<Args> callsOf(const std::string& name) const {
    std::vector<Args> found;
    for (const auto& call : fakeGL().calls) {
      if (call.name == name) found.push_back(call.args);
    }
    return found;
  }
  // Every recorded name in call order, unfiltered, so a test can show nothing else ran in between.
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& call : fakeGL().calls) found.push_back(call.name);
    return found;
  }

  // Shared with the resolver that the library owns, so the test can still read open and lookup
  // counts.
  std::shared_ptr<FakeResolver::Counts> counts = std::make_shared<FakeResolver::Counts>();
  OpenGLContextDesktop gl{std::make_shared<OpenGLLibrary>(std::make_unique<FakeResolver>(counts))};
};

TEST_F(GLCallTest, ArgumentsReachGLInTheirNativeTypes) {
  // clearColor's doubles are narrowed to float: 0.1 becomes the float printed with nine
  // significant digits as 0.100000001.
  gl.clearColor(0.1, 0.5, 1, 0);
  gl.depthMask(true);
  gl.colorMask(true, false, true, false);
  gl.vertexAttribPointer(1, 3, gl.FLOAT, true, 24, 12);
  gl.vertexAttribIPointer(2, 1, gl.INT, 0, 4);
  gl.drawElements(gl.TRIANGLES, 36, gl.UNSIGNED_SHORT, 72);
  gl.bindFramebuffer(gl.FRAMEBUFFER, 0);
  gl.clearDepth(1);
  EXPECT_EQ(callsOf("glClearColor"), (std::vector<Args>{{"0.100000001", "0.5", "1", "0"}}));
  EXPECT_EQ(callsOf("glDepthMask"), (std::vector<Args>{{"1"}}));
  EXPECT_EQ(callsOf("glColorMask"), (std::vector<Args>{{"1", "0", "1", "0"}}));
  // The last argument is a byte offset passed as a pointer value, so 12 is recorded as 0xc and 72
  // below as 0x48; booleans arrive as 1 or 0 and enum constants in decimal.
  EXPECT_EQ(callsOf("glVertexAttribPointer"), (std::vector<Args>{{"1", "3", "5126", "1", "24", "0xc"}}));
  EXPECT_EQ(callsOf("glVertexAttribIPointer"), (std::vector<Args>{{"2", "1", "5124", "0", "0x4"}}));
  EXPECT_EQ(callsOf("glDrawElements"), (std::vector<Args>{{"4", "36", "5123", "0x48"}}));
  EXPECT_EQ(callsOf("glBindFramebuffer"), (std::vector<Args>{{"36160", "0"}}));
  EXPECT_EQ(callsOf("glClearDepthf"), (std::vector<Args>{{"1"}}));
  // A negative offset cannot become a pointer and is rejected before any call.
  EXPECT_THROW(gl.drawElements(gl.TRIANGLES, 3, gl.UNSIGNED_SHORT, -2), std::invalid_argument);
}

TEST_F(GLCallTest, RealsBeyondTheFloatRangeReachGLAsInfinity) {
  constexpr double largest = std::numeric_limits<double>::max();  // the engine's "infinity"
  // Values outside float's range become infinity of the same sign rather than being clamped: max
  // and 1e39 give inf, -max and -1e300 give -inf, while 3.4028235e38 rounds to the largest float.
  gl.uniform1f(1, largest);
  gl.uniform3f(2, -largest, 1e39, 3.4028235e38);
  gl.clearDepth(-1e300);
  EXPECT_EQ(callsOf("glUniform1f"), (std::vector<Args>{{"1", "inf"}}));
  EXPECT_EQ(callsOf("glClearDepthf"), (std::vector<Args>{{"-inf"}}));
  EXPECT_EQ(callsOf("glUniform3f"), (std::vector<Args>{{"2", "-inf", "inf", "3.40282347e+38"}}));
}

TEST_F(GLCallTest, BufferUploadsAreCheckedAgainstTheArray) {
  Float32Array data(32);  // 128 bytes
  gl.bufferData(gl.ARRAY_BUFFER, 128, data, 35044);
  EXPECT_EQ(callsOf("glBufferData"), (std::vector<Args>{{"34962", "128", address(data.data()), "35044"}}));
  // One byte over the array's 128, or a negative size, throws before GL is called.
  EXPECT_THROW(gl.bufferData(gl.ARRAY_BUFFER, 129, data, 35044), std::out_of_range);
  EXPECT_THROW(gl.bufferData(gl.ARRAY_BUFFER, -1, data, 35044), std::invalid_argument);

  // The source offset counts elements and is honoured: 64 bytes from element 12 (byte 48).
  gl.bufferSubData(gl.ARRAY_BUFFER, 8, data, 12, 64);
  EXPECT_EQ(callsOf("glBufferSubData"), (std::vector<Args>{{"34962", "8", "64", address(data.data(), 48)}}));
  gl.bufferSubData(gl.ARRAY_BUFFER, 0, data, 16, 64);  // exactly to the end
  // Element 17 starts at byte 68, and 68 + 64 = 132 exceeds 128.
  EXPECT_THROW(gl.bufferSubData(gl.ARRAY_BUFFER, 0, data, 17, 64), std::out_of_range);
  // Even a zero-length copy fails when its start, byte 132, lies past the end.
  EXPECT_THROW(gl.bufferSubData(gl.ARRAY_BUFFER, 0, data, 33, 0), std::out_of_range);
  EXPECT_THROW(gl.bufferSubData(gl.ARRAY_BUFFER, 0, data, -1, 4), std::invalid_argument);
  EXPECT_EQ(callsOf("glBufferSubData").size(), 2u);

  // A disposed array has no storage, so even a zero-byte upload throws and no second glBufferData
  // is made.
  data.dispose();
  EXPECT_THROW(gl.bufferData(gl.ARRAY_BUFFER, 0, data, 35044), std::runtime_error);
  EXPECT_EQ(callsOf("glBufferData").size(), 1u);
}

TEST_F(GLCallTest, TextureUploadsAreCheckedAgainstTheArray) {
  // GL's default unpack alignment of 4 pads each 3-byte RGB row of a 3-pixel-wide image to 12 bytes.
  Uint8Array pixels(2 * 12 - 3);  // the last row needs only 9 bytes
  // All rows but the last are padded, so the size needed is 12 + 9 = 21 bytes, exactly the array.
  gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGB, 3, 2, 0, gl.RGB, gl.UNSIGNED_BYTE, &pixels);
  ASSERT_EQ(callsOf("glTexImage2D").size(), 1u);
  EXPECT_EQ(callsOf("glTexImage2D")[0].back(), address(pixels.data()));
  // Three rows need 12 + 12 + 9 = 33 bytes; 2x2 RGBA floats below need 32 + 32 = 64; two 2x2 RGBA
  // byte layers need 32.
  EXPECT_THROW(gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGB, 3, 3, 0, gl.RGB, gl.UNSIGNED_BYTE, &pixels), std::out_of_range);
  EXPECT_THROW(gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, 2, 2, gl.RGBA, gl.FLOAT, &pixels), std::out_of_range);
  // Unlike texImage2D, a sub-image upload without pixels is rejected.
  EXPECT_THROW(gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, nullptr),
               std::invalid_argument);
  EXPECT_THROW(gl.texSubImage3D(gl.TEXTURE_2D_ARRAY, 0, 0, 0, 0, 2, 2, 2, gl.RGBA, gl.UNSIGNED_BYTE, &pixels),
               std::out_of_range);
  EXPECT_EQ(callsOf("glTexImage2D").size(), 1u);
  EXPECT_TRUE(callsOf("glTexSubImage2D").empty());
  EXPECT_TRUE(callsOf("glTexSubImage3D").empty());

  // Null pixels only allocate.
  gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, 1024, 1024, 0, gl.RGBA, gl.UNSIGNED_BYTE, nullptr);
  gl.texImage3D(gl.TEXTURE_2D_ARRAY, 0, gl.RGBA8, 4, 4, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, nullptr);
  // A null pixel pointer is passed on as 0x0, so GL only allocates storage of the given size.
  EXPECT_EQ(callsOf("glTexImage2D")[1].back(), "0x0");
  EXPECT_EQ(callsOf("glTexImage3D")[0].back(), "0x0");
}

TEST_F(GLCallTest, LegacyFormatsBecomeSwizzledCoreFormats) {
  // Six bytes: the first row padded to 4, plus the last row's 2.
  Uint8Array pixels(6);  // two 1-byte pixels per row, rows padded to 4 bytes
  gl.bindTexture(gl.TEXTURE_2D, 5);
  gl.texImage2D(gl.TEXTURE_2D, 0, gl.LUMINANCE, 2, 2, 0, gl.LUMINANCE, gl.UNSIGNED_BYTE, &pixels);
  gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, 2, 2, gl.LUMINANCE, gl.UNSIGNED_BYTE, &pixels);
  gl.texStorage2D(gl.TEXTURE_CUBE_MAP, 1, gl.LUMINANCE_ALPHA, 4, 4);
  // Only the calls that define storage, texImage2D and texStorage2D, set a swizzle; the sub-image
  // upload sets none. Each swizzle goes to its own target: the bound TEXTURE_2D first, then the
  // target given to texStorage2D.
  ASSERT_EQ(callsOf("glTexParameteriv").size(), 2u);
  EXPECT_EQ(callsOf("glTexParameteriv")[0][0], "3553");
  EXPECT_EQ(callsOf("glTexParameteriv")[0][1], "36422");  // GL_TEXTURE_SWIZZLE_RGBA
  EXPECT_EQ(callsOf("glTexParameteriv")[1][0], "34067");
  // Positions follow glTexImage2D's argument order: index 2 is the internal format and index 6 the
  // pixel format. Luminance becomes R8 and RED, and luminance-alpha becomes RG8.
  const Args image = callsOf("glTexImage2D")[0];
  EXPECT_EQ(image[2], std::to_string(gl.R8));
  EXPECT_EQ(image[6], std::to_string(gl.RED));
  EXPECT_EQ(callsOf("glTexSubImage2D")[0][6], std::to_string(gl.RED));
  EXPECT_EQ(callsOf("glTexStorage2D")[0][2], std::to_string(gl.RG8));
}

TEST_F(GLCallTest, WebGLPixelStoreNamesAreDroppedAndOthersPassed) {
  // The two WebGL-only unpack names produce no call; the alignment setting passes through
  // unchanged.
  gl.pixelStorei(gl.UNPACK_FLIP_Y_WEBGL, 1);
  gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, 0);
  gl.pixelStorei(gl.UNPACK_ALIGNMENT, 1);
  EXPECT_EQ(callsOf("glPixelStorei"), (std::vector<Args>{{"3317", "1"}}));
}

TEST_F(GLCallTest, StencilOperationsReachGLSilently) {
  // Captures console output to show these calls print nothing.
  platform::Console::Capture capture;
  gl.stencilFunc(gl.EQUAL, 1, 255);
  gl.stencilOp(gl.KEEP, gl.KEEP, 7681);
  gl.stencilMask(255);
  EXPECT_EQ(names(), (std::vector<std::string>{"glStencilFunc", "glStencilOp", "glStencilMask"}));
  EXPECT_EQ(callsOf("glStencilFunc"), (std::vector<Args>{{"514", "1", "255"}}));
  EXPECT_TRUE(capture.lines().empty());
}

TEST_F(GLCallTest, UniformUploadsCountWholeItems) {
  // The count given to GL is whole items, rounded down: five floats make one vec4, three make
  // none, a five-float array makes two vec2 and 32 floats make two 4x4 matrices.
  gl.uniform4fv(3, {1, 2, 3, 4, 5});
  gl.uniform4fv(3, {1, 2, 3});
  Float32Array five(5);
  gl.uniform2fv(4, five);
  Float32Array two(32);
  gl.uniformMatrix4fv(5, false, two);
  gl.uniform1fv(6, {0.5, 0.25});
  gl.uniform1iv(7, {1, 2, 3});
  gl.uniform3iv(8, {1, 2, 3, 4});
  EXPECT_EQ(callsOf("glUniform4fv")[0][1], "1");
  EXPECT_EQ(callsOf("glUniform4fv")[1][1], "0");
  EXPECT_EQ(callsOf("glUniform2fv"), (std::vector<Args>{{"4", "2", address(five.data())}}));
  EXPECT_EQ(callsOf("glUniformMatrix4fv"), (std::vector<Args>{{"5", "2", "0", address(two.data())}}));
  EXPECT_EQ(callsOf("glUniform1fv")[0][1], "2");
  EXPECT_EQ(callsOf("glUniform1iv")[0][1], "3");
  EXPECT_EQ(callsOf("glUniform3iv")[0][1], "1");

  // Snapshot, so the rejected calls below can be shown to issue nothing at all.
  const size_t before = fakeGL().calls.size();
  // Fewer values than one item of an integer vector or vertex attribute, or a 16-bit array where
  // floats are needed, is an invalid argument.
  EXPECT_THROW(gl.uniform2iv(1, {7}), std::invalid_argument);
  EXPECT_THROW(gl.vertexAttrib3fv(1, {1, 2}), std::invalid_argument);
  EXPECT_THROW(gl.uniform3fv(1, Uint16Array(3)), std::invalid_argument);
  EXPECT_EQ(fakeGL().calls.size(), before);
}

TEST_F(GLCallTest, InfoLogsAreNullOnlyBelowTheirThresholds) {
  // A shader log needs a character before its terminating zero; a program log of length 1 gives the prefix alone.
  struct Case {
    GLint length;
    std::optional<std::string> shaderLog;
    std::optional<std::string> programLog;
  };
  const std::string prefix = "\nError compiling shader:\n";
  // For each reported length, what each getter returns; nullopt means no log.
  const Case cases[] = {{0, std::nullopt, std::nullopt}, {1, std::nullopt, prefix}, {2, prefix, prefix}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    fakeGL() = {};
    fakeGL().intOutputs = {{"glGetShaderiv", c.length}, {"glGetProgramiv", c.length}};
    EXPECT_EQ(gl.getShaderInfoLog(7), c.shaderLog);
    EXPECT_EQ(gl.getProgramInfoLog(8), c.programLog);
    ASSERT_EQ(callsOf("glGetShaderiv").size(), 1u);
    EXPECT_EQ(callsOf("glGetShaderiv")[0][1], std::to_string(gl.INFO_LOG_LENGTH));
    EXPECT_EQ(callsOf("glGetShaderInfoLog").size(), c.shaderLog ? 1u : 0u);
    EXPECT_EQ(callsOf("glGetProgramInfoLog").size(), c.programLog ? 1u : 0u);
    if (c.programLog) {
      // The program log is read with the reported length as its buffer size.
      EXPECT_EQ(callsOf("glGetProgramInfoLog")[0][1], std::to_string(c.length));
    }
  }
}

TEST_F(GLCallTest, UnknownParameterFailsWithoutACall) {
  try {
    gl.getParameter(gl.TEXTURE_2D);
    FAIL() << "an unknown parameter must fail";
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ(error.what(), " OpenGL getParameter key: 3553 is not support ");
  }
  // The failure comes before any GL call, even a query.
  EXPECT_TRUE(fakeGL().calls.empty());
}

TEST_F(GLCallTest, InvalidateFramebufferDoesNothing) {
  // A no-op here: no GL call, and the library is not even opened.
  gl.invalidateFramebuffer(gl.READ_FRAMEBUFFER, {gl.DEPTH_ATTACHMENT});
  EXPECT_TRUE(fakeGL().calls.empty());
  EXPECT_EQ(counts->opens, 0);
}

TEST(OpenGLContextESTest, MakesANewGlObjectOverTheSystemBinding) {
  // Each call builds a new context whatever its options map holds, yet both share one library
  // object.
  auto first = OpenGLContextES::getContext({{"gl", nullptr}});
  auto second = OpenGLContextES::getContext({});
  EXPECT_NE(first, second);
  EXPECT_EQ(&first->library(), &second->library());
  EXPECT_EQ(first->TEXTURE_2D, second->TEXTURE_2D);
}

}  // namespace
}  // namespace terravox_gl
