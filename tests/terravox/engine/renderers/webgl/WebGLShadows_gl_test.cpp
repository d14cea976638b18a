// Shadows drawn by the renderer on the headless context: the shadow pass fills each light's map and a receiving
// shader material reads it through the shadow chunks (the surface colour times the shadow mask), so the pictures
// show the maps, the matrices and the lookups alone, without any lighting model.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/GLTest.h"
#include "support/Image.h"
#include "terravox/engine/cameras/PerspectiveCamera.h"
#include "terravox/engine/geometries/BoxGeometry.h"
#include "terravox/engine/geometries/PlaneGeometry.h"
#include "terravox/engine/geometries/SphereGeometry.h"
#include "terravox/engine/lights/DirectionalLight.h"
#include "terravox/engine/lights/LightShadow.h"
#include "terravox/engine/lights/PointLight.h"
#include "terravox/engine/lights/SpotLight.h"
#include "terravox/engine/materials/MeshBasicMaterial.h"
#include "terravox/engine/materials/MeshPhysicalMaterial.h"
#include "terravox/engine/materials/ShaderMaterial.h"
#include "terravox/engine/objects/Mesh.h"
#include "terravox/engine/renderers/WebGLRenderTarget.h"
#include "terravox/engine/renderers/WebGLRenderTargetOptions.h"
#include "terravox/engine/renderers/WebGLRenderer.h"
#include "terravox/engine/renderers/shaders/UniformEntry.h"
#include "terravox/engine/renderers/shaders/UniformsLib.h"
#include "terravox/engine/renderers/shaders/UniformsMap.h"
#include "terravox/engine/renderers/shaders/UniformsUtils.h"
#include "terravox/engine/renderers/webgl/WebGLProgram.h"
#include "terravox/engine/scenes/Scene.h"
#include "terravox/engine/textures/DataTexture.h"
#include "terravox_gl/native_array/Float32Array.h"

namespace terravox::engine {
namespace {

using terravox_test::Image;
using terravox_test::pixelNear;
using terravox_test::Rgba;

constexpr int kSize = 64;

const char* const kReceiverVertex = R"(
#include <common>
#include <shadowmap_pars_vertex>
void main() {
	#include <beginnormal_vertex>
	#include <defaultnormal_vertex>
	#include <begin_vertex>
	#include <project_vertex>
	#include <worldpos_vertex>
	#include <shadowmap_vertex>
}
)";

// The surface colour (a uniform, times a map when USE_COLOUR_MAP is defined) times the shadow mask. The map is
// declared before the shadow maps, as the library's shaders declare material samplers before light samplers.
const char* const kReceiverFragment = R"(
uniform vec3 diffuse;
uniform bool receiveShadow;
#ifdef USE_COLOUR_MAP
	uniform sampler2D colourMap;
#endif
#include <common>
#include <packing>
#include <shadowmap_pars_fragment>
#include <shadowmask_pars_fragment>
void main() {
	vec3 colour = diffuse;
	#ifdef USE_COLOUR_MAP
		colour *= texture2D( colourMap, vec2( 0.5 ) ).rgb;
	#endif
	gl_FragColor = vec4( colour * getShadowMask(), 1.0 );
}
)";

// A shader material that takes the light uniforms and draws its colour times the shadow mask.
std::shared_ptr<ShaderMaterial> receiver(const Color& colour = Color(1, 1, 1),
                                         std::shared_ptr<Texture> colourMap = nullptr) {
  auto material = std::make_shared<ShaderMaterial>();
  UniformsMap own;
  own.setNewEntry("diffuse", UniformValue(colour));
  if (colourMap) {
    own.setNewEntry("colourMap", UniformValue(colourMap));
    material->defines = platform::ValueMap{{"USE_COLOUR_MAP", true}};
  }
  material->uniforms = mergeUniforms({UniformsLib::get("lights"), &own});
  material->vertexShader = kReceiverVertex;
  material->fragmentShader = kReceiverFragment;
  material->lights = true;
  return material;
}

// A 1 x 1 float texture of one colour.
std::shared_ptr<Texture> colourTexture(double r, double g, double b) {
  auto texture = std::make_shared<DataTexture>(
      std::make_shared<terravox_gl::Float32Array>(terravox_gl::Float32Array::from({r, g, b, 1.0})), 1, 1, RGBAFormat,
      FloatType);
  texture->setNeedsUpdate(true);
  return texture;
}

class ShadowsGLTest : public terravox_test::GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    renderer = std::make_unique<WebGLRenderer>(gl(), platform::ValueMap{{"width", kSize}, {"height", kSize}});
    renderer->shadowMap.enabled = true;
    target = std::make_shared<WebGLRenderTarget>(kSize, kSize);
    renderer->setRenderTarget(target);
  }
  void TearDown() override {
    renderer.reset();
    GLTest::TearDown();
  }

  Image draw(const std::shared_ptr<Camera>& camera) {
    renderer->render(scene, camera);
    const auto framebuffer = renderer->properties.get(*target).find("__webglFramebuffer")->asInt();
    return terravox_test::readPixels(static_cast<uint32_t>(framebuffer), 0, 0, kSize, kSize);
  }

  // The pixel where a world point appears to `camera`.
  static std::pair<int, int> pixelOf(Vector3 point, const Camera& camera) {
    point.applyMatrix4(camera.matrixWorldInverse).applyMatrix4(camera.projectionMatrix);
    return {static_cast<int>(std::floor((point.x * 0.5 + 0.5) * kSize)),
            static_cast<int>(std::floor((point.y * 0.5 + 0.5) * kSize))};
  }

  static int brightness(const Image& image, std::pair<int, int> at) {
    const Rgba p = image.pixel(at.first, at.second);
    return p[0] + p[1] + p[2];
  }

  // An 8 x 8 receiving floor at y = 0, a casting unit box standing on it at the origin, and a camera looking
  // straight down from 10 above with +x to the right.
  std::shared_ptr<Mesh> floorAndBox() {
    auto floor = std::make_shared<Mesh>(std::make_shared<PlaneGeometry>(8, 8), receiver());
    floor->rotation.setX(-M_PI / 2);
    floor->receiveShadow = true;
    scene->add(floor);
    auto box = std::make_shared<Mesh>(std::make_shared<BoxGeometry>(1, 1, 1), receiver(Color(0, 0, 1)));
    box->position.set(0, 0.5, 0);
    box->castShadow = true;
    scene->add(box);
    return box;
  }

  std::shared_ptr<PerspectiveCamera> overhead() {
    auto camera = std::make_shared<PerspectiveCamera>(50, 1, 0.1, 100);
    camera->position.set(0, 10, 0);
    camera->up.set(0, 0, -1);
    camera->lookAt(Vector3(0, 0, 0));
    camera->updateMatrixWorld();
    return camera;
  }

  // A fresh scene with the floor and the box, lit by `light` from up and to the -x side and seen from overhead:
  // the box's shadow falls towards +x, so the floor at x = 1 (`shaded`, outside the box as the camera sees it) lies
  // in it and the floor at x = -1.5 (`open`) does not.
  struct ShadowedFloor {
    std::shared_ptr<Mesh> box;
    std::shared_ptr<PerspectiveCamera> camera;
    std::pair<int, int> shaded;
    std::pair<int, int> open;
  };
  ShadowedFloor shadowedFloor(const std::shared_ptr<Light>& light) {
    scene = std::make_shared<Scene>();
    auto box = floorAndBox();
    light->position.set(-4, 5, 0);
    light->castShadow = true;
    scene->add(light);
    auto camera = overhead();
    return {box, camera, pixelOf(Vector3(1.0, 0, 0), *camera), pixelOf(Vector3(-1.5, 0, 0), *camera)};
  }

  std::unique_ptr<WebGLRenderer> renderer;
  std::shared_ptr<WebGLRenderTarget> target;
  std::shared_ptr<Scene> scene = std::make_shared<Scene>();
};

TEST_F(ShadowsGLTest, ABoxShadowsTheFloorUnderDirectionalAndSpotLights) {
  struct Case {
    const char* name;
    std::shared_ptr<Light> light;
  };
  auto sun = std::make_shared<DirectionalLight>(0xffffff);
  auto spot = std::make_shared<SpotLight>(0xffffff);
  const Case cases[] = {{"directional", sun}, {"spot", spot}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [box, camera, shaded, open] = shadowedFloor(c.light);

    Image image = draw(camera);
    EXPECT_TRUE(pixelNear(image, open.first, open.second, {255, 255, 255, 255}, 2));
    EXPECT_LE(brightness(image, shaded), brightness(image, open) * 7 / 10);
    terravox_test::writePngOnFailure(image, std::string(c.name) + "-casting");

    box->castShadow = false;
    image = draw(camera);
    EXPECT_EQ(brightness(image, shaded), brightness(image, open));
    EXPECT_EQ(drainErrors(), 0u);
    terravox_test::writePngOnFailure(image, std::string(c.name) + "-not-casting");
  }
}

// A warm-up pass draws the shadow pass into the renderer's small stand-ins: it readies the depth and distance
// draws, so the shown frames draw nothing new, while each map keeps what the last shown frame drew and a pending
// update of the maps stays for the next shown frame, which then shows the shadow where the caster now stands.
TEST_F(ShadowsGLTest, AWarmUpPassReadiesTheShadowPassAndLeavesTheMapsToTheShownFrames) {
  struct Case {
    const char* name;
    std::shared_ptr<Light> light;
  };
  const Case cases[] = {{"directional", std::make_shared<DirectionalLight>(0xffffff)},
                        {"point", std::make_shared<PointLight>(0xffffff)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    renderer->shadowMap.autoUpdate = true;
    const auto [box, camera, shaded, open] = shadowedFloor(c.light);

    const WebGLRenderer::WarmUp found = renderer->warmUp(scene, camera, 60000);
    EXPECT_EQ(found.pending, 0);
    Image image = draw(camera);
    EXPECT_EQ(renderer->firstDraws(), 0) << "the warm-up readied every draw of the frame, the shadow pass's too";
    EXPECT_LE(brightness(image, shaded), brightness(image, open) * 7 / 10);

    // The maps are drawn on request only; the caster moves out of the light, and the next frame is to show that.
    const RenderTarget& map = *c.light->shadow->map;
    const auto mapFramebuffer =
        static_cast<uint32_t>(renderer->properties.get(map).find("__webglFramebuffer")->asInt());
    const Image drawnMap = terravox_test::readPixels(mapFramebuffer, 0, 0, map.width, map.height);
    renderer->shadowMap.autoUpdate = false;
    renderer->shadowMap.needsUpdate = true;
    box->position.set(0, 0.5, 3);
    renderer->warmUp(scene, camera, 60000);
    EXPECT_TRUE(renderer->shadowMap.needsUpdate);
    EXPECT_EQ(renderer->getRenderTarget(), target);
    EXPECT_TRUE(terravox_test::readPixels(mapFramebuffer, 0, 0, map.width, map.height).rgba == drawnMap.rgba)
        << "the warm-up changed the map";

    image = draw(camera);
    EXPECT_FALSE(renderer->shadowMap.needsUpdate);
    EXPECT_EQ(brightness(image, shaded), brightness(image, open));
    EXPECT_LE(brightness(image, pixelOf(Vector3(1.0, 0, 3), *camera)), brightness(image, open) * 7 / 10);
    EXPECT_EQ(renderer->firstDraws(), 0);
    EXPECT_EQ(drainErrors(), 0u);
    terravox_test::writePngOnFailure(image, std::string(c.name) + "-after-warm-up");
  }
}

// A point light in the middle of a closed room. Towards each wall hang two small quads facing the wall: the light
// sees their backs, which the shadow pass draws, while the camera at the light sees nothing of them (front faces
// only). One sits on the axis, the other off it by (1/2, 1/4) along the wall's two directions, so its shadow falls
// at (1, 1/2) on the wall and not at the mirrored places: a face drawn into the wrong cell, or turned or mirrored
// inside it, moves the dark spots.
TEST_F(ShadowsGLTest, APointLightShadowsEveryWallInItsOwnCellAndOrientation) {
  auto room = std::make_shared<Mesh>(std::make_shared<BoxGeometry>(4, 4, 4), receiver());
  room->material.single()->side = BackSide;
  room->receiveShadow = true;
  scene->add(room);
  auto lamp = std::make_shared<PointLight>(0xffffff);
  lamp->castShadow = true;
  scene->add(lamp);

  struct Wall {
    const char* name;
    Vector3 axis, along, across;
  };
  const Wall walls[] = {
      {"+x", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {"-x", {-1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {"+y", {0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {"-y", {0, -1, 0}, {0, 0, 1}, {1, 0, 0}},
      {"+z", {0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {"-z", {0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
  };
  const auto quad = [&](double size, const Vector3& at, const Vector3& facing) {
    auto mesh =
        std::make_shared<Mesh>(std::make_shared<PlaneGeometry>(size, size), std::make_shared<MeshBasicMaterial>());
    mesh->position.copy(at);
    // A node looks along its -z, so a quad (+z face) looking back at the light faces away from it.
    if (facing.y != 0) mesh->up.set(0, 0, 1);
    mesh->lookAt(Vector3(at).sub(facing));
    mesh->castShadow = true;
    scene->add(mesh);
  };
  for (const Wall& wall : walls) {
    quad(0.4, wall.axis, wall.axis);
    quad(0.2, Vector3(wall.axis).addScaledVector(wall.along, 0.5).addScaledVector(wall.across, 0.25), wall.axis);
  }

  for (const Wall& wall : walls) {
    SCOPED_TRACE(wall.name);
    auto camera = std::make_shared<PerspectiveCamera>(90, 1, 0.1, 100);
    camera->up.copy(wall.axis.y != 0 ? Vector3(0, 0, 1) : Vector3(0, 1, 0));
    camera->lookAt(wall.axis);
    camera->updateMatrixWorld();
    const Image image = draw(camera);
    // A point of the wall at (a, b) along its two directions.
    const auto at = [&](double a, double b) {
      return pixelOf(
          Vector3(wall.axis).multiplyScalar(2).addScaledVector(wall.along, a).addScaledVector(wall.across, b), *camera);
    };
    const auto expectShade = [&](double a, double b, bool dark) {
      SCOPED_TRACE(std::to_string(a) + ", " + std::to_string(b));
      const auto pixel = at(a, b);
      if (dark) {
        EXPECT_LE(brightness(image, pixel), 3 * 255 * 3 / 10);
      } else {
        EXPECT_TRUE(pixelNear(image, pixel.first, pixel.second, {255, 255, 255, 255}, 2));
      }
    };
    expectShade(0, 0, true);
    expectShade(1, 0.5, true);
    for (const auto& [a, b] : {std::pair{-1.0, 0.5}, {1.0, -0.5}, {-1.0, -0.5}}) expectShade(a, b, false);
    for (const auto& [a, b] : {std::pair{0.5, 0.5}, {-0.5, 0.5}, {0.5, -0.5}, {-0.5, -0.5}}) expectShade(a, b, false);
    terravox_test::writePngOnFailure(image, std::string("wall") + wall.name);
  }
  EXPECT_EQ(drainErrors(), 0u);
}

// Two materials on one program, each with its own colour map, under one shadow: every draw binds each its own map
// and the light's shadow map again, also when a mipmap update between the draws left the shadow map's unit empty,
// and when a transmissive object joins the frame.
TEST_F(ShadowsGLTest, TwoMaterialsSharingAProgramKeepTheirMapsAndTheShadow) {
  const auto floorHalf = [&](double x, const std::shared_ptr<Texture>& map) {
    auto half = std::make_shared<Mesh>(std::make_shared<PlaneGeometry>(4, 8), receiver(Color(1, 1, 1), map));
    half->rotation.setX(-M_PI / 2);
    half->position.x = x;
    half->receiveShadow = true;
    scene->add(half);
    return half;
  };
  auto left = floorHalf(-2, colourTexture(1, 0, 0));
  auto right = floorHalf(2, colourTexture(0, 1, 0));
  // A long bar over both halves, its shadow straight below along z = 0.
  auto bar = std::make_shared<Mesh>(std::make_shared<BoxGeometry>(6, 0.2, 1), std::make_shared<MeshBasicMaterial>());
  bar->position.set(0, 1, 0);
  bar->castShadow = true;
  scene->add(bar);
  auto sun = std::make_shared<DirectionalLight>(0xffffff);
  sun->position.set(0, 5, 0.001);
  sun->castShadow = true;
  scene->add(sun);
  auto camera = std::make_shared<PerspectiveCamera>(50, 1, 0.1, 100);
  camera->position.set(0, 10, 5);
  camera->lookAt(Vector3(0, 0, 0));
  camera->updateMatrixWorld();

  const auto receivingPrograms = [&] {
    int count = 0;
    for (const auto& program : renderer->programCache.programs) {
      count += program->cacheKey.find("USE_COLOUR_MAP") != std::string::npos ? 1 : 0;
    }
    return count;
  };
  // Frame 2 updates the mipmaps of another target right before the second material's draw, as the transmission
  // pass does between draws: that binds and unbinds a texture on whichever unit is active, which after the first
  // material's draw is the shadow map's. Frame 3 has a transmissive sphere in view, so the renderer's own
  // transmission pass runs before the opaque draws.
  auto options = std::make_shared<WebGLRenderTargetOptions>();
  options->generateMipmaps = true;
  options->minFilter = LinearMipmapLinearFilter;
  auto mipmapped = std::make_shared<WebGLRenderTarget>(kSize, kSize, options);
  renderer->setRenderTarget(mipmapped);
  renderer->setRenderTarget(target);
  enum class Frame { kPlain, kMipmapsBetween, kTransmissive };
  for (const Frame frame : {Frame::kPlain, Frame::kMipmapsBetween, Frame::kTransmissive}) {
    const char* name = frame == Frame::kPlain            ? "plain"
                       : frame == Frame::kMipmapsBetween ? "mipmaps-between"
                                                         : "transmissive";
    SCOPED_TRACE(name);
    if (frame == Frame::kMipmapsBetween) {
      right->onBeforeRender = [&](const platform::ValueMap&) {
        renderer->textures.updateRenderTargetMipmap(*mipmapped);
      };
    }
    if (frame == Frame::kTransmissive) {
      right->onBeforeRender = nullptr;
      auto glass = std::make_shared<MeshPhysicalMaterial>();
      glass->setTransmission(1);
      auto sphere = std::make_shared<Mesh>(std::make_shared<SphereGeometry>(0.3, 16, 8), glass);
      sphere->position.set(0, 0.5, 3);
      scene->add(sphere);
    }
    const Image image = draw(camera);
    EXPECT_EQ(receivingPrograms(), 1);
    struct Probe {
      const char* name;
      Vector3 at;
      Rgba colour;
    };
    const Probe probes[] = {
        {"left, lit", {-2.5, 0, 2}, {255, 0, 0, 255}},
        {"left, shaded", {-2.5, 0, 0}, {0, 0, 0, 255}},
        {"right, lit", {2.5, 0, 2}, {0, 255, 0, 255}},
        {"right, shaded", {2.5, 0, 0}, {0, 0, 0, 255}},
    };
    for (const Probe& probe : probes) {
      SCOPED_TRACE(probe.name);
      const auto pixel = pixelOf(probe.at, *camera);
      EXPECT_TRUE(pixelNear(image, pixel.first, pixel.second, probe.colour, 2));
    }
    terravox_test::writePngOnFailure(image, name);
  }
  EXPECT_EQ(drainErrors(), 0u);
}

}  // namespace
}  // namespace terravox::engine
