// The test's own GL calls (the reference) come straight from the system's libOpenGL.
#define GL_GLEXT_PROTOTYPES
#include <GL/glcorearb.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "support/GLTest.h"
#include "support/Image.h"
#include "terravox/engine/core/BufferGeometry.h"
#include "terravox/engine/core/Float32BufferAttribute.h"
#include "terravox/engine/core/Uint32BufferAttribute.h"
#include "terravox/engine/materials/MeshBasicMaterial.h"
#include "terravox/engine/math/Vector2.h"
#include "terravox/engine/objects/Mesh.h"
#include "terravox/engine/renderers/webgl/MorphUniformSetter.h"
#include "terravox/engine/renderers/webgl/WebGLAttributes.h"
#include "terravox/engine/renderers/webgl/WebGLBindingStates.h"
#include "terravox/engine/renderers/webgl/WebGLCapabilities.h"
#include "terravox/engine/renderers/webgl/WebGLExtensions.h"
#include "terravox/engine/renderers/webgl/WebGLGeometries.h"
#include "terravox/engine/renderers/webgl/WebGLInfo.h"
#include "terravox/engine/renderers/webgl/WebGLMorphtargets.h"
#include "terravox/engine/renderers/webgl/WebGLProperties.h"
#include "terravox/engine/renderers/webgl/WebGLState.h"
#include "terravox/engine/renderers/webgl/WebGLTextures.h"
#include "terravox/engine/renderers/webgl/WebGLUtils.h"
#include "terravox/engine/textures/Texture.h"
#include "terravox_gl/native_array/Float32Array.h"
#include "terravox_gl/native_array/Uint32Array.h"

namespace terravox::engine {
namespace {

using terravox_test::Image;
using terravox_test::pixelNear;
using terravox_test::TestFramebuffer;
using terravox_test::writePngOnFailure;

// A program of the test's own: clip-space positions, and a colour chosen by an unsigned integer per vertex
// (0 red, 1 green, 2 blue, anything else white).
const char* const kVertexShader = R"(#version 410
in vec3 position;
in uint colorIndex;
flat out uint vColorIndex;
void main() {
  vColorIndex = colorIndex;
  gl_Position = vec4(position, 1.0);
}
)";

const char* const kFragmentShader = R"(#version 410
flat in uint vColorIndex;
out vec4 fragColor;
void main() {
  if (vColorIndex == 0u) fragColor = vec4(1.0, 0.0, 0.0, 1.0);
  else if (vColorIndex == 1u) fragColor = vec4(0.0, 1.0, 0.0, 1.0);
  else if (vColorIndex == 2u) fragColor = vec4(0.0, 0.0, 1.0, 1.0);
  else fragColor = vec4(1.0);
}
)";

// Only the compile status is checked, with EXPECT so SetUp still goes on to link. The caller owns
// the returned shader.
GLuint compile(GLenum type, const char* source) {
  const GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint status = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
  EXPECT_EQ(status, GL_TRUE);
  return shader;
}

// SetUp builds the managers in dependency order, because each constructor takes the earlier ones
// by reference. It then links the test's own program and records its attribute locations and types
// for setup. TearDown disposes the geometry before deleting the program and handing over to the
// base teardown.
class BindingStatesGLTest : public terravox_test::GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    extensions = std::make_unique<WebGLExtensions>(gl());
    capabilities = std::make_unique<WebGLCapabilities>(gl(), *extensions, platform::ValueMap{});
    info = std::make_unique<WebGLInfo>(gl());
    attributes = std::make_unique<WebGLAttributes>(gl(), *capabilities);
    bindingStates = std::make_unique<WebGLBindingStates>(gl(), *extensions, *attributes, *capabilities);
    geometries = std::make_unique<WebGLGeometries>(gl(), *attributes, *info, *bindingStates);

    const GLuint vertex = compile(GL_VERTEX_SHADER, kVertexShader);
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // Attached shaders may be deleted once linked, because GL keeps them until the program itself
    // is deleted.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    ASSERT_EQ(linked, GL_TRUE);
    programAttributes.set("position", {glGetAttribLocation(program, "position"), 1, GL_FLOAT_VEC3});
    // colorIndex is registered as GL_UNSIGNED_INT, the type the first test relies on to reach the
    // shader as an integer and not as float bits.
    programAttributes.set("colorIndex", {glGetAttribLocation(program, "colorIndex"), 1, GL_UNSIGNED_INT});
  }

  void TearDown() override {
    geometry->dispose();
    glBindVertexArray(0);
    glUseProgram(0);
    glDeleteProgram(program);
    GLTest::TearDown();
  }

  // A triangle over the middle of the target, every vertex with the same colour index.
  void makeTriangle(uint32_t colorIndex) {
    // Clip-space vertices (-0.5,-0.5), (0.5,-0.5) and (0,0.5). On the 32×32 target they cover
    // pixel (16,14) and leave the corners black. get is called before update, so the geometry is
    // registered before its attributes are uploaded.
    geometry->setAttribute("position", std::make_shared<Float32BufferAttribute>(
                                           terravox_gl::Float32Array::from({-0.5, -0.5, 0, 0.5, -0.5, 0, 0, 0.5, 0}), 3));
    geometry->setAttribute("colorIndex", std::make_shared<Uint32BufferAttribute>(
                                             terravox_gl::Uint32Array::from({colorIndex, colorIndex, colorIndex}), 1));
    geometries->get(*geometry);
    geometries->update(*geometry);
  }

  // Clears a fresh 32×32 target to opaque black, binds the vertex arrays through setup for this
  // program and geometry, draws three vertices, and reads the target back while it is still alive.
  Image draw() {
    TestFramebuffer target(32, 32);
    target.bind();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(program);
    bindingStates->setup(material, program, programAttributes, *geometry, nullptr);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    return target.read();
  }

  std::unique_ptr<WebGLExtensions> extensions;
  std::unique_ptr<WebGLCapabilities> capabilities;
  std::unique_ptr<WebGLInfo> info;
  std::unique_ptr<WebGLAttributes> attributes;
  std::unique_ptr<WebGLBindingStates> bindingStates;
  std::unique_ptr<WebGLGeometries> geometries;
  GLuint program = 0;
  WebGLBindingStates::ProgramAttributes programAttributes;
  MeshBasicMaterial material;
  std::shared_ptr<BufferGeometry> geometry = std::make_shared<BufferGeometry>();
};

TEST_F(BindingStatesGLTest, ATriangleDrawnThroughItsVertexArrayTakesItsIntegerColour) {
  // Index 2 read as a float pointer would reach the shader as the bits of 2.0, not 2.
  makeTriangle(2);
  const Image image = draw();
  // Blue means index 2 arrived as an integer. (1,1) and (30,30) lie outside the triangle and keep
  // the clear colour.
  EXPECT_TRUE(pixelNear(image, 16, 14, {0, 0, 255, 255}));
  EXPECT_TRUE(pixelNear(image, 1, 1, {0, 0, 0, 255}));
  EXPECT_TRUE(pixelNear(image, 30, 30, {0, 0, 0, 255}));
  EXPECT_EQ(drainErrors(), 0u);
  writePngOnFailure(image, "integer_colour");

  // A second draw reuses the vertex array as it is.
  const Image again = draw();
  EXPECT_TRUE(pixelNear(again, 16, 14, {0, 0, 255, 255}));
}

// Replaces both arrays with six vertices. The added triangle (0.8,0.8), (1,0.8), (1,1) has index
// 0, which is red. Green at (16,14) shows the first three vertices now read index 1, and red at
// (31,30) shows the longer buffers reached GL.
TEST_F(BindingStatesGLTest, AGrownArrayIsUploadedWhole) {
  makeTriangle(1);
  // Two more vertices: a second triangle in the top-right corner.
  static_cast<terravox_gl::Float32Array&>(geometry->getAttribute("position")->array()) = terravox_gl::Float32Array::from(
      {-0.5, -0.5, 0, 0.5, -0.5, 0, 0, 0.5, 0, 0.8, 0.8, 0, 1, 0.8, 0, 1, 1, 0});
  static_cast<terravox_gl::Uint32Array&>(geometry->getAttribute("colorIndex")->array()) =
      terravox_gl::Uint32Array::from({1, 1, 1, 0, 0, 0});
  // Both attributes are flagged, so the following update treats them as changed.
  geometry->getAttribute("position")->setNeedsUpdate(true);
  geometry->getAttribute("colorIndex")->setNeedsUpdate(true);
  geometries->update(*geometry);
  EXPECT_EQ(drainErrors(), 0u);

  TestFramebuffer target(32, 32);
  target.bind();
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glUseProgram(program);
  bindingStates->setup(material, program, programAttributes, *geometry, nullptr);
  glDrawArrays(GL_TRIANGLES, 0, 6);
  const Image image = target.read();
  EXPECT_TRUE(pixelNear(image, 16, 14, {0, 255, 0, 255}));
  EXPECT_TRUE(pixelNear(image, 31, 30, {255, 0, 0, 255}));
  EXPECT_EQ(drainErrors(), 0u);
  writePngOnFailure(image, "grown_array");
}

// Binds the morph texture on a unit from the texture manager; the other uniforms are of no interest here.
class TextureOnlySetter : public MorphUniformSetter {
 public:
  void setFloat(const std::string&, double) override {}
  void setFloatList(const std::string&, std::span<const double>) override {}
  void setVector2(const std::string&, const Vector2&) override {}
  void setTexture(const std::string&, Texture& value, WebGLTextures& textures) override {
    textures.setTexture2DArray(value, textures.allocateTextureUnit());
    texture = &value;
  }
  Texture* texture = nullptr;
};

// Three morph targets over five vertices. Target i moves every vertex j to (i, j, 0.5) with normal
// (0, 0, -1). The test reads the texture back and checks the layer of target 2.
TEST_F(BindingStatesGLTest, AMorphLayerReadBackHoldsEachVertexAtItsTexel) {
  WebGLState state(gl(), *capabilities);
  WebGLUtils utils(gl(), *extensions, *capabilities);
  WebGLProperties properties;
  WebGLTextures textures(gl(), *extensions, state, properties, *capabilities, utils, *info);
  WebGLMorphtargets morphtargets(gl(), *capabilities, textures);

  constexpr size_t kVertices = 5;
  geometry->setAttribute("position", std::make_shared<Float32BufferAttribute>(terravox_gl::Float32Array(kVertices * 3), 3));
  std::vector<std::shared_ptr<BaseBufferAttribute>> positions;
  std::vector<std::shared_ptr<BaseBufferAttribute>> normals;
  for (int i = 0; i < 3; ++i) {
    terravox_gl::Float32Array position(kVertices * 3);
    terravox_gl::Float32Array normal(kVertices * 3);
    for (size_t j = 0; j < kVertices; ++j) {
      position.setNumberAt(j * 3, i);
      position.setNumberAt(j * 3 + 1, static_cast<double>(j));
      position.setNumberAt(j * 3 + 2, 0.5);
      normal.setNumberAt(j * 3 + 2, -1);
    }
    positions.push_back(std::make_shared<Float32BufferAttribute>(std::move(position), 3));
    normals.push_back(std::make_shared<Float32BufferAttribute>(std::move(normal), 3));
  }
  geometry->morphAttributes.set("position", positions);
  geometry->morphAttributes.set("normal", normals);
  Mesh mesh;
  // Only the third target has a non-zero influence.
  mesh.morphTargetInfluences = std::vector<double>{0, 0, 1};
  TextureOnlySetter setter;
  morphtargets.update(mesh, *geometry, setter);
  ASSERT_NE(setter.texture, nullptr);
  // Asserted before use, because an empty optional would mean no GL texture was created for it.
  const std::optional<uint32_t> name = textures.glTexture(*setter.texture);
  ASSERT_TRUE(name.has_value());

  // Two texels per vertex (position, normal), ten wide, three layers.
  std::vector<float> texels(10 * 1 * 3 * 4, -7.0f);
  // Reads level 0 of all three layers into texels. The buffer was pre-filled with -7, so a texel
  // left unwritten would not match.
  glBindTexture(GL_TEXTURE_2D_ARRAY, *name);
  glGetTexImage(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA, GL_FLOAT, texels.data());
  glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
  EXPECT_EQ(drainErrors(), 0u);
  // Layer 2 starts 2×10×4 = 80 floats in. Vertex j's two texels follow at 80 + 8j, so vertex 3
  // sits at floats 104 to 111.
  const size_t layer = 2 * 10 * 4;
  for (size_t j = 0; j < kVertices; ++j) {
    SCOPED_TRACE(j);
    const size_t at = layer + j * 2 * 4;
    // Eight floats per vertex: the position texel (2, j, 0.5, 0), where 2 is the target index used
    // as x, then the normal texel (0, 0, -1, 0).
    EXPECT_EQ(std::vector<float>(texels.begin() + at, texels.begin() + at + 8),
              (std::vector<float>{2, static_cast<float>(j), 0.5f, 0, 0, 0, -1, 0}));
  }
  // The geometry's dispose takes the texture and its GL texture with it.
  geometry->dispose();
  // After dispose, the name no longer refers to a texture.
  EXPECT_EQ(glIsTexture(*name), GL_FALSE);
  // emptyTexture yields the state's placeholder for each target, and the test deletes those with
  // its own GL call.
  const uint32_t placeholders[] = {state.emptyTexture(GL_TEXTURE_2D), state.emptyTexture(GL_TEXTURE_CUBE_MAP)};
  glDeleteTextures(2, placeholders);
}

}  // namespace
}  // namespace terravox::engine
