// The pairs that draw skinned, morphed and shadowed meshes, assembled as the renderer assembles them over every
// combination of skinning, morph kinds and shadow settings, compiled and linked on the headless context, and the
// same sources checked by glslangValidator as GLSL 4.10 core.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GeometryManagers.h"
#include "GlslValidator.h"
#include "ProgramsGLTest.h"
#include "terravox/engine/materials/MeshBasicMaterial.h"
#include "terravox/engine/materials/MeshDepthMaterial.h"
#include "terravox/engine/materials/MeshDistanceMaterial.h"
#include "terravox/engine/materials/MeshPhongMaterial.h"
#include "terravox/engine/materials/MeshPhysicalMaterial.h"
#include "terravox/engine/materials/ShaderMaterial.h"
#include "terravox/engine/objects/Mesh.h"
#include "terravox/engine/objects/SkinnedMesh.h"
#include "terravox/engine/renderers/webgl/WebGLParameters.h"
#include "terravox/engine/renderers/webgl/WebGLProgram.h"
#include "terravox/engine/scenes/Scene.h"

namespace terravox::engine {
namespace {

class DeformationShadowProgramsGLTest : public webgl_test::ProgramsGLTest {};

// A lit shader material made of the deformation and shadow chunks alone: it reads every shadow kind whatever the
// lighting shaders of the library do.
const char* const kShadowedVertex = R"(
#include <common>
#include <morphtarget_pars_vertex>
#include <skinning_pars_vertex>
#include <shadowmap_pars_vertex>
void main() {
	#include <skinbase_vertex>
	#include <beginnormal_vertex>
	#include <morphnormal_vertex>
	#include <skinnormal_vertex>
	#include <defaultnormal_vertex>
	#include <begin_vertex>
	#include <morphtarget_vertex>
	#include <skinning_vertex>
	#include <project_vertex>
	#include <worldpos_vertex>
	#include <shadowmap_vertex>
}
)";

const char* const kShadowedFragment = R"(
uniform bool receiveShadow;
#include <common>
#include <packing>
#include <shadowmap_pars_fragment>
#include <shadowmask_pars_fragment>
void main() {
	gl_FragColor = vec4( vec3( getShadowMask() ), 1.0 );
}
)";

// Three vertices with every attribute a deformed, lit mesh may read, and `morphKinds` of the position, normal and
// colour morph targets (in that order), two targets each.
std::shared_ptr<BufferGeometry> triangle(int morphKinds) {
  auto geometry = std::make_shared<BufferGeometry>();
  geometry->setAttribute("position", webgl_test::floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, 3));
  geometry->setAttribute("normal", webgl_test::floats({0, 0, 1, 0, 0, 1, 0, 0, 1}, 3));
  geometry->setAttribute("uv", webgl_test::floats({0, 0, 1, 0, 0, 1}, 2));
  geometry->setAttribute("color", webgl_test::floats(std::vector<double>(9, 1.0), 3));
  geometry->setAttribute("skinIndex", webgl_test::floats(std::vector<double>(12, 0.0), 4));
  geometry->setAttribute("skinWeight", webgl_test::floats({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, 4));
  const char* kinds[] = {"position", "normal", "color"};
  for (int k = 0; k < morphKinds; ++k) {
    geometry->morphAttributes.set(kinds[k], {webgl_test::floats(std::vector<double>(9, 0.1), 3),
                                             webgl_test::floats(std::vector<double>(9, 0.2), 3)});
  }
  return geometry;
}

TEST_F(DeformationShadowProgramsGLTest, EveryPairLinksWithSkinningMorphsAndShadows) {
  ASSERT_TRUE(webgl_test::haveGlslangValidator()) << "glslangValidator is missing";

  using MaterialMaker = std::function<std::shared_ptr<Material>()>;
  const std::vector<std::pair<std::string, MaterialMaker>> kinds = {
      {"depth",
       [] {
         auto m = std::make_shared<MeshDepthMaterial>();
         m->depthPacking = 3201;
         return m;
       }},
      {"distance", [] { return std::make_shared<MeshDistanceMaterial>(); }},
      {"basic", [] { return std::make_shared<MeshBasicMaterial>(); }},
      {"phong", [] { return std::make_shared<MeshPhongMaterial>(); }},
      {"physical", [] { return std::make_shared<MeshPhysicalMaterial>(); }},
      {"shadow mask",
       [] {
         auto m = std::make_shared<ShaderMaterial>();
         m->vertexShader = kShadowedVertex;
         m->fragmentShader = kShadowedFragment;
         m->lights = true;
         return m;
       }},
  };
  struct Deformation {
    bool skinned;
    int morphKinds;
  };
  struct Shadows {
    const char* name;
    bool enabled;
    int type;
  };
  const Shadows off = {"shadows off", false, 1};
  const Shadows pcf = {"PCF shadows", true, 1};
  std::vector<std::tuple<Deformation, Shadows>> cases;
  // Every deformation with shadows off and with the shadow type in use; every shadow type with everything on.
  for (const bool skinned : {false, true}) {
    for (int morphKinds = 0; morphKinds <= 3; ++morphKinds) {
      cases.emplace_back(Deformation{skinned, morphKinds}, off);
      cases.emplace_back(Deformation{skinned, morphKinds}, pcf);
    }
  }
  for (const Shadows& shadows : {Shadows{"basic shadows", true, 0}, Shadows{"PCF soft shadows", true, 2},
                                 Shadows{"variance shadows", true, 3}}) {
    cases.emplace_back(Deformation{true, 3}, shadows);
  }

  // One light of each kind, each casting.
  WebGLPrograms::LightCounts lights;
  lights.directional = lights.point = lights.spot = 1;
  lights.directionalShadowMap = lights.pointShadowMap = lights.spotShadowMap = 1;

  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& [kindName, make] : kinds) {
    for (const auto& [deformation, shadows] : cases) {
      SCOPED_TRACE(kindName + (deformation.skinned ? ", skinned" : "") + ", " +
                   std::to_string(deformation.morphKinds) + " morph kinds, " + shadows.name);
      renderer->shadowsEnabled = shadows.enabled;
      renderer->shadowType = shadows.type;
      auto material = make();
      material->vertexColors = deformation.morphKinds == 3;
      auto geometry = triangle(deformation.morphKinds);
      std::shared_ptr<Mesh> mesh = deformation.skinned ? std::make_shared<SkinnedMesh>(geometry, material)
                                                       : std::make_shared<Mesh>(geometry, material);
      Scene scene;
      auto parameters = programs->getParameters(*material, lights, 3, &scene, *mesh);
      acquireAndCollect(parameters, files);
    }
  }
  EXPECT_EQ(webgl_test::validateGlsl(files), 0);
}

}  // namespace
}  // namespace terravox::engine
