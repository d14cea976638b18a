// The scene configuration: the asset pack's own file placed whole, small files written here for each rule of
// placement, scale and heading, and files that break the format. Pictures and fires come from stand-ins.

#include "terravox/Config.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "WorldTestSupport.h"
#include "platform/AssetBundle.h"
#include "platform/Console.h"
#include "support/TempFolder.h"
#include "terravox/Light.h"
#include "terravox/Math.h"
#include "terravox/ObjectExtra.h"
#include "terravox/Space.h"
#include "terravox/engine/cameras/PerspectiveCamera.h"
#include "terravox/engine/lights/PointLight.h"
#include "terravox/engine/materials/Material.h"
#include "terravox/engine/objects/Group.h"

namespace terravox {
namespace {

using Pointer = Config::Pointer;

class ConfigTest : public terravox_test::WorldTest {
 protected:
  ConfigTest() {
    // Routes picture and fire creation into calls and sets up an 800 by 600 camera before any
    // config is loaded.
    terravox_test::installStandIns(calls);
    Camera::init(std::make_shared<engine::PerspectiveCamera>(), 800, 600);
  }

  // Uses the text as the decoded file, checked as `loadconfig` checks it.
  void useConfig(const std::string& text) {
    // The folder lives only for this call, so the config is read and checked while it exists.
    terravox_test::TempFolder folder;
    folder.write("assets/config.json", text);
    const auto pack = platform::AssetBundle::shared();
    platform::AssetBundle::setShared(std::make_shared<const platform::AssetBundle>(folder.path()));
    auto loaded = settled(Config::loadconfig());
    // The shared asset pack is put back before the assertion, so a failing assertion cannot leave
    // it pointing at a folder that is about to be deleted.
    platform::AssetBundle::setShared(pack);
    ASSERT_FALSE(loaded.hasError()) << errorOf(loaded);
  }

  // Returns the scene's children tagged with the config name, in scene order, so tests can index
  // copies by the order they were placed.
  std::vector<Pointer> placedNamed(const std::string& name) const {
    std::vector<Pointer> found;
    for (const auto& child : scene->children()) {
      if (ObjectExtra::getString(*child, ObjectExtra::configName) == name) found.push_back(child);
    }
    return found;
  }

  // Compass heading of the node's facing (its local +z), from its quaternion: scene (x, y, z) is world (x, -z, y).
  static double heading(const engine::Object3D& node) {
    engine::Vector3 facing(0, 0, 1);
    facing.applyQuaternion(node.quaternion);
    // Facing scene −z gives atan2(0, 1) = 0 degrees, and facing scene +x gives atan2(1, −0) = 90
    // degrees.
    return Math::standardAngle(std::atan2(facing.x, -facing.z) * 180 / std::numbers::pi);
  }

  terravox_test::PictureCalls calls;
  Pointer scene = std::make_shared<engine::Group>();
};

// Many scripted randoms of one value: 0.5 makes every jitter, random scale and random heading vanish.
std::vector<double> randomsOf(double value) { return std::vector<double>(400, value); }

TEST_F(ConfigTest, ThePacksFilePlacesEveryPartType) {
  // The game's own sprites and planes; only the fire is a stand-in.
  Config::pictures = Config::gamePictures();
  // 0.5 for every draw removes jitter, random scale and random heading, so the positions and
  // scales below are exact.
  world.scriptRandoms(randomsOf(0.5));
  platform::Console::Capture lines;
  // With no folder swapped in, loadconfig reads the asset pack's own config.json.
  ASSERT_FALSE(settled(Config::loadconfig()).hasError());
  ASSERT_FALSE(settled(Config::createAllObjects(scene)).hasError()) << lines.text();

  EXPECT_EQ(placedNamed("barrel").size(), 3u) << "two at the first place, one at the second";
  EXPECT_EQ(placedNamed("noticeboard").size(), 1u);
  EXPECT_EQ(placedNamed("welcome").size(), 1u);
  const Pointer signTemplate = ObjectExtra::getNode(*placedNamed("noticeboard").front(), ObjectExtra::object3d);
  ASSERT_TRUE(signTemplate);
  EXPECT_TRUE(ObjectExtra::isTrue(*signTemplate, ObjectExtra::isPlane)) << "made by the game's plane loader";
  EXPECT_EQ(placedNamed("grass").size(), 4u);
  EXPECT_EQ(placedNamed("tree").size(), 1u);
  EXPECT_EQ(placedNamed("oldsign").size(), 0u) << "an ignored definition";
  EXPECT_EQ(placedNamed("brazier").size(), 3u) << "model, light and fire";
  EXPECT_NE(lines.text().find("config time to load barrel 0.0"), std::string::npos);

  // Copies share their template's geometry and materials and stand on the ground at their place.
  const auto barrels = placedNamed("barrel");
  const Pointer barrelTemplate = ObjectExtra::getNode(*barrels[0], ObjectExtra::object3d);
  ASSERT_TRUE(barrelTemplate);
  // A template has no parent; the scene holds only copies.
  EXPECT_EQ(barrelTemplate->parent(), nullptr) << "templates stay out of the scene";
  // The answer is in world coordinates, where the third value is the height, 0 on the ground.
  const engine::Vector3 first = Space::localToWorldObj(*barrels[0]);
  EXPECT_NEAR(first.x, 378.5, 1e-9);
  EXPECT_NEAR(first.y, 262.2, 1e-9);
  EXPECT_NEAR(first.z, 0.0, 1e-9);
  EXPECT_DOUBLE_EQ(barrels[0]->scale.x, 0.005);
  // "d" puts the first place's two barrels on the hide list; the second place has none.
  const auto& hidden = Space::hideObjects();
  // Counting exact matches means a copy listed twice would fail as well as one that is missing.
  EXPECT_EQ(std::count(hidden.begin(), hidden.end(), barrels[0]), 1);
  EXPECT_EQ(std::count(hidden.begin(), hidden.end(), barrels[1]), 1);
  EXPECT_EQ(std::count(hidden.begin(), hidden.end(), barrels[2]), 0);

  // The brazier's light and fire are made per copy.
  const auto brazier = placedNamed("brazier");
  // A place's parts are added in part order, model then light then fire, which is what lets the
  // test index brazier[1] and brazier[2].
  const auto light = std::dynamic_pointer_cast<engine::PointLight>(brazier[1]);
  ASSERT_TRUE(light);
  EXPECT_DOUBLE_EQ(light->color->r, 1.0);
  EXPECT_NEAR(light->color->g, 0xB0 / 255.0, 1e-12);
  EXPECT_NEAR(light->color->b, 0x60 / 255.0, 1e-12);
  EXPECT_DOUBLE_EQ(light->intensity, 1.0);
  // A distance given in the file reaches the light; the lamp test shows it stays unset when none
  // is given.
  EXPECT_EQ(light->distance, 3.0);
  EXPECT_EQ(Light::lightFlickers().size(), 1u);
  EXPECT_EQ(Light::nightOnlys().size(), 1u);
  EXPECT_FALSE(brazier[2]->extra.contains(ObjectExtra::object3d)) << "a fire copy has no template";
  // The one fire copy accounts for the only updateable.
  ASSERT_EQ(Updateables::updateables().size(), 1u);
  ASSERT_EQ(brazier[2]->children().size(), 1u);
  EXPECT_DOUBLE_EQ(brazier[2]->children().front()->scale.x, 0.15);
  // The part's z becomes the child's y inside the fire group; the lamp test shows 0 when z is
  // absent.
  EXPECT_DOUBLE_EQ(brazier[2]->children().front()->position.y, 0.1);
  // The model's emissive colour reaches its materials.
  const auto& model = brazier[0];
  bool glowing = false;
  model->traverse([&glowing](engine::Object3D& node) {
    const auto& material = node.material.single();
    // The null checks skip nodes with no single material and materials with no emissive colour.
    if (material && material->emissive && std::abs(material->emissive->r - 0x30 / 255.0) < 1e-12) glowing = true;
  });
  EXPECT_TRUE(glowing);

  // Defaults written back into the file's maps.
  const platform::ValueMap& grass = Config::getObjectByName("grass")->asMap().at("object").asList()[0].asMap();
  // Loading writes defaults back into the parsed maps: the sprite gets scale 1.0 but no heading,
  // and the barrel model gets heading 0 beside its scale of 0.005.
  EXPECT_EQ(grass.at("s"), platform::Value(1.0));
  EXPECT_FALSE(grass.contains("t")) << "sprites take no heading default";
  const platform::ValueMap& barrel = Config::getObjectByName("barrel")->asMap().at("object").asList()[0].asMap();
  EXPECT_EQ(barrel.at("t"), platform::Value(0));
  EXPECT_EQ(barrel.at("s"), platform::Value(0.005));
}

TEST_F(ConfigTest, PlacementScaleAndHeadingOfACopy) {
  struct Case {
    const char* name;
    const char* part;   // keys added to a plane part
    const char* place;  // keys added to the place
    double random;      // every random number drawn
    engine::Vector3 world;
    engine::Vector3 scale;
    double heading;
  };
  // Part and place values combine: offsets add (10 + 1, 20 − 2), headings add (30 + 15), and
  // scales multiply, with the part's sx replacing its s on x only, so 2 × 0.5 = 1 on x and 3 × 0.5
  // = 1.5 elsewhere.
  const std::vector<Case> cases = {
      {"two values stand on the ground", "", R"("p": [10, 20])", 0.5, {10, 20, 0}, {1, 1, 1}, 0},
      {"a third value is the height", "", R"("p": [10, 20, 0.5])", 0.5, {10, 20, 0.5}, {1, 1, 1}, 0},
      {"the part's offset", R"("x": 1, "y": -2,)", R"("p": [10, 20])", 0.5, {11, 18, 0}, {1, 1, 1}, 0},
      {"jitter at u 0", "", R"("p": [10, 20], "rx": 1, "ry": 2, "rz": 0.4)", 0.0, {9.5, 19, -0.2}, {1, 1, 1}, 0},
      {"axis scale wins over s", R"("sx": 2, "s": 3,)", R"("p": [10, 20], "s": 0.5)", 0.5, {10, 20, 0},
       {1, 1.5, 1.5}, 0},
      {"random scale low end", "", R"("p": [10, 20], "rs": 0.2)", 0.0, {10, 20, 0}, {0.9, 0.9, 0.9}, 0},
      {"random scale high end", "", R"("p": [10, 20], "rs": 0.2)", 0.999, {10, 20, 0},
       {1.0998, 1.0998, 1.0998}, 0},
      {"random heading low end", "", R"("p": [10, 20], "rt": 90)", 0.0, {10, 20, 0}, {1, 1, 1}, -45},
      {"random heading high end", "", R"("p": [10, 20], "rt": 90)", 0.999, {10, 20, 0}, {1, 1, 1}, 44.91},
      {"part and place headings add", R"("t": 30,)", R"("p": [10, 20], "t": 15)", 0.5, {10, 20, 0}, {1, 1, 1}, 45},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Resetting the config and clearing the scene keep one case's templates and copies out of the
    // next.
    Config::reset();
    scene->clear();
    // The part's extra keys are spliced in before "texture", so each non-empty part string ends in
    // a comma.
    useConfig(std::string(R"({"objects": [{"name": "thing", "object": [{"type": "plane", )") + c.part +
              R"( "texture": "t.png", "width": 1, "height": 2}]}], "positions": {"staticpositions": [{"name": "thing", )" +
              c.place + "}]}}");
    // Scripted after loading, so every draw goes to placement.
    world.scriptRandoms(randomsOf(c.random));
    ASSERT_FALSE(settled(Config::createStaticObjectsByName("thing", scene)).hasError());
    ASSERT_EQ(scene->children().size(), 1u);
    const Pointer& copy = scene->children().front();
    const engine::Vector3 at = Space::localToWorldObj(*copy);
    EXPECT_NEAR(at.x, c.world.x, 1e-9);
    EXPECT_NEAR(at.y, c.world.y, 1e-9);
    EXPECT_NEAR(at.z, c.world.z, 1e-9);
    EXPECT_NEAR(copy->scale.x, c.scale.x, 1e-12);
    EXPECT_NEAR(copy->scale.y, c.scale.y, 1e-12);
    EXPECT_NEAR(copy->scale.z, c.scale.z, 1e-12);
    // Compared through angleDifference, so a wrap around the full circle does not count as an
    // error.
    const double headingError = Math::angleDifference(heading(*copy), c.heading);
    EXPECT_NEAR(headingError, 0, 1e-4) << heading(*copy);
  }
}

TEST_F(ConfigTest, CopiesPerPlaceSpritesAndIgnoredEntries) {
  useConfig(R"({"objects": [
      {"name": "post", "ignore": true, "object": [{"type": "plane", "texture": "old.png", "width": 1, "height": 1}]},
      {"name": "post", "object": [
        {"type": "sprite", "texture": "s.png", "width": 1, "height": 1, "t": 30, "randommirroru": true, "z": 0.25},
        {"type": "plane", "texture": "p.png", "width": 1, "height": 1, "ignore": true},
        {"type": "plane", "texture": "q.png", "width": 1, "height": 1, "ambient": false, "t": 30},
        {"type": "lantern"}]}],
    "positions": {"staticpositions": [
      {"name": "post", "p": [0, 0], "n": 3, "rx": 1},
      {"name": "post", "p": [50, 50], "ignore": true}]}})");
  // Per copy: the sprite's mirror choice and jitter, then the plane's random heading-free jitter.
  world.scriptRandoms({0.9, 0.0, 0.2, 0.5, 0.6, 0.999, 0.0, 0.5, 0.999});
  platform::Console::Capture lines;
  ASSERT_FALSE(settled(Config::createAllObjects(scene)).hasError());
  // An unknown part type is logged with its object's name and skipped, and loading still succeeds.
  EXPECT_NE(lines.text().find("config unknown part type lantern in post, skipped"), std::string::npos);
  // Six copies produce only three picture calls: one per distinct picture (two sprite variants and
  // one plane), not one per copy.
  EXPECT_EQ(calls.lines, (std::vector<std::string>{"sprite s.png 1.0 1.0 ambient", "sprite s.png 1.0 1.0 ambient flipped",
                                                   "plane q.png 1.0 1.0"}));

  const auto placed = placedNamed("post");
  ASSERT_EQ(placed.size(), 6u) << "three copies of each part that is not ignored, none at the ignored place";
  std::vector<std::string> pictures;
  std::vector<double> xs;
  for (const auto& copy : placed) {
    pictures.push_back(copy->children().front()->name);
    xs.push_back(Space::localToWorldObj(*copy).x);
  }
  EXPECT_EQ(pictures, (std::vector<std::string>{"sprite s.png flipped", "sprite s.png", "sprite s.png flipped",
                                                "plane q.png", "plane q.png", "plane q.png"}));
  // Mirror draws 0.9, 0.2 and 0.6 flip the first and third sprites, so a draw above one half means
  // flipped; jitter draws 0.0, 0.5 and 0.999 give x = u − 0.5 = −0.5, 0 and 0.499, for the sprites
  // and the planes alike.
  const std::vector<double> expectedX = {-0.5, 0.0, 0.499, -0.5, 0.0, 0.499};
  for (size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], expectedX[i], 1e-9) << i;
  // A sprite takes its heading only from the place; a plane from its part.
  EXPECT_DOUBLE_EQ(placed[0]->rotation.y(), 0.0);
  EXPECT_NEAR(Math::angleDifference(heading(*placed[3]), 30), 0, 1e-4);
}

TEST_F(ConfigTest, LightsFiresAndTextPlanesTakeTheirDefaults) {
  useConfig(R"({"objects": [{"name": "lamp", "object": [
      {"type": "pointlight"}, {"type": "fire", "s": 2}, {"type": "plane", "text": "Inn"}]}],
    "positions": {"staticpositions": [{"name": "lamp", "p": [1, 2]}]}})");
  ASSERT_FALSE(settled(Config::createAllObjects(scene)).hasError());
  const platform::ValueList& parts = Config::getObjectByName("lamp")->asMap().at("object").asList();
  // A point light with no colour gets white written back, while a fire gets no colour key.
  EXPECT_EQ(parts[0].asMap().at("color"), platform::Value("#FFFFFF"));
  EXPECT_FALSE(parts[1].asMap().contains("color"));
  // The text plane takes the same scale and heading defaults as other planes.
  EXPECT_EQ(parts[2].asMap().at("s"), platform::Value(1.0));
  EXPECT_EQ(parts[2].asMap().at("t"), platform::Value(0));

  const auto placed = placedNamed("lamp");
  ASSERT_EQ(placed.size(), 3u);
  const auto light = std::dynamic_pointer_cast<engine::PointLight>(placed[0]);
  ASSERT_TRUE(light);
  EXPECT_DOUBLE_EQ(light->color->g, 1.0);
  // With no distance in the file, the light's distance stays unset, and no flicker is registered.
  EXPECT_FALSE(light->distance.has_value());
  EXPECT_TRUE(Light::lightFlickers().empty());
  EXPECT_DOUBLE_EQ(placed[1]->children().front()->scale.y, 2.0);
  EXPECT_DOUBLE_EQ(placed[1]->children().front()->position.y, 0.0) << "no \"z\", no height in the group";
  const auto fire = std::dynamic_pointer_cast<terravox_test::StandInFire>(Updateables::updateables().at(0));
  Updateables::update(0.016, 1.0);
  // One update of the updateables advances the fire by one frame.
  EXPECT_EQ(fire->frames, 1);
  // White text on an opaque black background, 20 px in a 200 px line.
  EXPECT_EQ(calls.lines, (std::vector<std::string>{"text Inn 4294967295 1.0 4278190080 20.0 200.0"}));
}

TEST_F(ConfigTest, AFileThatBreaksTheFormatFailsNamingTheKey) {
  struct Case {
    std::string text;
    const char* message;
  };
  // Messages give the dotted path, with list indices, to the offending value; the depth case fails
  // while the JSON is read, so it names the asset path instead.
  const std::vector<Case> cases = {
      {R"({"positions": {}})", "config.json: objects is missing"},
      // Refused before it is parsed, however deep it goes.
      {R"({"objects": [], "positions": {"deep": )" + std::string(100'000, '[') + std::string(100'000, ']') + "}}",
       "assets/config.json: invalid JSON: lists and objects nest deeper than 32 levels"},
      {R"({"objects": {}, "positions": {}})", "config.json: objects must be a list"},
      {R"({"objects": [{"name": 3, "object": []}], "positions": {}})", "config.json: objects[0].name must be a string"},
      {R"({"objects": [{"name": "a", "object": [{"type": "sprite", "ignore": "yes"}]}], "positions": {}})",
       "config.json: objects[0].object[0].ignore must be a boolean"},
      {R"({"objects": [{"name": "a", "object": [{"type": "model"}]}], "positions": {}})",
       "config.json: objects[0].object[0].filename is missing"},
      {R"({"objects": [{"name": "a", "object": [{"type": "pointlight", "color": "#GG0000"}]}], "positions": {}})",
       "config.json: objects[0].object[0].color must be a colour \"#RRGGBB\""},
      {R"({"objects": []})", "config.json: positions is missing"},
      {R"({"objects": [], "positions": {"staticpositions": [{"name": "a", "p": [1]}]}})",
       "config.json: positions.staticpositions[0].p must hold 2 or 3 numbers"},
      {R"({"objects": [], "positions": {"poolpositions": [{"poolsize": 2.5, "maxdistance": 0, "positions": []}]}})",
       "config.json: positions.poolpositions[0].poolsize must be an integer"},
      {R"({"objects": [], "positions": {"poolpositions": [{"poolsize": 2, "maxdistance": 0, "positions": [{"name": "a", "p": [1, "2"]}]}]}})",
       "config.json: positions.poolpositions[0].positions[0].p[1] must be a number"},
  };
  for (const Case& c : cases) {
    // Only the first 200 characters go into the trace, since the depth case holds 200,000
    // brackets.
    SCOPED_TRACE(c.text.substr(0, 200));
    terravox_test::TempFolder folder;
    folder.write("assets/config.json", c.text);
    const auto pack = platform::AssetBundle::shared();
    platform::AssetBundle::setShared(std::make_shared<const platform::AssetBundle>(folder.path()));
    auto loaded = settled(Config::loadconfig());
    // Restored before the assertion, for the same reason as in useConfig.
    platform::AssetBundle::setShared(pack);
    ASSERT_TRUE(loaded.hasError());
    EXPECT_EQ(errorOf(loaded), c.message);
  }
  // Whole numbers pass for reals: a fire's "s" and a pool place's height.
  useConfig(R"({"objects": [{"name": "a", "object": [{"type": "fire", "s": 1}]}],
    "positions": {"poolpositions": [{"poolsize": 2, "maxdistance": 0, "positions": [{"name": "a", "p": [1, 2, 3]}]}]}})");
}

}  // namespace
}  // namespace terravox
