// What the renderer sends for a skinned mesh on the recording gl object: the bind matrices and the skeleton's bone
// texture, made once, or a message when the GPU cannot read float textures in vertex shaders.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GeometryManagers.h"
#include "platform/Console.h"
#include "support/RecordingGl.h"
#include "terravox/engine/cameras/PerspectiveCamera.h"
#include "terravox/engine/materials/MeshBasicMaterial.h"
#include "terravox/engine/objects/Bone.h"
#include "terravox/engine/objects/Skeleton.h"
#include "terravox/engine/objects/SkinnedMesh.h"
#include "terravox/engine/renderers/WebGLRenderer.h"
#include "terravox/engine/scenes/Scene.h"
#include "terravox/engine/textures/DataTexture.h"

namespace terravox::engine {
namespace {

using GL = terravox_gl::OpenGLContextDesktop;
// GL_FLOAT_VEC3, GL_SAMPLER_2D and GL_INT, as the program reports them.
constexpr int kFloatVec3 = 35665;
constexpr int kSampler2D = 35678;
constexpr int kInt = 5124;
// Uniform locations the recording gl hands back for the four skinning uniforms, so each upload can
// be found by its first argument: 1 and 2 for the two bind matrices, 4 for the texture size.
enum Location { kBindMatrix = 1, kBindMatrixInverse, kBoneTexture, kBoneTextureSize };

// Two cases, one GPU with vertex texture units and one with none; both render the same one-bone
// mesh twice, so the test can see what is made once and what is sent again.
TEST(SkinnedDrawTest, BindMatricesAndTheBoneTextureReachTheProgramWhenVertexTexturesExist) {
  struct Case {
    const char* name;
    // Reported as MAX_VERTEX_TEXTURE_IMAGE_UNITS; zero stands for a GPU whose vertex shaders
    // cannot sample textures.
    int vertexTextureUnits;
    bool boneTexture;
    // Console lines expected once adjacent repeats are removed.
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"vertex textures", 16, true, {}},
      {"no vertex textures",
       0,
       false,
       {"ENGINE.WebGLRenderer: SkinnedMesh can only be used with WebGL 2. With WebGL 1 OES_texture_float and "
        "vertex textures support is required."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new recording gl and renderer per case, so neither calls nor cached textures carry over
    // from the other case.
    terravox_test::RecordingGl gl;
    gl.parameters[GL::MAX_VERTEX_TEXTURE_IMAGE_UNITS] = c.vertexTextureUnits;
    // The program reports these uniforms as active, which is what lets the renderer look them up
    // and upload them; the bone texture is a sampler and its size an int.
    gl.activeUniforms = {{"bindMatrix", 1, GL::FLOAT_MAT4},
                         {"bindMatrixInverse", 1, GL::FLOAT_MAT4},
                         {"boneTexture", 1, kSampler2D},
                         {"boneTextureSize", 1, kInt}};
    gl.uniformLocations = {
        {"bindMatrix", kBindMatrix}, {"bindMatrixInverse", kBindMatrixInverse},
        {"boneTexture", kBoneTexture}, {"boneTextureSize", kBoneTextureSize}};
    gl.activeAttributes = {{"position", 1, kFloatVec3}};
    gl.attribLocations = {{"position", 0}};
    WebGLRenderer renderer(gl, platform::ValueMap{{"width", 64}, {"height", 64}});

    auto geometry = std::make_shared<BufferGeometry>();
    geometry->setAttribute("position", webgl_test::floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, 3));
    // Three vertices with four influences each, 12 indices in all, every one naming bone 0.
    geometry->setAttribute("skinIndex", webgl_test::floats(std::vector<double>(12, 0.0), 4));
    // Each vertex gives its first influence a weight of 1, so every vertex follows bone 0 alone.
    geometry->setAttribute("skinWeight", webgl_test::floats({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, 4));
    auto mesh = std::make_shared<SkinnedMesh>(geometry, std::make_shared<MeshBasicMaterial>());
    auto bone = std::make_shared<Bone>();
    // The bone is a child of the mesh, so its world matrix moves with the mesh's translation.
    mesh->add(bone);
    mesh->position.set(0, 0, -3);
    auto scene = std::make_shared<Scene>();
    scene->add(mesh);
    // World matrices must be current before bind, because the bind matrix is taken from
    // mesh->matrixWorld.
    scene->updateMatrixWorld();
    // Bound where the mesh stands: the bind matrix is its world matrix, with a translation by -3 along z.
    mesh->bind(std::make_shared<Skeleton>(std::vector<std::shared_ptr<Bone>>{bone}), mesh->matrixWorld);
    auto camera = std::make_shared<PerspectiveCamera>(50, 1, 0.1, 100);

    // Capture starts before the first render, so a warning printed while drawing is kept.
    platform::Console::Capture console;
    gl.clearCalls();
    renderer.render(scene, camera);
    // Kept between the two renders so the second can be checked to reuse it rather than make
    // another.
    const std::shared_ptr<DataTexture> made = mesh->skeleton->boneTexture;
    renderer.render(scene, camera);

    EXPECT_EQ(made != nullptr, c.boneTexture);
    // Same pointer after the second frame: made once with vertex textures, still null without
    // them.
    EXPECT_EQ(mesh->skeleton->boneTexture, made);
    std::vector<std::string> bindMatrices;
    // Locations 1 and 2 are bindMatrix and bindMatrixInverse; every other 4 x 4 upload, such as
    // the camera matrices, is left out.
    for (const std::string& call : gl.callTexts("uniformMatrix4fv")) {
      if (call.starts_with("uniformMatrix4fv(1,") || call.starts_with("uniformMatrix4fv(2,")) {
        bindMatrices.push_back(call);
      }
    }
    // Two calls over two frames in both cases: each bind matrix is sent once, and the unchanged
    // values are not sent again in the second render.
    ASSERT_EQ(bindMatrices.size(), 2u);
    // Matrices go out column by column, so the last four numbers are the translation column: (0,
    // 0, -3, 1) for the mesh at z = -3.
    EXPECT_NE(bindMatrices[0].find("0.0, 0.0, -3.0, 1.0]"), std::string::npos) << bindMatrices[0];
    // The inverse undoes that translation, so its last column is (0, 0, 3, 1).
    EXPECT_NE(bindMatrices[1].find("0.0, 0.0, 3.0, 1.0]"), std::string::npos) << bindMatrices[1];
    // A 4 x 4 float RGBA texture (one bone, four texels) with its size, on the draws that may read it.
    const std::vector<std::string> sizes = gl.callTexts("uniform1i");
    // Location 4 is boneTextureSize, with the texture's side of 4.
    const bool sizeSent = std::find(sizes.begin(), sizes.end(), "uniform1i(4, 4)") != sizes.end();
    EXPECT_EQ(sizeSent, c.boneTexture);
    const std::vector<std::string> storage = gl.callTexts("texStorage2D");
    // Exactly one storage allocation for the 4 x 4 texture across both renders, and none when
    // vertex textures are missing.
    EXPECT_EQ(std::count(storage.begin(), storage.end(), "texStorage2D(3553, 1, 34836, 4, 4)"), c.boneTexture ? 1 : 0);
    std::vector<std::string> messages = console.lines();
    // std::unique drops only repeats that sit next to each other, so the warning counts once
    // however many draws print it.
    messages.erase(std::unique(messages.begin(), messages.end()), messages.end());
    EXPECT_EQ(messages, c.messages);
  }
}

}  // namespace
}  // namespace terravox::engine
