/*
 * Checks the light classes built on Light: constructor defaults for each kind, access to
 * properties by name, copy, clone, toJSON, and dispose reaching the shadow map. Of the four kinds
 * here, only directional and spot lights get a target, and every kind except ambient gets a shadow
 * of its own subclass. Colour is held as a shared Color object: a constructor given one keeps that
 * very object, copy writes values into the light's existing object, and clone makes a new one.
 */
#include "terravox/engine/lights/Light.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Console.h"
#include "support/MathTestSupport.h"
#include "terravox/engine/core/Event.h"
#include "terravox/engine/core/PropertyHandle.h"
#include "terravox/engine/lights/AmbientLight.h"
#include "terravox/engine/lights/DirectionalLight.h"
#include "terravox/engine/lights/DirectionalLightShadow.h"
#include "terravox/engine/lights/PointLight.h"
#include "terravox/engine/lights/PointLightShadow.h"
#include "terravox/engine/lights/SpotLight.h"
#include "terravox/engine/lights/SpotLightShadow.h"
#include "terravox/engine/renderers/WebGLRenderTarget.h"

namespace terravox::engine {
namespace {

using terravox_test::expectVectorNear;

// One light of each kind, so the loops below cover ambient, directional, point and spot lights
// alike.
std::vector<std::shared_ptr<Light>> everyKind() {
  return {std::make_shared<AmbientLight>(0x666666), std::make_shared<DirectionalLight>(0xffffff),
          std::make_shared<PointLight>(0xffffff), std::make_shared<SpotLight>(0xffffff)};
}

TEST(Light, Defaults) {
  // 16777215 is 0xffffff, so each channel comes out as 1.
  const auto point = std::make_shared<PointLight>(16777215);
  EXPECT_EQ(point->type, "PointLight");
  EXPECT_EQ(point->intensity, 1.0);
  EXPECT_EQ(point->color->r, 1);
  EXPECT_EQ(point->color->g, 1);
  EXPECT_EQ(point->color->b, 1);
  EXPECT_FALSE(point->distance.has_value());
  EXPECT_EQ(point->decay, 1.0);
  EXPECT_FALSE(point->angle.has_value());
  EXPECT_FALSE(point->penumbra.has_value());
  EXPECT_NE(std::dynamic_pointer_cast<PointLightShadow>(point->shadow), nullptr);
  EXPECT_EQ(point->target, nullptr);
  expectVectorNear(point->position, 0, 0, 0, 0);

  const auto ambient = std::make_shared<AmbientLight>(0x666666);
  EXPECT_EQ(ambient->type, "AmbientLight");
  // Each channel is the byte over 255: 0x66 is 102, and 102 / 255 = 0.4.
  EXPECT_NEAR(ambient->color->r, 0.4, 1e-12);
  EXPECT_EQ(ambient->shadow, nullptr);
  EXPECT_EQ(ambient->target, nullptr);
  EXPECT_FALSE(ambient->decay.has_value());

  const auto spot = std::make_shared<SpotLight>(0xff0000);
  EXPECT_EQ(spot->type, "SpotLight");
  expectVectorNear(spot->position, 0, 1, 0, 0);
  // The constructor already placed the light, so element 13, the y translation of the column-major
  // matrix, is 1 before any update.
  EXPECT_EQ(spot->matrix.elements[13], 1);
  EXPECT_EQ(spot->angle, 1.0471975511965976);
  EXPECT_EQ(spot->penumbra, 0.0);
  EXPECT_EQ(spot->decay, 1.0);
  ASSERT_NE(spot->target, nullptr);
  expectVectorNear(spot->target->position, 0, 0, 0, 0);
  // The default target has no parent; it is not hung in the scene.
  EXPECT_EQ(spot->target->parent(), nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<SpotLightShadow>(spot->shadow), nullptr);

  // A colour object given to the constructor is the light's colour itself.
  const auto color = std::make_shared<Color>(0.1, 0.2, 0.3);
  const auto directional = std::make_shared<DirectionalLight>(color);
  EXPECT_EQ(directional->type, "DirectionalLight");
  color->r = 0.9;
  EXPECT_EQ(directional->color->r, 0.9);
  expectVectorNear(directional->position, 0, 1, 0, 0);
  EXPECT_EQ(directional->matrix.elements[13], 1);
  EXPECT_NE(directional->target, nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<DirectionalLightShadow>(directional->shadow), nullptr);

  // A null colour pointer is refused in the constructor with this exact message.
  try {
    PointLight light(std::shared_ptr<Color>{});
    ADD_FAILURE() << "a null colour was taken";
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ(error.what(), "Light init color type is not support null ");
  }
}

TEST(Light, PropertiesByName) {
  const auto light = std::make_shared<PointLight>(0xffffff);
  EXPECT_EQ(light->getProperty("intensity"), platform::Value(1.0));
  EXPECT_EQ(light->getProperty("visible"), platform::Value(true));
  // A colour property comes back as a handle to the light's own Color, so setRGB through it
  // changes the light.
  PropertyHandle<Color>::in(light->getProperty("color"))->setRGB(0, 0.5, 0);
  EXPECT_EQ(light->color->g, 0.5);
  light->setProperty("intensity", 2.5);
  EXPECT_EQ(light->intensity, 2.5);
  // The value must be a double: the integer 2 is rejected even though 2.5 was taken.
  EXPECT_THROW(light->setProperty("intensity", 2), std::invalid_argument);
  light->setProperty("visible", false);
  EXPECT_FALSE(light->visible);
  // decay is not among the names served, although the point light holds a decay value.
  EXPECT_THROW(light->getProperty("decay"), std::invalid_argument);
}

TEST(Light, CopyTakesColourValuesAndIntensityButNoChildren) {
  const auto source = std::make_shared<PointLight>(0x00ff00);
  source->intensity = 3;
  source->name = "lamp";
  source->add(std::make_shared<Object3D>());
  const auto target = std::make_shared<PointLight>(0xffffff);
  const std::shared_ptr<Color> ownColor = target->color;
  // copy takes the name, colour values and intensity from the source but not its child.
  target->copy(*source);
  EXPECT_TRUE(target->children().empty());
  EXPECT_EQ(target->name, "lamp");
  // The colour object stays the target's own; only its values change, to the source's green.
  EXPECT_EQ(target->color, ownColor);
  EXPECT_EQ(target->color->g, 1);
  EXPECT_EQ(target->color->r, 0);
  EXPECT_EQ(target->intensity, 3);
  // Copying from a plain Object3D, which is not a light, throws.
  EXPECT_THROW(target->copy(Object3D()), std::invalid_argument);
}

// Distance and decay are set even on the ambient light, and all of them must survive the clone.
TEST(Light, ClonesKeepTheirKind) {
  for (const std::shared_ptr<Light>& light : everyKind()) {
    SCOPED_TRACE(light->type);
    light->intensity = 0.5;
    light->distance = 12;
    light->decay = 2;
    light->color->setRGB(0.25, 0.5, 0.75);
    if (light->shadow) light->shadow->mapSize.set(1024, 256);
    light->add(std::make_shared<Object3D>());
    // clone returns the base object type, so it is cast back to Light to reach the light fields.
    const auto copy = std::dynamic_pointer_cast<Light>(light->clone());
    ASSERT_NE(copy, nullptr);
    const Light& copied = *copy;
    const Light& original = *light;
    EXPECT_EQ(typeid(copied), typeid(original));
    EXPECT_EQ(copy->type, light->type);
    // The clone gets its own Color with the same values, not a shared one.
    EXPECT_NE(copy->color, light->color);
    EXPECT_EQ(copy->color->b, 0.75);
    EXPECT_EQ(copy->intensity, 0.5);
    EXPECT_EQ(copy->distance, 12);
    EXPECT_EQ(copy->decay, 2);
    EXPECT_EQ(copy->angle, light->angle);
    EXPECT_EQ(copy->children().size(), 1u);
    // Children are cloned by default; passing false leaves them out.
    EXPECT_EQ(light->clone(false)->children().size(), 0u);
    if (light->shadow) {
      ASSERT_NE(copy->shadow, light->shadow);
      const LightShadow& copiedShadow = *copy->shadow;
      const LightShadow& originalShadow = *light->shadow;
      EXPECT_EQ(typeid(copiedShadow), typeid(originalShadow));
      EXPECT_EQ(copy->shadow->mapSize.x, 1024);
    }
  }

  // A target hung below the light (as model loaders place it) becomes the clone's own cloned child.
  const auto spot = std::make_shared<SpotLight>(0xffffff);
  spot->target->position.set(0, 0, -1);
  spot->add(spot->target);
  const auto copy = std::dynamic_pointer_cast<SpotLight>(spot->clone());
  ASSERT_EQ(copy->children().size(), 1u);
  // The clone's target is its own cloned child, found among the children, not the original's
  // target.
  EXPECT_EQ(copy->target, copy->children()[0]);
  expectVectorNear(copy->target->position, 0, 0, -1, 0);
  EXPECT_NE(copy->target, spot->target);
}

TEST(Light, Json) {
  const auto spot = std::make_shared<SpotLight>(0xff8000);
  platform::Console::Capture capture;
  platform::ValueMap object = spot->toJSON().at("object").asMap();
  std::vector<std::string> keys = object.keys();
  // Only the last six keys are checked, because the keys written for the base object come first.
  EXPECT_EQ(std::vector<std::string>(keys.end() - 6, keys.end()),
            (std::vector<std::string>{"color", "intensity", "angle", "decay", "penumbra", "shadow"}));
  // Colour is written as a packed hex integer.
  EXPECT_EQ(object.at("color"), platform::Value(0xff8000));
  EXPECT_EQ(object.at("angle"), platform::Value(1.0471975511965976));
  // An unset distance is left out rather than written empty.
  EXPECT_FALSE(object.contains("distance"));
  EXPECT_FALSE(object.at("shadow").contains("mapSize"));
  EXPECT_EQ(object.at("shadow").at("camera").at("type"), platform::Value("PerspectiveCamera"));

  const auto ambient = std::make_shared<AmbientLight>(0x666666);
  object = ambient->toJSON().at("object").asMap();
  keys = object.keys();
  // An ambient light ends after colour and intensity, with no angle, decay or shadow keys.
  EXPECT_EQ(std::vector<std::string>(keys.end() - 2, keys.end()), (std::vector<std::string>{"color", "intensity"}));
}

TEST(Light, DisposeReleasesTheShadowMap) {
  for (const std::shared_ptr<Light>& light : everyKind()) {
    SCOPED_TRACE(light->type);
    // dispose must not throw when there is no shadow or the shadow has no map yet.
    EXPECT_NO_THROW(light->dispose());
    if (!light->shadow) continue;
    const auto map = std::make_shared<WebGLRenderTarget>(512, 512);
    int disposals = 0;
    map->addEventListener("dispose", [&](Event&) { ++disposals; });
    light->shadow->map = map;
    light->dispose();
    // Disposing the light disposes its shadow map exactly once but keeps the shadow's pointer to
    // it.
    EXPECT_EQ(disposals, 1);
    EXPECT_EQ(light->shadow->map, map);
  }
}

}  // namespace
}  // namespace terravox::engine
