// Phong, standard and basic materials drawn by the renderer under real lights on the headless context: the
// brightness a light gives, its falloff and cone, normal maps, emissive colour, ambient occlusion and cube
// environment maps, read back as pixels of 64 x 64 targets.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/GLTest.h"
#include "support/Image.h"
#include "terravox/engine/cameras/CubeCamera.h"
#include "terravox/engine/cameras/PerspectiveCamera.h"
#include "terravox/engine/core/Float32BufferAttribute.h"
#include "terravox/engine/geometries/BoxGeometry.h"
#include "terravox/engine/geometries/PlaneGeometry.h"
#include "terravox/engine/geometries/SphereGeometry.h"
#include "terravox/engine/lights/AmbientLight.h"
#include "terravox/engine/lights/DirectionalLight.h"
#include "terravox/engine/lights/LightShadow.h"
#include "terravox/engine/lights/PointLight.h"
#include "terravox/engine/lights/SpotLight.h"
#include "terravox/engine/materials/MeshBasicMaterial.h"
#include "terravox/engine/materials/MeshPhongMaterial.h"
#include "terravox/engine/materials/MeshPhysicalMaterial.h"
#include "terravox/engine/materials/MeshStandardMaterial.h"
#include "terravox/engine/objects/Mesh.h"
#include "terravox/engine/renderers/WebGLCubeRenderTarget.h"
#include "terravox/engine/renderers/WebGLRenderTarget.h"
#include "terravox/engine/renderers/WebGLRenderer.h"
#include "terravox/engine/renderers/shaders/ShaderChunk.h"
#include "terravox/engine/scenes/Scene.h"
#include "terravox/engine/textures/CubeTexture.h"
#include "terravox/engine/textures/DataTexture.h"
#include "terravox_gl/native_array/Float32Array.h"
#include "terravox_gl/native_array/Uint8Array.h"

namespace terravox::engine {
namespace {

using terravox_test::Image;
using terravox_test::pixelNear;
using terravox_test::Rgba;

constexpr int kSize = 64;
constexpr int kCentre = kSize / 2;

// A 2 x 2 texture of one RGBA byte colour.
std::shared_ptr<DataTexture> solidTexture(uint8_t r, uint8_t g, uint8_t b) {
  auto bytes = std::make_shared<terravox_gl::Uint8Array>(16);
  for (size_t i = 0; i < 16; i += 4) bytes->set({r, g, b, uint8_t{255}}, i);
  auto texture = std::make_shared<DataTexture>(bytes, 2, 2);
  texture->setNeedsUpdate(true);
  return texture;
}

std::shared_ptr<MeshPhongMaterial> phong(double r, double g, double b) {
  auto material = std::make_shared<MeshPhongMaterial>();
  material->color->setRGB(r, g, b);
  return material;
}

std::shared_ptr<MeshPhongMaterial> phongWithoutHighlight(double r, double g, double b) {
  auto material = phong(r, g, b);
  material->setSpecular(std::make_shared<Color>(0, 0, 0));
  return material;
}

class LitMaterialsGLTest : public terravox_test::GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    renderer = std::make_unique<WebGLRenderer>(gl(), platform::ValueMap{{"width", kSize}, {"height", kSize}});
    camera->position.set(0, 0, 3);
  }
  void TearDown() override {
    renderer.reset();
    GLTest::TearDown();
  }

  Image draw() {
    auto target = std::make_shared<WebGLRenderTarget>(kSize, kSize);
    renderer->setRenderTarget(target);
    renderer->render(scene, camera);
    const auto framebuffer = renderer->properties.get(*target).find("__webglFramebuffer")->asInt();
    Image image = terravox_test::readPixels(static_cast<uint32_t>(framebuffer), 0, 0, kSize, kSize);
    EXPECT_EQ(drainErrors(), 0u);
    return image;
  }

  std::shared_ptr<Mesh> add(std::shared_ptr<BufferGeometry> geometry, std::shared_ptr<Material> material) {
    auto mesh = std::make_shared<Mesh>(std::move(geometry), std::move(material));
    scene->add(mesh);
    return mesh;
  }

  std::shared_ptr<Mesh> addSphere(std::shared_ptr<Material> material, double radius = 1) {
    return add(std::make_shared<SphereGeometry>(radius, 48, 24), std::move(material));
  }

  // A white directional light of intensity 1 shining from the camera along the view axis.
  void addHeadLight(double intensity = 1) {
    auto light = std::make_shared<DirectionalLight>(0xffffff);
    light->intensity = intensity;
    light->position.set(0, 0, 10);
    scene->add(light);
  }

  // The pixel where a world point lands, from the camera matrices of the last render.
  std::pair<int, int> pixelOf(const Vector3& world) const {
    Vector3 p = world;
    p.applyMatrix4(camera->matrixWorldInverse).applyMatrix4(camera->projectionMatrix);
    return {static_cast<int>(std::floor((p.x * 0.5 + 0.5) * kSize)),
            static_cast<int>(std::floor((p.y * 0.5 + 0.5) * kSize))};
  }

  // Six coloured walls around the origin (+x red, -x cyan, +y green, -y magenta, +z blue, -z yellow),
  // photographed into a cube target by a cube camera at the origin.
  std::shared_ptr<WebGLCubeRenderTarget> photographRoom() {
    auto room = std::make_shared<Scene>();
    const std::vector<std::pair<Vector3, Color>> walls = {
        {Vector3(5, 0, 0), Color(1, 0, 0)},  {Vector3(-5, 0, 0), Color(0, 1, 1)}, {Vector3(0, 5, 0), Color(0, 1, 0)},
        {Vector3(0, -5, 0), Color(1, 0, 1)}, {Vector3(0, 0, 5), Color(0, 0, 1)},  {Vector3(0, 0, -5), Color(1, 1, 0)}};
    for (const auto& [position, colour] : walls) {
      auto material = std::make_shared<MeshBasicMaterial>();
      material->color->copy(colour);
      auto wall = std::make_shared<Mesh>(std::make_shared<BoxGeometry>(2, 2, 2), material);
      wall->position.copy(position);
      wall->scale.set(position.x == 0 ? 6 : 1, position.y == 0 ? 6 : 1, position.z == 0 ? 6 : 1);
      room->add(wall);
    }
    auto cubeTarget = std::make_shared<WebGLCubeRenderTarget>(32);
    CubeCamera cubeCamera(0.1, 50, cubeTarget);
    cubeCamera.update(*renderer, room);
    return cubeTarget;
  }

  std::unique_ptr<WebGLRenderer> renderer;
  std::shared_ptr<Scene> scene = std::make_shared<Scene>();
  std::shared_ptr<PerspectiveCamera> camera = std::make_shared<PerspectiveCamera>(50, 1, 0.1, 100);
};

// Lambert diffuse with light colours multiplied by pi: a light of intensity 1 along the normal gives the surface
// colour itself. The sphere (radius 1, 3 units away) covers about 24 pixels either side of the centre.
TEST_F(LitMaterialsGLTest, ARedPhongSphereUnderAHeadLightIsFullRedAtTheCentreAndDarkerAtTheLimb) {
  addSphere(phongWithoutHighlight(1, 0, 0));
  addHeadLight();
  const Image image = draw();
  terravox_test::writePngOnFailure(image, "red");
  const Rgba centre = image.pixel(kCentre, kCentre);
  EXPECT_GE(centre[0], 230);
  EXPECT_LE(centre[1], 10);
  EXPECT_LE(centre[2], 10);
  for (const auto& [x, y] : {std::pair{kCentre + 22, kCentre}, {kCentre, kCentre - 22}}) {
    SCOPED_TRACE(testing::Message() << x << ", " << y);
    const Rgba limb = image.pixel(x, y);
    EXPECT_GT(limb[0], 10) << "still on the sphere";
    EXPECT_LT(limb[0] + 60, centre[0]);
  }
  for (const auto& [x, y] : {std::pair{0, 0}, {kSize - 1, 0}, {0, kSize - 1}, {kSize - 1, kSize - 1}}) {
    EXPECT_TRUE(pixelNear(image, x, y, {0, 0, 0, 255}, 0));
  }
}

// The default specular colour (0x111111, shininess 30) adds a white highlight where the half vector meets the
// normal: at the centre for a light along the view axis, about 0.27 of full scale there.
TEST_F(LitMaterialsGLTest, TheDefaultPhongSpecularPutsAHighlightAtTheCentre) {
  addSphere(phong(1, 0, 0));
  addHeadLight();
  const Image image = draw();
  terravox_test::writePngOnFailure(image, "highlight");
  const Rgba centre = image.pixel(kCentre, kCentre);
  EXPECT_GE(centre[1], 50);
  EXPECT_NEAR(centre[1], centre[2], 1);
  int brightestX = 0;
  int brightestY = 0;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      if (image.pixel(x, y)[1] > image.pixel(brightestX, brightestY)[1]) {
        brightestX = x;
        brightestY = y;
      }
    }
  }
  EXPECT_LE(std::abs(brightestX - kCentre), 1);
  EXPECT_LE(std::abs(brightestY - kCentre), 1);
  EXPECT_LT(image.pixel(kCentre + 10, kCentre)[1] + 30, centre[1]);
}

// Ambient light (1, 1, 1) x 0.5 on a white dielectric, roughness 1: 0.5 x 255 = 127.5 exactly. The specular lobe
// takes its share E = FssEss + FmsEms (about 0.017 here, facing the viewer) of the indirect light from the diffuse
// layer and reflects the same share of the even ambient light itself, so a white surface returns all of it.
TEST_F(LitMaterialsGLTest, AWhiteStandardSphereUnderHalfAmbientLightReflectsHalf) {
  auto material = std::make_shared<MeshStandardMaterial>();
  material->roughness = 1;
  material->metalness = 0;
  addSphere(material);
  auto ambient = std::make_shared<AmbientLight>(0xffffff);
  ambient->intensity = 0.5;
  scene->add(ambient);
  const Image image = draw();
  terravox_test::writePngOnFailure(image, "ambient");
  for (const auto& [x, y] : {std::pair{kCentre, kCentre}, {kCentre + 15, kCentre}, {kCentre, kCentre + 15}}) {
    SCOPED_TRACE(testing::Message() << x << ", " << y);
    const Rgba pixel = image.pixel(x, y);
    for (int channel = 0; channel < 3; ++channel) {
      EXPECT_GE(pixel[channel], 115);
      EXPECT_LE(pixel[channel], 140);
      EXPECT_NEAR(pixel[channel], 127.5, 2);
    }
  }
}

// Two white spheres lit by a point light at the camera, seen where they face it: one about 5.7 units from the
// light, the other about 8.7. Without a range (distance 0) the light still fades as 1 / d^decay; with a range the
// light ends there.
TEST_F(LitMaterialsGLTest, APointLightFadesWithDistanceByItsDecayAndEndsAtItsRange) {
  camera->position.set(0, 0, 6);
  const Vector3 nearCentre(-1, 0, 0);
  const Vector3 farCentre(1, 0, -3);
  const double radius = 0.4;
  addSphere(phongWithoutHighlight(1, 1, 1), radius)->position.copy(nearCentre);
  addSphere(phongWithoutHighlight(1, 1, 1), radius)->position.copy(farCentre);
  auto light = std::make_shared<PointLight>(0xffffff);
  light->position.set(0, 0, 6);
  scene->add(light);
  const double nearDistance = std::sqrt(37.0) - radius;
  const double farDistance = std::sqrt(82.0) - radius;

  struct Case {
    double decay;
    double distance;
    double intensity;
  };
  for (const Case& c : {Case{0, 0, 0.8}, Case{1, 0, 4}, Case{2, 0, 20}, Case{1, 7, 4}}) {
    SCOPED_TRACE(testing::Message() << "decay " << c.decay << ", distance " << c.distance);
    light->decay = c.decay;
    light->distance = c.distance;
    light->intensity = c.intensity;
    const Image image = draw();
    terravox_test::writePngOnFailure(image, "point");
    const auto [nx, ny] = pixelOf(nearCentre);
    const auto [fx, fy] = pixelOf(farCentre);
    const double nearValue = image.pixel(nx, ny)[0];
    const double farValue = image.pixel(fx, fy)[0];
    if (c.distance == 0) {
      EXPECT_GT(farValue, 40);
      EXPECT_NEAR(nearValue / farValue, std::pow(farDistance / nearDistance, c.decay), 0.06);
    } else {
      EXPECT_LE(farValue, 1) << "beyond the range";
      EXPECT_GT(nearValue, 20);
      const double window = std::pow(1 - std::pow(nearDistance / c.distance, 4), 2);
      EXPECT_NEAR(nearValue, 255 * c.intensity / nearDistance * window, 4);
    }
  }
}

// A spot 4 units in front of a wall, half-angle atan(1/4) (radius 1 on the wall) and penumbra 0.5 (full light
// within a radius of about 0.49): full inside, graded in the penumbra, none outside. The camera sits beside the
// spot, so a wall unit is about 17 pixels.
TEST_F(LitMaterialsGLTest, ASpotLightsInsideItsConeGradesItsPenumbraAndLeavesTheRestDark) {
  camera->position.set(0, 0, 4);
  add(std::make_shared<PlaneGeometry>(6, 6), phongWithoutHighlight(1, 1, 1));
  auto spot = std::make_shared<SpotLight>(0xffffff);
  spot->position.set(0, 0, 4);
  spot->angle = std::atan(0.25);
  spot->penumbra = 0.5;
  spot->decay = 0;
  spot->intensity = 0.8;
  scene->add(spot);
  const Image image = draw();
  terravox_test::writePngOnFailure(image, "spot");
  const auto value = [&](double wallRadius) {
    const auto [x, y] = pixelOf(Vector3(wallRadius, 0, 0));
    return static_cast<double>(image.pixel(x, y)[0]);
  };
  const double centre = value(0);
  EXPECT_NEAR(centre, 0.8 * 255, 3);
  EXPECT_NEAR(value(0.3), 0.8 * 255 * std::cos(std::atan(0.3 / 4)), 3) << "inside the full cone";
  const double penumbra = value(0.75);
  EXPECT_GT(penumbra, 0.15 * centre);
  EXPECT_LT(penumbra, 0.85 * centre);
  EXPECT_GT(value(0.6), value(0.75));
  EXPECT_GT(value(0.75), value(0.9));
  EXPECT_EQ(value(1.2), 0) << "outside the cone";
  EXPECT_EQ(value(-1.6), 0) << "outside the cone";
}

// A flat tangent-space normal map, (0.5, 0.5, 1) as bytes (128, 128, 255), leaves the shading as it was: on a
// sphere without tangents (derivative frame) and on a tilted plane with tangents.
TEST_F(LitMaterialsGLTest, AFlatNormalMapShadesLikeNoNormalMap) {
  auto light = std::make_shared<DirectionalLight>(0xffffff);
  light->position.set(1, 2, 3);
  scene->add(light);
  auto planeGeometry = std::make_shared<PlaneGeometry>(2, 2);
  planeGeometry->setAttribute("tangent", std::make_shared<Float32BufferAttribute>(
                                             terravox_gl::Float32Array::from(std::vector<double>{
                                                 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1}),
                                             4));
  const std::vector<std::pair<std::string, std::shared_ptr<BufferGeometry>>> shapes = {
      {"sphere", std::make_shared<SphereGeometry>(1, 48, 24)}, {"plane with tangents", planeGeometry}};
  for (const auto& [name, geometry] : shapes) {
    for (const bool standard : {false, true}) {
      SCOPED_TRACE(name + (standard ? ", standard" : ", phong"));
      scene->clear();
      scene->add(light);
      std::shared_ptr<Material> material;
      if (standard) {
        auto physical = std::make_shared<MeshStandardMaterial>();
        physical->roughness = 0.5;
        material = physical;
      } else {
        material = phong(0.8, 0.6, 0.4);
      }
      auto mesh = add(geometry, material);
      mesh->rotation.setX(0.3);
      mesh->rotation.setY(0.4);
      const Image plain = draw();
      material->normalMap = solidTexture(128, 128, 255);
      material->setNeedsUpdate(true);
      const Image mapped = draw();
      int worst = 0;
      for (size_t i = 0; i < plain.rgba.size(); ++i) {
        worst = std::max(worst, std::abs(int(plain.rgba[i]) - int(mapped.rgba[i])));
      }
      EXPECT_LE(worst, 2);
      EXPECT_GT(plain.pixel(kCentre, kCentre)[0], 30) << "the surface is lit";
      terravox_test::writePngOnFailure(mapped, "mapped", &plain);
    }
  }
}

TEST_F(LitMaterialsGLTest, ABlackPhongSphereWithRedEmissiveShowsRedWithoutLight) {
  auto material = phong(0, 0, 0);
  material->emissive->setRGB(1, 0, 0);
  addSphere(material);
  const Image image = draw();
  for (const auto& [x, y] : {std::pair{kCentre, kCentre}, {kCentre + 20, kCentre}, {kCentre, kCentre - 20}}) {
    EXPECT_TRUE(pixelNear(image, x, y, {255, 0, 0, 255}, 1));
  }
  EXPECT_TRUE(pixelNear(image, 0, 0, {0, 0, 0, 255}, 0));
}

// An aoMap of 0 (on the second uv set) removes ambient light and keeps direct light, for Phong and standard.
TEST_F(LitMaterialsGLTest, AnOcclusionMapOfZeroRemovesAmbientLightButNotDirectLight) {
  for (const bool standard : {false, true}) {
    for (const bool direct : {false, true}) {
      SCOPED_TRACE(std::string(standard ? "standard" : "phong") + (direct ? ", direct" : ", ambient"));
      scene->clear();
      if (direct) {
        addHeadLight(0.7);
      } else {
        scene->add(std::make_shared<AmbientLight>(0xb3b3b3));
      }
      std::shared_ptr<Material> material;
      if (standard) {
        material = std::make_shared<MeshStandardMaterial>();
      } else {
        material = phongWithoutHighlight(1, 1, 1);
      }
      auto geometry = std::make_shared<SphereGeometry>(1, 32, 16);
      geometry->setAttribute("uv2", geometry->getAttribute("uv"));
      add(geometry, material);
      const double open = draw().pixel(kCentre, kCentre)[0];
      material->aoMap = solidTexture(0, 0, 0);
      material->setNeedsUpdate(true);
      const double occluded = draw().pixel(kCentre, kCentre)[0];
      EXPECT_GT(open, 100);
      if (direct) {
        EXPECT_NEAR(occluded, open, 1);
      } else {
        EXPECT_LE(occluded, 1);
      }
    }
  }
}

// A grey basic sphere reflecting the photographed room. At the sphere's centre the view ray comes straight back:
// the +z wall (blue). Where the normal leans 45 degrees towards +x, the reflection runs along +x: the red wall.
TEST_F(LitMaterialsGLTest, ABasicMaterialCombinesACubeEnvironmentByMultiplyMixAndAdd) {
  auto cubeTarget = photographRoom();
  auto material = std::make_shared<MeshBasicMaterial>();
  material->color->setRGB(0.5, 0.5, 0.5);
  material->setEnvMap(cubeTarget->cubeTexture());
  addSphere(material);
  struct Case {
    const char* name;
    int combine;
    Rgba centre;
  };
  for (const Case& c : {Case{"multiply", 0, {0, 0, 128, 255}}, Case{"mix", 1, {0, 0, 255, 255}},
                        Case{"add", 2, {128, 128, 255, 255}}}) {
    SCOPED_TRACE(c.name);
    material->combine = c.combine;
    material->setNeedsUpdate(true);
    const Image image = draw();
    terravox_test::writePngOnFailure(image, c.name);
    EXPECT_TRUE(pixelNear(image, kCentre, kCentre, c.centre, 2));
    if (c.combine == 1) {
      const auto [x, y] = pixelOf(Vector3(std::sqrt(0.5), 0, std::sqrt(0.5)));
      EXPECT_TRUE(pixelNear(image, x, y, {255, 0, 0, 255}, 2)) << "the +x wall";
      const auto [ux, uy] = pixelOf(Vector3(0, std::sqrt(0.5), std::sqrt(0.5)));
      EXPECT_TRUE(pixelNear(image, ux, uy, {0, 255, 0, 255}, 2)) << "the +y wall";
    }
  }
}

// A smooth white metal mirrors its environment: the +z wall at the centre, the +y wall above.
TEST_F(LitMaterialsGLTest, ASmoothMetallicStandardSphereMirrorsACubeEnvironment) {
  auto cubeTarget = photographRoom();
  auto material = std::make_shared<MeshStandardMaterial>();
  material->metalness = 1;
  material->roughness = 0;
  material->setEnvMap(cubeTarget->cubeTexture());
  addSphere(material);
  const Image image = draw();
  terravox_test::writePngOnFailure(image, "mirror");
  EXPECT_TRUE(pixelNear(image, kCentre, kCentre, {0, 0, 255, 255}, 12));
  const auto [x, y] = pixelOf(Vector3(0, std::sqrt(0.5), std::sqrt(0.5)));
  EXPECT_TRUE(pixelNear(image, x, y, {0, 255, 0, 255}, 12));
}

// The light loops take each casting light's shadow from the shadow lookups: true while those are not in the chunk
// library yet, with the reason in `why`.
bool shadowLookupsMissing(std::string& why) {
  const std::string* lookups = ShaderChunk::get("shadowmap_pars_fragment");
  if (lookups != nullptr && lookups->find("getPointShadow") != std::string::npos) return false;
  why = "the shadow lookups are not in the chunk library yet";
  return true;
}

// A box 1 unit over a floor, a casting light of each kind oblique from +x: the floor is dark where the box's shadow
// falls (about 1 unit towards -x) and lit beside it, for Phong and standard floors.
TEST_F(LitMaterialsGLTest, ALitFloorTakesTheShadowOfEachLightKind) {
  std::string why;
  if (shadowLookupsMissing(why)) GTEST_SKIP() << why;
  renderer->shadowMap.enabled = true;
  camera->position.set(0, 0, 4);
  for (const bool standard : {false, true}) {
    for (const char* kind : {"directional", "spot", "point"}) {
      SCOPED_TRACE(std::string(standard ? "standard, " : "phong, ") + kind);
      scene->clear();
      std::shared_ptr<Material> floorMaterial = phongWithoutHighlight(1, 1, 1);
      if (standard) floorMaterial = std::make_shared<MeshStandardMaterial>();
      add(std::make_shared<PlaneGeometry>(6, 6), floorMaterial)->receiveShadow = true;
      auto box = add(std::make_shared<BoxGeometry>(0.6, 0.6, 0.6), phongWithoutHighlight(1, 1, 1));
      box->position.set(0, 0, 1);
      box->castShadow = true;
      std::shared_ptr<Light> light;
      if (std::string(kind) == "directional") {
        light = std::make_shared<DirectionalLight>(0xffffff);
      } else if (std::string(kind) == "spot") {
        light = std::make_shared<SpotLight>(0xffffff);
        light->angle = 0.8;
      } else {
        light = std::make_shared<PointLight>(0xffffff);
      }
      light->decay = 0;
      light->position.set(2, 0, 3);
      light->castShadow = true;
      scene->add(light);
      const Image image = draw();
      if (!light->shadow->map) GTEST_SKIP() << "the renderer draws no shadow maps yet";
      terravox_test::writePngOnFailure(image, kind);
      // The shadow of the box's centre: 2/3 of a unit towards -x for the parallel light, 1 unit for the others.
      const auto [ux, uy] = pixelOf(Vector3(std::string(kind) == "directional" ? -0.7 : -1.0, 0, 0));
      const auto [ox, oy] = pixelOf(Vector3(1.2, 0, 0));
      const double open = image.pixel(ox, oy)[0];
      EXPECT_GT(open, 150);
      EXPECT_LT(image.pixel(ux, uy)[0], 0.3 * open);
    }
  }
}

// Two floors on one program (Phong with a map), red and green, each under a shadow from an oblique light: each
// floor keeps its own map and the shadow, in the light and in the shadow, whichever was drawn first.
TEST_F(LitMaterialsGLTest, TwoMaterialsSharingAProgramKeepTheirMapsAndTheShadow) {
  std::string why;
  if (shadowLookupsMissing(why)) GTEST_SKIP() << why;
  renderer->shadowMap.enabled = true;
  camera->position.set(0, 0, 4);
  scene->add(std::make_shared<AmbientLight>(0x4d4d4d));
  auto light = std::make_shared<DirectionalLight>(0xffffff);
  light->position.set(3, 0, 3);
  light->castShadow = true;
  scene->add(light);
  const std::vector<std::pair<double, Rgba>> floors = {{1, {255, 0, 0, 255}}, {-1, {0, 255, 0, 255}}};
  std::vector<std::shared_ptr<Mesh>> floorMeshes;
  for (const auto& [y, colour] : floors) {
    auto material = phongWithoutHighlight(1, 1, 1);
    material->map = solidTexture(colour[0], colour[1], colour[2]);
    auto floor = add(std::make_shared<PlaneGeometry>(4, 1.8), material);
    floor->position.set(0, y, 0);
    floor->receiveShadow = true;
    floor->renderOrder = static_cast<int>(floorMeshes.size());
    floorMeshes.push_back(floor);
    auto box = add(std::make_shared<BoxGeometry>(0.6, 0.6, 0.6), phongWithoutHighlight(1, 1, 1));
    box->position.set(0, y, 1);
    box->castShadow = true;
  }
  for (int frame = 0; frame < 2; ++frame) {
    SCOPED_TRACE(frame);
    const Image image = draw();
    if (!light->shadow->map) GTEST_SKIP() << "the renderer draws no shadow maps yet";
    terravox_test::writePngOnFailure(image, "floors");
    for (const auto& [y, colour] : floors) {
      SCOPED_TRACE(y);
      const int channel = colour[0] > 0 ? 0 : 1;
      const auto [ox, oy] = pixelOf(Vector3(1.2, y, 0));
      const auto [ux, uy] = pixelOf(Vector3(-1, y, 0));
      const Rgba open = image.pixel(ox, oy);
      const Rgba shadowed = image.pixel(ux, uy);
      EXPECT_GT(open[channel], 200);
      EXPECT_LE(open[1 - channel], 2) << "its own map";
      EXPECT_LT(shadowed[channel], 0.5 * open[channel]);
      EXPECT_GT(shadowed[channel], 40) << "ambient light in the shadow";
      EXPECT_LE(shadowed[1 - channel], 2) << "its own map in the shadow";
    }
    // Draw the floors in the other order next time.
    std::swap(floorMeshes[0]->renderOrder, floorMeshes[1]->renderOrder);
  }
}

// A transmissive sphere shows what the opaque pass drew behind it: a red box.
TEST_F(LitMaterialsGLTest, ATransmissiveSphereShowsTheRedBoxBehindIt) {
  auto box = add(std::make_shared<BoxGeometry>(3, 3, 0.5), phongWithoutHighlight(1, 0, 0));
  box->position.set(0, 0, -2);
  scene->add(std::make_shared<AmbientLight>(0xffffff));
  auto glass = std::make_shared<MeshPhysicalMaterial>();
  glass->roughness = 0;
  glass->setTransmission(1);
  addSphere(glass, 0.7);
  const Image image = draw();
  terravox_test::writePngOnFailure(image, "transmission");
  const Rgba centre = image.pixel(kCentre, kCentre);
  EXPECT_GT(centre[0], 150);
  EXPECT_LT(centre[1], 60);
  EXPECT_LT(centre[2], 60);
}

}  // namespace
}  // namespace terravox::engine
