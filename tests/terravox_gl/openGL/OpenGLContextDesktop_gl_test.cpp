// The test's own GL calls (the reference) come straight from the system's libOpenGL.
#define GL_GLEXT_PROTOTYPES
#include <GL/glcorearb.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/GLTest.h"
#include "support/Image.h"
#include "terravox_gl/native_array/Float32Array.h"
#include "terravox_gl/native_array/Uint16Array.h"
#include "terravox_gl/native_array/Uint8Array.h"

namespace terravox_gl {
namespace {

using terravox_test::Image;
using terravox_test::pixelNear;
using terravox_test::Rgba;
using terravox_test::TestFramebuffer;
using terravox_test::writePngOnFailure;

// Passes each position through as clip coordinates; `link` binds `position` to location 0, which
// `drawIndexed` feeds.
constexpr char flatVertexShader[] = R"(#version 410
in vec2 position;
void main() { gl_Position = vec4(position, 0.0, 1.0); }
)";

constexpr char flatFragmentShader[] = R"(#version 410
uniform vec4 color;
out vec4 fragColor;
void main() { fragColor = color; }
)";

// Samples only the texture's centre, so a 1x1 texture puts its one texel in every fragment.
constexpr char textureFragmentShader[] = R"(#version 410
uniform sampler2D map;
out vec4 fragColor;
void main() { fragColor = texture(map, vec2(0.5)); }
)";

// Adds compile, link and draw helpers over the binding's `gl()` context; the tests check the
// binding's effects with direct system GL calls and pixel reads.
class GLObjectTest : public terravox_test::GLTest {
 protected:
  // Does not check the compile status, so a broken shader still comes back for the caller to
  // inspect.
  uint32_t compile(int type, const std::string& source) {
    const uint32_t shader = gl().createShader(type);
    gl().shaderSource(shader, source);
    gl().compileShader(shader);
    return shader;
  }

  uint32_t link(const std::string& vertexSource, const std::string& fragmentSource) {
    const uint32_t program = gl().createProgram();
    const uint32_t vertex = compile(gl().VERTEX_SHADER, vertexSource);
    const uint32_t fragment = compile(gl().FRAGMENT_SHADER, fragmentSource);
    gl().attachShader(program, vertex);
    gl().attachShader(program, fragment);
    // Must come before `linkProgram` to take effect; it lets `drawIndexed` feed attribute 0
    // without looking up a location.
    gl().bindAttribLocation(program, 0, "position");
    gl().linkProgram(program);
    // Deleting attached shaders after linking only marks them in GL; the linked program keeps
    // working.
    gl().deleteShader(vertex);
    gl().deleteShader(fragment);
    // `EXPECT`, not `ASSERT`, so a failed link records the info log and still returns the program.
    EXPECT_EQ(gl().getProgramParameter(program, gl().LINK_STATUS), 1) << gl().getProgramInfoLog(program).value_or("");
    return program;
  }

  // Draws the 2D triangles of `corners` (x, y pairs, clip space) through an index buffer, with the program in use.
  void drawIndexed(const std::vector<double>& corners, const std::vector<int64_t>& indices, int64_t offset = 0) {
    // Each draw makes and deletes its own vertex array and buffers, so no attribute or buffer
    // binding carries over to the next draw.
    const uint32_t vertexArray = gl().createVertexArray();
    gl().bindVertexArray(vertexArray);
    const Float32Array positions = Float32Array::from(corners);
    const Uint16Array elements = Uint16Array::from(indices);
    const Buffer vertexBuffer = gl().createBuffer();
    gl().bindBuffer(gl().ARRAY_BUFFER, vertexBuffer);
    gl().bufferData(gl().ARRAY_BUFFER, positions.lengthInBytes(), positions, 35044);
    gl().enableVertexAttribArray(0);
    // Stride 8 is two 4-byte floats per corner.
    gl().vertexAttribPointer(0, 2, gl().FLOAT, false, 8, 0);
    const Buffer indexBuffer = gl().createBuffer();
    gl().bindBuffer(gl().ELEMENT_ARRAY_BUFFER, indexBuffer);
    gl().bufferData(gl().ELEMENT_ARRAY_BUFFER, elements.lengthInBytes(), elements, 35044);
    // The offset is in bytes and the indices are 16-bit, so offset/2 indices are skipped: with 5
    // indices and offset 4, count = 5 - 2 = 3.
    const int count = static_cast<int>(indices.size() - static_cast<size_t>(offset) / 2);
    gl().drawElements(gl().TRIANGLES, count, gl().UNSIGNED_SHORT, offset);
    gl().bindVertexArray(0);
    gl().deleteBuffer(vertexBuffer);
    gl().deleteBuffer(indexBuffer);
    gl().deleteVertexArray(vertexArray);
  }

  // A triangle over the lower-left half of the viewport and one over all of it.
  const std::vector<double> lowerLeft{-1, -1, 1, -1, -1, 1};
  // Corners (-1,-1), (3,-1), (-1,3): the long edge runs along x + y = 2 through (1,1), so the
  // whole clip square lies inside.
  const std::vector<double> whole{-1, -1, 3, -1, -1, 3};
};

TEST_F(GLObjectTest, BufferDataReadsBackWithGLsOwnCalls) {
  const Float32Array data = Float32Array::from({1, 2, 3, 4, 5, 6, 7, 8});
  const Float32Array patch = Float32Array::from({10, 20, 30, 40});
  const Buffer buffer = gl().createBuffer();
  EXPECT_NE(buffer.bufferId, 0u);
  EXPECT_TRUE(glIsBuffer(buffer.bufferId) == GL_FALSE);  // a name only, until first bound
  gl().bindBuffer(gl().ARRAY_BUFFER, buffer);
  gl().bufferData(gl().ARRAY_BUFFER, data.lengthInBytes(), data, 35044);
  // Two floats from element 1 of the patch into floats 2 and 3 of the buffer.
  gl().bufferSubData(gl().ARRAY_BUFFER, 8, patch, 1, 8);

  std::vector<float> readBack(8);
  // 32 bytes are all 8 floats; the destination byte offset 8 is float 2, so floats 2 and 3 hold
  // patch elements 1 and 2.
  glGetBufferSubData(GL_ARRAY_BUFFER, 0, 32, readBack.data());
  EXPECT_EQ(readBack, (std::vector<float>{1, 2, 20, 30, 5, 6, 7, 8}));
  GLint bound = 0;
  // Shows that the binding's `bindBuffer` really changed GL's binding.
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
  EXPECT_EQ(static_cast<uint32_t>(bound), buffer.bufferId);

  gl().deleteBuffer(buffer);
  EXPECT_EQ(glIsBuffer(buffer.bufferId), GL_FALSE);
  EXPECT_EQ(drainErrors(), 0u);
}

TEST_F(GLObjectTest, TextureUploadReadsBackByteForByteThroughAFramebuffer) {
  // Four RGBA pixels, including alphas of 128 and 7, so any premultiplying or rounding on the way
  // would change the bytes.
  const Uint8Array pixels = Uint8Array::from({255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 7, 10, 20, 30, 40});
  const uint32_t texture = gl().createTexture();
  gl().bindTexture(gl().TEXTURE_2D, texture);
  gl().texImage2D(gl().TEXTURE_2D, 0, gl().RGBA8, 2, 2, 0, gl().RGBA, gl().UNSIGNED_BYTE, &pixels);
  const uint32_t framebuffer = gl().createFramebuffer();
  gl().bindFramebuffer(gl().FRAMEBUFFER, framebuffer);
  gl().framebufferTexture2D(gl().FRAMEBUFFER, gl().COLOR_ATTACHMENT0, gl().TEXTURE_2D, texture, 0);
  // Read-backs through an incomplete framebuffer would mean nothing, so the test stops here.
  ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));

  const Image image = terravox_test::readPixels(framebuffer, 0, 0, 2, 2);
  EXPECT_EQ(image.rgba, std::vector<uint8_t>(pixels.span().begin(), pixels.span().end()));

  // A sub-image update of one pixel.
  const Uint8Array one = Uint8Array::from({1, 2, 3, 4});
  // Offset (1,1) with size 1x1 replaces only the last pixel, {10,20,30,40}.
  gl().texSubImage2D(gl().TEXTURE_2D, 0, 1, 1, 1, 1, gl().RGBA, gl().UNSIGNED_BYTE, &one);
  EXPECT_TRUE(pixelNear(terravox_test::readPixels(framebuffer, 0, 0, 2, 2), 1, 1, {1, 2, 3, 4}));

  gl().bindFramebuffer(gl().FRAMEBUFFER, 0);
  gl().deleteFramebuffer(framebuffer);
  gl().deleteTexture(texture);
  EXPECT_EQ(drainErrors(), 0u);
}

TEST_F(GLObjectTest, ShadersCompileAndLinkAndBrokenOnesReportTheirLog) {
  const uint32_t vertex = compile(gl().VERTEX_SHADER, flatVertexShader);
  EXPECT_EQ(gl().getShaderParameter(vertex, gl().COMPILE_STATUS), 1);
  const uint32_t fragment = compile(gl().FRAGMENT_SHADER, flatFragmentShader);
  EXPECT_EQ(gl().getShaderParameter(fragment, gl().COMPILE_STATUS), 1);
  const uint32_t program = gl().createProgram();
  gl().attachShader(program, vertex);
  gl().attachShader(program, fragment);
  gl().linkProgram(program);
  EXPECT_EQ(gl().getProgramParameter(program, gl().LINK_STATUS), 1);

  // `x` is undeclared, so this compile fails.
  const uint32_t broken = compile(gl().FRAGMENT_SHADER, "#version 410\nout vec4 c;\nvoid main() { c = vec4(x); }\n");
  EXPECT_EQ(gl().getShaderParameter(broken, gl().COMPILE_STATUS), 0);
  const std::optional<std::string> log = gl().getShaderInfoLog(broken);
  ASSERT_TRUE(log.has_value());
  // `rfind` from position 0 returning 0 is a starts-with check.
  EXPECT_EQ(log->rfind("\nError compiling shader:\n", 0), 0u) << *log;
  EXPECT_NE(log->find("x"), std::string::npos) << *log;
  // A message from the compiler has to follow the prefix.
  EXPECT_GT(log->size(), std::string("\nError compiling shader:\n").size());

  // A program that links against a broken shader fails and reports the same prefix.
  const uint32_t failing = gl().createProgram();
  gl().attachShader(failing, vertex);
  gl().attachShader(failing, broken);
  gl().linkProgram(failing);
  EXPECT_EQ(gl().getProgramParameter(failing, gl().LINK_STATUS), 0);
  const std::optional<std::string> programLog = gl().getProgramInfoLog(failing);
  ASSERT_TRUE(programLog.has_value());
  EXPECT_EQ(programLog->rfind("\nError compiling shader:\n", 0), 0u) << *programLog;

  for (uint32_t shader : {vertex, fragment, broken}) gl().deleteShader(shader);
  gl().deleteProgram(program);
  gl().deleteProgram(failing);
  EXPECT_EQ(drainErrors(), 0u);
}

TEST_F(GLObjectTest, ActiveUniformsAndAttributesReportNameSizeAndType) {
  // 120 characters, more than the name the binding reports back.
  const std::string longName(120, 'u');
  const std::string vertexSource = R"(#version 410
in vec2 position;
in vec3 normal;
uniform mat4 modelMatrix;
uniform vec3 lights[4];
uniform float )" + longName + R"(;
out vec3 shade;
void main() {
  shade = normal + lights[3] + vec3()" +
                                   longName + R"();
  gl_Position = modelMatrix * vec4(position, 0.0, 1.0);
}
)";
  const std::string fragmentSource = R"(#version 410
uniform sampler2D map;
in vec3 shade;
out vec4 fragColor;
void main() { fragColor = texture(map, shade.xy); }
)";
  const uint32_t program = link(vertexSource, fragmentSource);

  std::vector<ActiveInfo> uniforms;
  for (int i = 0; i < gl().getProgramParameter(program, gl().ACTIVE_UNIFORMS); ++i) {
    uniforms.push_back(gl().getActiveUniform(program, i));
  }
  std::vector<ActiveInfo> attributes;
  for (int i = 0; i < gl().getProgramParameter(program, gl().ACTIVE_ATTRIBUTES); ++i) {
    attributes.push_back(gl().getActiveAttrib(program, i));
  }
  // GL does not fix the index order of active resources, so both lists are sorted before
  // comparing.
  const auto byName = [](const ActiveInfo& a, const ActiveInfo& b) { return a.name < b.name; };
  std::sort(uniforms.begin(), uniforms.end(), byName);
  std::sort(attributes.begin(), attributes.end(), byName);
  // The array uniform is reported under its first element's name with size 4, and the
  // 120-character name comes back as its first 98 characters.
  EXPECT_EQ(uniforms, (std::vector<ActiveInfo>{{"lights[0]", 4, GL_FLOAT_VEC3},
                                               {"map", 1, GL_SAMPLER_2D},
                                               {"modelMatrix", 1, GL_FLOAT_MAT4},
                                               {std::string(98, 'u'), 1, GL_FLOAT}}));
  EXPECT_EQ(attributes, (std::vector<ActiveInfo>{{"normal", 1, GL_FLOAT_VEC3}, {"position", 1, GL_FLOAT_VEC2}}));

  EXPECT_EQ(gl().getAttribLocation(program, "position"), 0);  // bound before linking
  EXPECT_EQ(gl().getAttribLocation(program, "missing"), -1);
  EXPECT_GE(gl().getUniformLocation(program, "lights[2]"), 0);
  EXPECT_EQ(gl().getUniformLocation(program, "missing"), -1);
  // Past the last active uniform GL writes nothing: an empty record.
  EXPECT_EQ(gl().getActiveUniform(program, 100), (ActiveInfo{"", 0, 0}));
  // The query past the last index raises a GL error, which is cleared here without being counted
  // as a failure.
  drainErrors();
  gl().deleteProgram(program);
}

TEST_F(GLObjectTest, DrawElementsFillsTheTriangleAndLeavesTheClearColourOutside) {
  TestFramebuffer target(16, 16);
  target.bind();
  const uint32_t program = link(flatVertexShader, flatFragmentShader);
  gl().useProgram(program);
  gl().uniform4f(gl().getUniformLocation(program, "color"), 1, 0, 0, 1);
  gl().clearColor(0, 0, 1, 1);
  gl().clear(gl().COLOR_BUFFER_BIT);
  // Two leading indices that the byte offset skips.
  drawIndexed(lowerLeft, {2, 2, 0, 1, 2}, 4);

  // In GL window coordinates the triangle covers pixel centres with x + y < 16; for (10,9) the sum
  // is 10.5 + 9.5 = 20, so that pixel keeps the clear colour.
  const Image image = target.read();
  EXPECT_TRUE(pixelNear(image, 2, 2, {255, 0, 0, 255}));
  EXPECT_TRUE(pixelNear(image, 5, 1, {255, 0, 0, 255}));
  EXPECT_TRUE(pixelNear(image, 13, 13, {0, 0, 255, 255}));
  EXPECT_TRUE(pixelNear(image, 10, 9, {0, 0, 255, 255}));
  writePngOnFailure(image, "triangle");
  gl().useProgram(0);
  gl().deleteProgram(program);
  EXPECT_EQ(drainErrors(), 0u);
}

TEST_F(GLObjectTest, StencilCallsReallyReachGL) {
  TestFramebuffer target(16, 16);
  target.bind();
  GLuint stencil = 0;
  // The depth-stencil attachment is made with system GL so that the binding's stencil calls can be
  // judged by their pixels.
  glGenRenderbuffers(1, &stencil);
  glBindRenderbuffer(GL_RENDERBUFFER, stencil);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, 16, 16);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil);
  ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));

  const uint32_t program = link(flatVertexShader, flatFragmentShader);
  gl().useProgram(program);
  const int color = gl().getUniformLocation(program, "color");
  gl().clearColor(0, 0, 0, 1);
  gl().clearStencil(0);
  gl().stencilMask(0xFF);
  gl().clear(gl().COLOR_BUFFER_BIT | gl().STENCIL_BUFFER_BIT);
  gl().enable(gl().STENCIL_TEST);
  // Mark the lower-left half in the stencil buffer without drawing colour...
  gl().stencilFunc(gl().ALWAYS, 1, 0xFF);
  // GL's own `GL_REPLACE` constant is passed straight to the binding.
  gl().stencilOp(gl().KEEP, gl().KEEP, GL_REPLACE);
  // With colour writes off, this draw only writes 1 into the stencil over the lower-left half.
  gl().colorMask(false, false, false, false);
  drawIndexed(lowerLeft, {0, 1, 2});
  // ...then fill everything outside the mark.
  gl().colorMask(true, true, true, true);
  gl().stencilFunc(gl().EQUAL, 0, 0xFF);
  gl().stencilOp(gl().KEEP, gl().KEEP, gl().KEEP);
  gl().uniform4f(color, 0, 1, 0, 1);
  drawIndexed(whole, {0, 1, 2});
  gl().disable(gl().STENCIL_TEST);

  const Image image = target.read();
  // (2,2) is inside the marked half and keeps the black clear colour; (13,13) is outside and turns
  // green.
  EXPECT_TRUE(pixelNear(image, 2, 2, {0, 0, 0, 255}));
  EXPECT_TRUE(pixelNear(image, 13, 13, {0, 255, 0, 255}));
  writePngOnFailure(image, "stencil");
  gl().useProgram(0);
  gl().deleteProgram(program);
  glDeleteRenderbuffers(1, &stencil);
  EXPECT_EQ(drainErrors(), 0u);
}

// Sampling a 1x1 texture of a legacy format and drawing its colour shows what the format stands for.
struct LegacyFormatCase {
  const char* label;
  // Used as both the internal format and the pixel format in `texImage2D`.
  int format;
  std::vector<int64_t> bytes;
  Rgba expected;
};

TEST_F(GLObjectTest, LegacyFormatsSampleAsTheyDidInOpenGLES) {
  // Luminance is copied into red, green and blue with alpha 255; luminance-alpha adds its second
  // byte as alpha; alpha alone samples as black with that alpha.
  const LegacyFormatCase cases[] = {
      {"luminance", OpenGLContextDesktop::LUMINANCE, {128}, {128, 128, 128, 255}},
      {"luminanceAlpha", OpenGLContextDesktop::LUMINANCE_ALPHA, {64, 200}, {64, 64, 64, 200}},
      {"alpha", OpenGLContextDesktop::ALPHA, {200}, {0, 0, 0, 200}},
  };
  TestFramebuffer target(4, 4);
  target.bind();
  const uint32_t program = link(flatVertexShader, textureFragmentShader);
  gl().useProgram(program);
  // Byte alignment, so the one- and two-byte rows are read without the default four-byte row
  // alignment.
  gl().pixelStorei(gl().UNPACK_ALIGNMENT, 1);
  for (const LegacyFormatCase& c : cases) {
    const Uint8Array bytes = Uint8Array::from(c.bytes);
    const uint32_t texture = gl().createTexture();
    gl().bindTexture(gl().TEXTURE_2D, texture);
    // With nearest filtering and no mipmaps requested, the single-level texture is complete and
    // can be sampled.
    gl().texParameteri(gl().TEXTURE_2D, gl().TEXTURE_MIN_FILTER, gl().NEAREST);
    gl().texImage2D(gl().TEXTURE_2D, 0, c.format, 1, 1, 0, c.format, gl().UNSIGNED_BYTE, &bytes);
    EXPECT_EQ(drainErrors(), 0u) << c.label;
    drawIndexed(whole, {0, 1, 2});
    const Image image = target.read();
    // Allows a difference of 1 per channel.
    EXPECT_TRUE(pixelNear(image, 1, 1, c.expected, 1)) << c.label;
    writePngOnFailure(image, c.label);
    gl().deleteTexture(texture);
  }
  gl().useProgram(0);
  gl().deleteProgram(program);
}

TEST_F(GLObjectTest, QueriesAnswerFromTheContext) {
  gl().viewport(1, 2, 30, 40);
  EXPECT_EQ(gl().getParameter(gl().VIEWPORT), platform::Value(platform::ValueList{1, 2, 30, 40}));
  gl().scissor(3, 4, 5, 6);
  EXPECT_EQ(gl().getParameter(gl().SCISSOR_BOX), platform::Value(platform::ValueList{3, 4, 5, 6}));
  GLint maxTextureSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
  // Compared with GL's own answer, not a fixed number.
  EXPECT_EQ(gl().getParameter(gl().MAX_TEXTURE_SIZE).asInt(), maxTextureSize);
  EXPECT_GE(gl().getParameter(gl().MAX_SAMPLES).asInt(), 1);
  EXPECT_GE(gl().getParameter(gl().MAX_TEXTURE_MAX_ANISOTROPY_EXT).asDouble(), 1.0);

  // The list must be non-empty, and any other name returns the same list.
  const std::vector<std::string> extensions = gl().getExtension("EXT_color_buffer_float");
  EXPECT_FALSE(extensions.empty());
  EXPECT_EQ(gl().getExtension("anything else"), extensions);

  // The WebGL pixel-store names never reach GL, so they leave no error behind.
  gl().pixelStorei(gl().UNPACK_FLIP_Y_WEBGL, 1);
  gl().pixelStorei(gl().UNPACK_PREMULTIPLY_ALPHA_WEBGL, 0);
  EXPECT_EQ(gl().getError(), 0);
  gl().enable(12345);
  // 12345 is no capability GL knows, so GL's `INVALID_ENUM` comes back through the binding's
  // `getError`.
  EXPECT_EQ(gl().getError(), GL_INVALID_ENUM);
}

}  // namespace
}  // namespace terravox_gl
