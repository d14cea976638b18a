// The test's own GL calls (the reference) come straight from the system's libOpenGL.
#define GL_GLEXT_PROTOTYPES
#include <GL/glcorearb.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ProgramsGLTest.h"
#include "platform/Console.h"
#include "support/GLTest.h"
#include "support/Image.h"
#include "terravox/engine/renderers/Renderer.h"
#include "terravox/engine/renderers/shaders/UniformRecord.h"
#include "terravox/engine/renderers/webgl/WebGLCapabilities.h"
#include "terravox/engine/renderers/webgl/WebGLClipping.h"
#include "terravox/engine/renderers/webgl/WebGLCubeMaps.h"
#include "terravox/engine/renderers/webgl/WebGLCubeUVMaps.h"
#include "terravox/engine/renderers/webgl/WebGLExtensions.h"
#include "terravox/engine/renderers/webgl/WebGLProgram.h"
#include "terravox/engine/renderers/webgl/WebGLPrograms.h"
#include "terravox/engine/renderers/webgl/WebGLProperties.h"
#include "terravox/engine/renderers/webgl/WebGLUniforms.h"

namespace terravox::engine {
namespace {

using terravox_test::Image;
using terravox_test::pixelNear;
using webgl_test::customParameters;

// A triangle covering the viewport, placed from the vertex index alone.
const char* const kFullScreenVertex = R"(
void main() {
	vec2 corner = vec2( float( ( gl_VertexID & 1 ) * 4 - 1 ), float( ( gl_VertexID & 2 ) * 2 - 1 ) );
	gl_Position = vec4( corner, 0.0, 1.0 );
}
)";

// Uses the real GL context, programs manager and renderer set up by ProgramsGLTest.
class WebGLProgramGLTest : public webgl_test::ProgramsGLTest {};

TEST_F(WebGLProgramGLTest, BrokenOrUnlinkablePairsPrintOnceAreDeletedAndAreNotBuiltAgain) {
  struct Case {
    const char* name;
    const char* vertex;
    const char* fragment;
    const char* messageStart;
  };
  // The first pair fails to compile on an undeclared name. The second compiles but fails to link,
  // because declaredOnly is declared and never defined.
  const Case cases[] = {
      {"compile failure", "void main() { gl_Position = undeclared; }", "void main() { gl_FragColor = vec4( 1.0 ); }",
       " WebGLShader comile error.... _status: 0 "},
      {"link failure", kFullScreenVertex,
       "vec3 declaredOnly( void );\nvoid main() { gl_FragColor = vec4( declaredOnly(), 1.0 ); }",
       "ENGINE.WebGLProgram: shader error: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh capture, so it sees only its own messages.
    platform::Console::Capture capture;
    const auto parameters = customParameters(c.vertex, c.fragment);
    // Distinct keys keep the two failures in separate cache entries.
    const std::string key = std::string("broken ") + c.name;
    std::shared_ptr<WebGLProgram> program;
    // Building a broken pair must not throw; the failure shows only as an unusable program and one
    // printed line.
    ASSERT_NO_THROW(program = programs->acquireProgram(parameters, key));
    EXPECT_FALSE(program->usable());
    EXPECT_FALSE(program->program);
    ASSERT_EQ(capture.lines().size(), 1u) << capture.text();
    // rfind with position 0 can only match at the start, so this is a prefix check.
    EXPECT_EQ(capture.lines()[0].rfind(c.messageStart, 0), 0u) << capture.lines()[0];
    // Asking again returns the cached failed program without compiling it again or printing a
    // second message.
    EXPECT_EQ(programs->acquireProgram(parameters, key), program);
    EXPECT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(drainErrors(), 0u);
  }
}

TEST_F(WebGLProgramGLTest, AttributeZeroAndMatrixAttributeSizesComeFromTheLinkedProgram) {
  const char* vertex = R"(
attribute float weight;
attribute mat4 instanceTransform;
void main() {
	gl_Position = instanceTransform * vec4( position * weight, 1.0 );
}
)";
  // position is used here without a declaration, so this compiles only if the generated prefix
  // supplies it.
  auto parameters = customParameters(vertex, "void main() { gl_FragColor = vec4( 1.0 ); }");
  // Binding happens before linking, so the linked program must report weight at location 0.
  parameters->index0AttributeName = "weight";
  WebGLProgram program(*renderer, "attributes", parameters, nullptr);
  ASSERT_TRUE(program.usable());
  EXPECT_EQ(glGetAttribLocation(*program.program, "weight"), 0);
  const auto& attributes = program.getAttributes();
  ASSERT_NE(attributes.find("instanceTransform"), nullptr);
  // A mat4 attribute spans four locations, so its locationSize is 4, while position takes one.
  EXPECT_EQ(attributes.find("instanceTransform")->locationSize, 4);
  EXPECT_EQ(attributes.find("weight")->location, 0);
  EXPECT_EQ(attributes.find("position")->locationSize, 1);
  program.destroy();
  EXPECT_EQ(drainErrors(), 0u);
}

TEST_F(WebGLProgramGLTest, LightColoursSetThroughTheTreeReachTheFragmentColour) {
  const char* fragment = R"(
struct DirectionalLight {
	vec3 direction;
	vec3 color;
};
#if NUM_DIR_LIGHTS > 0
uniform DirectionalLight directionalLights[ NUM_DIR_LIGHTS ];
#endif
void main() {
	vec3 total = vec3( 0.0 );
	#pragma unroll_loop_start
	for ( int i = 0; i < NUM_DIR_LIGHTS; i ++ ) {
		if ( directionalLights[ i ].direction.z >= 0.0 ) { total += directionalLights[ i ].color; }
	}
	#pragma unroll_loop_end
	gl_FragColor = linearToOutputTexel( vec4( total, 1.0 ) );
}
)";
  auto parameters = customParameters(kFullScreenVertex, fragment);
  // Becomes NUM_DIR_LIGHTS 2, so the array has two elements and the marked loop unrolls for i = 0
  // and 1.
  parameters->numDirLights = 2;
  WebGLProgram program(*renderer, "lights", parameters, nullptr);
  ASSERT_TRUE(program.usable()) << program.fragmentShader;

  terravox_test::TestFramebuffer target(4, 4);
  target.bind();
  GLuint vertexArray = 0;
  // Core profile GL rejects draws with no vertex array bound, even though this shader reads no
  // attributes.
  glGenVertexArrays(1, &vertexArray);
  glBindVertexArray(vertexArray);
  gl().useProgram(*program.program);

  auto lights = std::make_shared<UniformList>();
  lights->push_back(
      std::make_shared<UniformRecord>(UniformRecord{{"direction", Vector3(0, 0, 1)}, {"color", Color(0.2, 0.0, 0.4)}}));
  lights->push_back(
      std::make_shared<UniformRecord>(UniformRecord{{"direction", Vector3(0, 0, 1)}, {"color", Color(0.4, 0.6, 0.2)}}));
  WebGLUniforms* uniforms = program.getUniforms();
  ASSERT_NE(uniforms, nullptr);
  // Each record is set through the uniform tree into directionalLights[i].direction and .color.
  uniforms->setValue("directionalLights", UniformValue(lights));
  // Both directions have z = 1, which passes the z ≥ 0 test, so the colours add to (0.2+0.4,
  // 0.0+0.6, 0.4+0.2): 0.6 in every channel.
  glDrawArrays(GL_TRIANGLES, 0, 3);

  const Image image = target.read();
  // 8-bit output of 0.6, 0.6, 0.6: one step of rounding either way.
  EXPECT_TRUE(pixelNear(image, 2, 2, {153, 153, 153, 255}, 1)) << terravox_test::writePngOnFailure(image, "lights");
  EXPECT_EQ(drainErrors(), 0u);
  // Unbinds before deleting and destroys the program last, so none of this test's objects stays
  // bound in the shared context.
  glBindVertexArray(0);
  glDeleteVertexArrays(1, &vertexArray);
  program.destroy();
}

}  // namespace
}  // namespace terravox::engine
